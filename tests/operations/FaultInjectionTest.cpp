// SPDX-License-Identifier: GPL-2.0-or-later
// Every operation (Read EVO, Demux, Rebuild, Read XPL) under file faults at
// positions walked over the whole run: a read that fails with EIO or returns
// nothing early at the k-th read, a full disk after b bytes written, a failing
// close. Each failure must end the operation with its message, no "Done.",
// every file closed and unlocked, and the buttons as the failed operation
// leaves them; a fault placed after the last read or write changes nothing.
// Short reads alone must give byte-identical results.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "evobuild/BitWriter.h"
#include "evobuild/EvoBuilder.h"
#include "operations/Demux.h"
#include "operations/ReadEvo.h"
#include "playlist/Xpl.h"
#include "rebuild/Rebuild.h"
#include "support/FaultPlan.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using fixture::Bytes;
using fixture::EvoBuilder;
namespace fs = std::filesystem;

Bytes Pattern(std::size_t size, uint8_t seed) {
  Bytes b(size);
  for (std::size_t k = 0; k < size; ++k) b[k] = static_cast<uint8_t>(seed + k * 13 + (k >> 9));
  return b;
}

// A file of a series with video, two audio streams and subpictures, packs
// interleaved, `rounds` navigation packs long (about 14 KiB each).
Bytes SeriesFile(int rounds, uint64_t pts) {
  EvoBuilder evo;
  for (int r = 0; r < rounds; ++r) {
    const uint64_t t = pts + r * 3003;
    evo.NavPack(1, 2);
    evo.Packs(fixture::Vc1Video(0), Join({Vc1Frame(6000), Pattern(1000, uint8_t(r))}),
              {t, t - 3003});
    evo.Packs(fixture::AudioSubstream(0xC0), Pattern(2500, uint8_t(r + 1)), t);
    evo.Pack(fixture::AudioSubstream(0x89), Pattern(1500, uint8_t(r + 2)), t);
    evo.Pack(fixture::SubpictureSubstream(0x20), Pattern(700, uint8_t(r + 3)), t);
    evo.Pack(fixture::SubpictureSubstream(0x20), Pattern(300, uint8_t(r + 4)));
  }
  return evo.Data();
}

// What one run of an operation left behind.
struct Outcome {
  std::optional<std::string> error;
  std::vector<std::string> lines;
  std::map<std::string, Bytes> outputs;  // files in the output folder
  std::vector<std::string> labels;       // the stream boxes: enabled, ticked, label
  std::vector<std::string> xpl_lines;
  int64_t reads = 0;
  int64_t bytes_written = 0;
  bool read_evo = false, read_xpl = false, demux = false, rebuild = false, cancel = false;
  bool closed = false;
};

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    first =
        dir.Write("HVDVD_TS/FEATURE_1.EVO", SeriesFile(40, 900000));  // two read blocks and more
    second = dir.Write("HVDVD_TS/FEATURE_2.EVO", SeriesFile(12, 2000000));
    playlist =
        dir.Write("ADV_OBJ/VPLST000.XPL",
                  fixture::ReadBytes(std::string(VANTREL_SOURCE_DIR) + "/samples/VPLST000.XPL"));
    out = dir.File("out");
  }

  // Runs op on fresh state with plan installed. Demux and Rebuild are run
  // after a Read EVO without faults, as a user does.
  Outcome Run(Button op, faults::Plan plan) {
    fs::remove_all(out);
    fs::create_directories(out);
    AppState state;
    RecordingHost host{state};
    host.output_folder = out;
    host.controls.EVOadj(first);
    host.controls.XPLadj(playlist);
    if (op == Button::Demux || op == Button::Rebuild) {
      host.bCheckClick();
      host.Clear();
    }

    Outcome o;
    {
      fixture::FaultPlan faults(plan);
      try {
        host.Click(op);
      } catch (const Error& e) {
        o.error = e.what();
      }
      o.reads = faults->reads_done;
      o.bytes_written = faults->bytes_written;
    }

    o.lines = host.lines;
    o.closed =
        fixture::IsUnlocked(first) && fixture::IsUnlocked(second) && fixture::IsUnlocked(playlist);
    for (const auto& entry : fs::directory_iterator(out)) {
      o.outputs[entry.path().filename().string()] = fixture::ReadBytes(entry.path().string());
      o.closed = o.closed && fixture::IsUnlocked(entry.path().string());
    }
    for (Kind kind : {Kind::Video, Kind::Audio, Kind::Subpicture}) {
      for (int slot = 0; slot < SlotCount(kind); ++slot) {
        const SlotChoice& s = host.Slot(kind, slot);
        o.labels.push_back(std::to_string(s.enabled) + std::to_string(s.ticked) + s.label);
      }
    }
    o.xpl_lines = host.xpl_lines;
    o.read_evo = host.Enabled(Button::ReadEvo);
    o.read_xpl = host.Enabled(Button::ReadXpl);
    o.demux = host.Enabled(Button::Demux);
    o.rebuild = host.Enabled(Button::Rebuild);
    o.cancel = host.cancel_enabled;
    return o;
  }

  // A failed write: the error names one of the outputs and the reason; that
  // one, made by the run, is removed again, and every output left is whole
  // (a failure at the closing writes leaves the files closed before it).
  void ExpectWriteFailed(Button op, const Outcome& o, const Outcome& clean,
                         const std::string& reason) {
    ASSERT_TRUE(o.error.has_value()) << "a failure was reported as success";
    bool named = false;
    for (const auto& [name, bytes] : clean.outputs) {
      named = named ||
              *o.error == "Stream write error on \"" + out + "/" + name + "\". " + reason;
    }
    EXPECT_TRUE(named) << *o.error;
    ExpectFailed(op, o, *o.error);
    for (const auto& [name, bytes] : o.outputs) {
      EXPECT_TRUE(clean.outputs.count(name) == 1 && clean.outputs.at(name) == bytes) << name;
      EXPECT_EQ(o.error->find("/" + name + "\""), std::string::npos) << name;
    }
  }

  // The checks every failed run must pass.
  void ExpectFailed(Button op, const Outcome& o, const std::string& message) {
    ASSERT_TRUE(o.error.has_value()) << "a failure was reported as success";
    EXPECT_EQ(*o.error, message);
    EXPECT_TRUE(o.closed);
    EXPECT_EQ(std::count(o.lines.begin(), o.lines.end(), "Done."), 0);
    EXPECT_FALSE(o.cancel);
    for (const std::string& path : {first, second, playlist})
      EXPECT_TRUE(fixture::IsUnlocked(path)) << path;
    for (const auto& [name, bytes] : o.outputs)
      EXPECT_TRUE(fixture::IsUnlocked(out + "/" + name)) << name;
    switch (op) {
      case Button::ReadEvo:
        EXPECT_FALSE(o.read_evo || o.demux || o.rebuild);
        break;
      case Button::Demux:
      case Button::Rebuild:
        // A failed pass gives the buttons back the states they had.
        EXPECT_TRUE(o.demux && o.rebuild);
        break;
      case Button::ReadXpl:
        EXPECT_TRUE(o.read_xpl);
        break;
    }
  }

  // Positions 0 to count - 1: all of the first and last few, and a spread
  // between them.
  static std::vector<int64_t> Spread(int64_t count, int64_t points = 24) {
    std::vector<int64_t> at;
    for (int64_t k = 0; k < count; ++k) {
      if (k < 3 || k >= count - 3 || k % std::max<int64_t>(1, count / points) == 0) at.push_back(k);
    }
    return at;
  }

  std::string ReadError(const std::string& path) const {
    return "Cannot read file \"" + path + "\". Input/output error";
  }

  fixture::TempDir dir;
  std::string first, second, playlist, out;
};

constexpr Button kAllOps[] = {Button::ReadEvo, Button::Demux, Button::Rebuild, Button::ReadXpl};

TEST_F(FaultInjection, AReadFailureAtAnyPointEndsEveryOperationCleanly) {
  for (Button op : kAllOps) {
    // Small reads, so that the walk reaches every part of both files.
    faults::Plan base;
    base.short_read_max = op == Button::ReadXpl ? 256 : 16384;
    const Outcome clean = Run(op, base);
    ASSERT_FALSE(clean.error) << Caption(op) << ": " << *clean.error;
    // Reads of the first file alone: the playlist has no follow-on.
    const int64_t first_reads = op == Button::ReadXpl
                                    ? clean.reads
                                    : (static_cast<int64_t>(fs::file_size(first)) + 16383) / 16384;
    ASSERT_GT(clean.reads, 8);

    for (int err : {EIO, 0}) {
      for (int64_t k : Spread(clean.reads)) {
        SCOPED_TRACE(std::string(Caption(op)) + (err ? ": EIO" : ": early end") + " at read " +
                     std::to_string(k));
        faults::Plan plan = base;
        plan.fail_read_after = k;
        plan.read_errno = err;
        const Outcome o = Run(op, plan);
        const std::string& path = op == Button::ReadXpl ? playlist
                                  : k < first_reads     ? first
                                                        : second;
        ExpectFailed(op, o, ReadError(path));
      }
      // A fault after the last read is never reached.
      faults::Plan late = base;
      late.fail_read_after = clean.reads;
      late.read_errno = err;
      const Outcome o = Run(op, late);
      EXPECT_FALSE(o.error) << Caption(op);
      EXPECT_EQ(o.outputs, clean.outputs) << Caption(op);
      EXPECT_EQ(o.lines, clean.lines) << Caption(op);
    }
  }
}

TEST_F(FaultInjection, AFullDiskAtAnyByteEndsDemuxAndRebuildWithStreamWriteError) {
  for (Button op : {Button::Demux, Button::Rebuild}) {
    const Outcome clean = Run(op, {});
    ASSERT_FALSE(clean.error) << Caption(op);
    ASSERT_GT(clean.bytes_written, 300000);
    std::vector<int64_t> at = Spread(clean.bytes_written, 40);
    // Every byte of a .sup record header and of the first payload bytes.
    for (int64_t b = 3; b < 24; ++b) at.push_back(b);
    for (int64_t b : at) {
      SCOPED_TRACE(std::string(Caption(op)) + ": disk full after " + std::to_string(b) + " bytes");
      faults::Plan plan;
      plan.fail_write_after_bytes = b;
      const Outcome o = Run(op, plan);
      ExpectWriteFailed(op, o, clean, "No space left on device");
    }
    faults::Plan room;
    room.fail_write_after_bytes = clean.bytes_written;
    const Outcome o = Run(op, room);
    EXPECT_FALSE(o.error) << Caption(op);
    EXPECT_EQ(o.outputs, clean.outputs) << Caption(op);
  }
}

TEST_F(FaultInjection, AFailingCloseOfAnOutputIsAWriteError) {
  for (Button op : {Button::Demux, Button::Rebuild}) {
    SCOPED_TRACE(Caption(op));
    faults::Plan plan;
    plan.fail_close = true;
    const Outcome o = Run(op, plan);
    ExpectWriteFailed(op, o, Run(op, {}), "Input/output error");
  }
}

TEST_F(FaultInjection, ShortReadsGiveTheSameResultsAsWholeReads) {
  for (Button op : kAllOps) {
    const Outcome whole = Run(op, {});
    ASSERT_FALSE(whole.error) << Caption(op);
    const std::size_t files = op == Button::Demux ? 4 : op == Button::Rebuild ? 1 : 0;
    ASSERT_EQ(whole.outputs.size(), files) << Caption(op);
    for (std::size_t size : {1u, 7u, 2047u, 2049u, 65535u}) {
      if (size < 2047 && op != Button::ReadXpl) continue;  // a byte at a time is for the small file
      SCOPED_TRACE(std::string(Caption(op)) + ": reads of at most " + std::to_string(size));
      faults::Plan plan;
      plan.short_read_max = size;
      const Outcome o = Run(op, plan);
      ASSERT_FALSE(o.error) << *o.error;
      EXPECT_EQ(o.outputs, whole.outputs);
      EXPECT_EQ(o.labels, whole.labels);
      EXPECT_EQ(o.xpl_lines, whole.xpl_lines);
      EXPECT_EQ(std::count(o.lines.begin(), o.lines.end(), "Done."), 1);
    }
  }
}

}  // namespace
}  // namespace vantrel
