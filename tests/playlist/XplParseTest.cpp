// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playlist/XplParse.h"

namespace vantrel {
namespace {

// Each byte goes in as uint8_t, so bytes above 127 reach the scanner as values 128 to 255 rather
// than negative chars; the scanner is taken by reference so that a caller can read its Depth()
// after the lines.
std::vector<std::string> Scan(const std::string& bytes, TagScanner& scanner) {
  for (char c : bytes) scanner.Feed(static_cast<uint8_t>(c));
  return scanner.Lines();
}

// For cases that need only the lines: a fresh scanner each call, so no depth carries over from an
// earlier scan.
std::vector<std::string> Scan(const std::string& bytes) {
  TagScanner scanner;
  return Scan(bytes, scanner);
}

TEST(GetAttr, ValuesByTheQuoteRules) {
  // The '=' and the opening quote are characters 1 and 2 after the name, the 252 v's are 3 to 254;
  // the extra 'w' in the last case pushes the quote to the 256th and the value is rejected.
  const std::string long_value(252, 'v');  // closing quote is the 255th character after the name
  struct Case {
    std::string line;
    std::string name;
    // An empty want stands for both an absent attribute and a value that fails the quote rules.
    std::string want;
  } cases[] = {
      {R"(<Audio track="1" description="English"/>)", "description", "English"},
      {R"(<Audio track="1" description="English"/>)", "DESCRIPTION", "English"},
      {R"(<AUDIO TRACK="1" DESCRIPTION="English"/>)", "description", "English"},
      // The first occurrence counts, also inside another attribute's name.
      {R"(<Audio streamNumber="2" number="5"/>)", "number", "2"},
      {R"(<Video codec = "VC-1"/>)", "codec", "VC-1"},
      {R"(<Video codec "VC-1"/>)", "codec", "VC-1"},
      // An unquoted value reads on to the next quoted one.
      {R"(<Item index=3 codec="DD"/>)", "index", "DD"},
      {R"(<Item codec='DD'/>)", "codec", ""},
      {R"(<Item codec="DD)", "codec", ""},
      {R"(<Item codec=""/>)", "codec", ""},
      {R"(<Item codec="DD"/>)", "channels", ""},
      {R"(<Chapter displayName="Fish &amp; Chips"/>)", "displayName", "Fish &amp; Chips"},
      {"<Item name=\"" + long_value + "\"/>", "name", long_value},
      {"<Item name=\"" + long_value + "w\"/>", "name", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetAttr(c.line, c.name), c.want) << c.line << " / " << c.name;
  }
}

// ParseInt allows leading blanks but no trailing ones, one optional sign, and the hex prefixes $,
// x, X, 0x and 0X; anything outside int32_t gives nullopt, even in hex ($80000000 does not wrap to
// a negative).
TEST(ParseInt, SignsPrefixesAndJunk) {
  struct Case {
    const char* text;
    // nullopt: the text is rejected as a whole.
    std::optional<int32_t> want;
  } cases[] = {
      {"0", 0},
      {"007", 7},
      {"  42", 42},
      {"+7", 7},
      {"-7", -7},
      {"$1F", 31},
      {"$1f", 31},
      {"x10", 16},
      {"X10", 16},
      {"0x10", 16},
      {"0X1a", 26},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"$80000000", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"12 ", std::nullopt},
      {"1a", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"0xg", std::nullopt},
      {"--1", std::nullopt},
      {"- 1", std::nullopt},
      {"1.0", std::nullopt},
      {"abc", std::nullopt},
  };
  // The quotes make leading and trailing blanks visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(ParseInt(c.text), c.want) << '"' << c.text << '"';
}

// An absent attribute and an unparsable value both give 0, so a 0 result cannot tell them apart
// from a real "0".
TEST(GetAttrInt, AbsentOrJunkIsZero) {
  EXPECT_EQ(GetAttrInt(R"(<Audio streamNumber="11"/>)", "streamNumber"), 11);
  EXPECT_EQ(GetAttrInt(R"(<Item index="$0A"/>)", "index"), 10);
  EXPECT_EQ(GetAttrInt(R"(<Audio mediaAttr="1"/>)", "streamNumber"), 0);
  EXPECT_EQ(GetAttrInt(R"(<Audio streamNumber="two"/>)", "streamNumber"), 0);
  EXPECT_EQ(GetAttrInt(R"(<Audio streamNumber=""/>)", "streamNumber"), 0);
}

// The first expected line has four blanks after "<a": one for the CR LF and the three of
// indentation.
TEST(TagScanner, LineBreaksInsideATagFoldToOneBlank) {
  // CR LF and a lone LF each give one blank; the next line's indentation
  // follows unchanged; text between tags is dropped.
  EXPECT_EQ(Scan("<a\r\n   b=\"1\"\n\tc=\"2\">text\r\n</a>"),
            (std::vector<std::string>{"<a    b=\"1\" c=\"2\">", "</a>"}));
  // Bytes above 127 are kept as they are.
  EXPECT_EQ(Scan("<a d=\"\xC3\xA9\"/>"), (std::vector<std::string>{"<a d=\"\xC3\xA9\"/>"}));
}

// Lines inside an open element are indented two blanks per level; declarations, comments, empty
// tags and end tags open no level, but the DOCTYPE's "<!" does.
TEST(TagScanner, DepthRules) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    // The number of levels still open after the last byte.
    int64_t depth;
  } cases[] = {
      {"declaration, comment, empty and end tags",
       "<?xml version=\"1.0\"?>\r\n<!-- note -->\r\n<r>\r\n <a/>\r\n <b>x</b>\r\n</r>\r\n",
       {"<?xml version=\"1.0\"?>", "<!-- note -->", "<r>", "  <a/>", "  <b>", "  </b>", "</r>"},
       0},
      {"document type declaration leaves one level open",
       "<!DOCTYPE r><r><a/></r>",
       {"<!DOCTYPE r>", "  <r>", "    <a/>", "  </r>"},
       1},
      {"'>' inside a value ends the line; the tag's own '>' adds an indentation line",
       "<r><a d=\"x>y\"/></r>",
       {"<r>", "  <a d=\"x>", "    ", "</r>"},
       0},
      {"an end tag with nothing open keeps its '</'", "</a><b>", {"</a>", "<b>"}, 0},
  };
  // A new scanner per case, so that each case's depth is counted from 0.
  for (const Case& c : cases) {
    TagScanner scanner;
    EXPECT_EQ(Scan(c.bytes, scanner), c.lines) << c.name;
    EXPECT_EQ(scanner.Depth(), c.depth) << c.name;
  }
}

// Indentation stops at 2 * kMaxIndentLevels blanks, but depth is still counted past it: each end
// tag gets the same indentation as its start tag, however deep.
TEST(TagScanner, DeepNestingIndentsAtMostTheLimitAndEndTagsMatchTheirStartTags) {
  constexpr int kLevels = TagScanner::kMaxIndentLevels + 36;
  std::string bytes;
  for (int i = 0; i < kLevels; ++i) bytes += "<a>";
  for (int i = 0; i < kLevels; ++i) bytes += "</a>";
  TagScanner scanner;
  std::vector<std::string> lines = Scan(bytes, scanner);
  // Every tag is its own line: one start and one end line per level.
  ASSERT_EQ(lines.size(), 2u * kLevels);
  EXPECT_EQ(scanner.Depth(), 0);
  // Line kLevels - 1 is the innermost start tag, already at the cap.
  EXPECT_EQ(lines[kLevels - 1], std::string(2 * TagScanner::kMaxIndentLevels, ' ') + "<a>");
  for (int i = 0; i < kLevels; ++i) {
    std::string start = lines[i];
    std::string end = lines[2 * kLevels - 1 - i];
    // Inserting '/' before the final "a>" turns "<a>" into "</a>" and keeps the indentation; the
    // end tag of level i is at 2*kLevels-1-i.
    ASSERT_EQ(end, start.insert(start.size() - 2, "/")) << "level " << i;
  }
}

// The "<title" and "</TITLE>" lines show that the title tags are matched without regard to case.
TEST(SelectTitle, CutsToTheTitleThatNamesTheSource) {
  const std::vector<std::string> file = {
      "<Playlist displayName=\"Disc\">",
      "  <TitleSet >",
      "    <Title displayName=\"Trailer\">",
      "      <Clip src=\"TRAILER_1.MAP\"/>",
      "    </Title>",
      "    <title displayName=\"Feature\">",
      "      <Clip src=\"FEATURE_1.MAP\"/>",
      "      <Clip src=\"FEATURE_2.MAP\"/>",
      "    </TITLE>",
      "    <Title displayName=\"Bonus\">",
      "    </Title>",
      "  </TitleSet>",
  };
  std::vector<std::string> lines = file;
  ASSERT_TRUE(SelectTitle(lines, "FEATURE_2"));
  EXPECT_EQ(lines, std::vector<std::string>(file.begin() + 5, file.begin() + 9));

  // The base name is compared in its own case.
  lines = file;
  // On false the lines are left as they were.
  EXPECT_FALSE(SelectTitle(lines, "feature_1"));
  EXPECT_EQ(lines, file);
}

// A base name is named only as a whole file name: what stands around it is
// no letter, digit or '_'.
TEST(SelectTitle, TheBaseNameIsNamedOnlyAsAWholeFileName) {
  // Any whole occurrence counts, even after partial ones, and an empty name names nothing.
  struct Case {
    const char* text;
    const char* name;
    bool named;
  } cases[] = {
      {"src=\"file:///dvddisc/HVDVD_TS/FEATURE_1.MAP\"", "FEATURE_1", true},
      {"FEATURE_1", "FEATURE_1", true},
      {"<c FEATURE_1/>", "FEATURE_1", true},
      {"FEATURE_1-FEATURE_1.MAP", "FEATURE_1", true},
      {"src=\"HVDVD_TS/FEATURE_10.MAP\"", "FEATURE_1", false},
      {"src=\"HVDVD_TS/FEATURE_1_B.MAP\"", "FEATURE_1", false},
      {"src=\"HVDVD_TS/XFEATURE_1.MAP\"", "FEATURE_1", false},
      {"src=\"HVDVD_TS/2FEATURE_1.MAP\"", "FEATURE_1", false},
      {"src=\"HVDVD_TS/_FEATURE_1.MAP\"", "FEATURE_1", false},
      {"FEATURE_10 FEATURE_1a then FEATURE_1.MAP", "FEATURE_1", true},
      {"src=\"HVDVD_TS/feature_1.MAP\"", "FEATURE_1", false},
      {"anything", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesFile(c.text, c.name), c.named) << c.text << " / " << c.name;
  }
}

// The first line that names the file decides: the cut starts at the nearest "<Title " at or above
// it and ends at the next line starting "</Title".
TEST(SelectTitle, EdgeCases) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    Lines lines;
    const char* base;
    bool selected;
    Lines want;
  } cases[] = {
      {"empty base name", {"<r>", "<Title >", "<c FEATURE_1/>", "</Title>"}, "", false, {}},
      {"base name on no line", {"<r>", "<Title >", "</Title>"}, "FEATURE_1", false, {}},
      {"base name first on line 0",
       {"<FEATURE_1>", "<Title >", "<FEATURE_1/>"},
       "FEATURE_1",
       false,
       {}},
      {"a longer name that comes first is passed over",
       {"<r>", "<Title a>", "<c FEATURE_10/>", "</Title>", "<Title b>", "<c FEATURE_1/>",
        "</Title>"},
       "FEATURE_1",
       true,
       {"<Title b>", "<c FEATURE_1/>", "</Title>"}},
      {"no title above: nothing cut at the top",
       {"<r>", "<c FEATURE_1/>", "</Title>", "<x/>"},
       "FEATURE_1",
       true,
       {"<r>", "<c FEATURE_1/>", "</Title>"}},
      {"title start on line 0",
       {"<Title a>", "<c FEATURE_1/>", "</Title>", "<x/>"},
       "FEATURE_1",
       true,
       {"<Title a>", "<c FEATURE_1/>", "</Title>"}},
      {"no end tag: nothing cut at the bottom",
       {"<r>", "<Title a>", "<c FEATURE_1/>", "<x/>"},
       "FEATURE_1",
       true,
       {"<Title a>", "<c FEATURE_1/>", "<x/>"}},
      {"'<Title' without a blank is no start tag",
       {"<r>", "<Title a>", "<TitleSet>", "<c FEATURE_1/>", "</TitleSet>"},
       "FEATURE_1",
       true,
       {"<Title a>", "<TitleSet>", "<c FEATURE_1/>", "</TitleSet>"}},
  };
  // The lines are copied per case so that an unselected case can be checked against the original.
  for (Case& c : cases) {
    Lines lines = c.lines;
    EXPECT_EQ(SelectTitle(lines, c.base), c.selected) << c.name;
    // An end tag is matched by its prefix: "</TitleSet>" ends the cut in the last case although
    // "<TitleSet>" is no start tag.
    EXPECT_EQ(lines, c.selected ? c.want : c.lines) << c.name;
  }
}

}  // namespace
}  // namespace vantrel
