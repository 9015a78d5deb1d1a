// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "operations/Chapters.h"
#include "playlist/PlaylistModel.h"
#include "support/Commands.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

// VANTREL_SOURCE_DIR is defined at build time, so the sample is found from any working directory.
const std::string kSamplePlaylist = std::string(VANTREL_SOURCE_DIR) + "/samples/VPLST000.XPL";

using fixture::Quote;
using fixture::ReadText;
using fixture::RunQuietly;

// The round trip needs all three tools, and it is skipped when any of them is missing.
bool HaveMkvToolNix() {
  return fixture::Installed({"mkvmerge", "mkvextract", "ffmpeg"});
}

// The static local parses the sample once for all tests, and the returned reference stays valid
// until the program exits. FindTitle's result is dereferenced without a check, so the sample must
// hold title 4.
const PlaylistTitle& Episodes() {
  static const PlaylistModel model = ReadPlaylist(kSamplePlaylist);
  return *model.FindTitle(4);
}

// MatroskaTime prints nine fraction digits, while OgmTime rounds to milliseconds. For example,
// 2,116,666,667 ns becomes .117, 3,599,999,500,000 ns becomes .9995 s and carries into
// 01:00:00.000, and 1,000,000,499 ns rounds down. Hours go past 99 without wrapping, and a
// negative time prints as zero.
TEST(Chapters, TimesAndLanguageCodes) {
  const std::tuple<int64_t, const char*, const char*> times[] = {
      {0, "00:00:00.000000000", "00:00:00.000"},
      {2'116'666'667, "00:00:02.116666667", "00:00:02.117"},
      {754'500'000'000, "00:12:34.500000000", "00:12:34.500"},
      {3'599'999'500'000, "00:59:59.999500000", "01:00:00.000"},  // rounds into the next hour
      {1'000'000'499, "00:00:01.000000499", "00:00:01.000"},
      {360'000'000'000'000, "100:00:00.000000000", "100:00:00.000"},
      {-5, "00:00:00.000000000", "00:00:00.000"},
  };
  for (const auto& [ns, matroska, ogm] : times) {
    EXPECT_EQ(MatroskaTime(ns), matroska) << ns;
    EXPECT_EQ(OgmTime(ns), ogm) << ns;
  }
  // Only known lowercase two-letter codes are mapped. Uppercase, three-letter, unknown and empty
  // codes all give "und".
  const std::pair<const char*, const char*> languages[] = {
      {"en", "eng"}, {"de", "ger"}, {"fr", "fre"}, {"zh", "chi"}, {"aa", "aar"},
      {"zu", "zul"}, {"xx", "und"}, {"", "und"},   {"EN", "und"}, {"eng", "und"},
  };
  for (const auto& [code, expected] : languages) EXPECT_EQ(Iso639_2(code), expected) << code;
  EXPECT_EQ(ParseChapterFormat("matroska"), ChapterFormat::Matroska);
  EXPECT_EQ(ParseChapterFormat("ogm"), ChapterFormat::Ogm);
  EXPECT_EQ(ParseChapterFormat("xml"), std::nullopt);
}

// Each chapter gives a CHAPTERnn time line and a CHAPTERnnNAME line. Times are rounded to
// milliseconds, and names are written unchanged, including &, <, > and UTF-8 bytes.
TEST(Chapters, OgmSimpleChapters) {
  EXPECT_EQ(OgmChapters(Episodes()),
            "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Cold Open\n"
            "CHAPTER02=00:00:01.500\nCHAPTER02NAME=Arrival\n"
            "CHAPTER03=00:00:02.117\nCHAPTER03NAME=The Letter\n"
            "CHAPTER04=00:00:03.000\nCHAPTER04NAME=Part Two\n"
            "CHAPTER05=00:00:04.750\nCHAPTER05NAME=Q&A <Live>\n"
            "CHAPTER06=00:00:06.100\nCHAPTER06NAME=Stra\xC3\x9F"
            "e nach S\xC3\xBC"
            "den\n");
}

// A title with no chapters must throw for both formats, and the message must carry the title's
// number.
TEST(Chapters, TitleWithoutChaptersIsAnError) {
  PlaylistTitle title;
  title.number = 7;
  for (ChapterFormat format : {ChapterFormat::Matroska, ChapterFormat::Ogm}) {
    try {
      ChapterFile(PlaylistModel{}, title, format);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Title 7 has no chapters.");
    }
  }
}

// mkvmerge takes both forms into a Matroska file, and mkvextract gives back
// the same times, names (escaped in the XML) and languages.
TEST(Chapters, RoundTripThroughMkvmerge) {
  if (!HaveMkvToolNix()) GTEST_SKIP() << "mkvmerge, mkvextract or ffmpeg is not installed";
  fixture::TempDir dir;
  const std::string wav = dir.File("tiny.wav");
  // An eight-second silent mono WAV serves as the carrier track. It runs past the last sample
  // chapter start at 6.1 s.
  ASSERT_EQ(fixture::Ffmpeg("-f lavfi -i anullsrc=r=8000:cl=mono -t 8 -c:a pcm_s16le", wav), 0);
  const PlaylistTitle& title = Episodes();

  struct Language {
    std::string given, iso639_2, ietf;
  };
  // An empty given language comes back as "und" in both the ISO 639-2 tag and the IETF tag.
  for (const Language& language :
       {Language{"en", "eng", "en"}, Language{"de", "ger", "de"}, Language{"", "und", "und"}}) {
    SCOPED_TRACE(language.given);
    const std::string xml = dir.File("chapters.xml");
    // The file is written in binary mode, so the chapter bytes reach mkvmerge unchanged.
    std::ofstream(xml, std::ios::binary) << MatroskaChapters(title, language.given);
    const std::string mkv = dir.File("xml.mkv");
    // Exit code 0: no warning either.
    ASSERT_EQ(
        RunQuietly("mkvmerge -q -o " + Quote(mkv) + " --chapters " + Quote(xml) + " " + Quote(wav)),
        0);
    const std::string back = dir.File("back.xml");
    ASSERT_EQ(RunQuietly("mkvextract " + Quote(mkv) + " chapters " + Quote(back)), 0);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(back.c_str()));
    std::vector<PlaylistChapter> chapters;
    for (pugi::xml_node atom :
         document.child("Chapters").child("EditionEntry").children("ChapterAtom")) {
      const pugi::xml_node display = atom.child("ChapterDisplay");
      EXPECT_EQ(display.child_value("ChapterLanguage"), language.iso639_2);
      EXPECT_EQ(display.child_value("ChapLanguageIETF"), language.ietf);
      // The start time is checked per atom against the chapter at the same index. The name is kept
      // and compared after the count matches.
      chapters.push_back({0, display.child_value("ChapterString")});
      EXPECT_EQ(atom.child_value("ChapterTimeStart"),
                MatroskaTime(title.chapters[chapters.size() - 1].start_ns));
    }
    ASSERT_EQ(chapters.size(), title.chapters.size());
    for (std::size_t i = 0; i < chapters.size(); ++i) {
      EXPECT_EQ(chapters[i].name, title.chapters[i].name);
    }
  }

  const std::string ogm = dir.File("chapters.txt");
  std::ofstream(ogm, std::ios::binary) << OgmChapters(title);
  const std::string mkv = dir.File("ogm.mkv");
  ASSERT_EQ(
      RunQuietly("mkvmerge -q -o " + Quote(mkv) + " --chapters " + Quote(ogm) + " " + Quote(wav)),
      0);
  const std::string back = dir.File("back.txt");
  // The --simple form returns the OGM layout, which must match OgmChapters byte for byte.
  ASSERT_EQ(RunQuietly("mkvextract " + Quote(mkv) + " chapters --simple " + Quote(back)), 0);
  EXPECT_EQ(ReadText(back), OgmChapters(title));
}

}  // namespace
}  // namespace vantrel
