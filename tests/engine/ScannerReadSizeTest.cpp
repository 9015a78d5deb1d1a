// SPDX-License-Identifier: GPL-2.0-or-later
// Where the reads of a pass end must not change what it finds or writes: the
// scanner's state, its window of the last four bytes included, carries over
// from one block to the next. Found by the fuzz targets (scan and demux) with
// short reads on damaged packets whose declared length runs into the start
// code of the next packet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/File.h"
#include "engine/Scanner.h"
#include "engine/StreamOutput.h"
#include "evobuild/EvoBuilder.h"
#include "support/FaultPlan.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using fixture::Bytes;
using fixture::EvoBuilder;

// An MPEG-2 video packet whose declared length takes in the first byte of
// the padding packet's start code behind it; the padding packet hides the
// start code of a packet of hidden_id. With first_payload_byte 0x00, a window
// that kept only the first byte of each payload chunk matched the start code
// by chance.
Bytes OverlappingStartCode(uint8_t first_payload_byte, uint8_t hidden_id = 0xE3) {
  Bytes payload(60, 0x5A);
  payload.front() = first_payload_byte;
  payload.back() = 0x00;  // the padding packet's start code begins here
  Bytes padding = {0x00, 0x01, 0xBE, 0x00, 40};
  const Bytes hidden = {0x00, 0x00, 0x01, hidden_id, 0x00, 0x08, 0x80, 0x00, 0x00, 1, 2, 3, 4, 5};
  padding.insert(padding.end(), hidden.begin(), hidden.end());
  padding.resize(5 + 40, 0xFF);

  EvoBuilder evo;
  evo.PackHeader().Packet(fixture::Mpeg2Video(0), payload, 90000).Raw(padding);
  // Well-formed packets behind it.
  evo.PackHeader().Packet(fixture::AudioSubstream(0xC2), Bytes(30, 0x11), 90000);
  evo.PackHeader().Packet(fixture::SubpictureSubstream(0x21), Bytes(30, 0x22), 90000);
  return evo.Data();
}

struct Result {
  StreamTable streams;
  std::vector<Bytes> outputs;
};

class ScannerReadSize : public ::testing::Test {
 protected:
  Result Pass(const Bytes& bytes, ScanMode mode, std::size_t read_size) {
    const std::string path = dir.Write("FEATURE_1.EVO", bytes);
    AppState state;
    RecordingHost host(state);
    state.smallest_first_pts = 0;
    const std::vector<std::string> outputs = {dir.File("video0"), dir.File("audio2"),
                                              dir.File("sub1")};
    OutputFile files[3];
    SlotOutputs slots;
    if (mode == ScanMode::Demux) {
      for (int k = 0; k < 3; ++k) files[k].Create(outputs[k]);
      slots.video[0] = &files[0];
      slots.audio[2] = &files[1];
      slots.subpicture[1] = &files[2];
    }
    InputFile source;
    source.Open(path);
    {
      fixture::FaultPlan faults({.short_read_max = read_size});
      demux(state, source, mode, host.options, host.Report(), &slots);
    }
    source.Close();
    for (OutputFile& f : files) f.Close();

    Result r{state.streams, {}};
    if (mode == ScanMode::Demux) {
      for (const std::string& p : outputs) {
        std::ifstream in(p, std::ios::binary);
        r.outputs.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
      }
    }
    return r;
  }

  fixture::TempDir dir;
};

TEST_F(ScannerReadSize, AStartCodeInsideTheDeclaredPayloadIsSeenWhateverTheReadSize) {
  for (uint8_t first : {0x00, 0x47}) {
    const Bytes bytes = OverlappingStartCode(first);
    const Result whole = Pass(bytes, ScanMode::Scan, 0);
    EXPECT_EQ(whole.streams.video_slots[0], 0xE0);
    EXPECT_EQ(whole.streams.video_slots[1], kNoStream) << "the padding packet was scanned";
    EXPECT_EQ(whole.streams.audio_slots[2], 0xC2);
    EXPECT_EQ(whole.streams.subpicture_slots[1], 0x21);
    for (std::size_t size = 1; size <= 80; ++size) {
      SCOPED_TRACE("first payload byte " + std::to_string(first) + ", reads of " +
                   std::to_string(size));
      const Result pieces = Pass(bytes, ScanMode::Scan, size);
      EXPECT_EQ(pieces.streams.video_slots, whole.streams.video_slots);
      EXPECT_EQ(pieces.streams.audio_slots, whole.streams.audio_slots);
      EXPECT_EQ(pieces.streams.subpicture_slots, whole.streams.subpicture_slots);
    }
  }
}

TEST_F(ScannerReadSize, DemuxWritesTheSameBytesWhateverTheReadSize) {
  for (uint8_t first : {0x00, 0x47}) {
    // The hidden packet would add to the video file.
    const Bytes bytes = OverlappingStartCode(first, 0xE0);
    const Result whole = Pass(bytes, ScanMode::Demux, 0);
    EXPECT_EQ(whole.outputs[0].size(), 60u);
    EXPECT_EQ(whole.outputs[1], Bytes(30, 0x11));
    for (std::size_t size = 1; size <= 80; ++size) {
      SCOPED_TRACE("first payload byte " + std::to_string(first) + ", reads of " +
                   std::to_string(size));
      EXPECT_EQ(Pass(bytes, ScanMode::Demux, size).outputs, whole.outputs);
    }
  }
}

}  // namespace
}  // namespace vantrel
