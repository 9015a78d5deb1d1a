// SPDX-License-Identifier: GPL-2.0-or-later
// Delays against the video: rounding, the 33-bit clock wrap, a series whose
// clock restarts between files, and the read document built from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "evobuild/EvoBuilder.h"
#include "operations/ReadEvo.h"
#include "operations/ReadJson.h"
#include "operations/StreamTimes.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using fixture::Bytes;
using fixture::EvoBuilder;
using Json = nlohmann::ordered_json;

constexpr uint64_t kWrap = uint64_t{1} << 33;

FoundStream Stream(Kind kind, int slot, std::optional<uint64_t> pts) {
  FoundStream s{};
  s.kind = kind;
  s.slot = slot;
  s.first_pts33 = pts;
  if (pts) s.first_pts = static_cast<uint32_t>(*pts);
  return s;
}

TEST(StreamTimes, DelaysInTenthsOfAMillisecond) {
  const std::pair<int64_t, std::string> cases[] = {
      {0, "0.0"},       {1080, "+12.0"}, {-945, "-10.5"}, {4, "0.0"},      {-4, "0.0"},
      {5, "+0.1"},      {-5, "-0.1"},    {2880, "+32.0"}, {45000, "+500.0"},
      {-90000 * 3600LL, "-3600000.0"},
  };
  for (const auto& [ticks, text] : cases) {
    EXPECT_EQ(DelayMilliseconds(ticks), text) << ticks;
    EXPECT_EQ(DelayMillisecondsValue(ticks), std::stod(text)) << ticks;
  }
}

TEST(StreamTimes, DelayAgainstTheLowestVideoSlotAcrossTheClockWrap) {
  const std::vector<FoundStream> file = {
      Stream(Kind::Video, 1, 500),           // a second angle, not the reference
      Stream(Kind::Video, 0, kWrap - 90),    // shown 1 ms before the clock wraps
      Stream(Kind::Audio, 0, 90),            // 1 ms after it
      Stream(Kind::Audio, 1, kWrap - 1080),  // 11 ms before the video
      Stream(Kind::Subpicture, 3, std::nullopt),
  };
  EXPECT_EQ(DelayTicks(file, file[2]), 180);
  EXPECT_EQ(DelayTicks(file, file[3]), -990);
  EXPECT_EQ(DelayTicks(file, file[0]), 590);
  EXPECT_EQ(DelayTicks(file, file[4]), std::nullopt);
  EXPECT_EQ(DelayTooltip(file, Kind::Audio, 0), "delay +2.0 ms");
  EXPECT_EQ(DelayTooltip(file, Kind::Audio, 1), "delay -11.0 ms");
  EXPECT_EQ(DelayTooltip(file, Kind::Subpicture, 3), "");
  EXPECT_EQ(DelayTooltip(file, Kind::Audio, 5), "");
  const std::vector<FoundStream> no_video = {Stream(Kind::Audio, 0, 90000)};
  EXPECT_EQ(DelayTooltip(no_video, Kind::Audio, 0), "");
}

// Two files of one series, the clock restarting in the second: each stream is
// reported once, as it first appeared, its delay measured in that file. A
// delay across files would give the second file's AC-3 some -9.5 seconds.
TEST(StreamTimes, SeriesStreamsKeepTheFileTheyFirstAppearIn) {
  fixture::TempDir dir;
  EvoBuilder first;
  first.NavPack(1, 2)
      .Pack(fixture::Vc1Video(0), Bytes(200, 0), {900000, 900000 - 3003})
      .Pack(fixture::AudioSubstream(0xC0), Bytes(100, 1), 900000 + 1080)
      .Pack(fixture::SubpictureSubstream(0x61), Bytes(20, 3), 900000 + 45000);
  EvoBuilder second;
  second.NavPack(1, 2)
      .Pack(fixture::Vc1Video(0), Bytes(200, 0), {63000, 63000 - 3003})
      .Pack(fixture::AudioSubstream(0xC0), Bytes(100, 1), 63000 + 5000)
      .Pack(fixture::AudioSubstream(0x81), Bytes(100, 2), 63000 - 945);
  const std::string path = dir.Write("HVDVD_TS/PART_1.EVO", first.Data());
  dir.Write("HVDVD_TS/PART_2.EVO", second.Data());

  AppState state;
  RecordingHost host(state);
  const ReadEvoResult result = ReadEvo(state, FollowOnSeries(path, true), {}, host.Report());
  ASSERT_EQ(result.file_streams.size(), 2u);

  const std::vector<SeriesStream> streams = SeriesStreams(result);
  struct Expected {
    Kind kind;
    int slot;
    std::size_t file;
    std::optional<uint64_t> first_pts;
    std::optional<int64_t> delay;
  };
  const Expected expected[] = {
      {Kind::Video, 0, 0, 900000, 0},
      {Kind::Audio, 0, 0, 901080, 1080},
      {Kind::Audio, 1, 1, 62055, -945},
      {Kind::Subpicture, 1, 0, std::nullopt, std::nullopt},  // extended: no PTS
  };
  ASSERT_EQ(streams.size(), std::size(expected));
  for (std::size_t k = 0; k < streams.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(streams[k].stream.kind, expected[k].kind);
    EXPECT_EQ(streams[k].stream.slot, expected[k].slot);
    EXPECT_EQ(streams[k].file, expected[k].file);
    EXPECT_EQ(streams[k].stream.first_pts33, expected[k].first_pts);
    EXPECT_EQ(streams[k].delay_ticks, expected[k].delay);
  }
  // The boxes show the last file: there the E-AC-3 starts 5000 ticks late.
  EXPECT_EQ(DelayTooltip(result.streams, Kind::Audio, 0), "delay +55.6 ms");

  const Json document = ReadDocument(result, {{Kind::Audio, 1, "DD.2ch.stream.01.Deutsch"}});
  EXPECT_EQ(document["files"].dump(),
            R"([{"name":"PART_1.EVO","size":8192},{"name":"PART_2.EVO","size":8192}])");
  ASSERT_EQ(document["streams"].size(), 4u);
  EXPECT_EQ(document["streams"][2].dump(),
            R"({"kind":"audio","slot":1,"stream_id":189,"substream_id":129,"type":"DD",)"
            R"("label":"DD.2ch.stream.01.Deutsch","first_pts":62055,"delay_ms":-10.5,)"
            R"("details":{}})");
  EXPECT_EQ(document["streams"][1]["label"], "DD+.stream.00");
  EXPECT_EQ(document["streams"][3]["type"], "Ext.Subpicture");
  EXPECT_EQ(document["streams"][3]["first_pts"], nullptr);
  EXPECT_EQ(document["streams"][3]["delay_ms"], nullptr);
}

}  // namespace
}  // namespace vantrel
