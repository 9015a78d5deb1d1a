#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "analysers/Reports.h"
#include "engine/File.h"

namespace vantrel {

// The one read buffer: 262,144 bytes. It is never cleared; after a short read
// the bytes behind the data read are left over from earlier reads.
constexpr std::size_t kReadBufferSize = 0x40000;

// The identifying byte of a stream in the source: PES stream id, VC-1 stream id
// extension or private stream 1 substream id. -1: the slot is empty. The
// playlist reader marks listed tracks with 1, which is no stream code.
using StreamCode = int32_t;
constexpr StreamCode kNoStream = -1;

struct StreamTable {
  std::array<StreamCode, 16> VideoSlots{};       // slots 0 and 1 are filled by the scanner
  std::array<StreamCode, 16> AudioSlots{};       // slots 0 to 15
  std::array<StreamCode, 32> SubpictureSlots{};  // slots 0 to 31; 0 to 15 selectable

  void Clear();  // every slot to -1
};

// Type names by stream code; the empty text for a code outside the table.
std::string VideoTypeName(StreamCode code);
std::string AudioTypeName(StreamCode code);
std::string SubTypeName(StreamCode code);

// What the detail lines of a Read EVO pass said of one slot, as data: the
// first time stamp and, for the kinds that have one, the header report.
struct AudioSlotFacts {
  uint32_t FirstPts = 0;    // as the log shows it: bit 32 of the time stamp dropped
  uint64_t FirstPts33 = 0;  // the whole 33-bit time stamp
  std::optional<AudioReport> Report;
};
struct VideoSlotFacts {
  uint32_t FirstPts = 0;
  uint64_t FirstPts33 = 0;
  std::optional<VideoReport> Report;
};

// The program-wide record of the current source and the operation running on
// it. One instance per process, owned by main() and passed by reference.
struct AppState {
  AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  std::unique_ptr<uint8_t[]> ReadBuffer;  // kReadBufferSize bytes
  uint8_t* Buffer() { return ReadBuffer.get(); }
  const uint8_t* Buffer() const { return ReadBuffer.get(); }

  InputFile SourceStream;
  std::array<OutputFile, 16> AudioOutput;
  std::array<OutputFile, 16> SubpictureOutput;
  std::array<OutputFile, 2> VideoOutput;  // the rebuilt EVO is held in VideoOutput[0]

  // Names of the current source; folders end in '/'.
  std::string SourceDir;
  std::string SourceName;
  std::string PlaylistDir;
  std::string PlaylistName;
  std::string OutputBaseName;

  StreamTable Streams;  // zero at program start, -1 once a pass or playlist read cleared it

  bool CancelRequested = false;
  bool WritingOutput = false;

  std::array<int32_t, 2> FrameCount{};
  uint32_t SmallestFirstPts = 0;

  // The facts of each slot whose first time stamp a pass has reported (once
  // per slot and pass); cleared when a pass starts, like the stream table.
  std::array<std::optional<AudioSlotFacts>, 16> AudioFacts;
  std::array<std::optional<VideoSlotFacts>, 2> VideoFacts;

  // Rebuild bookkeeping: new id per old id; 0xFF means unassigned.
  std::array<uint8_t, 256> RebuildIdMap{};
  uint8_t NextVideoNumber = 0;
  uint8_t NextAudioNumber = 0;
  uint8_t NextSubpictureNumber = 0;

  // Playlist media attribute lists, indexed 1 to 8 (entry 0 unused). Kept
  // across playlist reads.
  std::array<std::string, 9> VideoAttr;
  std::array<std::string, 9> AudioAttr;
  std::array<std::string, 9> SubpictureAttr;

  // Closes the source and every output; used when an operation ends.
  void CloseAll() noexcept;
};

}  // namespace vantrel
