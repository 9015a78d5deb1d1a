// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "analysers/Reports.h"
#include "engine/StreamIds.h"

namespace vantrel {

// The one read buffer: 262,144 bytes. It is never cleared; after a short read
// the bytes behind the data read are left over from earlier reads.
constexpr std::size_t kReadBufferSize = 0x40000;

struct StreamTable {
  std::array<StreamCode, 16> video_slots{};       // slots 0 and 1 are filled by the scanner
  std::array<StreamCode, 16> audio_slots{};       // slots 0 to 15
  std::array<StreamCode, 32> subpicture_slots{};  // slots 0 to 31; 0 to 15 selectable

  void Clear();  // every slot to -1
};

// What a Read EVO pass learnt of one slot, as data: the first time stamp and,
// for the kinds that have one, the header report the detail lines showed.
struct AudioSlotFacts {
  uint32_t first_pts = 0;    // as the log shows it: bit 32 of the time stamp dropped
  uint64_t first_pts33 = 0;  // the whole 33-bit time stamp
  std::optional<AudioReport> report;
};
struct VideoSlotFacts {
  uint32_t first_pts = 0;
  uint64_t first_pts33 = 0;
  std::optional<VideoReport> report;
};
// A subpicture's first time stamp: that of the packet that announced it.
// Extended subpictures have none.
struct SubpictureSlotFacts {
  uint32_t first_pts = 0;
  uint64_t first_pts33 = 0;
};

// What the passes share: the read buffer, the stream table a scan fills and
// the later operations read, the flags the Cancel control and a running pass
// exchange, the counters and time stamps a scan gathers, the rebuild
// bookkeeping and the playlist's attribute lists. It holds no file: each
// operation owns the files it opens (engine/Run.h). A front end keeps one for
// as long as it runs.
struct AppState {
  AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  std::unique_ptr<uint8_t[]> read_buffer;  // kReadBufferSize bytes
  uint8_t* Buffer() { return read_buffer.get(); }
  const uint8_t* Buffer() const { return read_buffer.get(); }

  StreamTable streams;  // zero at program start, -1 once a pass or playlist read cleared it

  // Set by the Cancel control (and by the fast-check cutoff), cleared when a
  // pass starts; a pass stops before its next block, and no further file of
  // the series is read.
  bool cancel_requested = false;
  // The running pass writes outputs: Cancel asks first.
  bool writing_output = false;
  // The last Read EVO pass stopped at the fast-check limit, not at a click.
  bool fast_check_stopped = false;

  std::array<int32_t, 2> frame_count{};
  uint32_t smallest_first_pts = 0;

  // The facts of each slot whose first time stamp a pass has seen (once per
  // slot and pass); cleared when a pass starts, like the stream table.
  std::array<std::optional<AudioSlotFacts>, 16> audio_facts;
  std::array<std::optional<VideoSlotFacts>, 2> video_facts;
  std::array<std::optional<SubpictureSlotFacts>, 32> subpicture_facts;
  // The PTS of the first payload of each video and audio slot in the last
  // Demux pass (one file of a series), written or not; cleared when a pass
  // starts. It changes no time base: the .sup files keep theirs.
  std::array<std::optional<uint32_t>, 2> demux_video_first_pts;
  std::array<std::optional<uint32_t>, 16> demux_audio_first_pts;

  // Rebuild bookkeeping: new id per old id; 0xFF means unassigned.
  std::array<uint8_t, 256> rebuild_id_map{};
  uint8_t next_video_number = 0;
  uint8_t next_audio_number = 0;
  uint8_t next_subpicture_number = 0;

  // Playlist media attribute lists, indexed 1 to 8 (entry 0 unused). Kept
  // across playlist reads.
  std::array<std::string, 9> video_attr;
  std::array<std::string, 9> audio_attr;
  std::array<std::string, 9> subpicture_attr;
};

}  // namespace vantrel
