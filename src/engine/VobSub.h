// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Subpicture units as a VobSub pair, the form that mkvmerge, FFmpeg and most
// players read:
//  - the .sub file: MPEG program-stream packs of 2,048 bytes, each with one
//    private stream 1 packet of substream 0x20 (the pair's only stream); the
//    first packet of a unit carries its PTS, the unit's bytes follow
//    unchanged across as many packs as they need, and the last pack is filled
//    up with a padding packet (or, when fewer than six bytes are left, with
//    stuffing bytes in the packet header);
//  - the .idx file: the picture size, the palette, the language and one
//    "timestamp: hh:mm:ss:mmm, filepos: XXXXXXXXX" line per unit, the
//    position of its first pack in the .sub file.
//
// HD DVD's 2-bit units choose their four colours from a 16-colour palette
// that they do not carry. Until the disc's own palette is read, the .idx
// file holds kDefaultPalette: whatever four entries a unit picks, its
// pattern pixels come out light and its emphasis pixels dark, so text stays
// legible with a dark outline. The 8-bit units carry their own colours.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/StreamOutput.h"

namespace vantrel {

class OutputFile;

// The size of one pack of the .sub file.
constexpr std::size_t kVobSubPackSize = 2048;
// The private stream 1 substream of the pair's one stream.
constexpr uint8_t kVobSubSubstream = 0x20;

// The default palette as RGB, entry by entry: a unit's background
// (entries 0, 4, 8, 12) black, its pattern (1, 5, 9, 13) near white, its
// first emphasis (2, 6, 10, 14) black, its second (3, 7, 11, 15) dark grey.
// A unit's own contrast makes the background transparent.
inline constexpr std::array<uint32_t, 16> kDefaultPalette = {
    0x000000, 0xF0F0F0, 0x000000, 0x404040, 0x000000, 0xF0F0F0, 0x000000, 0x404040,
    0x000000, 0xF0F0F0, 0x000000, 0x404040, 0x000000, 0xF0F0F0, 0x000000, 0x404040};

// The packs that carry one unit, a multiple of kVobSubPackSize bytes: the
// first packet with `pts` (90 kHz, 33 bits), each pack's system clock
// reference the PTS too. An empty unit gives no pack.
std::vector<uint8_t> VobSubPacks(std::span<const uint8_t> unit, uint64_t pts);

// A unit written to the .sub file: where its first pack starts, its PTS as
// the source gave it (the low 32 bits), the file of the series it came from
// (0 for the first) and its size.
struct VobSubEntry {
  uint64_t filepos = 0;
  uint32_t pts = 0;
  int file = 0;
  uint64_t size = 0;
};

// What the .idx file says besides the units.
struct VobSubIndexHead {
  int width = 1920;
  int height = 1080;
  std::array<uint32_t, 16> palette = kDefaultPalette;
  // An ISO 639-1 code; empty for none, written as "--".
  std::string language;
};

// A unit's line in the .idx file: its time in milliseconds (negative times
// are written as 0) and where its packs start.
struct VobSubIndexLine {
  int64_t milliseconds = 0;
  uint64_t filepos = 0;
};

// The text of an .idx file.
std::string VobSubIndex(const VobSubIndexHead& head, const std::vector<VobSubIndexLine>& lines);

// "hh:mm:ss:mmm" for a time in milliseconds (0 for a negative one; the hours
// grow past 99 rather than wrap).
std::string VobSubTime(int64_t milliseconds);

// Takes the payload chunks of one subpicture slot during a Demux pass and
// writes each unit's packs to a .sub file as soon as the next unit starts or
// Finish is called. Chunks that come before the slot's first unit start
// (a stream entered in the middle of a unit) are dropped: they are no unit.
class VobSubWriter : public SubpictureSink {
 public:
  // `sub` stays the caller's; it must outlive the writer.
  explicit VobSubWriter(OutputFile& sub) : sub_(sub) {}

  void Chunk(bool starts_unit, uint32_t pts, std::span<const uint8_t> chunk) override;

  // From now on units come from file `file` of the series.
  void SetFile(int file) { file_ = file; }

  // Writes the unit in hand. Throws Error "Stream write error" like
  // OutputFile::Write.
  void Finish();

  const std::vector<VobSubEntry>& Entries() const { return entries_; }

 private:
  OutputFile& sub_;
  std::vector<uint8_t> unit_;
  bool in_unit_ = false;
  uint32_t unit_pts_ = 0;
  int unit_file_ = 0;
  int file_ = 0;
  uint64_t written_ = 0;
  std::vector<VobSubEntry> entries_;
};

}  // namespace vantrel
