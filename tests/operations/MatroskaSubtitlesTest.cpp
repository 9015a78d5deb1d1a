// SPDX-License-Identifier: GPL-2.0-or-later
// The pieces of the VobSub tracks that need no mkvmerge: which tracks, in
// which order, with which names and languages; reading the file starts that
// mkvextract writes; a unit's time from its file's start.
#include <gtest/gtest.h>

#include "operations/MatroskaSubtitles.h"

namespace vantrel {
namespace {

PlaylistTrack Subtitle(int track, int stream, const std::string& language,
                       const std::string& description) {
  PlaylistTrack t;
  t.track = track;
  t.stream_number = stream;
  t.language = language;
  t.description = description;
  return t;
}

TEST(MatroskaSubtitlesTest, TracksFollowTheTitleThenTheSlotsAndAreNeverDefault) {
  PlaylistTitle title;
  // Stream 3 (slot 2) is listed first; "xx" is no language; slot 5 is not
  // listed; slot 1 is listed but not ticked.
  title.subtitles = {Subtitle(1, 3, "fr", "Français"), Subtitle(2, 1, "xx", ""),
                     Subtitle(3, 2, "de", "Deutsch")};
  Selection selection;
  selection.subpicture[0] = selection.subpicture[2] = selection.subpicture[5] = true;
  Labels labels;
  labels.subpicture[0] = "2bitRLC.stream.00";
  labels.subpicture[2] = "2bitRLC.stream.02.Français";
  labels.subpicture[5] = "Subpicture.05";

  std::vector<std::string> listed;
  for (const MatroskaTrack& t : SubpictureTracks(selection, labels, &title)) {
    EXPECT_EQ(t.kind, Kind::Subpicture);
    EXPECT_FALSE(t.default_track);
    listed.push_back(std::to_string(t.slot) + " " + t.label + " \"" + t.name + "\" " + t.language);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"2 2bitRLC.stream.02.Français \"Français\" fr",
                                              "0 2bitRLC.stream.00 \"2bitRLC.stream.00\" ",
                                              "5 Subpicture.05 \"Subpicture.05\" "}));
  // Without a title: slot order, labels, no languages.
  std::vector<int> slots;
  for (const MatroskaTrack& t : SubpictureTracks(selection, labels, nullptr)) {
    slots.push_back(t.slot);
    EXPECT_EQ(t.name, t.label);
    EXPECT_EQ(t.language, "");
  }
  EXPECT_EQ(slots, (std::vector<int>{0, 2, 5}));
  EXPECT_EQ(SubpictureLanguages(title)[2], "fr");
  EXPECT_EQ(SubpictureLanguages(title)[0], "");
}

TEST(MatroskaSubtitlesTest, FileStartsFromMkvextractsSimpleChapters) {
  using Starts = std::optional<std::vector<int64_t>>;
  const std::pair<std::string, Starts> cases[] = {
      {"CHAPTER01=00:00:00.011000000\nCHAPTER01NAME=Chapter 01\n"
       "CHAPTER02=00:00:03.051000000\nCHAPTER02NAME=Chapter 02\n"
       "CHAPTER03=01:02:05.089\nCHAPTER03NAME=\n",
       std::vector<int64_t>{11'000'000, 3'051'000'000, 3'725'089'000'000}},
      {"CHAPTER01=00:00:00.5\r\nCHAPTER01NAME=x\r\n\r\n", std::vector<int64_t>{500'000'000}},
      {"", std::vector<int64_t>{}},
      {"CHAPTER02=00:00:01.000\n", std::nullopt},         // numbers skip one
      {"CHAPTER01=00:00:01\n", std::nullopt},             // no fraction
      {"CHAPTER01=00:61:01.000\n", std::nullopt},         // no such minute
      {"CHAPTER01=00:00:01.0000000001\n", std::nullopt},  // finer than a nanosecond
      {"CHAPTER01=00:00:01.000\nmkvextract: error\n", std::nullopt},
      {"CHAPTER01=-0:00:01.000\n", std::nullopt},
      {"CHAPTERNAME=x\n", std::nullopt},
  };
  for (const auto& [text, starts] : cases) EXPECT_EQ(ParseSimpleChapters(text), starts) << text;
}

TEST(MatroskaSubtitlesTest, UnitTimeIsItsFilesStartPlusItsDistanceInTheSource) {
  struct Case {
    int64_t start_ns;
    uint32_t unit, anchor;
    int64_t ms;
  };
  const Case cases[] = {
      {11'000'000, 135000, 90000, 511},           // half a second after the first frame
      {3'051'000'000, 108000, 63000, 3551},       // after a join where the clock restarted
      {5'089'000'000, 54045000, 54000000, 5589},  // after a jump
      {10'000'000, 90000 - 900, 90000, 0},        // 10 ms before the first frame
      {0, 0x00000100, 0xFFFFFF00, 6},             // across the 32-bit wrap: 512 ticks
      {1'000'000'000, 0x00000100, 0xFFFFFF00, 1006},
      {0, 45, 0, 1},  // 0.5 ms rounds up
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnitMilliseconds(c.start_ns, c.unit, c.anchor), c.ms) << c.start_ns << " " << c.unit;
  }
}

}  // namespace
}  // namespace vantrel
