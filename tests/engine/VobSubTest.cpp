// SPDX-License-Identifier: GPL-2.0-or-later
// The VobSub writer: packs that FFmpeg's VobSub reader takes apart into the
// very units written, at the times of the index; the pack boundaries where
// a unit just fills, just misses or overflows a pack; the index text; and
// the writer's handling of chunks.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/File.h"
#include "engine/VobSub.h"
#include "support/Commands.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using Bytes = std::vector<uint8_t>;

// A unit of `size` bytes that starts like a subpicture unit: its size, then
// the offset of its control sequence (the last four bytes).
Bytes Unit(std::size_t size, uint8_t seed) {
  Bytes unit(size);
  for (std::size_t k = 0; k < size; ++k) unit[k] = static_cast<uint8_t>(seed + k * 7);
  if (size >= 4) {
    unit[0] = static_cast<uint8_t>(size >> 8);
    unit[1] = static_cast<uint8_t>(size);
    unit[2] = static_cast<uint8_t>((size - 4) >> 8);
    unit[3] = static_cast<uint8_t>(size - 4);
  }
  return unit;
}

// The payload of the private stream 1 packets of a pack sequence, and the
// PTS of each packet that has one; a malformed pack fails the test.
struct Parsed {
  Bytes payload;
  std::vector<uint64_t> pts;
  int packets = 0;
};
Parsed Parse(const Bytes& packs) {
  Parsed parsed;
  EXPECT_EQ(packs.size() % kVobSubPackSize, 0u);
  for (std::size_t at = 0; at + kVobSubPackSize <= packs.size(); at += kVobSubPackSize) {
    const uint8_t* p = packs.data() + at;
    EXPECT_EQ(Bytes(p, p + 4), (Bytes{0, 0, 1, 0xBA}));
    std::size_t k = 14;
    while (k < kVobSubPackSize) {
      EXPECT_EQ(Bytes(p + k, p + k + 3), (Bytes{0, 0, 1}));
      const uint8_t id = p[k + 3];
      const std::size_t length = std::size_t{p[k + 4]} << 8 | p[k + 5];
      if (id == 0xBD) {
        ++parsed.packets;
        const std::size_t header = p[k + 8];
        if (p[k + 7] & 0x80) {
          const uint8_t* t = p + k + 9;
          parsed.pts.push_back(uint64_t{(t[0] >> 1) & 7u} << 30 | uint64_t{t[1]} << 22 |
                               uint64_t{t[2]} >> 1 << 15 | uint64_t{t[3]} << 7 | (t[4] >> 1));
        }
        const std::size_t data = k + 9 + header;
        EXPECT_EQ(p[data], kVobSubSubstream);
        parsed.payload.insert(parsed.payload.end(), p + data + 1, p + k + 6 + length);
      } else {
        EXPECT_EQ(id, 0xBE);
      }
      k += 6 + length;
    }
    EXPECT_EQ(k, kVobSubPackSize) << "pack at " << at;
  }
  return parsed;
}

TEST(VobSubTest, PacksCarryTheUnitWholeWithItsPtsOnTheFirstPacket) {
  // The first pack has room for 2,019 bytes, each further one for 2,024;
  // 2,014 to 2,018 leave fewer bytes than a padding packet needs.
  struct Case {
    std::size_t size;
    std::size_t packs;
  };
  const Case cases[] = {{1, 1},    {100, 1},  {2013, 1}, {2014, 1}, {2016, 1}, {2018, 1},
                        {2019, 1}, {2020, 2}, {4043, 2}, {4044, 3}, {9000, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const Bytes unit = Unit(c.size, 3);
    const uint64_t pts = 0x1'2345'6789;  // all 33 bits in use
    const Bytes packs = VobSubPacks(unit, pts);
    EXPECT_EQ(packs.size(), c.packs * kVobSubPackSize);
    const Parsed parsed = Parse(packs);
    EXPECT_EQ(parsed.payload, unit);
    EXPECT_EQ(parsed.pts, std::vector<uint64_t>{pts});
    EXPECT_EQ(parsed.packets, static_cast<int>(c.packs));
  }
  EXPECT_TRUE(VobSubPacks({}, 0).empty());
}

TEST(VobSubTest, IndexTimesAndText) {
  const std::pair<int64_t, const char*> times[] = {{0, "00:00:00:000"},
                                                   {-40, "00:00:00:000"},
                                                   {999, "00:00:00:999"},
                                                   {3'723'004, "01:02:03:004"},
                                                   {360'000'000, "100:00:00:000"}};
  for (const auto& [ms, text] : times) EXPECT_EQ(VobSubTime(ms), text) << ms;

  VobSubIndexHead head;
  head.width = 1280;
  head.height = 720;
  head.language = "de";
  EXPECT_EQ(VobSubIndex(head, {{500, 0}, {1500, 0x1800}}),
            "# VobSub index file, v7 (do not modify this line!)\n"
            "# Written by Vantrel. The palette is Vantrel's default for HD DVD\n"
            "# subpictures (light text, dark outline), not the disc's.\n"
            "size: 1280x720\n"
            "palette: 000000, f0f0f0, 000000, 404040, 000000, f0f0f0, 000000, 404040, "
            "000000, f0f0f0, 000000, 404040, 000000, f0f0f0, 000000, 404040\n"
            "\n"
            "id: de, index: 0\n"
            "timestamp: 00:00:00:500, filepos: 000000000\n"
            "timestamp: 00:00:01:500, filepos: 000001800\n");
  head.language.clear();
  EXPECT_NE(VobSubIndex(head, {}).find("\nid: --, index: 0\n"), std::string::npos);
}

TEST(VobSubTest, WriterDropsALeadingFragmentAndJoinsChunksIntoUnits) {
  fixture::TempDir dir;
  const std::string sub = dir.File("units.sub");
  const Bytes first = Unit(3000, 1), second = Unit(40, 2), third = Unit(2500, 3);
  std::vector<VobSubEntry> entries;
  {
    OutputFile file;
    file.Create(sub);
    VobSubWriter writer(file);
    writer.Chunk(false, 0, Bytes{9, 9, 9});  // the end of a unit begun before
    writer.Chunk(true, 45000, std::span(first).first(1000));
    writer.Chunk(false, 0, std::span(first).subspan(1000));
    writer.Chunk(true, 135000, second);
    writer.SetFile(1);
    writer.Chunk(true, 7000, std::span(third).first(10));
    writer.Chunk(false, 0, std::span(third).subspan(10));
    writer.Finish();
    writer.Finish();  // nothing more in hand
    entries = writer.Entries();
    file.Close();
  }
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].filepos, 0u);
  EXPECT_EQ(entries[1].filepos, 2 * kVobSubPackSize);
  EXPECT_EQ(entries[2].filepos, 3 * kVobSubPackSize);
  EXPECT_EQ((std::vector<uint32_t>{entries[0].pts, entries[1].pts, entries[2].pts}),
            (std::vector<uint32_t>{45000, 135000, 7000}));
  EXPECT_EQ((std::vector<int>{entries[0].file, entries[1].file, entries[2].file}),
            (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(entries[0].size, 3000u);
  EXPECT_EQ(entries[1].size, 40u);
  Bytes all = first;
  all.insert(all.end(), second.begin(), second.end());
  all.insert(all.end(), third.begin(), third.end());
  EXPECT_EQ(Parse(fixture::ReadBytes(sub)).payload, all);
}

// FFmpeg's VobSub reader, independent of ours: it finds every unit at the
// index's time and copies out exactly the bytes written.
TEST(VobSubTest, FfmpegReadsThePairBackUnitByUnit) {
  if (!fixture::Installed({"ffmpeg", "ffprobe"})) GTEST_SKIP() << "FFmpeg is not installed";
  fixture::TempDir dir;
  const std::vector<std::size_t> sizes = {30, 2018, 2019, 2020, 5000, 700};
  Bytes all;
  std::vector<VobSubIndexLine> lines;
  {
    OutputFile sub;
    sub.Create(dir.File("pair.sub"));
    VobSubWriter writer(sub);
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      const Bytes unit = Unit(sizes[k], static_cast<uint8_t>(k));
      all.insert(all.end(), unit.begin(), unit.end());
      writer.Chunk(true, static_cast<uint32_t>(90000 + k * 45000), unit);
    }
    writer.Finish();
    for (const VobSubEntry& e : writer.Entries()) {
      lines.push_back({static_cast<int64_t>(e.pts) / 90, e.filepos});
    }
    sub.Close();
  }
  VobSubIndexHead head;
  head.language = "en";
  std::ofstream(dir.File("pair.idx")) << VobSubIndex(head, lines);

  const auto packets = fixture::FfprobeRecords("packet=pts_time,size", dir.File("pair.idx"));
  ASSERT_EQ(packets.size(), sizes.size());
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    EXPECT_DOUBLE_EQ(std::stod(packets[k].at("pts_time")), 1.0 + 0.5 * static_cast<double>(k));
    EXPECT_EQ(packets[k].at("size"), std::to_string(sizes[k]));
  }
  ASSERT_EQ(fixture::FfmpegCopy(dir.File("pair.idx"), "0:s:0", dir.File("units.bin")), 0);
  EXPECT_EQ(fixture::ReadBytes(dir.File("units.bin")), all);
  EXPECT_NE(fixture::Ffprobe("-show_entries stream_tags=language -of csv=p=0", dir.File("pair.idx"))
                .find("en"),
            std::string::npos);
}

}  // namespace
}  // namespace vantrel
