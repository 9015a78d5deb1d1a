// Picture counting and the progress and duration texts.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <vector>

#include "engine/Format.h"
#include "engine/Progress.h"
#include "engine/Scanner.h"

namespace vantrel {
namespace {

struct CountCase {
  const char* name;
  std::vector<uint8_t> chunk;
  uint32_t code;
  int32_t expected;
};

class CountPicturesTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountPicturesTest, CountsWithARegisterThatStartsAtZero) {
  const CountCase& c = GetParam();
  EXPECT_EQ(CountPictures(c.chunk.data(), c.chunk.size(), c.code), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountPicturesTest,
    ::testing::Values(CountCase{"mpeg2_twice", {0, 0, 1, 0, 9, 9, 0, 0, 1, 0}, 0x100, 2},
                      CountCase{"mpeg2_back_to_back", {0, 0, 1, 0, 0, 1, 0}, 0x100, 2},
                      CountCase{"vc1_frame", {7, 0, 0, 1, 0x0D, 0}, 0x10D, 1},
                      CountCase{"vc1_other_start_code", {0, 0, 1, 0x0F, 0, 0, 1, 0x0E}, 0x10D, 0},
                      CountCase{"h264_delimiter", {0, 0, 0, 1, 0x09, 0xF0}, 0x109, 1},
                      CountCase{"h264_delimiter_with_ref_idc", {0, 0, 1, 0x29, 0xF0}, 0x109, 0},
                      // A code split over two chunks is counted only when the new chunk
                      // completes it on its own: 01 00 or 00 01 00 at its start.
                      CountCase{"chunk_starts_01_00", {1, 0, 5}, 0x100, 1},
                      CountCase{"chunk_starts_00_01_00", {0, 1, 0}, 0x100, 1},
                      CountCase{"chunk_starts_with_last_byte", {0, 5, 5}, 0x100, 0},
                      CountCase{"ends_with_00_00_01", {5, 0, 0, 1}, 0x100, 0},
                      CountCase{"nonzero_before_prefix", {5, 0, 1, 0}, 0x100, 0},
                      CountCase{"empty", {}, 0x100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The count as a 32-bit register that starts at zero and shifts in one byte
// at a time, matched after each byte that has one more behind it.
int32_t RegisterCount(const std::vector<uint8_t>& chunk, uint32_t code) {
  int32_t count = 0;
  uint32_t window = 0;
  for (std::size_t k = 0; k + 1 < chunk.size(); ++k) {
    window = (window << 8) | chunk[k];
    if ((window << 8 | chunk[k + 1]) == code) ++count;
  }
  return count;
}

// Chunks of every length up to a few hundred bytes, at every offset of the
// bytes before, rich in zeros and codes, give the register's count: the
// blockwise search misses no code at a block's edges.
TEST(CountPicturesTest, AgreesWithAByteRegisterAtEveryLengthAndOffset) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
  };
  for (uint32_t code : {0x100u, 0x109u, 0x10Du}) {
    for (int round = 0; round < 40; ++round) {
      std::vector<uint8_t> bytes(300);
      for (uint8_t& b : bytes) {
        const uint32_t r = next();
        b = r < 128 ? 0 : r < 192 ? 1 : r < 224 ? static_cast<uint8_t>(code) : static_cast<uint8_t>(r);
      }
      for (std::size_t offset = 0; offset < 3; ++offset) {
        for (std::size_t length = 0; length + offset <= bytes.size(); length += 1 + length / 16) {
          const std::vector<uint8_t> chunk(bytes.begin() + offset, bytes.begin() + offset + length);
          ASSERT_EQ(CountPictures(chunk.data(), chunk.size(), code), RegisterCount(chunk, code))
              << "code " << code << ", length " << length;
        }
      }
    }
  }
}

TEST(FormatTest, DurationIsATimeOfDay) {
  EXPECT_EQ(FormatTimeOfDay(0), "0:00:00");
  EXPECT_EQ(FormatTimeOfDay(7207.2 / 86400), "2:00:07");
  EXPECT_EQ(FormatTimeOfDay(59.9996 / 86400), "0:01:00");  // rounded to the millisecond
  EXPECT_EQ(FormatTimeOfDay(59.9994 / 86400), "0:00:59");
  EXPECT_EQ(FormatTimeOfDay(1.0 + 3661.0 / 86400), "1:01:01");  // whole days dropped
}

TEST(FormatTest, RealsHaveFifteenSignificantDigitsAndTheLocaleSeparator) {
  EXPECT_EQ(FormatReal(24000.0 / 1001.0), "23.976023976024");
  EXPECT_EQ(FormatReal(24.0), "24");
  EXPECT_EQ(FormatReal(0.0), "0");
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
    EXPECT_EQ(FormatReal(2.5), "2,5");
    std::setlocale(LC_NUMERIC, "C");
  }
}

TEST(FormatTest, HexTimeStamps) {
  EXPECT_EQ(Hex8(0x40000000), "40000000");
  EXPECT_EQ(Hex8(0xABCDEF), "00ABCDEF");
  EXPECT_EQ(Hex16(0x1234), "0000000000001234");
}

TEST(ProgressTextTest, MebibytesAndRemainingTime) {
  // Half the file read in 10 s: 10 s more, plus the one second always added.
  EXPECT_EQ(ProgressText(4194304, 8388608, 10.0), "4/8 Mbytes, Remaining time: 0:00:11");
  EXPECT_EQ(ProgressText(8LL << 30, 16LL << 30, 0.0), "8192/16384 Mbytes, Remaining time: 0:00:01");
}

}  // namespace
}  // namespace vantrel
