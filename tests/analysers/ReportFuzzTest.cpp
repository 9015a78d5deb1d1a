// SPDX-License-Identifier: GPL-2.0-or-later
// Every report over random and cut-off chunks at random places of the read
// buffer, right up to its last byte. Run under the sanitizers these catch any
// read outside the buffer or the tables. Whatever the chunk, the facts format
// to the same lines each time, every line is a detail line of the log (it
// starts with two blanks) and the field names are distinct and not empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "analysers/ReportFixture.h"
#include "analysers/Reports.h"

namespace vantrel {
namespace {

// Parses a chunk and checks the facts; returns the lines.
using Report = std::function<Lines(const Chunk&)>;

// Bytes that make up the sync words and start codes the reports look for.
constexpr uint8_t kInteresting[] = {0x00, 0x01, 0x0B, 0x77, 0x7F, 0xFE, 0x80, 0x5A, 0x0D, 0x0F,
                                    0x09, 0x27, 0x67, 0xB3, 0xB5, 0x10, 0x8F, 0xFF, 0xC0};

// Random bytes, most of them taken from the sync words, with whole headers
// dropped in at random places.
void FillBuffer(std::vector<uint8_t>& bytes, std::mt19937& random) {
  uint8_t* buffer = bytes.data();
  for (std::size_t i = 0; i < kReadBufferSize; ++i) {
    const uint32_t r = random();
    buffer[i] = r % 4 == 0 ? static_cast<uint8_t>(r >> 8)
                           : kInteresting[(r >> 8) % std::size(kInteresting)];
  }
  const std::vector<std::vector<uint8_t>> headers = {Ac3Frame({}),
                                                     Eac3Frame({}),
                                                     DtsCoreFrame({}),
                                                     Vc1SequenceHeader({}),
                                                     Vc1Frame(),
                                                     Mpeg2SequenceHeader({}),
                                                     Mpeg2SequenceExtension(1),
                                                     Mpeg2PictureCodingExtension(),
                                                     H264Sps({}),
                                                     H264AccessUnitDelimiter(0)};
  for (int n = 0; n < 4000; ++n) {
    const auto& header = headers[random() % headers.size()];
    const std::size_t at = random() % kReadBufferSize;
    const std::size_t count = std::min(header.size(), kReadBufferSize - at);
    std::copy_n(header.begin(), count, buffer + at);
  }
}

void Exercise(const Report& report) {
  std::mt19937 random(7);
  ReportFixture f;
  for (int fill = 0; fill < 3; ++fill) {
    FillBuffer(f.buffer, random);
    for (int round = 0; round < 3000; ++round) {
      const std::size_t length = random() % 2049;
      std::size_t start;
      switch (round % 3) {
        case 0:  // anywhere
          start = random() % (kReadBufferSize - length + 1);
          break;
        case 1:  // ending on the buffer's last byte
          start = kReadBufferSize - length;
          break;
        default:  // ending within the last 16 bytes
          start = kReadBufferSize - length -
                  std::min<std::size_t>(random() % 16, kReadBufferSize - length);
          break;
      }
      report(f.At(start, length));
    }
  }
  // A chunk that claims to reach past the buffer is cut at its end.
  report(f.At(kReadBufferSize - 10, 100));
  EXPECT_TRUE(report(f.At(kReadBufferSize, 100)).empty());
  EXPECT_TRUE(report(f.At(kReadBufferSize + 5, 1)).empty());
}

template <typename Facts, typename Format>
Lines Check(const Facts& facts, Format format) {
  const Lines lines = format(facts);
  const Facts copy = facts;
  EXPECT_EQ(format(copy), lines);
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("  ", 0), 0u) << line;
  std::set<std::string> names;
  for (const Field& field : facts.Fields()) {
    EXPECT_FALSE(field.name.empty());
    EXPECT_TRUE(names.insert(field.name).second) << field.name;
  }
  return lines;
}

TEST(ReportFuzz, Ac3) {
  Exercise([](const Chunk& chunk) {
    return Check(ParseAc3(chunk), [](const Ac3Facts& f) { return FormatAc3(f, 15); });
  });
}

TEST(ReportFuzz, Dts) {
  Exercise([](const Chunk& chunk) { return Check(ParseDts(chunk), FormatDts); });
}

TEST(ReportFuzz, Vc1) {
  Exercise([](const Chunk& chunk) { return Check(ParseVc1(chunk, ~0ull), FormatVc1); });
}

TEST(ReportFuzz, Mpeg2) {
  Exercise([](const Chunk& chunk) { return Check(ParseMpeg2(chunk, ~0u), FormatMpeg2); });
}

TEST(ReportFuzz, H264) {
  Exercise([](const Chunk& chunk) { return Check(ParseH264(chunk), FormatH264); });
}

}  // namespace
}  // namespace vantrel
