// SPDX-License-Identifier: GPL-2.0-or-later
// The file-name helpers: name parts, the follow-on file, names fit for a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/FileNames.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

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

class GetSecondTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Folder()); }
  // The folders above hold '_' and a digit too, which must never count.
  std::string Folder() const { return dir_.File("vantrel_getsecond_0/HVDVD_TS/"); }
  void Touch(const std::string& name) { std::ofstream(Folder() + name) << "x"; }
  fixture::TempDir dir_;
};

TEST_F(GetSecondTest, FindsTheNextFileOfTheSeries) {
  struct Case {
    const char* name;
    const char* candidate;  // nullptr: no candidate is tried
    bool exists;
    bool found;
  };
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
    if (c.candidate != nullptr && c.exists) Touch(c.candidate);
    const std::string expected = c.found ? Folder() + c.candidate : "";
    EXPECT_EQ(getsecond(Folder() + c.name), expected) << c.name;
  }
}

TEST_F(GetSecondTest, AFolderIsNoFollowOnAndTheFolderPartIsNotLookedAt) {
  fs::create_directories(Folder() + "FEATURE_6.EVO");
  EXPECT_EQ(getsecond(Folder() + "FEATURE_5.EVO"), "");
  // The '_' in "HVDVD_TS" is never used.
  EXPECT_EQ(getsecond(Folder() + "MOVIE.EVO"), "");
}

TEST(FileNameTextTest, ReplacesSeparatorsAndControlCharacters) {
  EXPECT_EQ(FileNameText("a/b"), "a_b");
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
