// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "playlist/PlaylistModel.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// A copy of its own: the playlist is locked while it is read.
const std::string& kSamplePlaylist = fixture::SamplePlaylist();
const std::string kBuiltDisc = std::string(VANTREL_BINARY_DIR) + "/samples/disc";

// Playlist times are held in nanoseconds.
constexpr int64_t kSecond = 1'000'000'000;

// Parses in memory under the name "test.XPL", so every error message names that file.
PlaylistModel Parse(const std::string& text) {
  return ParsePlaylist(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                       "test.XPL");
}

// The span points into the string's own storage, so it is valid only while the string lives. Each
// caller passes it straight to dir.Write.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The message of the Error that f throws, or "" when it throws none.
template <typename F>
std::string ErrorOf(F f) {
  // Only vantrel's Error is caught. Any other exception passes through and fails the test.
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return {};
}

// "A.EVO" -> "A".
std::string CutName(const std::string& evo) {
  // Drops the last four characters, the ".EVO" that every clip's evo name ends with in these
  // tests.
  return evo.substr(0, evo.size() - 4);
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
  // A substring match, so a case may name just the telling part of a longer warning.
  for (const std::string& line : lines) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(PlaylistTime, TimeBasesFramePartsRoundingAndMalformedTexts) {
  struct TimeBaseCase {
    const char* text;
    std::optional<int> fps;
  };
  // Accepted: digits followed by "fps" or "Hz" (also "HZ"), with a value from 1 to 1000. Refused:
  // a zero, 1001, spaces, signs, a bare number, or any text before or after.
  const TimeBaseCase bases[] = {
      {"60fps", 60},     {"50fps", 50}, {"24fps", 24},  {"60Hz", 60},   {"60HZ", 60},
      {"1000fps", 1000}, {"", {}},      {"fps", {}},    {"0fps", {}},   {"1001fps", {}},
      {"60 fps", {}},    {"60", {}},    {"-60fps", {}}, {"60fpsx", {}}, {"x60fps", {}},
  };
  for (const TimeBaseCase& c : bases) {
    EXPECT_EQ(ParseTimeBase(c.text), c.fps) << c.text;
  }

  struct TimeCase {
    const char* text;
    int fps;
    std::optional<int64_t> ns;
  };
  // ns = whole seconds × 10^9 plus frames × 10^9 / fps, rounded to the nearest. For example,
  // "00:12:34:30" at 60 fps is 754 s + 30/60 s = 754,500,000,000, and "00:00:01:25" at 50 fps is
  // 1.5 s. The frame field must stay below fps (60 at 60 and 24 at 24 are refused, 999 at 1000 is
  // not). Minutes and seconds stay below 60, and hours take up to six digits. The largest case,
  // about 3.6 × 10^18, still fits in int64.
  const TimeCase times[] = {
      {"00:12:34:30", 60, 754'500'000'000},
      {"01:52:30:00", 60, 6750 * kSecond},
      {"00:21:40:12", 60, 1300 * kSecond + 200'000'000},
      {"00:00:01:25", 50, 1'500'000'000},
      {"00:00:00:01", 60, 16'666'667},  // 16,666,666.67 rounds up
      {"00:00:00:02", 60, 33'333'333},  // 33,333,333.33 rounds down
      {"00:00:00:01", 24, 41'666'667},
      {"00:00:00:23", 24, 958'333'333},
      {"0:0:0:0", 60, 0},
      {"999999:59:59:59", 60, (999999LL * 3600 + 3599) * kSecond + 983'333'333},
      {"00:00:00:999", 1000, 999'000'000},
      // Malformed: fields, digits, ranges, blanks, signs, time base.
      {"", 60, {}},
      {"00:00:00", 60, {}},
      {"00:00:00:00:00", 60, {}},
      {"00:60:00:00", 60, {}},
      {"00:00:60:00", 60, {}},
      {"00:00:00:60", 60, {}},
      {"00:00:00:24", 24, {}},
      {"0a:00:00:00", 60, {}},
      {" 00:00:00:00", 60, {}},
      {"00:00:00:00 ", 60, {}},
      {"-1:00:00:00", 60, {}},
      {"+1:00:00:00", 60, {}},
      {"1234567:00:00:00", 60, {}},
      {"00:000:00:00", 60, {}},
      {"00::00:00", 60, {}},
      {"00:00:00:00", 0, {}},
  };
  for (const TimeCase& c : times) {
    // The message names the text and the rate, since the same text is tried at more than one rate.
    EXPECT_EQ(ParsePlaylistTime(c.text, c.fps), c.ns) << c.text << " at " << c.fps;
  }
}

TEST(PlaylistModel, SampleDiscFeatureAndEpisodes) {
  const PlaylistModel model = ReadPlaylist(kSamplePlaylist);
  EXPECT_EQ(model.name, "Vantrel Sample Disc");
  EXPECT_EQ(model.frames_per_second, 60);
  EXPECT_EQ(model.default_language, "en");
  // The sample playlist parses with no warnings at all.
  EXPECT_EQ(model.warnings, std::vector<std::string>{});
  // The FirstPlayTitle is no Title.
  ASSERT_EQ(model.titles.size(), 4u);
  std::vector<int> numbers;
  for (const PlaylistTitle& title : model.titles) numbers.push_back(title.number);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));

  const PlaylistTitle& feature = *model.FindTitle(2);
  EXPECT_EQ(feature.id, "Feature");
  EXPECT_EQ(feature.name, "Feature Presentation");
  // 6750 s is 01:52:30, the sum of the title's two clips.
  EXPECT_EQ(feature.duration_ns, 6750 * kSecond);
  ASSERT_EQ(feature.clips.size(), 2u);
  // A clip holds begin_ns, end_ns, the src exactly as written, and the EVO name made from src by
  // changing .MAP to .EVO.
  EXPECT_EQ(
      feature.clips[0],
      (PlaylistClip{0, 3480 * kSecond, "file:///dvddisc/HVDVD_TS/FEATURE_1.MAP", "FEATURE_1.EVO"}));
  EXPECT_EQ(feature.clips[1].evo, "FEATURE_2.EVO");
  // The second clip starts where the first ends, at 3480 s.
  EXPECT_EQ(feature.clips[1].begin_ns, 3480 * kSecond);
  // Video track 2 (the second angle) is listed by the first clip alone.
  ASSERT_EQ(feature.video.size(), 2u);
  EXPECT_EQ(feature.video[1].track, 2);
  EXPECT_EQ(feature.video[1].description, "Angle");
  EXPECT_EQ(feature.video[1].attributes.codec, "VC-1");
  EXPECT_EQ(feature.video[1].attributes.horizontal_resolution, "1920");
  ASSERT_EQ(feature.audio.size(), 4u);
  // Attributes are kept as the playlist's strings, unconverted, with absent ones left empty. They
  // are compared field by field, codec and channels first.
  EXPECT_EQ(feature.audio[1].attributes,
            (MediaAttributes{"DTS", "6", "48", "24", "1509", "", "", "", ""}));
  // langcode is kept whole; language is the part before the colon.
  EXPECT_EQ(feature.audio[3].langcode, "en:01");
  EXPECT_EQ(feature.audio[3].language, "en");
  EXPECT_EQ(feature.audio[3].description, "Commentary");
  ASSERT_EQ(feature.subtitles.size(), 2u);
  EXPECT_EQ(feature.subtitles[1].attributes.codec, "8bitRLC");
  ASSERT_EQ(feature.chapters.size(), 6u);
  EXPECT_EQ(feature.chapters[2], (PlaylistChapter{1300 * kSecond + 200'000'000, "The Harbour"}));

  const PlaylistTitle& episodes = *model.FindTitle(4);
  EXPECT_EQ(episodes.name, "Episodes 1-3");
  EXPECT_EQ(episodes.duration_ns, 7'500'000'000);
  std::vector<std::string> evo;
  for (const PlaylistClip& clip : episodes.clips) evo.push_back(clip.evo);
  EXPECT_EQ(evo, (std::vector<std::string>{"EPISODE_1.EVO", "EPISODE_2.EVO", "EPISODE_3.EVO"}));
  EXPECT_EQ(episodes.clips[2].begin_ns, 5 * kSecond);
  EXPECT_EQ(episodes.clips[2].end_ns, 7'500'000'000);
  std::vector<std::string> audio;
  for (const PlaylistTrack& t : episodes.audio) {
    // Channels() parses attributes.channels. value_or(0) would print 0 for a track whose channels
    // are no number.
    audio.push_back(std::to_string(t.stream_number) + " " + t.attributes.codec + " " +
                    std::to_string(t.Channels().value_or(0)) + " " + t.language);
  }
  EXPECT_EQ(audio, (std::vector<std::string>{"1 DD+ 6 en", "2 DD 2 de", "3 DTS 6 en", "4 LPCM 2 de",
                                             "5 MLP 6 en"}));
  ASSERT_EQ(episodes.subtitles.size(), 2u);
  EXPECT_EQ(episodes.subtitles[1].language, "de");
  // Chapter times are rounded to the nearest nanosecond, as in ParsePlaylistTime. Names keep the
  // characters that XML entities stand for, and their UTF-8 as written.
  const std::vector<PlaylistChapter> chapters = {
      {0, "Cold Open"},
      {1'500'000'000, "Arrival"},
      {2'116'666'667, "The Letter"},
      {3 * kSecond, "Part Two"},
      {4'750'000'000, "Q&A <Live>"},
      {6'100'000'000,
       "Stra\xC3\x9F"
       "e nach S\xC3\xBC"
       "den"},
  };
  EXPECT_EQ(episodes.chapters, chapters);
}

// Every clip of the sample playlist names an EVO file that the build wrote.
TEST(PlaylistModel, SampleDiscClipsNameTheBuiltFiles) {
  // Only this test needs the built files, so it skips instead of failing when the build made none.
  if (!fs::exists(kBuiltDisc + "/HVDVD_TS/EPISODE_1.EVO")) {
    GTEST_SKIP() << "the sample disc was not built (it needs ffmpeg)";
  }
  const DiscPaths disc = LocateDisc(kBuiltDisc);
  const PlaylistModel model = ReadPlaylist(disc.playlist);
  for (int number : {2, 4}) {
    for (const PlaylistClip& clip : model.FindTitle(number)->clips) {
      // ClipPath joins the disc's HVDVD_TS folder and the clip's evo name.
      EXPECT_TRUE(fs::is_regular_file(ClipPath(disc, clip))) << ClipPath(disc, clip);
    }
  }
}

// A title's tracks: the clips' lists merged by kind and track number, sorted
// by it; a later clip's differing listing is reported and the first kept.
TEST(PlaylistModel, TracksMergeByNumberOverTheClips) {
  const PlaylistModel model = Parse(R"(<Playlist><MediaAttributeList>
      <AudioAttributeItem index="1" codec="DD+" channels="6"/>
      <AudioAttributeItem index="2" codec="DTS" channels="x"/>
      <SubpictureAttributeItem index="1" codec="2bitRLC"/></MediaAttributeList>
    <TitleSet><Title titleNumber="1" titleDuration="00:00:10:00">
      <PrimaryAudioVideoClip titleTimeBegin="00:00:00:00" titleTimeEnd="00:00:05:00" src="A.MAP">
        <Audio track="3" streamNumber="3" mediaAttr="2" langcode="de:00" description="Drei"/>
        <Audio track="1" streamNumber="1" mediaAttr="1" langcode="en:00" description="One"/>
        <Subtitle track="1" streamNumber="1" mediaAttr="1" langcode="EN:00"/>
      </PrimaryAudioVideoClip>
      <PrimaryAudioVideoClip titleTimeBegin="00:00:05:00" titleTimeEnd="00:00:10:00" src="B.map">
        <Audio track="1" streamNumber="1" mediaAttr="1" langcode="en:00" description="Again"/>
        <Audio track="3" streamNumber="4" mediaAttr="2" langcode="de:00"/>
        <Audio track="2" streamNumber="2" mediaAttr="9" langcode="fr"/>
        <Video track="1"/>
      </PrimaryAudioVideoClip></Title></TitleSet></Playlist>)");
  ASSERT_EQ(model.titles.size(), 1u);
  const PlaylistTitle& title = model.titles[0];
  // A lower-case ".map" still maps to an upper-case ".EVO".
  EXPECT_EQ(title.clips[1].evo, "B.EVO");
  ASSERT_EQ(title.audio.size(), 3u);
  EXPECT_EQ(title.audio[0].description, "One");  // the first listing, though it says "Again" later
  // Track 2 is listed only by the second clip, yet it sorts between tracks 1 and 3 by number.
  EXPECT_EQ(title.audio[1].track, 2);            // from the second clip only
  EXPECT_EQ(title.audio[1].language, "fr");
  EXPECT_EQ(title.audio[1].attributes, MediaAttributes{});  // no item 9
  EXPECT_EQ(title.audio[2].stream_number, 3);               // the first clip's stream, not 4
  EXPECT_EQ(title.audio[2].Channels(), std::nullopt);
  // The langcode "EN:00" gives the lower-case language "en".
  EXPECT_EQ(title.subtitles[0].language, "en");
  // A video track with no mediaAttr is still kept.
  EXPECT_EQ(title.video.size(), 1u);
  // Only two warnings appear. Track 1's second listing differs only in its description and gives
  // none, while track 3's other streamNumber does.
  EXPECT_EQ(model.warnings,
            (std::vector<std::string>{
                "Title 1 clip 2 Audio track 3: listed before with another stream, attribute or "
                "language; the first kept",
                "Title 1 clip 2 Audio track 2: mediaAttr 9 names no attribute item"}));
}

TEST(PlaylistModel, DiscNamedByFolderOrPlaylist) {
  fixture::TempDir dir;
  // dir.Write returns the full path of the file it wrote; the disc gets a real HVDVD_TS beside
  // ADV_OBJ.
  const std::string playlist = dir.Write("disc/ADV_OBJ/VPLST000.XPL", Bytes("<Playlist/>"));
  fs::create_directories(dir.File("disc/HVDVD_TS"));
  fs::create_directories(dir.File("empty"));
  // A folder where the playlist file should be.
  fs::create_directories(dir.File("folder-playlist/ADV_OBJ/VPLST000.XPL"));
  dir.Write("loose/VPLST000.XPL", Bytes("<Playlist/>"));
  fs::create_directories(dir.File("fifo/ADV_OBJ"));
  // A FIFO at the playlist's place, to check that it is refused without blocking on open.
  ASSERT_EQ(mkfifo(dir.File("fifo/ADV_OBJ/VPLST000.XPL").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.File("pipe.XPL").c_str(), 0600), 0);

  struct Found {
    std::string disc, playlist, hvdvd_ts;
  };
  // A trailing slash gives the same result. A playlist path leads to the HVDVD_TS beside its
  // folder, two levels up from the file.
  const Found found[] = {
      {dir.File("disc"), playlist, dir.File("disc/HVDVD_TS")},
      {dir.File("disc/"), playlist, dir.File("disc/HVDVD_TS")},
      {playlist, playlist, dir.File("disc/HVDVD_TS")},
      // Beside the playlist's folder, whatever it is called; it need not exist.
      {dir.File("loose/VPLST000.XPL"), dir.File("loose/VPLST000.XPL"), dir.File("HVDVD_TS")},
  };
  for (const Found& f : found) {
    SCOPED_TRACE(f.disc);
    const DiscPaths paths = LocateDisc(f.disc);
    EXPECT_EQ(paths.playlist, f.playlist);
    EXPECT_EQ(paths.hvdvd_ts, f.hvdvd_ts);
  }
  // ClipPath gives the joined path even for a file that does not exist.
  EXPECT_EQ(ClipPath(LocateDisc(dir.File("disc")), PlaylistClip{0, 0, "", "X_1.EVO"}),
            dir.File("disc/HVDVD_TS/X_1.EVO"));

  // Each refusal has its own wording: a missing path gives the system's reason, a folder without
  // the playlist, a playlist that is a folder, a FIFO reported by the file's own path, and an
  // empty name.
  const std::pair<std::string, std::string> refused[] = {
      {dir.File("missing"),
       "Cannot open disc \"" + dir.File("missing") + "\". No such file or directory."},
      {dir.File("empty"),
       "Cannot open disc \"" + dir.File("empty") + "\". It holds no ADV_OBJ/VPLST000.XPL."},
      {dir.File("folder-playlist"), "Cannot open disc \"" + dir.File("folder-playlist") +
                                        "\". Its ADV_OBJ/VPLST000.XPL is a folder."},
      {dir.File("fifo"),
       "Cannot open file \"" + dir.File("fifo/ADV_OBJ/VPLST000.XPL") + "\". Not a regular file."},
      {dir.File("pipe.XPL"),
       "Cannot open file \"" + dir.File("pipe.XPL") + "\". Not a regular file."},
      {"", "Cannot open disc \"\". No disc folder or playlist named."},
  };
  for (const auto& [disc, message] : refused) {
    EXPECT_EQ(ErrorOf([&] { LocateDisc(disc); }), message);
  }
  // Read directly, a FIFO is refused too, without waiting for a writer.
  EXPECT_EQ(ErrorOf([&] { ReadPlaylist(dir.File("pipe.XPL")); }),
            "Cannot open file \"" + dir.File("pipe.XPL") + "\". Not a regular file.");
}

// Names as some mounts show them, a playlist through a link, and a folder
// that cannot be searched: the disc's files are found in any case, an exact
// name first; the reason is said as it is.
TEST(PlaylistModel, DiscNamesInAnyCaseLinksAndPermissions) {
  fixture::TempDir dir;
  struct Layout {
    std::string disc, adv_obj, xpl, hvdvd_ts, evo;
  };
  // The same layout in lower, mixed and upper case, so that lookup by case is tested in each.
  const Layout layouts[] = {
      {"lower", "adv_obj", "vplst000.xpl", "hvdvd_ts", "feature_1.evo"},
      {"mixed", "Adv_Obj", "VPLST000.xpl", "HvDvD_Ts", "Feature_1.Evo"},
      {"upper", "ADV_OBJ", "VPLST000.XPL", "HVDVD_TS", "FEATURE_1.EVO"},
  };
  const PlaylistClip clip{0, 0, "", "FEATURE_1.EVO"};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.disc);
    const std::string disc = dir.File(l.disc);
    const std::string playlist =
        dir.Write(l.disc + "/" + l.adv_obj + "/" + l.xpl, Bytes("<Playlist/>"));
    const std::string evo = dir.Write(l.disc + "/" + l.hvdvd_ts + "/" + l.evo, Bytes("EVO"));
    // Naming the disc folder or naming its playlist must find the same files.
    for (const std::string& named : {disc, playlist}) {
      const DiscPaths paths = LocateDisc(named);
      EXPECT_EQ(paths.playlist, playlist);
      // hvdvd_ts keeps the case found on disk, not the upper-case name.
      EXPECT_EQ(paths.hvdvd_ts, disc + "/" + l.hvdvd_ts);
      EXPECT_EQ(ClipPath(paths, clip), evo);
    }
  }
  // The exact name comes first, another case after it.
  dir.Write("lower/hvdvd_ts/FEATURE_1.EVO", Bytes("EVO"));
  // Two inexact matches and no exact one. The expectation pins which of them is taken.
  dir.Write("lower/hvdvd_ts/Feature_2.evo", Bytes("EVO"));
  dir.Write("lower/hvdvd_ts/feature_2.evo", Bytes("EVO"));
  const DiscPaths lower = LocateDisc(dir.File("lower"));
  EXPECT_EQ(ClipPath(lower, clip), dir.File("lower/hvdvd_ts/FEATURE_1.EVO"));
  EXPECT_EQ(ClipPath(lower, PlaylistClip{0, 0, "", "FEATURE_2.EVO"}),
            dir.File("lower/hvdvd_ts/Feature_2.evo"));
  // With no match in any case, the exact name under hvdvd_ts is returned anyway.
  EXPECT_EQ(ClipPath(lower, PlaylistClip{0, 0, "", "FEATURE_3.EVO"}),
            dir.File("lower/hvdvd_ts/FEATURE_3.EVO"));

  // A playlist through a link finds HVDVD_TS beside the file it leads to.
  fs::create_directories(dir.File("links"));
  fs::create_symlink(dir.File("upper/ADV_OBJ/VPLST000.XPL"), dir.File("links/VPLST000.XPL"));
  const DiscPaths linked = LocateDisc(dir.File("links/VPLST000.XPL"));
  EXPECT_EQ(linked.playlist, dir.File("links/VPLST000.XPL"));
  // HVDVD_TS is found from the link's canonical target, while paths.playlist keeps the link's own
  // path.
  EXPECT_EQ(linked.hvdvd_ts, (fs::canonical(dir.File("upper")) / "HVDVD_TS").string());
  EXPECT_TRUE(fs::is_regular_file(ClipPath(linked, clip)));

  // A folder that cannot be searched is no missing playlist.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  fs::permissions(dir.File("upper/ADV_OBJ"), fs::perms::none);
  const std::string message = ErrorOf([&] { LocateDisc(dir.File("upper")); });
  // Permissions are restored before the expectation is checked, so the TempDir can still be
  // removed when the check fails.
  fs::permissions(dir.File("upper/ADV_OBJ"), fs::perms::owner_all);
  EXPECT_EQ(message, "Cannot open disc \"" + dir.File("upper") +
                         "\". Its ADV_OBJ/VPLST000.XPL cannot be reached: Permission denied.");
}

// Clips are played in the order of their titleTimeBegin, ties in the order
// listed; times that do not fit together are said once each.
TEST(PlaylistModel, ClipOrderAndTimesAreChecked) {
  struct Clip {
    const char *begin, *end, *name;
  };
  // Builds one Title 4 with every clip's src in HVDVD_TS. titleDuration is left out when the text
  // is empty, and a ChapterList is always written, even an empty one.
  const auto title = [](const std::string& duration, const std::vector<Clip>& clips,
                        const std::vector<const char*>& chapters) {
    std::string text = "<Playlist><TitleSet><Title titleNumber=\"4\"";
    if (!duration.empty()) text += " titleDuration=\"" + duration + "\"";
    text += ">";
    for (const Clip& c : clips) {
      text += std::string("<PrimaryAudioVideoClip titleTimeBegin=\"") + c.begin +
              "\" titleTimeEnd=\"" + c.end + "\" src=\"file:///dvddisc/HVDVD_TS/" + c.name +
              ".MAP\"/>";
    }
    text += "<ChapterList>";
    for (const char* start : chapters) {
      text += std::string("<Chapter titleTimeBegin=\"") + start + "\"/>";
    }
    return text + "</ChapterList></Title></TitleSet></Playlist>";
  };
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string text;
    Names order;
    Names warnings;
  };
  // Worked cases at 60 fps. In "overlaps", A runs 0–2 s, B 1–4 s and C 3–5.5 s; B and C also
  // overlap, but only the first overlap is said. In the duration case, C also lies past 2 s, but
  // only B, the first, is said. In "ties", A and B both begin at 0 and stay in listed order ahead
  // of C. In the chapter cases, "00:00:01:30" is 1.5 s, and the later faults (chapter 4) go
  // unsaid.
  const Case cases[] = {
      {"in order",
       title("00:00:03:00",
             {{"00:00:00:00", "00:00:01:00", "A"}, {"00:00:01:00", "00:00:03:00", "B"}},
             {"00:00:00:00", "00:00:02:00"}),
       {"A", "B"},
       {}},
      {"listed 3, 2, 1",
       title("",
             {{"00:00:02:00", "00:00:03:00", "C"},
              {"00:00:01:00", "00:00:02:00", "B"},
              {"00:00:00:00", "00:00:01:00", "A"}},
             {}),
       {"A", "B", "C"},
       {"Title 4: clips not listed in playing order, played in the order of their "
        "titleTimeBegin"}},
      {"ties keep the order listed",
       title("",
             {{"00:00:01:00", "00:00:01:00", "C"},
              {"00:00:00:00", "00:00:00:00", "A"},
              {"00:00:00:00", "00:00:01:00", "B"}},
             {}),
       {"A", "B", "C"},
       {"Title 4: clips not listed in playing order, played in the order of their "
        "titleTimeBegin"}},
      {"overlaps, said once",
       title("00:00:09:00",
             {{"00:00:00:00", "00:00:02:00", "A"},
              {"00:00:01:00", "00:00:04:00", "B"},
              {"00:00:03:00", "00:00:05:30", "C"}},
             {}),
       {"A", "B", "C"},
       {"Title 4: A.EVO and B.EVO overlap from 00:00:01.000 to 00:00:02.000"}},
      {"a clip after the title's duration",
       title("00:00:02:00",
             {{"00:00:00:00", "00:00:01:00", "A"},
              {"00:00:01:00", "00:00:03:00", "B"},
              {"00:00:03:00", "00:00:04:00", "C"}},
             {}),
       {"A", "B", "C"},
       {"Title 4: B.EVO ends at 00:00:03.000, after the title's duration 00:00:02.000"}},
      {"chapters after the end, said once",
       title("00:00:02:00", {{"00:00:00:00", "00:00:02:00", "A"}},
             {"00:00:00:00", "00:00:02:00", "00:00:05:00", "00:00:06:00"}),
       {"A"},
       {"Title 4 chapter 3: starts at 00:00:05.000, after the title's end 00:00:02.000"}},
      {"chapters out of order, said once",
       title("00:00:09:00", {{"00:00:00:00", "00:00:09:00", "A"}},
             {"00:00:00:00", "00:00:01:30", "00:00:01:00", "00:00:00:30"}),
       {"A"},
       {"Title 4 chapter 3: starts at 00:00:01.000, before chapter 2 at 00:00:01.500"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Parsed fresh for each case, so warnings never carry over from one case to the next.
    const PlaylistModel model = Parse(c.text);
    ASSERT_EQ(model.titles.size(), 1u);
    Names order;
    for (const PlaylistClip& clip : model.titles[0].clips) order.push_back(CutName(clip.evo));
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(model.warnings, c.warnings);
  }
  // Without a titleDuration the title lasts to the end of the last clip played.
  EXPECT_EQ(
      Parse(
          title("", {{"00:00:02:00", "00:00:03:00", "B"}, {"00:00:00:00", "00:00:02:00", "A"}}, {}))
          .titles[0]
          .duration_ns,
      3 * kSecond);
}

// A title around the given clip source and chapter lines.
std::string OneTitle(const std::string& src, const std::string& inner = "",
                     const std::string& title_attrs = "titleNumber=\"1\"") {
  // title_attrs is inserted raw, so a caller can close the Title tag early and add children ahead
  // of the clip, as the NUL test does.
  return "<Playlist><TitleSet><Title " + title_attrs +
         "><PrimaryAudioVideoClip titleTimeBegin=\"00:00:00:00\" titleTimeEnd=\"00:00:01:00\" "
         "src=\"" +
         src + "\">" + inner + "</PrimaryAudioVideoClip></Title></TitleSet></Playlist>";
}

// A character reference to NUL, in any form, would end the name there: it
// becomes a blank, with a warning, and the rest of the name stays.
TEST(PlaylistModel, ANulReferenceInANameKeepsTheRestOfTheName) {
  // Four spellings of the same reference: decimal, lower-case hex, upper-case hex with a leading
  // zero, and decimal with leading zeros.
  for (const std::string nul : {"&#0;", "&#x0;", "&#X00;", "&#0000;"}) {
    SCOPED_TRACE(nul);
    // title_attrs ends inside the ChapterList's closing tag, and OneTitle's own ">" completes it.
    // This places the chapter list before the clip.
    const PlaylistModel model = Parse(OneTitle(
        "X.MAP", "",
        "titleNumber=\"1\" displayName=\"Side" + nul + "A\"><ChapterList><Chapter "
        "titleTimeBegin=\"00:00:00:00\" displayName=\"Q" + nul + "and A\"/></ChapterList"));
    ASSERT_EQ(model.titles.size(), 1u);
    EXPECT_EQ(model.titles[0].name, "Side A");
    ASSERT_EQ(model.titles[0].chapters.size(), 1u);
    EXPECT_EQ(model.titles[0].chapters[0].name, "Q and A");
    // One warning shape covers both the title and the chapter name.
    EXPECT_TRUE(AnyContains(model.warnings, "displayName has control characters"));
  }
}

TEST(PlaylistModel, HostilePlaylistsGiveAnErrorOrSkipTheItem) {
  struct Case {
    std::string text;
    std::size_t titles;   // titles kept
    std::string warning;  // a part of one warning, or ""
  };
  // A bad titleNumber, a missing clip, a bad src or a bad clip time skips the whole title. A bad
  // track or chapter drops only that item. A src is refused if it climbs out with "..", starts
  // with ".", has no base name, does not end in .MAP, or holds a backslash, a control character or
  // invalid UTF-8. A bad timeBase falls back to 60 fps with a warning.
  const Case cases[] = {
      {OneTitle("file:///dvddisc/HVDVD_TS/X.MAP"), 1, ""},
      {OneTitle("X.MAP", "", "titleNumber=\"abc\""), 0, "titleNumber \"abc\" is no number above 0"},
      {OneTitle("X.MAP", "", "titleNumber=\"0\""), 0, "is no number above 0, title skipped"},
      {OneTitle("X.MAP", "", "id=\"t\""), 0, "Title 1 in the TitleSet: no titleNumber"},
      {OneTitle("file:///dvddisc/HVDVD_TS/../../etc/passwd.MAP"), 0, "climbs out"},
      {OneTitle("../X.MAP"), 0,
       "Title 1 clip 1: src \"../X.MAP\" names no EVO file: it climbs out of its folder with "
       "\"..\", title skipped"},
      {OneTitle("file:///dvddisc/HVDVD_TS/..MAP"), 0, "starts with \".\""},
      {OneTitle("file:///dvddisc/HVDVD_TS/.MAP"), 0, "names no .MAP file"},
      {OneTitle("file:///dvddisc/HVDVD_TS/X.EVO"), 0, "names no .MAP file"},
      {OneTitle("a\\..\\X.MAP"), 0, "control character, invalid UTF-8 or \"\\\""},
      {OneTitle("X&#1;.MAP"), 0, "control character"},
      {OneTitle("X\xFF.MAP"), 0, "invalid UTF-8"},
      {OneTitle(""), 0, "names no .MAP file"},
      {"<Playlist><TitleSet><Title titleNumber=\"1\"/></TitleSet></Playlist>", 0,
       "no PrimaryAudioVideoClip, title skipped"},
      {"<Playlist><TitleSet><Title titleNumber=\"1\"><PrimaryAudioVideoClip "
       "titleTimeBegin=\"00:00:02:00\" titleTimeEnd=\"00:00:01:00\" src=\"X.MAP\"/></Title>"
       "</TitleSet></Playlist>",
       0, "titleTimeEnd before titleTimeBegin"},
      {"<Playlist><TitleSet><Title titleNumber=\"1\"><PrimaryAudioVideoClip "
       "titleTimeBegin=\"00:00:00:75\" titleTimeEnd=\"00:00:01:00\" src=\"X.MAP\"/></Title>"
       "</TitleSet></Playlist>",
       0, "titleTimeBegin \"00:00:00:75\" is no time HH:MM:SS:FF at 60 frames per second"},
      {"<Playlist><TitleSet><Title titleNumber=\"1\"><PrimaryAudioVideoClip "
       "titleTimeBegin=\"00:00:00:00\" src=\"X.MAP\"/></Title></TitleSet></Playlist>",
       0, "clip 1: no titleTimeEnd, title skipped"},
      // Two titles of one number: the second goes.
      {"<Playlist><TitleSet><Title titleNumber=\"1\"><PrimaryAudioVideoClip "
       "titleTimeBegin=\"00:00:00:00\" titleTimeEnd=\"00:00:01:00\" src=\"A.MAP\"/></Title>"
       "<Title titleNumber=\"1\"><PrimaryAudioVideoClip titleTimeBegin=\"00:00:00:00\" "
       "titleTimeEnd=\"00:00:01:00\" src=\"B.MAP\"/></Title></TitleSet></Playlist>",
       1, "Title 1: titleNumber listed before, title skipped"},
      // A bad chapter or track goes; the title stays.
      {OneTitle("X.MAP", "<Audio track=\"x\" streamNumber=\"1\"/>"), 1, "track \"x\" is no number"},
      {OneTitle("X.MAP", "<Subtitle track=\"1\"/>"), 1, "Subtitle track 1: no streamNumber"},
      {OneTitle("X.MAP", "<Audio track=\"1\" streamNumber=\"1\" langcode=\"english\"/>"), 1,
       "langcode \"english\" holds no ISO 639-1 code"},
      {"<Playlist><TitleSet><Title titleNumber=\"1\"><PrimaryAudioVideoClip "
       "titleTimeBegin=\"00:00:00:00\" titleTimeEnd=\"00:00:01:00\" src=\"X.MAP\"/><ChapterList>"
       "<Chapter titleTimeBegin=\"later\" displayName=\"A\"/></ChapterList></Title></TitleSet>"
       "</Playlist>",
       1, "chapter 1: titleTimeBegin \"later\" is no time"},
      {OneTitle("X.MAP", "", "titleNumber=\"1\" displayName=\"A&#7;B\""), 1,
       "displayName has control characters or invalid UTF-8, replaced"},
      {OneTitle("X.MAP", "", "titleNumber=\"1\" titleDuration=\"soon\""), 1,
       "titleDuration \"soon\" is no time"},
      {"<Playlist><TitleSet timeBase=\"fast\"/></Playlist>", 0,
       "timeBase \"fast\" is no frame rate, 60 frames per second taken"},
      {"<Playlist/>", 0, "no TitleSet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PlaylistModel model = Parse(c.text);
    EXPECT_EQ(model.titles.size(), c.titles);
    if (c.warning.empty()) {
      EXPECT_EQ(model.warnings, std::vector<std::string>{});
    } else {
      // On failure, every warning is printed to show what was said instead.
      EXPECT_TRUE(AnyContains(model.warnings, c.warning)) << testing::PrintToString(model.warnings);
    }
    for (const std::string& warning : model.warnings) {
      // No warning holds a byte below 0x20, so control characters quoted from a playlist never
      // reach the messages.
      for (char ch : warning) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << warning;
    }
  }

  // Not XML, or not a playlist: an error naming the file and where parsing
  // stopped (the reason in pugixml's words).
  const std::string prefix = "Cannot read playlist \"test.XPL\". ";
  // Empty text, plain text, unclosed or broken tags, and a lone declaration are all refused.
  for (const std::string text : {"", "hello", "<Playlist><Title>", "<Playlist>\x01</Play>",
                                 "<?xml version=\"1.0\"?>", "<Playlist a=\"1></Playlist>"}) {
    const std::string message = ErrorOf([&] { Parse(text); });
    // rfind(prefix, 0) == 0 is a starts-with test: the message must begin with the prefix.
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_NE(message.find(" at byte "), std::string::npos) << message;
  }
  // Well-formed XML with the wrong root gets a fixed message with no byte position.
  EXPECT_EQ(ErrorOf([] { Parse("<Menu/>"); }),
            prefix + "Its root element \"Menu\" is no Playlist.");
}

TEST(PlaylistModel, TextsAreCleanedAndPrefixesAndTimeBasesHonoured) {
  const PlaylistModel model = Parse(
      "<pl:Playlist xmlns:pl=\"http://www.dvdforum.org/2005/HDDVDVideo/Playlist\" "
      "displayName=\"Tab&#9;Bell&#7;Bad\xFF\xC3\"><pl:TitleSet timeBase=\"50fps\" "
      "defaultLanguage=\"DE\"><pl:Title titleNumber=\"$A\" displayName=\"x&#x85;y\">"
      "<pl:PrimaryAudioVideoClip titleTimeBegin=\"00:00:00:00\" titleTimeEnd=\"00:00:01:25\" "
      "src=\"file:///dvddisc/HVDVD_TS/\xC3\xA9P.MAP\"/></pl:Title></pl:TitleSet></pl:Playlist>");
  // The tab and the bell become spaces. The bad byte and the lone lead byte at the end are each
  // replaced by the same three-byte sequence, giving two of them.
  EXPECT_EQ(model.name, "Tab Bell Bad\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(model.frames_per_second, 50);
  // defaultLanguage "DE" is lower-cased.
  EXPECT_EQ(model.default_language, "de");
  ASSERT_EQ(model.titles.size(), 1u);
  // A "$" prefix reads the titleNumber as hexadecimal: "$A" gives 10.
  EXPECT_EQ(model.titles[0].number, 10);
  EXPECT_EQ(model.titles[0].name, "x y");                 // U+0085, a control character
  EXPECT_EQ(model.titles[0].duration_ns, 1'500'000'000);  // no titleDuration: the clip's end
  // Non-ASCII UTF-8 in the src is kept in the EVO name.
  EXPECT_EQ(model.titles[0].clips[0].evo, "\xC3\xA9P.EVO");
}

TEST(PlaylistModel, WarningsAreCapped) {
  std::string text = "<Playlist><TitleSet>";
  // Each empty Title lacks a titleNumber, giving one warning per title.
  for (int i = 0; i < 500; ++i) text += "<Title/>";
  text += "</TitleSet></Playlist>";
  const PlaylistModel model = Parse(text);
  // kMaxWarnings warnings are kept, followed by one line counting the rest: 500 − kMaxWarnings,
  // here 400.
  ASSERT_EQ(model.warnings.size(), PlaylistModel::kMaxWarnings + 1);
  EXPECT_EQ(model.warnings.back(), "400 more warnings not shown");
}

// Deep nesting, many tags and large files, made at test time.
TEST(PlaylistModel, DeepAndLargeDocuments) {
  // 100,000 nested tags inside a clip and inside a title: parsed without
  // recursion, looked at only where the playlist has its items.
  std::string deep;
  // Each Audio lies inside the one before, so only the outermost is a child of the clip.
  for (int i = 0; i < 100000; ++i) deep += "<Audio track=\"1\" streamNumber=\"1\">";
  for (int i = 0; i < 100000; ++i) deep += "</Audio>";
  const PlaylistModel nested = Parse(OneTitle("X.MAP", deep));
  ASSERT_EQ(nested.titles.size(), 1u);
  EXPECT_EQ(nested.titles[0].audio.size(), 1u);  // the outermost; the rest is no clip's child

  // As many tags left open: an error, not a stack overflow.
  std::string open = "<Playlist>";
  // Never closed: parsing must fail with a position, not by running out of stack.
  for (int i = 0; i < 100000; ++i) open += "<Title>";
  EXPECT_NE(ErrorOf([&] { Parse(open); }).find(" at byte "), std::string::npos);

  // 100,000 titles and chapters side by side.
  std::string many = "<Playlist><TitleSet>";
  // Every title has its own number, so none is skipped as a duplicate, and nothing caps the count
  // of titles.
  for (int i = 1; i <= 100000; ++i) {
    many += "<Title titleNumber=\"" + std::to_string(i) +
            "\"><PrimaryAudioVideoClip titleTimeBegin=\"00:00:00:00\" "
            "titleTimeEnd=\"00:00:01:00\" src=\"X.MAP\"/></Title>";
  }
  many += "</TitleSet></Playlist>";
  EXPECT_EQ(Parse(many).titles.size(), 100000u);
}

TEST(PlaylistModel, FilesLargerThanAnyPlaylistAreRefused) {
  fixture::TempDir dir;
  // A valid playlist padded to just under the limit still reads.
  std::string text = OneTitle("X.MAP");
  // "<!--" and "-->" add 7 characters around n dashes, with n = limit − size − 8. The total is
  // therefore size + 7 + n = kMaxPlaylistBytes − 1, one byte under the limit.
  const std::string padding =
      "<!--" + std::string(kMaxPlaylistBytes - text.size() - 8, '-') + "-->";
  // The padding goes before <TitleSet>, so the title it holds is unchanged.
  text.insert(text.find("<TitleSet>"), padding);
  ASSERT_LE(static_cast<int64_t>(text.size()), kMaxPlaylistBytes);
  EXPECT_EQ(ReadPlaylist(dir.Write("ok.XPL", Bytes(text))).titles.size(), 1u);

  const std::string big = dir.File("big.XPL");
  {
    std::ofstream out(big, std::ios::binary);
    // 50 blocks of 1 MiB give about 50 MiB, well over the limit. It is written in blocks to keep
    // memory small.
    const std::string block(1 << 20, ' ');
    out << "<Playlist>";
    for (int i = 0; i < 50; ++i) out << block;
    out << "</Playlist>";
  }
  // The size is refused before any parsing; the message states the limit as 16 MiB.
  EXPECT_EQ(ErrorOf([&] { ReadPlaylist(big); }), "Cannot read playlist \"" + big +
                                                     "\". It is larger than 16 MiB, which no disc "
                                                     "playlist is.");
}

// The seeds of the playlist fuzz targets: a model or a clear error, and no
// clip naming anything but a plain file in HVDVD_TS.
TEST(PlaylistModel, FuzzCorpusParsesOrFails) {
  int files = 0;
  for (const char* folder : {"xpl", "playlist", "attr"}) {
    const fs::path corpus = fs::path(VANTREL_SOURCE_DIR) / "tests/fuzz/corpus" / folder;
    // Missing corpus folders are skipped, but the final check still needs more than three files
    // across all of them.
    if (!fs::exists(corpus)) continue;
    for (const auto& entry : fs::directory_iterator(corpus)) {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text{std::istreambuf_iterator<char>(in), {}};
      ++files;
      try {
        const PlaylistModel model = Parse(text);
        for (const PlaylistTitle& title : model.titles) {
          for (const PlaylistClip& clip : title.clips) {
            // The evo name must be a bare file name, with no folder part.
            EXPECT_EQ(fs::path(clip.evo).filename().string(), clip.evo);
            EXPECT_NE(clip.evo.front(), '.');
          }
        }
      } catch (const Error& e) {
        // A refused seed must still say why, so an empty message fails.
        EXPECT_NE(std::string(e.what()), "");
      }
    }
  }
  // Guards against a corpus that was never found, where the loop would pass without testing
  // anything.
  EXPECT_GT(files, 3);
}

}  // namespace
}  // namespace vantrel
