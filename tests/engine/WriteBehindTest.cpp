// SPDX-License-Identifier: GPL-2.0-or-later
// Output files that write behind, on the helper thread, leave exactly what
// files writing by themselves leave: the same bytes when all goes well, and
// under a full disk or a single failed write at any byte the same error and
// the same partial files, closed as a run's guard closes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "engine/File.h"
#include "engine/FileFaults.h"
#include "engine/WriteBehind.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using Bytes = std::vector<uint8_t>;

// One step of a run: a write of `size` bytes to file `file`, or (file -1) a
// point where a pass shows progress and the writes handed over are settled.
struct Step {
  int file;
  std::size_t size;
};

// Writes to three files in a mixed order: small payloads, whole buffers as
// Rebuild writes them, and settle points between.
std::vector<Step> Steps() {
  std::vector<Step> steps;
  uint32_t seed = 7;
  for (int k = 0; k < 400; ++k) {
    seed = seed * 1664525u + 1013904223u;
    const int file = static_cast<int>(seed >> 30) % 3;
    std::size_t size = 1 + (seed >> 8) % 9000;
    if (k % 97 == 5) size = OutputFile::kWriteBufferSize;
    if (k % 131 == 7) size = OutputFile::kWriteBufferSize + 5000;
    steps.push_back({file, size});
    if (k % 40 == 39) steps.push_back({-1, 0});
  }
  return steps;
}

struct Outcome {
  std::optional<std::string> error;
  std::vector<Bytes> files;
  int64_t bytes_written = 0;

  bool operator==(const Outcome&) const = default;
};

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

class WriteBehindTest : public ::testing::Test {
 protected:
  // Runs the steps with a write failing after `room` bytes (-1: never), and
  // every write after it too unless `once`.
  Outcome Run(bool behind_on, int64_t room, bool once = false) {
    faults::Plan plan;
    plan.fail_write_after_bytes = room;
    plan.fail_write_once = once;
    const std::vector<std::string> paths = {dir.File("a"), dir.File("b"), dir.File("c")};
    Outcome o;
    {
      WriteBehind behind;
      std::deque<OutputFile> files(paths.size());
      for (std::size_t k = 0; k < paths.size(); ++k) {
        files[k].Create(paths[k]);
        if (behind_on) files[k].WriteBehindBy(behind);
      }
      faults::Install(&plan);
      Bytes data(OutputFile::kWriteBufferSize + 5000);
      uint8_t next = 0;
      try {
        for (const Step& step : Steps()) {
          if (step.file < 0) {
            behind.Settle();
            continue;
          }
          for (std::size_t k = 0; k < step.size; ++k) data[k] = next++;
          files[static_cast<std::size_t>(step.file)].Write({data.data(), step.size});
        }
        // A run's guard closes all and reports the first failure.
        for (OutputFile& file : files) {
          try {
            file.Close();
          } catch (const Error& e) {
            if (!o.error) o.error = e.what();
          }
        }
      } catch (const Error& e) {
        o.error = e.what();
        for (OutputFile& file : files) {
          try {
            file.Close();
          } catch (const Error&) {
          }
        }
      }
      faults::Install(nullptr);
    }
    for (const std::string& path : paths) o.files.push_back(ReadAll(path));
    o.bytes_written = plan.bytes_written;
    return o;
  }

  fixture::TempDir dir;
};

TEST_F(WriteBehindTest, LeavesWhatWritingByItselfLeavesAtAnyFailedWrite) {
  const Outcome alone = Run(false, -1);
  ASSERT_FALSE(alone.error);
  EXPECT_EQ(Run(true, -1), alone);
  const int64_t total = alone.bytes_written;
  ASSERT_GT(total, 4 * static_cast<int64_t>(OutputFile::kWriteBufferSize));
  std::vector<int64_t> rooms = {0, 1, total - 1, total};
  for (int64_t k = 1; k < 40; ++k) rooms.push_back(total * k / 40 + k);
  for (bool once : {false, true}) {
    for (int64_t room : rooms) {
      SCOPED_TRACE((once ? "one write fails after " : "disk full after ") + std::to_string(room) +
                   " bytes");
      const Outcome expected = Run(false, room, once);
      EXPECT_EQ(expected.error.has_value(), room < total);
      EXPECT_EQ(Run(true, room, once), expected);
    }
  }
}

}  // namespace
}  // namespace vantrel
