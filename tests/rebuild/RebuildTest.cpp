// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/StreamIds.h"
#include "evobuild/EvoBuilder.h"
#include "operations/ReadEvo.h"
#include "rebuild/Rebuild.h"
#include "support/FaultPlan.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using fixture::Bytes;
using fixture::EvoBuilder;
using fixture::ReadBytes;
using fixture::Stream;
using fixture::TempDir;
namespace fs = std::filesystem;

constexpr std::size_t kPack = fixture::kPackSize;
constexpr uint8_t kNavMarker = kSystemHeaderId;  // stands for a navigation pack in a pack list

Stream Nav() {
  Stream nav;
  nav.streamId = kNavMarker;
  return nav;
}

// A PTS of one second: a header data length of 5.
fixture::Timing Pts() {
  fixture::Timing timing;
  timing.pts = 90000;
  return timing;
}

// One pack per stream, each with a short payload so that the builder pads
// with a padding packet and the stream id extension stays the last header
// byte. with_pts gives the packets a five-byte PTS (header length 5).
Bytes PacksOf(const std::vector<Stream>& streams, bool with_pts = false) {
  EvoBuilder evo;
  const Bytes payload(64, 0x11);
  for (const Stream& s : streams) {
    if (s.streamId == kNavMarker) {
      evo.NavPack(1, 4);
    } else if (with_pts) {
      evo.Pack(s, payload, Pts());
    } else {
      evo.Pack(s, payload);
    }
  }
  return evo.Data();
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Hex(int value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

// Describes every pack of a rebuilt file: the index of the source pack it
// came from (found by its pack header, whose SCR is unique per pack), and the
// ids it carries: "3 BD C0" (substream id), "1 FD 55" (stream id extension),
// "0 E0" (stream id), "0 nav v2 a3" (system header bounds). Fails when a byte
// other than those the rebuild may rewrite differs from the source pack.
std::vector<std::string> Describe(const Bytes& source, const Bytes& output) {
  std::vector<std::string> packs;
  for (std::size_t at = 0; at < output.size(); at += kPack) {
    const std::size_t n = std::min(kPack, output.size() - at);
    const uint8_t* out = output.data() + at;
    std::size_t index = 0;
    while (index * kPack < source.size() &&
           !std::equal(out + 4, out + 14, source.data() + index * kPack + 4)) {
      ++index;
    }
    if (index * kPack >= source.size()) {
      packs.push_back("unknown pack at " + std::to_string(at));
      continue;
    }
    const uint8_t* in = source.data() + index * kPack;
    const std::size_t h = in[kFirstHeaderLengthAt];
    // The stream id, the system header bounds, and the byte that tells a
    // stream apart behind the header (stream id extension, substream id).
    const std::set<std::size_t> rewritable = {kFirstStreamIdAt, kAudioBoundAt, kVideoBoundAt,
                                              kFirstHeaderLengthAt + h,
                                              kFirstHeaderLengthAt + 1 + h};
    for (std::size_t i = 0; i < n; ++i) {
      if (out[i] != in[i] && !rewritable.contains(i)) {
        ADD_FAILURE() << "pack " << index << " changed at byte " << i;
        break;
      }
    }
    std::string text = std::to_string(index) + " ";
    const uint8_t c = out[kFirstStreamIdAt];
    if (c == kSystemHeaderId) {
      text += "nav v" + std::to_string(out[kVideoBoundAt] & kVideoBoundMask) + " a" +
              std::to_string(out[kAudioBoundAt] >> kAudioBoundShift);
    } else if (c == kPrivateStream1) {
      text += "BD " + Hex(out[kFirstHeaderLengthAt + 1 + h]);
    } else if (c == kExtendedStreamId) {
      text += "FD " + Hex(out[kFirstHeaderLengthAt + h]);
    } else {
      text += Hex(c);
    }
    packs.push_back(text);
  }
  return packs;
}

class RebuildTest : public ::testing::Test {
 public:
  RebuildTest() : host(state) {
    fs::create_directories(dir.File("out"));
    host.output_folder = dir.File("out");
    host.options.continue_series = false;
  }

  // Writes the source into HVDVD_TS and chooses it, as a drop would.
  std::string Choose(const std::string& name, const Bytes& bytes) {
    const std::string path = dir.Write("HVDVD_TS/" + name, bytes);
    host.controls.EVOadj(path);
    return path;
  }

  void SetTable(const std::vector<int>& video, const std::vector<int>& audio,
                const std::vector<int>& sub) {
    state.streams.Clear();
    std::copy(video.begin(), video.end(), state.streams.video_slots.begin());
    std::copy(audio.begin(), audio.end(), state.streams.audio_slots.begin());
    std::copy(sub.begin(), sub.end(), state.streams.subpicture_slots.begin());
  }

  // Ticks exactly these slots, as the boxes would hold them.
  void TickOnly(const std::vector<int>& video, const std::vector<int>& audio,
                const std::vector<int>& sub) {
    const std::pair<Kind, const std::vector<int>*> kinds[] = {
        {Kind::Video, &video}, {Kind::Audio, &audio}, {Kind::Subpicture, &sub}};
    for (const auto& [kind, ticked] : kinds) {
      for (int slot = 0; slot < SlotCount(kind); ++slot) {
        SlotChoice choice = host.Slot(kind, slot);
        choice.ticked = std::find(ticked->begin(), ticked->end(), slot) != ticked->end();
        host.controls.SetSlot(kind, slot, choice);
      }
    }
  }

  std::string OutputPath(const std::string& base = "FEATURE_1") const {
    return dir.File("out/" + base + ".rebuilt.EVO");
  }

  // Runs the operation and returns the error text, or "" when it ended well.
  std::string Run() { return host.Run(Button::Rebuild); }

  TempDir dir;
  AppState state;
  RecordingHost host;
};

// ---------------------------------------------------------------------------
// Which packs are kept, and the ids they carry.

// nav, VC-1 0x55, DD+ 0xC1, DTS 0x8A, DD+ 0xC0, subpictures 0x21 and 0x20,
// AC-3 0x80, LPCM 0xA1, extended subpicture 0x61, VC-1 0x56, DD+ 0xC1, nav.
Bytes MixedSource() {
  using namespace fixture;
  return PacksOf({Nav(), Vc1Video(0), AudioSubstream(0xC1), AudioSubstream(0x8A),
                  AudioSubstream(0xC0), SubpictureSubstream(0x21), SubpictureSubstream(0x20),
                  AudioSubstream(0x80), LpcmSubstream(0xA1), SubpictureSubstream(0x61), Vc1Video(1),
                  AudioSubstream(0xC1), Nav()});
}

// MPEG-2 video 0xE1, H.264 0xE2, MPEG audio 0xC3 and 0xD2, VC-1 extension
// 0x57, DD+ 0xC9, subpicture 0x35, MPEG-2 video 0xE1 again.
Bytes MpegSource() {
  using namespace fixture;
  return PacksOf({Mpeg2Video(1), H264Video(0), MpegAudio(3), MpegAudio(0x12), Vc1Video(2),
                  AudioSubstream(0xC9), SubpictureSubstream(0x35), Mpeg2Video(1)},
                 true);
}

// The kinds that keep their ids: AC-3 0x82, LPCM 0xA5, TrueHD 0xB6, DD+ 0xCB,
// subpicture 0x35, extended subpictures 0x62 and 0x77, LPCM 0xAC (which a
// scan never puts in the table), AC-3 0x82 again.
Bytes KeptKindsSource() {
  using namespace fixture;
  return PacksOf({Nav(), AudioSubstream(0x82), LpcmSubstream(0xA5), MlpSubstream(0xB6),
                  AudioSubstream(0xCB), SubpictureSubstream(0x35), SubpictureSubstream(0x62),
                  SubpictureSubstream(0x77), LpcmSubstream(0xAC), AudioSubstream(0x82), Nav()});
}

struct KeepCase {
  const char* name;
  Bytes (*source)();
  std::vector<int> video, audio, sub;  // stream table, slot by slot
  std::vector<int> ticked_video, ticked_audio, ticked_sub;
  std::vector<std::string> expected;
};

// The table as Read EVO leaves it for MixedSource.
const std::vector<int> kMixedVideo = {0x55, 0x56};
const std::vector<int> kMixedAudio = {0xC0, 0xC1, 0x8A};
const std::vector<int> kMixedSub = {0x20, 0x21};
// Markers of a playlist read: no stream code.
const std::vector<int> kMarkers = {1, 1, 1};
// The table as Read EVO leaves it for KeptKindsSource: subpictures 0x35 and
// 0x77 lie in slots 21 and 23, which have no box.
const std::vector<int> kKeptAudio = {-1, -1, 0x82, -1, -1, 0xA5, 0xB6, -1, -1, -1, -1, 0xCB};
const std::vector<int> kKeptSub = {-1, -1, 0x62, -1, -1, -1, -1, -1, -1, -1,   -1, -1,
                                   -1, -1, -1,   -1, -1, -1, -1, -1, -1, 0x35, -1, 0x77};

const KeepCase kKeepCases[] = {
    {"every_stream_ticked_renumbered_by_first_occurrence",
     MixedSource,
     kMixedVideo,
     kMixedAudio,
     kMixedSub,
     {0, 1},
     {0, 1, 2},
     {0, 1},
     {"0 nav v2 a3", "1 FD 55", "2 BD C0", "3 BD 89", "4 BD C2", "5 BD 20", "6 BD 21", "7 BD 80",
      "8 BD A1", "9 BD 61", "10 FD 56", "11 BD C0", "12 nav v2 a3"}},
    {"unticked_audio_slot_0_and_subpictures_left_out",
     MixedSource,
     kMixedVideo,
     kMixedAudio,
     kMixedSub,
     {0},
     {1, 2},
     {},
     {"0 nav v1 a2", "1 FD 55", "2 BD C0", "3 BD 89", "7 BD 80", "8 BD A1", "9 BD 61", "11 BD C0",
      "12 nav v1 a2"}},
    {"no_video_ticked_drops_every_video_pack",
     MixedSource,
     kMixedVideo,
     kMixedAudio,
     kMixedSub,
     {},
     {0, 1, 2},
     {0, 1},
     {"0 nav v0 a3", "2 BD C0", "3 BD 89", "4 BD C2", "5 BD 20", "6 BD 21", "7 BD 80", "8 BD A1",
      "9 BD 61", "11 BD C0", "12 nav v0 a3"}},
    {"streams_missing_from_the_table_are_kept_and_renumbered",
     MixedSource,
     {},
     {},
     {},
     {},
     {0},
     {},
     {"0 nav v0 a1", "1 FD 55", "2 BD C0", "3 BD 89", "4 BD C2", "5 BD 20", "6 BD 21", "7 BD 80",
      "8 BD A1", "9 BD 61", "10 FD 56", "11 BD C0", "12 nav v0 a1"}},
    {"playlist_markers_match_no_stream_so_every_pack_stays",
     MixedSource,
     {1},
     kMarkers,
     {1, 1},
     {0},
     {},
     {},
     {"0 nav v1 a0", "1 FD 55", "2 BD C0", "3 BD 89", "4 BD C2", "5 BD 20", "6 BD 21", "7 BD 80",
      "8 BD A1", "9 BD 61", "10 FD 56", "11 BD C0", "12 nav v1 a0"}},
    {"mpeg_video_and_audio_renumbered_in_the_stream_id",
     MpegSource,
     {0xE2, 0xE1},
     {-1, -1, -1, 0xC3},
     {},
     {1},
     {3},
     {},
     {"0 E0", "2 C0", "3 D1", "4 FD 57", "5 BD C9", "6 BD 35", "7 E0"}},
    {"mpeg_streams_of_unticked_slots_left_out",
     MpegSource,
     {0xE2, 0xE1},
     {-1, -1, -1, 0xC3},
     {},
     {},
     {0},
     {},
     {"3 D0", "4 FD 57", "5 BD C9", "6 BD 35"}},
    {"kinds_that_keep_their_ids_kept_when_ticked",
     KeptKindsSource,
     {},
     kKeptAudio,
     kKeptSub,
     {},
     {2, 5, 6, 11},
     {2},
     {"0 nav v0 a4", "1 BD 82", "2 BD A5", "3 BD B6", "4 BD CB", "5 BD 35", "6 BD 62", "7 BD 77",
      "8 BD AC", "9 BD 82", "10 nav v0 a4"}},
    {"kinds_that_keep_their_ids_left_out_when_unticked",
     KeptKindsSource,
     {},
     kKeptAudio,
     kKeptSub,
     {},
     {5},
     {},
     {"0 nav v0 a1", "2 BD A5", "5 BD 35", "7 BD 77", "8 BD AC", "10 nav v0 a1"}},
};

void PrintTo(const KeepCase& c, std::ostream* os) {
  *os << c.name;
}

class KeepTest : public RebuildTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(KeepTest, KeepsAndRenumbers) {
  const KeepCase& c = GetParam();
  const Bytes source = c.source();
  Choose("FEATURE_1.EVO", source);
  SetTable(c.video, c.audio, c.sub);
  TickOnly(c.ticked_video, c.ticked_audio, c.ticked_sub);

  ASSERT_EQ(Run(), "");
  EXPECT_EQ(Describe(source, ReadBytes(OutputPath())), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rebuild, KeepTest, ::testing::ValuesIn(kKeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's flow: Read EVO fills the table, the user unticks, Rebuild.
TEST_F(RebuildTest, AfterReadEvoTheUntickedStreamsAreLeftOut) {
  const Bytes source = MixedSource();
  Choose("FEATURE_1.EVO", source);
  host.bCheckClick();
  ASSERT_EQ(state.streams.audio_slots[0], 0xC0);
  ASSERT_EQ(state.streams.subpicture_slots[1], 0x21);
  host.controls.Tick(Kind::Audio, 0, false);
  host.controls.Tick(Kind::Subpicture, 1, false);
  ASSERT_TRUE(host.Enabled(Button::Rebuild));

  ASSERT_EQ(Run(), "");
  EXPECT_EQ(Describe(source, ReadBytes(OutputPath())),
            (std::vector<std::string>{"0 nav v2 a2", "1 FD 55", "2 BD C0", "3 BD 89", "6 BD 20",
                                      "7 BD 80", "8 BD A1", "9 BD 61", "10 FD 56", "11 BD C0",
                                      "12 nav v2 a2"}));
}

TEST_F(RebuildTest, PacksWithoutPackHeaderAreLeftOut) {
  using namespace fixture;
  Bytes source = PacksOf({Nav(), AudioSubstream(0xC1), Nav(), AudioSubstream(0xC1)});
  source[1 * kPack + 3] = 0xBB;  // 00 00 01 BB: no pack start code
  source[2 * kPack + 0] = 0x01;
  Choose("FEATURE_1.EVO", source);
  SetTable({}, {-1, 0xC1}, {});
  TickOnly({}, {1}, {});

  ASSERT_EQ(Run(), "");
  // The damaged DD+ pack takes no number: the next one becomes 0xC0.
  EXPECT_EQ(Describe(source, ReadBytes(OutputPath())),
            (std::vector<std::string>{"0 nav v0 a1", "3 BD C0"}));
}

// Every system header gets the counts of the ticked slots; the flag bits
// around the bounds are kept.
TEST_F(RebuildTest, SystemHeaderBoundsFollowTheTickedSlots) {
  struct Case {
    std::vector<int> video, audio;
    int video_bound, audio_bound;
  };
  const Case cases[] = {
      {{}, {}, 0, 0},
      {{0}, {3}, 1, 1},
      {{0, 1}, {0, 1, 2, 3, 4}, 2, 5},
      {{1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 1, 16},
  };
  Bytes source = PacksOf({Nav(), Nav(), fixture::AudioSubstream(0x80), Nav()});
  for (std::size_t at : {0 * kPack, 1 * kPack, 3 * kPack}) {
    source[at + 23] |= 0x03;                                     // fixed and CSPS flags
    source[at + 24] = uint8_t(0xA0 | (source[at + 24] & 0x1F));  // lock flags and marker 101
  }
  Choose("FEATURE_1.EVO", source);
  SetTable({}, {}, {});
  for (const Case& c : cases) {
    TickOnly(c.video, c.audio, {});
    ASSERT_EQ(Run(), "");
    const Bytes out = ReadBytes(OutputPath());
    ASSERT_EQ(out.size(), source.size());
    for (std::size_t at : {0 * kPack, 1 * kPack, 3 * kPack}) {
      EXPECT_EQ(out[at + 24], 0xA0 + c.video_bound) << "pack at " << at;
      EXPECT_EQ(out[at + 23], 0x03 + 4 * c.audio_bound) << "pack at " << at;
    }
  }
}

// DropVideo, DropAudio and DropSubpicture on their own: the decision, the new
// id, and the counter.
TEST(RebuildIds, DropFunctions) {
  enum Fn { Video, Audio, Sub };
  struct Case {
    const char* what;
    Fn fn;
    int id;
    int slot;     // the slot of its kind that holds the id, -1 none
    bool ticked;  // that slot's flag
    int next;     // the counter before
    bool dropped;
    int new_id;  // RebuildIdMap[id] after, 0xFF none
  };
  const Case cases[] = {
      {"unticked video dropped, no id", Video, 0x55, 0, false, 0, true, 0xFF},
      {"vc-1 counts from 0x55", Video, 0x56, 1, true, 0, false, 0x55},
      {"mpeg-2 keeps 0xE0", Video, 0xE1, 1, true, 0, false, 0xE0},
      {"h.264 second number merges with bit 1", Video, 0xE3, -1, false, 2, false, 0xE2},
      {"video slot 2 and above not looked at", Video, 0xE0, -1, false, 1, false, 0xE1},
      {"dd+ keeps 0xC0", Audio, 0xC5, 5, true, 3, false, 0xC3},
      {"dts keeps 0x88", Audio, 0x8F, 7, true, 1, false, 0x89},
      {"audio number 9 merges with 0x88", Audio, 0x8A, -1, false, 9, false, 0x89},
      {"mpeg audio 0xD0 kind bits", Audio, 0xD7, -1, false, 2, false, 0xD2},
      {"unticked audio dropped", Audio, 0x8A, 2, false, 0, true, 0xFF},
      {"subpicture", Sub, 0x2E, 14, true, 4, false, 0x24},
      {"unticked subpicture dropped", Sub, 0x2E, 14, false, 4, true, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState state;
    state.streams.Clear();
    state.rebuild_id_map.fill(0xFF);
    Selection selection;
    uint8_t* next = nullptr;
    bool dropped = false;
    switch (c.fn) {
      case Video:
        if (c.slot >= 0) state.streams.video_slots[c.slot] = c.id;
        if (c.slot >= 0) selection.video[c.slot] = c.ticked;
        next = &state.next_video_number;
        *next = uint8_t(c.next);
        dropped = DropVideo(state, selection, uint8_t(c.id));
        break;
      case Audio:
        if (c.slot >= 0) state.streams.audio_slots[c.slot] = c.id;
        if (c.slot >= 0) selection.audio[c.slot] = c.ticked;
        next = &state.next_audio_number;
        *next = uint8_t(c.next);
        dropped = DropAudio(state, selection, uint8_t(c.id));
        break;
      case Sub:
        if (c.slot >= 0) state.streams.subpicture_slots[c.slot] = c.id;
        if (c.slot >= 0) selection.subpicture[c.slot] = c.ticked;
        next = &state.next_subpicture_number;
        *next = uint8_t(c.next);
        dropped = DropSubpicture(state, selection, uint8_t(c.id));
        break;
    }
    EXPECT_EQ(dropped, c.dropped);
    EXPECT_EQ(state.rebuild_id_map[c.id], c.new_id);
    EXPECT_EQ(*next, c.dropped ? c.next : c.next + 1);
  }
}

// A stream keeps the id that its first pack got; the counter moves once.
TEST(RebuildIds, FirstAssignmentSticks) {
  AppState state;
  state.streams.Clear();
  state.rebuild_id_map.fill(0xFF);
  Selection selection;
  EXPECT_FALSE(DropAudio(state, selection, 0xC4));
  EXPECT_FALSE(DropAudio(state, selection, 0x8B));
  EXPECT_FALSE(DropAudio(state, selection, 0xC4));
  EXPECT_EQ(state.rebuild_id_map[0xC4], 0xC0);
  EXPECT_EQ(state.rebuild_id_map[0x8B], 0x89);
  EXPECT_EQ(state.next_audio_number, 2);
}

// ---------------------------------------------------------------------------
// The follow-on file, the log and the state around the pass.

TEST_F(RebuildTest, FollowOnFileIsAppendedWithTheSameIdMap) {
  using namespace fixture;
  const Bytes first = PacksOf({Nav(), AudioSubstream(0xC1), AudioSubstream(0x80)});
  EvoBuilder second_evo;
  second_evo.ScrStart(900000);  // pack headers unlike those of the first file
  for (const Stream& s : {Nav(), AudioSubstream(0xC0), AudioSubstream(0xC1)}) {
    if (s.streamId == kNavMarker) {
      second_evo.NavPack();
    } else {
      second_evo.Pack(s, Bytes(64, 0x22));
    }
  }
  const Bytes second = second_evo.Data();
  const std::string path = Choose("FEATURE_1.EVO", first);
  dir.Write("HVDVD_TS/FEATURE_2.EVO", second);
  host.options.continue_series = true;
  SetTable({}, {0xC0, 0xC1}, {});
  TickOnly({0}, {0, 1}, {});
  // An older, longer output of the same name is replaced.
  fixture::WriteBytes(OutputPath("FEATURE_1_FEATURE_2"), Bytes(3 * 1024 * 1024, 0x77));

  ASSERT_EQ(Run(), "");
  EXPECT_EQ(host.controls.Names().output_base_name, "FEATURE_1_FEATURE_2");
  EXPECT_EQ(Describe(Concat(first, second), ReadBytes(OutputPath("FEATURE_1_FEATURE_2"))),
            (std::vector<std::string>{"0 nav v1 a2", "1 BD C0", "2 BD 80", "3 nav v1 a2", "4 BD C1",
                                      "5 BD C0"}));
  EXPECT_EQ(
      host.transcript,
      (std::vector<std::string>{
          "log:Opening file FEATURE_1.EVO", "status0:Opening", "log:File size: 0 Mbytes.",
          "log:Creating " + OutputPath("FEATURE_1_FEATURE_2"), "status0:Rebuilding FEATURE_1.EVO",
          "log:Continue on FEATURE_2.EVO", "status0:Rebuilding FEATURE_2.EVO", "log:Done.",
          "log:", "status0:Ready", "status1:"}));
  EXPECT_TRUE(host.Enabled(Button::Demux));
  EXPECT_TRUE(host.Enabled(Button::Rebuild));
  EXPECT_FALSE(host.cancel_enabled);
  EXPECT_EQ(host.page, Page::Status);
  EXPECT_TRUE(state.writing_output);
  for (const std::string& file :
       {path, dir.File("HVDVD_TS/FEATURE_2.EVO"), OutputPath("FEATURE_1_FEATURE_2")}) {
    EXPECT_TRUE(fixture::IsUnlocked(file)) << file;
  }
}

TEST_F(RebuildTest, ProgressEveryFourMebibytesWithHandBack) {
  const Bytes pack = PacksOf({fixture::AudioSubstream(0x80)});
  Bytes source;
  for (int i = 0; i < 4096; ++i) source.insert(source.end(), pack.begin(), pack.end());
  Choose("FEATURE_1.EVO", source);  // 8 MiB
  SetTable({}, {}, {});
  TickOnly({}, {0}, {});

  ASSERT_EQ(Run(), "");
  EXPECT_EQ(host.handbacks, 2);
  EXPECT_TRUE(host.cancel_was_enabled);
  std::vector<std::string> progress;
  for (const auto& t : host.transcript) {
    if (t.starts_with("status1:Rebuilding")) progress.push_back(t.substr(0, t.find(',')));
  }
  EXPECT_EQ(progress, (std::vector<std::string>{"status1:Rebuilding FEATURE_1.EVO 4/8 Mbytes",
                                                "status1:Rebuilding FEATURE_1.EVO 8/8 Mbytes"}));
  EXPECT_EQ(ReadBytes(OutputPath()).size(), source.size());
}

// Cancel at the first progress report: the pack in hand is still written,
// nothing after it; the follow-on file is not started; the closing lines come.
TEST_F(RebuildTest, CancelStopsAfterThePackInHand) {
  const Bytes pack = PacksOf({fixture::AudioSubstream(0x80)});
  Bytes source;
  for (int i = 0; i < 2048 + 300; ++i) source.insert(source.end(), pack.begin(), pack.end());
  Choose("FEATURE_1.EVO", source);
  dir.Write("HVDVD_TS/FEATURE_2.EVO", pack);
  host.options.continue_series = true;
  host.CancelAt(1);
  SetTable({}, {}, {});
  TickOnly({}, {0}, {});

  ASSERT_EQ(Run(), "");
  EXPECT_TRUE(state.cancel_requested);
  EXPECT_EQ(ReadBytes(OutputPath("FEATURE_1_FEATURE_2")).size(), 4u * 1024 * 1024);
  EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), "Continue on FEATURE_2.EVO"), 0);
  EXPECT_EQ(host.lines.back(), "");
  EXPECT_EQ(host.lines[host.lines.size() - 2], "Done.");
  EXPECT_FALSE(host.cancel_enabled);
  EXPECT_TRUE(host.Enabled(Button::Rebuild));
}

TEST_F(RebuildTest, EmptySourceGivesAnEmptyOutputWithoutProgress) {
  Choose("FEATURE_1.EVO", {});
  SetTable({}, {}, {});
  TickOnly({}, {0}, {});

  ASSERT_EQ(Run(), "");
  EXPECT_TRUE(fs::exists(OutputPath()));
  EXPECT_EQ(fs::file_size(OutputPath()), 0u);
  EXPECT_EQ(host.handbacks, 0);
  EXPECT_EQ(host.transcript.back(), "status1:");
  EXPECT_EQ(std::count_if(host.transcript.begin(), host.transcript.end(),
                          [](const std::string& t) { return t.starts_with("status1:"); }),
            1);
}

TEST_F(RebuildTest, EmptyOutputFolderWritesIntoTheWorkingFolder) {
  const Bytes source = PacksOf({fixture::AudioSubstream(0x80)});
  Choose("FEATURE_1.EVO", source);
  SetTable({}, {}, {});
  TickOnly({}, {0}, {});
  host.output_folder = "";
  const fs::path before = fs::current_path();
  fs::current_path(dir.File("out"));

  const std::string error = Run();
  fs::current_path(before);
  ASSERT_EQ(error, "");
  EXPECT_EQ(ReadBytes(dir.File("out/FEATURE_1.rebuilt.EVO")).size(), source.size());
  EXPECT_FALSE(fs::exists(dir.File("out/.rebuilt.EVO")));
  EXPECT_NE(std::find(host.lines.begin(), host.lines.end(), "Creating FEATURE_1.rebuilt.EVO"),
            host.lines.end());
}

// ---------------------------------------------------------------------------
// The last, short pack is judged on the bytes behind it: those of the pack
// before it, as the rebuild rewrote them.

struct ShortCase {
  const char* name;
  int full_packs;     // AC-3 packs before the DD+ 0xC1 pack
  std::size_t tail;   // bytes of the last pack
  bool in_follow_on;  // the short pack is a follow-on file of its own
  bool kept;
};

const ShortCase kShortCases[] = {
    // Bytes 0 to 19 are its own: 0xBD at byte 17, but the header length (5)
    // and the substream id come from the DD+ pack before it, which now says
    // 0xC0, an unticked stream.
    {"judged_on_the_rewritten_previous_pack", 0, 20, false, false},
    {"previous_pack_at_the_end_of_the_last_block", 127, 20, false, false},
    {"previous_pack_in_the_middle_of_a_block", 200, 20, false, false},
    {"three_bytes_take_the_pack_start_code_from_behind", 0, 3, false, false},
    // With 30 bytes its own header length (0) and substream id (0x80) count.
    {"long_enough_to_be_judged_on_its_own_bytes", 0, 30, false, true},
    {"block_boundary_kept", 127, 30, false, true},
    {"short_follow_on_file_judged_on_the_first_files_last_pack", 200, 20, true, false},
    {"short_follow_on_file_kept", 200, 30, true, true},
};

void PrintTo(const ShortCase& c, std::ostream* os) {
  *os << c.name;
}

class ShortPackTest : public RebuildTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortPackTest, JudgedOnTheStaleBuffer) {
  using namespace fixture;
  const ShortCase& c = GetParam();
  EvoBuilder evo;
  for (int i = 0; i < c.full_packs; ++i) evo.Pack(AudioSubstream(0x80), Bytes(64, 0x11));
  evo.Pack(AudioSubstream(0xC1), Bytes(64, 0x11), Pts());
  const Bytes full = evo.Data();
  evo.Pack(AudioSubstream(0x80), Bytes(64, 0x11));
  const Bytes last(evo.Data().end() - kPack, evo.Data().end());
  ASSERT_EQ(last[kFirstStreamIdAt], kPrivateStream1);
  ASSERT_EQ(last[kFirstHeaderLengthAt], 0);  // no PTS
  const Bytes tail(last.begin(), last.begin() + c.tail);

  if (c.in_follow_on) {
    Choose("FEATURE_1.EVO", full);
    dir.Write("HVDVD_TS/FEATURE_2.EVO", tail);
    host.options.continue_series = true;
  } else {
    Choose("FEATURE_1.EVO", Concat(full, tail));
  }
  SetTable({}, {0xC0, 0xC1}, {});
  TickOnly({}, {1}, {});

  ASSERT_EQ(Run(), "");
  const Bytes out = ReadBytes(OutputPath(c.in_follow_on ? "FEATURE_1_FEATURE_2" : "FEATURE_1"));
  ASSERT_EQ(out.size(), full.size() + (c.kept ? c.tail : 0));
  EXPECT_EQ(out[full.size() - kPack + 28], 0xC0);  // the DD+ pack's new id
  if (c.kept) {
    // AC-3 is not renumbered: the pack keeps its own bytes.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), out.end() - c.tail));
  }
}

INSTANTIATE_TEST_SUITE_P(Rebuild, ShortPackTest, ::testing::ValuesIn(kShortCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads that return less than asked never split a pack anywhere but at the
// end of the file.
TEST_F(RebuildTest, ShortReadsGiveTheSameOutput) {
  using namespace fixture;
  EvoBuilder evo;
  for (int i = 0; i < 300; ++i) {
    evo.NavPack();
    evo.Pack(AudioSubstream(i % 3 ? 0xC1 : 0xC0), Bytes(64, 0x11), Pts());
    evo.Pack(Vc1Video(0), Bytes(100, 0x33));
  }
  Bytes source = evo.Data();
  source.resize(source.size() - 2048 + 20);
  Choose("FEATURE_1.EVO", source);
  SetTable({0x55}, {0xC0, 0xC1}, {});
  TickOnly({0}, {1}, {});
  ASSERT_EQ(Run(), "");
  const Bytes plain = ReadBytes(OutputPath());
  // 900 packs less the 100 of 0xC0; the short VC-1 pack keeps its 20 bytes.
  ASSERT_EQ(plain.size(), 799u * kPack + 20);

  for (std::size_t max : {1000u, 3000u, 7u}) {
    SCOPED_TRACE(max);
    fixture::FaultPlan faults({.short_read_max = max});
    ASSERT_EQ(Run(), "");
    EXPECT_TRUE(ReadBytes(OutputPath()) == plain);
  }
}

// ---------------------------------------------------------------------------
// Packs that are not at multiples of 2,048 bytes (junk in front, junk between
// packs, a damaged pack): after bytes that do not begin with a pack header the
// rebuild goes on at the next pack start code, and the file comes out as the
// rebuild of its packs alone.

// 900 packs (over 1.7 MB, several read blocks): navigation packs, DD+ 0xC0
// (unticked), DD+ 0xC1, VC-1.
std::vector<Bytes> ManyPacks() {
  using namespace fixture;
  std::vector<Bytes> packs;
  for (int i = 0; i < 300; ++i) {
    EvoBuilder evo;
    evo.NavPack();
    evo.Pack(AudioSubstream(i % 3 ? 0xC1 : 0xC0), Bytes(64, uint8_t(i)), Pts());
    evo.Pack(Vc1Video(0), Bytes(100, uint8_t(i)));
    for (std::size_t at = 0; at < evo.Data().size(); at += kPack) {
      packs.emplace_back(evo.Data().begin() + at, evo.Data().begin() + at + kPack);
    }
  }
  return packs;
}

struct ShiftCase {
  const char* name;
  // The source and follow-on file (none when empty) made of the packs, and
  // the packs that the rebuild finds, in order.
  std::function<std::pair<Bytes, Bytes>(const std::vector<Bytes>&)> files;
  std::function<std::vector<std::size_t>(std::size_t count)> found;
};

void PrintTo(const ShiftCase& c, std::ostream* os) {
  *os << c.name;
}

Bytes Join(const std::vector<Bytes>& packs, std::size_t from, std::size_t to) {
  Bytes bytes;
  for (std::size_t k = from; k < to; ++k)
    bytes.insert(bytes.end(), packs[k].begin(), packs[k].end());
  return bytes;
}

std::vector<std::size_t> AllBut(std::size_t count, std::size_t left_out) {
  std::vector<std::size_t> found;
  for (std::size_t k = 0; k < count; ++k) {
    if (k != left_out) found.push_back(k);
  }
  return found;
}

const ShiftCase kShiftCases[] = {
    {"one_junk_byte_in_front",
     [](const std::vector<Bytes>& p) {
       return std::pair{Concat(Bytes{0x47}, Join(p, 0, p.size())), Bytes{}};
     },
     [](std::size_t n) { return AllBut(n, n); }},
    {"junk_bytes_between_two_packs",
     [](const std::vector<Bytes>& p) {
       return std::pair{
           Concat(Concat(Join(p, 0, 100), Bytes{0x00, 0x00, 0x01}), Join(p, 100, p.size())),
           Bytes{}};
     },
     [](std::size_t n) { return AllBut(n, n); }},
    // Zeros from pack 10 on, up to a pack start code that the first read
    // block cuts after its "00 00".
    {"start_code_cut_by_the_read_block",
     [](const std::vector<Bytes>& p) {
       Bytes zeros(kReadBufferSize - 2 - 10 * kPack, 0x00);
       return std::pair{Concat(Concat(Join(p, 0, 10), zeros), Join(p, 10, p.size())), Bytes{}};
     },
     [](std::size_t n) { return AllBut(n, n); }},
    // A damaged pack header among whole packs, as the last whole pack of a
    // read block: that pack alone is left out, as it always was.
    {"damaged_pack_header_at_a_block_end",
     [](const std::vector<Bytes>& p) {
       Bytes bytes = Join(p, 0, p.size());
       bytes[127 * kPack + 3] = 0xBB;
       return std::pair{bytes, Bytes{}};
     },
     [](std::size_t n) { return AllBut(n, 127); }},
    {"follow_on_file_with_junk_in_front_and_behind",
     [](const std::vector<Bytes>& p) {
       return std::pair{
           Join(p, 0, 450),
           Concat(Concat(Bytes{1, 2, 3, 4, 5}, Join(p, 450, p.size())), Bytes(100, 0xEE))};
     },
     [](std::size_t n) { return AllBut(n, n); }},
};

class ShiftTest : public RebuildTest, public ::testing::WithParamInterface<ShiftCase> {
 public:
  // Rebuilds the files (with the follow-on file when there is one) and
  // returns the output.
  Bytes RebuildOf(const Bytes& first, const Bytes& second) {
    Choose("FEATURE_1.EVO", first);
    fs::remove(dir.File("HVDVD_TS/FEATURE_2.EVO"));
    if (!second.empty()) dir.Write("HVDVD_TS/FEATURE_2.EVO", second);
    host.options.continue_series = !second.empty();
    SetTable({0x55}, {0xC0, 0xC1}, {});
    TickOnly({0}, {1}, {});
    EXPECT_EQ(Run(), "");
    return ReadBytes(OutputPath(second.empty() ? "FEATURE_1" : "FEATURE_1_FEATURE_2"));
  }
};

TEST_P(ShiftTest, GoesOnAtTheNextPackStartCode) {
  const ShiftCase& c = GetParam();
  const std::vector<Bytes> packs = ManyPacks();
  const auto [first, second] = c.files(packs);
  Bytes found;
  for (std::size_t k : c.found(packs.size()))
    found.insert(found.end(), packs[k].begin(), packs[k].end());
  const Bytes expected = RebuildOf(found, {});
  ASSERT_GT(expected.size(), 500 * kPack);

  EXPECT_TRUE(RebuildOf(first, second) == expected);
  for (std::size_t max : {1000u, 7u}) {
    SCOPED_TRACE(max);
    fixture::FaultPlan faults({.short_read_max = max});
    EXPECT_TRUE(RebuildOf(first, second) == expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Rebuild, ShiftTest, ::testing::ValuesIn(kShiftCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Packs that no longer end at multiples of 4 MiB still report progress and
// hand back to the event loop, so Cancel keeps working.
TEST_F(RebuildTest, ProgressAfterAShift) {
  const Bytes pack = PacksOf({fixture::AudioSubstream(0x80)});
  Bytes source = {0x47};
  for (int i = 0; i < 4096; ++i) source.insert(source.end(), pack.begin(), pack.end());
  Choose("FEATURE_1.EVO", source);
  SetTable({}, {}, {});
  TickOnly({}, {0}, {});

  ASSERT_EQ(Run(), "");
  EXPECT_EQ(host.handbacks, 2);
  std::vector<std::string> progress;
  for (const auto& t : host.transcript) {
    if (t.starts_with("status1:Rebuilding")) progress.push_back(t.substr(0, t.find(',')));
  }
  EXPECT_EQ(progress, (std::vector<std::string>{"status1:Rebuilding FEATURE_1.EVO 4/8 Mbytes",
                                                "status1:Rebuilding FEATURE_1.EVO 8/8 Mbytes"}));
  EXPECT_EQ(ReadBytes(OutputPath()).size(), source.size() - 1);
}

// ---------------------------------------------------------------------------
// Errors end the operation: both files closed, no closing lines, Demux and
// Rebuild left disabled, Cancel disabled.

struct ErrorCase {
  const char* name;
  std::function<void(RebuildTest&, faults::Plan&)> setup;
  std::function<std::string(const RebuildTest&)> message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class RebuildErrorTest : public RebuildTest, public ::testing::WithParamInterface<ErrorCase> {
 public:
  void Prepare() {
    Bytes pack = PacksOf({fixture::AudioSubstream(0x80)});
    Bytes source;
    for (int i = 0; i < 600; ++i) source.insert(source.end(), pack.begin(), pack.end());
    Choose("FEATURE_1.EVO", source);
    SetTable({}, {}, {});
    TickOnly({}, {0}, {});
    host.controls.cbVideoClick();  // Demux and Rebuild enabled, as the tick leaves them
    ASSERT_TRUE(host.Enabled(Button::Demux) && host.Enabled(Button::Rebuild));
  }
  std::string Source() const { return dir.File("HVDVD_TS/FEATURE_1.EVO"); }
};

const ErrorCase kErrorCases[] = {
    {"missing_source",
     [](RebuildTest& t, faults::Plan&) { fs::remove(t.dir.File("HVDVD_TS/FEATURE_1.EVO")); },
     [](const RebuildTest& t) {
       return "Cannot open file \"" + t.dir.File("HVDVD_TS/FEATURE_1.EVO") +
              "\". No such file or directory";
     }},
    {"missing_output_folder",
     [](RebuildTest& t, faults::Plan&) { t.host.output_folder = t.dir.File("nowhere/"); },
     [](const RebuildTest& t) {
       return "Cannot create file \"" + t.dir.File("nowhere/FEATURE_1.rebuilt.EVO") +
              "\". No such file or directory";
     }},
    {"disk_full", [](RebuildTest&, faults::Plan& p) { p.fail_write_after_bytes = 300000; },
     [](const RebuildTest& t) {
       return "Stream write error on \"" + t.OutputPath() +
              "\". No space left on device";
     }},
    {"delayed_write_error_at_close", [](RebuildTest&, faults::Plan& p) { p.fail_close = true; },
     [](const RebuildTest& t) {
       return "Stream write error on \"" + t.OutputPath() +
              "\". Input/output error";
     }},
    {"read_error",
     [](RebuildTest&, faults::Plan& p) {
       p.fail_read_after = 2;
       p.read_errno = EIO;
     },
     [](const RebuildTest& t) {
       return "Cannot read file \"" + t.dir.File("HVDVD_TS/FEATURE_1.EVO") +
              "\". Input/output error";
     }},
    {"read_returns_nothing_before_the_end",
     [](RebuildTest&, faults::Plan& p) { p.fail_read_after = 3; },
     [](const RebuildTest& t) {
       return "Cannot read file \"" + t.dir.File("HVDVD_TS/FEATURE_1.EVO") +
              "\". Input/output error";
     }},
};

TEST_P(RebuildErrorTest, EndsWithTheErrorAndClosesBothFiles) {
  const ErrorCase& c = GetParam();
  Prepare();
  faults::Plan plan;
  c.setup(*this, plan);
  std::string error;
  {
    fixture::FaultPlan faults(plan);
    error = Run();
  }
  EXPECT_EQ(error, c.message(*this));
  for (const std::string& file : {dir.File("HVDVD_TS/FEATURE_1.EVO"), OutputPath()}) {
    EXPECT_TRUE(fixture::IsUnlocked(file)) << file;
  }
  EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), "Done."), 0);
  // A failed pass gives the buttons back the states they had.
  EXPECT_TRUE(host.Enabled(Button::Demux));
  EXPECT_TRUE(host.Enabled(Button::Rebuild));
  EXPECT_FALSE(host.cancel_enabled);
}

INSTANTIATE_TEST_SUITE_P(Rebuild, RebuildErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The output can never overwrite a source. By name it cannot: a source named
// X.rebuilt.EVO gives X.rebuilt.rebuilt.EVO. Only a link in the output folder
// can make the output name reach a source, and then the create is refused
// before anything is emptied.

struct SelfCase {
  const char* name;
  bool follow_on;  // the link leads to FEATURE_2.EVO, else to the source
  bool hard_link;
};

const SelfCase kSelfCases[] = {
    {"symlink_to_the_source", false, false},
    {"hard_link_to_the_source", false, true},
    {"symlink_to_the_follow_on_file", true, false},
    {"hard_link_to_the_follow_on_file", true, true},
};

void PrintTo(const SelfCase& c, std::ostream* os) {
  *os << c.name;
}

class OutputIsSourceTest : public RebuildTest, public ::testing::WithParamInterface<SelfCase> {};

TEST_P(OutputIsSourceTest, CreateIsRefusedAndTheSourceKept) {
  const SelfCase& c = GetParam();
  const Bytes source = PacksOf({Nav(), fixture::AudioSubstream(0x80)});
  Choose("FEATURE_1.EVO", source);
  const std::string second = dir.Write("HVDVD_TS/FEATURE_2.EVO", source);
  host.options.continue_series = c.follow_on;
  host.output_folder = dir.File("HVDVD_TS");
  SetTable({}, {}, {});
  TickOnly({}, {0}, {});
  const std::string base = c.follow_on ? "FEATURE_1_FEATURE_2" : "FEATURE_1";
  const std::string target = c.follow_on ? second : dir.File("HVDVD_TS/FEATURE_1.EVO");
  const std::string output = dir.File("HVDVD_TS/" + base + ".rebuilt.EVO");
  if (c.hard_link) {
    fs::create_hard_link(target, output);
  } else {
    fs::create_symlink(target, output);
  }

  EXPECT_EQ(Run(), SourceAsOutputMessage(output));
  EXPECT_TRUE(ReadBytes(dir.File("HVDVD_TS/FEATURE_1.EVO")) == source);
  EXPECT_TRUE(ReadBytes(second) == source);
  EXPECT_TRUE(fixture::IsUnlocked(dir.File("HVDVD_TS/FEATURE_1.EVO")));
}

INSTANTIATE_TEST_SUITE_P(Rebuild, OutputIsSourceTest, ::testing::ValuesIn(kSelfCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RebuildTest, SourceNamedLikeAnOutputIsNotOverwritten) {
  const Bytes source = PacksOf({Nav(), fixture::AudioSubstream(0x80)});
  const std::string path = Choose("FEATURE_1.rebuilt.EVO", source);
  host.output_folder = dir.File("HVDVD_TS/");
  SetTable({}, {}, {});
  TickOnly({}, {0}, {});

  ASSERT_EQ(Run(), "");
  EXPECT_TRUE(ReadBytes(path) == source);
  EXPECT_EQ(ReadBytes(dir.File("HVDVD_TS/FEATURE_1.rebuilt.rebuilt.EVO")).size(), source.size());
}

}  // namespace
}  // namespace vantrel
