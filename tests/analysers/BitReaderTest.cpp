// SPDX-License-Identifier: GPL-2.0-or-later
// The bit reader the header reports read their fields with.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "analysers/BitReader.h"

namespace vantrel {
namespace {

TEST(BitReader, GetBitsAcrossByteAndWindowBoundaries) {
  const std::vector<uint8_t> bytes = {0xA5, 0x3C, 0xFF, 0x00, 0x81, 0x7E, 0x12, 0x34, 0x56};
  BitReader reader(bytes, 0);
  reader.LoadWindow();
  EXPECT_EQ(reader.GetBits(1), 1u);        // 1
  EXPECT_EQ(reader.GetBits(3), 2u);        // 010
  EXPECT_EQ(reader.GetBits(8), 0x53u);     // 0101 0011 across the first byte boundary
  EXPECT_EQ(reader.GetBits(16), 0xCFF0u);  // 1100 1111 1111 0000
  reader.SkipBits(4);                      // 0000
  EXPECT_EQ(reader.GetBits(16), 0x817Eu);
  reader.SkipBits(9);  // 0001 0010 0
  EXPECT_EQ(reader.GetBits(7), 0x34u);
  EXPECT_EQ(reader.Position(), 12u);  // four bytes ahead of the 64 bits taken
}

TEST(BitReader, BytesBeyondTheDataEnterAsZero) {
  const std::vector<uint8_t> bytes = {0xFF, 0xFF};
  BitReader reader(bytes, 0);
  reader.LoadWindow();
  EXPECT_EQ(reader.GetBits(16), 0xFFFFu);
  EXPECT_EQ(reader.GetBits(16), 0u);
}

// Any string of fields read with GetBits and SkipBits equals the bit string
// read most significant bit first.
TEST(BitReader, FieldsMatchTheBitStringMsbFirst) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> bytes(24);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    auto bit_at = [&](std::size_t bit) { return (bytes[bit / 8] >> (7 - bit % 8)) & 1u; };
    BitReader reader(bytes, 0);
    reader.LoadWindow();
    std::size_t taken = 0;
    // The window runs four bytes ahead: stop while the data still covers it.
    while (true) {
      const int n = 1 + static_cast<int>(random() % 16);
      if (taken + n + 32 > bytes.size() * 8) break;
      uint32_t expected = 0;
      for (int i = 0; i < n; ++i) expected = (expected << 1) | bit_at(taken + i);
      if (random() % 4 == 0) {
        reader.SkipBits(n);
      } else {
        ASSERT_EQ(reader.GetBits(n), expected) << "round " << round << " at bit " << taken;
      }
      taken += n;
      ASSERT_EQ(reader.Position(), 4 + taken / 8);
    }
  }
}

}  // namespace
}  // namespace vantrel
