// SPDX-License-Identifier: GPL-2.0-or-later
// A source over 4 GiB: a sparse file with packs at its start, on both sides
// of the 4 GiB mark and at its end, and a small follow-on file. Sizes,
// progress texts, the fast-check stop, the follow-on pass, the payload that
// Demux writes and the packs that Rebuild keeps must all be right past 32
// bits. The passes read every byte, holes included: a few seconds each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "engine/StreamIds.h"
#include "evobuild/EvoBuilder.h"
#include "operations/Demux.h"
#include "operations/ReadEvo.h"
#include "rebuild/Rebuild.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_SANITIZED 1
#endif
#endif

namespace vantrel {
namespace {

using fixture::Bytes;
using fixture::EvoBuilder;
namespace fs = std::filesystem;

constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t k4GiB = int64_t{1} << 32;
constexpr int64_t kSize = k4GiB + 8 * kMiB;  // 4104 MiB
constexpr int64_t kPack = fixture::kPackSize;

Bytes Payload(std::size_t size, uint8_t seed) {
  Bytes b(size);
  for (std::size_t k = 0; k < size; ++k) b[k] = static_cast<uint8_t>(seed + 3 * k);
  return b;
}

// The packs and where they lie.
struct Placed {
  int64_t offset;
  Bytes bytes;
};

std::vector<Placed> Packs() {
  EvoBuilder start;
  start.NavPack(1, 2)
      .Pack(fixture::Vc1Video(0), Payload(1000, 1), {90000, 86997})
      .Pack(fixture::AudioSubstream(0xC0), Payload(500, 2), 90000);
  EvoBuilder below;  // the last pack below 4 GiB
  below.Pack(fixture::AudioSubstream(0x89), Payload(700, 3), 100000);
  EvoBuilder above;  // the first pack at 4 GiB
  above.Pack(fixture::SubpictureSubstream(0x20), Payload(300, 4), 110000);
  EvoBuilder end;  // the file's last pack
  end.Pack(fixture::AudioSubstream(0xC3), Payload(600, 5), 120000);
  return {{0, start.Data()},
          {k4GiB - kPack, below.Data()},
          {k4GiB, above.Data()},
          {kSize - kPack, end.Data()}};
}

// Lines of `all` contain `wanted` in this order.
::testing::AssertionResult InOrder(const std::vector<std::string>& all,
                                   const std::vector<std::string>& wanted) {
  auto at = all.begin();
  for (const std::string& w : wanted) {
    at = std::find(at, all.end(), w);
    if (at == all.end()) return ::testing::AssertionFailure() << "missing or out of order: " << w;
    ++at;
  }
  return ::testing::AssertionSuccess();
}

// The mebibyte counts of the progress texts ("N/M Mbytes, ...") in panel 1.
std::vector<int64_t> ProgressMebibytes(const std::vector<std::string>& transcript,
                                       const std::string& total, const std::string& prefix = "") {
  std::vector<int64_t> at;
  const std::string lead = "status1:" + prefix;
  const std::string mid = "/" + total + " Mbytes, Remaining time: ";
  for (const std::string& t : transcript) {
    if (t.rfind(lead, 0) != 0 || t.find(mid) == std::string::npos) continue;
    at.push_back(std::stoll(t.substr(lead.size())));
  }
  return at;
}

std::vector<int64_t> EveryFourMebibytes(int64_t up_to) {
  std::vector<int64_t> at;
  for (int64_t m = 4; m <= up_to; m += 4) at.push_back(m);
  return at;
}

class LargeFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new fixture::TempDir;
    source = dir->File("HVDVD_TS/FEATURE_1.EVO");
    fs::create_directories(dir->File("HVDVD_TS"));
    const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);
    for (const Placed& p : Packs()) {
      ASSERT_EQ(::pwrite(fd, p.bytes.data(), p.bytes.size(), p.offset),
                static_cast<ssize_t>(p.bytes.size()));
    }
    ASSERT_EQ(::close(fd), 0);
    EvoBuilder second;
    second.NavPack(1, 1).Pack(fixture::AudioSubstream(0x82), Payload(400, 6), 90000);
    dir->Write("HVDVD_TS/FEATURE_2.EVO", second.Data());
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }

  void SetUp() override {
    out = dir->File("out");
    fs::remove_all(out);
    fs::create_directories(out);
    host.output_folder = out;
    host.controls.EVOadj(source);
  }

  static fixture::TempDir* dir;
  static std::string source;
  std::string out;
  AppState state;
  RecordingHost host{state};
};

fixture::TempDir* LargeFile::dir = nullptr;
std::string LargeFile::source;

// One process per test reads the whole file once from disk (every hole is
// zero-filled by the kernel), so related checks share a test.
TEST_F(LargeFile, ReadEvoStopsForTheFastCheckOrScansPastFourGibibytesIntoTheFollowOnFile) {
  host.options.fast_check = true;
  host.bCheckClick();
  // The pass ends with the block that ends at 300,154,880 bytes, the first
  // past the limit; the last progress text before it is at 284 MiB.
  EXPECT_EQ(ProgressMebibytes(host.transcript, "4104"), EveryFourMebibytes(284));
  for (const char* never : {"DTS HD (DTS) audio stream 1 found!", "Subpicture stream 0 found!",
                            "Continue on FEATURE_2.EVO"}) {
    EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), never), 0) << never;
  }
  EXPECT_TRUE(InOrder(host.lines, {"File size: 4104 Mbytes.", "VC-1 video stream 0 found!",
                                   "Dolby Digital Plus audio stream 0 found!", "Done."}));

  host.Clear();
  host.options.fast_check = false;
  host.bCheckClick();
  EXPECT_TRUE(
      InOrder(host.lines, {"Opening file FEATURE_1.EVO", "File size: 4104 Mbytes.",
                           "It contains 1 video stream and 2 audio streams.",
                           "VC-1 video stream 0 found!", "Dolby Digital Plus audio stream 0 found!",
                           "DTS HD (DTS) audio stream 1 found!", "Subpicture stream 0 found!",
                           "   First PTS = 0001ADB0",  // 110000, the subpicture's
                           "Dolby Digital Plus audio stream 3 found!", "Continue on FEATURE_2.EVO",
                           "Dolby Digital audio stream 2 found!", "Done."}));
  // A progress text every 4 MiB up to the end, none wrapped at 4 GiB.
  EXPECT_EQ(ProgressMebibytes(host.transcript, "4104"), EveryFourMebibytes(4104));
  EXPECT_TRUE(fixture::IsUnlocked(source));
}

TEST_F(LargeFile, DemuxAndRebuildTakeThePacksFromBothSidesOfFourGibibytes) {
#ifdef VANTREL_SANITIZED
  GTEST_SKIP() << "three whole passes over 4 GiB are left to the normal build";
#endif
  host.options.fast_check = false;
  host.options.continue_series = false;
  host.bCheckClick();
  host.Clear();
  host.bDemuxClick();
  EXPECT_TRUE(InOrder(host.lines, {"File size: 4104 Mbytes.", "Done."}));
  EXPECT_EQ(ProgressMebibytes(host.transcript, "4104"), EveryFourMebibytes(4104));
  EXPECT_EQ(fixture::ReadBytes(out + "/FEATURE_1.VC-1.stream.0.mpv"), Payload(1000, 1));
  EXPECT_EQ(fixture::ReadBytes(out + "/FEATURE_1.DD+.stream.00.mpa"), Payload(500, 2));
  EXPECT_EQ(fixture::ReadBytes(out + "/FEATURE_1.DTSHD.stream.01.mpa"), Payload(700, 3));
  EXPECT_EQ(fixture::ReadBytes(out + "/FEATURE_1.DD+.stream.03.mpa"), Payload(600, 5));
  const Bytes sup = fixture::ReadBytes(out + "/FEATURE_1.Subpicture.00.sup");
  ASSERT_EQ(sup.size(), 10u + 300u);
  EXPECT_EQ(Bytes(sup.begin() + 10, sup.end()), Payload(300, 4));

  host.controls.Tick(Kind::Audio, 1, false);  // the DTS stream below 4 GiB goes
  host.Clear();
  host.bRebuildClick();
  EXPECT_TRUE(InOrder(host.lines, {"File size: 4104 Mbytes.", "Done."}));
  EXPECT_EQ(ProgressMebibytes(host.transcript, "4104", "Rebuilding FEATURE_1.EVO "),
            EveryFourMebibytes(4104));
  // Kept: the three packs at the start, the one at 4 GiB and the last one,
  // whose DD+ stream 3 is now the second audio stream.
  const Bytes rebuilt = fixture::ReadBytes(out + "/FEATURE_1.rebuilt.EVO");
  ASSERT_EQ(rebuilt.size(), 5u * kPack);
  const std::vector<Placed> packs = Packs();
  EXPECT_TRUE(
      std::equal(rebuilt.begin() + 3 * kPack, rebuilt.begin() + 4 * kPack, packs[2].bytes.begin()));
  Bytes last(rebuilt.end() - kPack, rebuilt.end());
  const std::size_t id_at = kFirstHeaderLengthAt + 1 + last[kFirstHeaderLengthAt];
  EXPECT_EQ(last[id_at], 0xC1);
  last[id_at] = 0xC3;
  EXPECT_EQ(last, packs[3].bytes);
}

}  // namespace
}  // namespace vantrel
