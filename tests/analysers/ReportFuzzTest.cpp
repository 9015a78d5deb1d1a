// Every report over random and cut-off chunks at random places of the read
// buffer, right up to its last byte. Run under the sanitizers these catch any
// read outside the buffer or the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "analysers/ReportFixture.h"
#include "analysers/Reports.h"

namespace vantrel {
namespace {

using Report = std::function<void(const AppState&, Host&, std::size_t, std::size_t)>;

// Bytes that make up the sync words and start codes the reports look for.
constexpr uint8_t kInteresting[] = {0x00, 0x01, 0x0B, 0x77, 0x7F, 0xFE, 0x80, 0x5A, 0x0D, 0x0F,
                                    0x09, 0x27, 0x67, 0xB3, 0xB5, 0x10, 0x8F, 0xFF, 0xC0};

// Random bytes, most of them taken from the sync words, with whole headers
// dropped in at random places.
void FillBuffer(AppState& state, std::mt19937& random) {
  uint8_t* buffer = state.Buffer();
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
    FillBuffer(f.state, random);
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
      report(f.state, f.host, start, length);
      f.host.Clear();
    }
  }
  // A chunk that claims to reach past the buffer is cut at its end.
  report(f.state, f.host, kReadBufferSize - 10, 100);
  report(f.state, f.host, kReadBufferSize, 100);
  report(f.state, f.host, kReadBufferSize + 5, 1);
}

TEST(ReportFuzz, Ac3) {
  Exercise([](const AppState& s, Host& h, std::size_t start, std::size_t length) {
    ReportAc3(s, h, start, length, 15);
  });
}

TEST(ReportFuzz, Dts) {
  Exercise([](const AppState& s, Host& h, std::size_t start, std::size_t length) {
    ReportDts(s, h, start, length, 0);
  });
}

TEST(ReportFuzz, Vc1) {
  Exercise([](const AppState& s, Host& h, std::size_t start, std::size_t length) {
    ReportVc1(s, h, start, length, ~0ull, ~0ull);
  });
}

TEST(ReportFuzz, Mpeg2) {
  Exercise([](const AppState& s, Host& h, std::size_t start, std::size_t length) {
    ReportMpeg2(s, h, start, length, ~0u, ~0u);
  });
}

TEST(ReportFuzz, H264) {
  Exercise([](const AppState& s, Host& h, std::size_t start, std::size_t length) {
    ReportH264(s, h, start, length, 0, 0);
  });
}

}  // namespace
}  // namespace vantrel
