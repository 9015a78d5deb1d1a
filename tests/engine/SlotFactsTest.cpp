// SPDX-License-Identifier: GPL-2.0-or-later
// The facts a Read EVO pass keeps per slot: the first time stamp as logged
// and with its bit 32, and the header report of the kinds that have one, kept
// once per slot and pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysers/Reports.h"
#include "engine/AppState.h"
#include "engine/File.h"
#include "engine/Scanner.h"
#include "evobuild/BitWriter.h"
#include "evobuild/EvoBuilder.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using fixture::EvoBuilder;

class SlotFactsTest : public ::testing::Test {
 protected:
  void Scan(const fixture::Bytes& bytes) {
    host.lines.clear();
    InputFile source;
    source.Open(dir_.Write("HVDVD_TS/FEATURE_1.EVO", bytes));
    demux(state, source, ScanMode::Scan, host.options, host.Report());
  }

  fixture::TempDir dir_;
  AppState state;
  RecordingHost host{state};
};

Eac3Fields TwoBlocks() {
  Eac3Fields e;
  e.numblkscod = 1;
  return e;
}

TEST_F(SlotFactsTest, FirstTimeStampWithBit32AndTheReportOncePerSlot) {
  constexpr uint64_t kBit32 = 1ull << 32;
  const std::vector<uint8_t> video = Join({Mpeg2SequenceHeader({}), Mpeg2SequenceExtension(1)});
  EvoBuilder evo;
  evo.Pack(fixture::AudioSubstream(0xC2), Eac3Frame({}), kBit32 | 0x23456789)
      .Pack(fixture::AudioSubstream(0xC2), Eac3Frame(TwoBlocks()), 0x1000)  // slot 2 again
      .Pack(fixture::AudioSubstream(0x81), std::vector<uint8_t>(40, 0x5A), kBit32 | 0x2000)
      .Pack(fixture::Mpeg2Video(0), video, {kBit32 | 0x5000, kBit32 | 0x4000})
      .Pack(fixture::Vc1Video(1), Vc1SequenceHeader({}), 0x180000000);
  Scan(evo.Data());

  // The log shows 32 bits, as it always has.
  ASSERT_GE(host.lines.size(), 2u);
  EXPECT_EQ(host.lines[1], "   First PTS = 23456789");

  const auto& eac3 = state.audio_facts[2];
  ASSERT_TRUE(eac3.has_value());
  EXPECT_EQ(eac3->first_pts, 0x23456789u);
  EXPECT_EQ(eac3->first_pts33, kBit32 | 0x23456789);
  ASSERT_TRUE(eac3->report && std::holds_alternative<Ac3Facts>(*eac3->report));
  const Ac3Facts& report = std::get<Ac3Facts>(*eac3->report);
  ASSERT_EQ(report.headers.size(), 1u);
  EXPECT_EQ(report.headers[0].block_count, 6);  // the first packet's frame, not the second's

  const auto& ac3 = state.audio_facts[1];  // Dolby Digital has no header report
  ASSERT_TRUE(ac3.has_value());
  EXPECT_EQ(ac3->first_pts33, kBit32 | 0x2000);
  EXPECT_FALSE(ac3->report.has_value());

  const auto& mpeg2 = state.video_facts[0];  // time stamps with a DTS
  ASSERT_TRUE(mpeg2.has_value());
  EXPECT_EQ(mpeg2->first_pts, 0x5000u);
  EXPECT_EQ(mpeg2->first_pts33, kBit32 | 0x5000);
  ASSERT_TRUE(mpeg2->report && std::holds_alternative<Mpeg2Facts>(*mpeg2->report));
  EXPECT_EQ(FormatMpeg2(std::get<Mpeg2Facts>(*mpeg2->report)).size(), 7u);

  const auto& vc1 = state.video_facts[1];  // the stream id extension path
  ASSERT_TRUE(vc1.has_value());
  EXPECT_EQ(vc1->first_pts33, 0x180000000u);
  EXPECT_TRUE(vc1->report && std::holds_alternative<Vc1Facts>(*vc1->report));

  for (int slot : {0, 3, 15}) EXPECT_FALSE(state.audio_facts[slot].has_value()) << slot;
}

TEST_F(SlotFactsTest, EveryPassStartsAfreshAndWithoutDetailsKeepsOnlyTheFirstPts) {
  EvoBuilder first;
  first.Pack(fixture::AudioSubstream(0xC0), Eac3Frame({}), 0x1000);
  Scan(first.Data());
  ASSERT_TRUE(state.audio_facts[0].has_value());

  EvoBuilder second;
  second.Pack(fixture::AudioSubstream(0x89), DtsCoreFrame({}), 0x2000);
  Scan(second.Data());
  EXPECT_FALSE(state.audio_facts[0].has_value());
  ASSERT_TRUE(state.audio_facts[1].has_value());
  EXPECT_TRUE(std::holds_alternative<DtsFacts>(*state.audio_facts[1]->report));

  // Without details nothing is reported, but the first PTS is still kept:
  // it is the time base of the subpicture files.
  host.options.details = false;
  Scan(first.Data());
  ASSERT_TRUE(state.audio_facts[0].has_value());
  EXPECT_EQ(state.audio_facts[0]->first_pts, 0x1000u);
  EXPECT_FALSE(state.audio_facts[0]->report.has_value());
  EXPECT_FALSE(state.audio_facts[1].has_value());
}

}  // namespace
}  // namespace vantrel
