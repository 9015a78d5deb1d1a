// The file-name helpers and output names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/FileNames.h"
#include "operations/Demux.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The extension is cut at the last dot only, so "FEATURE_1.rebuilt.EVO" keeps its inner dot. A
// name that is all extension gives an empty string. FolderPart keeps the trailing '/', so
// FolderPart plus NamePart gives back the whole path.
TEST(CutExtTest, RemovesTheLastExtension) {
  EXPECT_EQ(CutExt("FEATURE_1.EVO"), "FEATURE_1");
  EXPECT_EQ(CutExt("FEATURE_1.rebuilt.EVO"), "FEATURE_1.rebuilt");
  EXPECT_EQ(CutExt("MOVIE"), "MOVIE");
  EXPECT_EQ(CutExt(".EVO"), "");
  EXPECT_EQ(CutExt(""), "");
  EXPECT_EQ(Extension("dir.d/MOVIE"), "");  // a '/' after the dot: no extension
  EXPECT_EQ(NamePart("/a/b/FEATURE_1.EVO"), "FEATURE_1.EVO");
  EXPECT_EQ(FolderPart("/a/b/FEATURE_1.EVO"), "/a/b/");
  EXPECT_EQ(FolderPart("FEATURE_1.EVO"), "");
}

// Each test works in its own series folder, created in SetUp and removed with all its files in
// TearDown, so files touched by one test never show up in another.
class GetSecondTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test's name in the folder name keep the two tests, and concurrent
    // runs with different seeds, apart.
    dir_ =
        fs::temp_directory_path() /
        ("vantrel_getsecond_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "HVDVD_TS");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Folder() const { return (dir_ / "HVDVD_TS").string() + "/"; }
  // Only the file's existence matters to getsecond, so one byte is written.
  void Touch(const std::string& name) { std::ofstream(Folder() + name) << "x"; }
  fs::path dir_;
};

TEST_F(GetSecondTest, FindsTheNextFileOfTheSeries) {
  struct Case {
    const char* name;
    const char* candidate;  // nullptr: no candidate is tried
    bool exists;
    bool found;
  };
  // As the rows show, a single digit beside the one '_' is raised by one. A 9, a name with two
  // underscores, and a name with no digit or no '_' give no candidate. "FEATURE_10" changes only
  // its first digit.
  const Case cases[] = {
      {"FEATURE_1.EVO", "FEATURE_2.EVO", true, true},
      {"FEATURE_3.EVO", "FEATURE_4.EVO", false, false},
      {"FEATURE_8.EVO", "FEATURE_9.EVO", true, true},
      {"FEATURE_9.EVO", nullptr, false, false},
      {"FEATURE_10.EVO", "FEATURE_20.EVO", true, true},
      {"PART1_A.EVO", "PART2_A.EVO", true, true},
      {"A_B_1.EVO", nullptr, false, false},
      {"_1.EVO", "_2.EVO", true, true},
      {"FEATURE_.EVO", nullptr, false, false},
      {"MOVIE.EVO", nullptr, false, false},
  };
  for (const Case& c : cases) {
    // A candidate that is not created stands for a missing follow-on, as in the FEATURE_3 row: the
    // expected result is then empty.
    if (c.candidate != nullptr && c.exists) Touch(c.candidate);
    const std::string expected = c.found ? Folder() + c.candidate : "";
    EXPECT_EQ(getsecond(Folder() + c.name), expected) << c.name;
  }
}

TEST_F(GetSecondTest, AFolderIsNoFollowOnAndTheFolderPartIsNotLookedAt) {
  // The follow-on's name exists, but as a directory, which does not count.
  fs::create_directories(Folder() + "FEATURE_6.EVO");
  EXPECT_EQ(getsecond(Folder() + "FEATURE_5.EVO"), "");
  // The '_' in "HVDVD_TS" is never used.
  EXPECT_EQ(getsecond(Folder() + "MOVIE.EVO"), "");
}

TEST(OutputFileNameTest, FolderBaseLabelExtension) {
  // The parts are joined with dots, and a folder ending in '/' gets no second one. An empty
  // extension still leaves the trailing dot.
  EXPECT_EQ(OutputFileName("/out", "FEATURE_1_FEATURE_2", "VC-1.stream.0", "mpv"),
            "/out/FEATURE_1_FEATURE_2.VC-1.stream.0.mpv");
  EXPECT_EQ(OutputFileName("/out/", "FEATURE_1", "Ext.Subpicture.03", "sup"),
            "/out/FEATURE_1.Ext.Subpicture.03.sup");
  EXPECT_EQ(OutputFileName("/out", "FEATURE_1", "DD+.stream.00", ""),
            "/out/FEATURE_1.DD+.stream.00.");
  // An empty folder: the base name still leads, in the working directory.
  EXPECT_EQ(OutputFileName("", "FEATURE_1", "VC-1.stream.0", "mpv"), "FEATURE_1.VC-1.stream.0.mpv");
}

// Labels come from playlists: whatever they hold, the name stays one name in
// the output folder; every character that can stand in a name is kept.
TEST(OutputFileNameTest, LabelsNeverLeaveTheFolder) {
  struct Case {
    std::string label, name;
  };
  // A '/' inside a label becomes '_', so "../" pieces remain as text in a single name. Control
  // bytes, DEL, NUL and C1 characters also become '_'. A label that is exactly "." or ".." is
  // replaced character by character, while "..." and printable punctuation pass through.
  const Case cases[] = {
      {"DD+.6ch.stream.00.x/../../../victim/notes",
       "/out/F.DD+.6ch.stream.00.x_.._.._.._victim_notes.mpa"},
      {"DD.2ch.stream.03.Director/Writer Commentary",
       "/out/F.DD.2ch.stream.03.Director_Writer Commentary.mpa"},
      {"/", "/out/F._.mpa"},
      {std::string("a\tb\nc\rd\x1b[31me\x7f", 14), "/out/F.a_b_c_d_[31me_.mpa"},
      {std::string("nul\0byte", 8), "/out/F.nul_byte.mpa"},
      {"C1 \xc2\x85 next line", "/out/F.C1 _ next line.mpa"},
      {"Fran\xc3\xa7"
       "ais \xe6\x97\xa5\xe6\x9c\xac \"'*?:<>|\\ ~$",
       "/out/F.Fran\xc3\xa7"
       "ais \xe6\x97\xa5\xe6\x9c\xac \"'*?:<>|\\ ~$.mpa"},
      {"..", "/out/F.__.mpa"},
      {".", "/out/F._.mpa"},
      {"...", "/out/F.....mpa"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputFileName("/out", "F", c.label, "mpa"), c.name) << c.label;
  }
  // Only empty parts could make "..", the folder above.
  EXPECT_EQ(OutputFileName("/out", "", "", ""), "/out/__");
  EXPECT_EQ(OutputFileName("", "", "", ""), "__");
}

TEST(FileNameTextTest, ReplacesSeparatorsAndControlCharacters) {
  EXPECT_EQ(FileNameText("a/b"), "a_b");
  // The input bytes 01, 1F, 20, 7E, 7F map to '_', '_', ' ', '~', '_': only the controls and DEL
  // are replaced.
  EXPECT_EQ(FileNameText(std::string("\x01\x1f\x20\x7e\x7f", 5)), "__ ~_");
  // U+0080 to U+009F are control characters; U+00A0 and up are not.
  EXPECT_EQ(FileNameText("\xc2\x80\xc2\x9f\xc2\xa0\xc3\x80"), "__\xc2\xa0\xc3\x80");
  EXPECT_EQ(FileNameText("\xc2"), "\xc2");  // cut short: left as it is
  EXPECT_EQ(FileNameText(""), "");
  EXPECT_EQ(FileNameText("."), "_");
  EXPECT_EQ(FileNameText(".."), "__");
  EXPECT_EQ(FileNameText("..."), "...");
  EXPECT_EQ(FileNameText("../"), ".._");
}

}  // namespace
}  // namespace vantrel
