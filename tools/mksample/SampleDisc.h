// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The sample disc: FEATURE_1.EVO and FEATURE_2.EVO, one time line over both.
//
// Streams (the same in both files and in the large benchmark file):
//   VC-1 video, 0xFD extension 0x55 (video slot 0): 1920x1080, 24000/1001 fps,
//     groups of 12 frames (I P B B P B B P B B P B in decode order), each group
//     after a navigation pack and a sequence header and entry point; the first
//     group of a file starts with two short frames, so the first packet holds
//     the headers and two whole frames. Every packet in which a frame starts
//     carries PTS and DTS; no start code is split between packets.
//   Dolby Digital Plus, substream 0xC0 (audio slot 0): E-AC-3 5.1, 384 kbit/s.
//   DTS, substream 0x89 (audio slot 1): DTS core 5.1, 768 kbit/s.
//   LPCM, substream 0xA2 (audio slot 2): 48 kHz, 16 bit, stereo.
//   Dolby Digital, substream 0x83 (audio slot 3): AC-3 2/0, 448 kbit/s.
//   Subpicture 0x20 (slot 0) and extended subpicture 0x61 (slot 1): one unit
//     a second, every other one spanning two packets.
// Every file starts with a navigation pack whose system header gives video
// bound 1 and audio bound 4.
//
// The episodes: EPISODE_1.EVO, EPISODE_2.EVO and EPISODE_3.EVO, the three
// clips of one title, each on its own time line: the first video frame shows
// at 1.0 s, 0.7 s (the clock restarts) and 600.0 s (it jumps); 72, 48 and 60
// frames of the same VC-1 video with frames a quarter the size. Audio, each
// stream's first PTS set off from the video's by a fixed amount in every file:
//   E-AC-3 5.1 384 kbit/s, substream 0xC0 (slot 0): +12 ms
//   AC-3 2/0 192 kbit/s, substream 0x81 (slot 1): -10.5 ms
//   DTS core 5.1 768 kbit/s, substream 0x8A (slot 2): +32 ms
//   LPCM 48 kHz 16 bit stereo, substream 0xA3 (slot 3): -5 ms
//   Dolby TrueHD 5.1, substream 0xB4 (slot 4): +20 ms
// Subpictures 0x20 (slot 0) and 0x21 (slot 1), the first unit 0.5 s and
// 0.75 s after the first video frame. The navigation packs give audio bound 5.
//
// The concert, a disc of its own: CONCERT_1.EVO and CONCERT_2.EVO, the two
// clips of one title, the first video frame at 1.0 s and 0.5 s (the clock
// restarts), 60 and 48 frames of the episodes' video laid out as most discs
// lay it out: every picture starts its own packet with its own PTS, the I and
// P pictures also with a DTS. Audio set off from the video's first PTS:
//   E-AC-3 5.1 384 kbit/s, substream 0xC0 (slot 0): +10 ms
//   DTS core 5.1 768 kbit/s, substream 0x89 (slot 1): -10 ms
//   Dolby TrueHD 5.1, substream 0xB2 (slot 2): +30 ms
//   AC-3 2/0 192 kbit/s, substream 0x83 (slot 3): -20 ms
// Subpicture 0x20 (slot 0), the first unit 0.5 s after the first video frame.

#include <cstdint>
#include <string>

namespace vantrel::mksample {

// The first video PTS of FEATURE_1.EVO, which is also the first PTS of every
// audio stream there: 1 second.
constexpr uint64_t kFirstPts = 90000;
constexpr int kFramesPerGroup = 12;
constexpr int kFeature1Frames = 120;
constexpr int kFeature2Frames = 24;

// Writes DIR/HVDVD_TS/FEATURE_1.EVO, DIR/HVDVD_TS/FEATURE_2.EVO, the three
// EPISODE files and, when the file `xpl` exists, a copy of it as
// DIR/ADV_OBJ/VPLST000.XPL.
void WriteDisc(const std::string& dir, const std::string& ffmpeg, const std::string& xpl);

// Writes DIR/HVDVD_TS/CONCERT_1.EVO, DIR/HVDVD_TS/CONCERT_2.EVO and, when the
// file `xpl` exists, a copy of it as DIR/ADV_OBJ/VPLST000.XPL.
void WriteConcert(const std::string& dir, const std::string& ffmpeg, const std::string& xpl);

// Writes one EVO of exactly sizeMiB mebibytes with the same stream mix, the
// payload of each stream repeated with advancing time stamps.
void WriteBig(const std::string& path, uint64_t sizeMiB, const std::string& ffmpeg);

}  // namespace vantrel::mksample
