// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "engine/File.h"
#include "operations/ReadEvo.h"
#include "playlist/Xpl.h"
#include "support/FaultPlan.h"
#include "support/RecordingHost.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using Lines = std::vector<std::string>;

// Sample playlist shipped with the sources. Tests read it as text and write it again through
// RunText, so every run opens a file named VPLST000.XPL inside the temporary directory.
const std::string kSamplePlaylist = std::string(VANTREL_SOURCE_DIR) + "/samples/VPLST000.XPL";

// One Read XPL run on a playlist, for the source FEATURE_1.EVO of a disc.
class ReadXpl : public ::testing::Test {
 protected:
  // Every test starts with FEATURE_1.EVO chosen as the source. Tests that need another source
  // either set the names afterwards or call Renew and choose again.
  void SetUp() override { Source(*host); }
  // The source FEATURE_1.EVO of a disc, chosen.
  void Source(RecordingHost& h) { h.controls.EVOadj("/disc/HVDVD_TS/FEATURE_1.EVO"); }
  // A fresh host, as for a new window.
  void Renew() {
    // The new host is built on the same AppState. Attribute tables and stream marks already stored
    // in state are not reset by Renew; only the host object, with its controls and records, is
    // new.
    host = std::make_unique<RecordingHost>(state);
    // The new host's controls do not carry the earlier EVO path, so the source is chosen again.
    Source(*host);
  }

  // playlist_ is stored before the click so that PlaylistClosed checks the right file even when
  // the click throws.
  void Run(const std::string& playlist_path) {
    playlist_ = playlist_path;
    // The path goes into the XPL control first, because the Read XPL click reads the path from
    // there.
    host->controls.XPLadj(playlist_path);
    host->bReadXPLClick();
  }
  // Writes the text as the playlist file and runs Read XPL on it, so the log's "Open VPLST000.XPL"
  // line is the same in every test.
  void RunText(const std::string& text) { Run(WritePlaylist(text)); }
  std::string WritePlaylist(const std::string& text) {
    // The string's bytes are written as uint8_t over text.size(), with no terminating NUL. The
    // file size therefore equals text.size(), which the tests compare with the Filesize log line.
    return dir.Write("VPLST000.XPL",
                     std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }

  // Every slot of every kind still -1, apart from the ones named.
  void ExpectMarks(const std::vector<int>& video, const std::vector<int>& audio,
                   const std::vector<int>& sub) {
    // For each slot index k, expects 1 when k is in marked and -1 otherwise. For example,
    // ExpectMarks({1}, {1, 10}, {}) expects video slot 1 and audio slots 1 and 10 to hold 1, and
    // every other slot, including all subpicture slots, to hold -1.
    auto check = [](const auto& slots, const std::vector<int>& marked, const char* kind) {
      for (std::size_t k = 0; k < slots.size(); ++k) {
        // k is cast to int because the listed indices are ints.
        bool listed = std::find(marked.begin(), marked.end(), static_cast<int>(k)) != marked.end();
        EXPECT_EQ(slots[k], listed ? 1 : -1) << kind << " slot " << k;
      }
    };
    // The slot arrays live in AppState, not in the host, so they can be checked after the host has
    // been renewed.
    check(state.streams.video_slots, video, "video");
    check(state.streams.audio_slots, audio, "audio");
    check(state.streams.subpicture_slots, sub, "subpicture");
  }

  // True when the playlist is closed: another exclusive open succeeds.
  bool PlaylistClosed() { return fixture::IsUnlocked(playlist_); }

  // state is declared before host, so it is constructed first. The initializer on the next line
  // hands the host a reference to it.
  AppState state;
  // Each test gets a fresh host through this initializer; Renew swaps in another one during a
  // test.
  std::unique_ptr<RecordingHost> host = std::make_unique<RecordingHost>(state);
  // All playlists that tests write land in this directory.
  fixture::TempDir dir;
  std::string playlist_;
};

// Reads the unmodified sample with FEATURE_1.EVO as the source and checks every output of the run:
// log, text box, tree, boxes, buttons and state.
TEST_F(ReadXpl, SampleDiscShowsTheFeatureTitleAndLabelsItsStreams) {
  // Audio slot 7 starts ticked, with a stale label and tooltip. The sample lists only four audio
  // streams, so the loop below expects slot 7 to be disabled and to read "No audio stream"
  // afterwards.
  host->controls.SetSlot(Kind::Audio, 7, {true, true, "DD.stream.07", "old"});
  RunText(fixture::ReadText(kSamplePlaylist));
  // The byte count appears in the Filesize line and in the progress line.
  const std::string size = std::to_string(fixture::ReadText(kSamplePlaylist).size());

  // The sample fits in one read block, so only one progress line appears. Each stream found is
  // logged once, in order video, audio, subpicture, and the status lines are reset after the
  // trailing blank log line.
  EXPECT_EQ(host->transcript, (Lines{
                                  "log:Open VPLST000.XPL",
                                  "log:Filesize: " + size + " bytes",
                                  "status1:" + size + "/" + size + " bytes",
                                  "log:VC-1.stream.0 found!",
                                  "log:VC-1.stream.1 found!",
                                  "log:DD+.6ch.stream.00.English found!",
                                  "log:DTS.6ch.stream.01.English found!",
                                  "log:LPCM.2ch.stream.02.Score found!",
                                  "log:DD.2ch.stream.03.Commentary found!",
                                  "log:2bitRLC.stream.00.English found!",
                                  "log:8bitRLC.stream.01.EnglishSDH found!",
                                  "log:Done.",
                                  "log:",
                                  "status0:Ready",
                                  "status1:",
                              }));

  // The feature title from its start tag to its end tag, one tag per line,
  // indented by depth (document type, Playlist, TitleSet: three levels).
  ASSERT_EQ(host->xpl_lines.size(), 29u);
  // The Title start tag is first, indented six spaces: two per level for the three enclosing
  // levels.
  EXPECT_EQ(host->xpl_lines.front(),
            "      <Title id=\"Feature\" titleNumber=\"2\" type=\"Original\"            "
            "titleDuration=\"01:52:30:00\" displayName=\"Feature Presentation\"            "
            "onEnd=\"Menu\">");
  EXPECT_EQ(host->xpl_lines[4],
            "          <Audio track=\"1\" streamNumber=\"1\" mediaAttr=\"1\" langcode=\"en:00\""
            "                description=\"English\"/>");
  // The clip's end tag sits one level above its tracks.
  EXPECT_EQ(host->xpl_lines[10], "        </PrimaryAudioVideoClip>");
  EXPECT_EQ(host->xpl_lines.back(), "      </Title>");
  // No line belongs to another title. The FEATURE_10 check shows that the longer clip name sharing
  // the FEATURE_1 prefix was not picked up.
  for (const std::string& line : host->xpl_lines) {
    EXPECT_EQ(line.find("TRAILER_1"), std::string::npos) << line;
    EXPECT_EQ(line.find("FEATURE_10"), std::string::npos) << line;
  }

  // Five top nodes, in the order Info, Video, Audio, Subtitle, Chapter.
  ASSERT_EQ(host->xpl_tree.nodes.size(), 5u);
  const std::vector<std::pair<std::string, Lines>> tree = {
      {"Info",
       {"Title: Vantrel Sample Disc", "Name: Feature Presentation", "Duration: 01:52:30:00"}},
      {"Video", {"VC-1.stream.0", "VC-1.stream.1"}},
      {"Audio",
       {"DD+.6ch.stream.00.English", "DTS.6ch.stream.01.English", "LPCM.2ch.stream.02.Score",
        "DD.2ch.stream.03.Commentary"}},
      {"Subtitle", {"2bitRLC.stream.00.English", "8bitRLC.stream.01.EnglishSDH"}},
      {"Chapter",
       {"00:00:00:00: Opening", "00:05:00:00: Scene 2", "00:21:40:12: The Harbour",
        "00:58:00:00: Night Crossing", "01:31:05:00: Landfall", "01:47:10:00: End Credits"}},
  };
  // Each node's text and child lines are compared with the expected tree in order.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    EXPECT_EQ(host->xpl_tree.nodes[i].text, tree[i].first);
    EXPECT_EQ(host->xpl_tree.nodes[i].children, tree[i].second) << tree[i].first;
  }

  // Boxes: audio and subtitle get caption and tooltip, video 0 only its caption.
  for (int k = 0; k < 16; ++k) {
    // Audio boxes 0 to 3 are listed; each gets its tooltip as its label, and the others fall back
    // to "No audio stream".
    const SlotChoice& audio = host->Slot(Kind::Audio, k);
    bool listed = k <= 3;
    EXPECT_EQ(audio.enabled, listed) << k;
    EXPECT_EQ(audio.ticked, listed) << k;
    EXPECT_EQ(audio.label, listed ? audio.tooltip.value_or("") : "No audio stream") << k;
    // Only subpicture boxes 0 and 1 are enabled, matching the two subtitle streams.
    EXPECT_EQ(host->Slot(Kind::Subpicture, k).enabled, k <= 1) << k;
  }
  EXPECT_EQ(host->Slot(Kind::Subpicture, 1).label, "8bitRLC.stream.01.EnglishSDH");
  EXPECT_EQ(host->Slot(Kind::Subpicture, 1).tooltip, "8bitRLC.stream.01.EnglishSDH");
  // Video slot 0 gets a box with a caption but no tooltip. Video slot 1 is logged and marked, yet
  // its box stays disabled with the placeholder caption.
  EXPECT_TRUE(host->Slot(Kind::Video, 0).enabled && host->Slot(Kind::Video, 0).ticked);
  EXPECT_EQ(host->Slot(Kind::Video, 0).label, "VC-1.stream.0");
  EXPECT_FALSE(host->Slot(Kind::Video, 0).tooltip.has_value());
  EXPECT_FALSE(host->Slot(Kind::Video, 1).enabled);
  EXPECT_EQ(host->Slot(Kind::Video, 1).label, "No video stream");

  // A found title enables Demux and Rebuild, and the Read XPL button is enabled again at the end
  // of the run.
  EXPECT_TRUE(host->Enabled(Button::Demux));
  EXPECT_TRUE(host->Enabled(Button::Rebuild));
  EXPECT_TRUE(host->Enabled(Button::ReadXpl));
  EXPECT_EQ(host->page, Page::Xpl);
  // The marks match the streams found: video 0 and 1, audio 0 to 3, subpicture 0 and 1.
  ExpectMarks({0, 1}, {0, 1, 2, 3}, {0, 1});
  // Attribute tables are indexed by the item's index attribute. Audio entries carry the channel
  // suffix joined to the codec, as in "LPCM.2ch".
  EXPECT_EQ(state.video_attr[1], "VC-1");
  EXPECT_EQ(state.audio_attr[3], "LPCM.2ch");
  EXPECT_EQ(state.subpicture_attr[2], "8bitRLC");
  EXPECT_TRUE(PlaylistClosed());
}

TEST_F(ReadXpl, WithoutAMatchingTitleTheWholeFileShowsAndNothingIsLabelled) {
  const std::string text = fixture::ReadText(kSamplePlaylist);
  // Each '>' in the sample closes one tag. Without a matching title the text box holds one line
  // per tag, so the two counts are equal.
  const auto tag_count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '>'));
  // A tree left from an earlier run, with a single node; the run must leave it as it is.
  const XplTree earlier = {{{"Video", {"from an earlier run"}}}};
  // Empty, a joined name of a source and its follow-on file, absent, and a
  // name first found on line 0 (the XML declaration).
  for (const char* base : {"", "FEATURE_1_FEATURE_2", "MENU_1", "standalone"}) {
    SCOPED_TRACE(base);
    // A fresh host for each base name, so boxes and records from the previous iteration do not
    // carry over.
    Renew();
    host->controls.SetSlot(Kind::Audio, 5, {true, true, "DD.stream.05", ""});
    host->xpl_tree = earlier;
    host->controls.Names().output_base_name = base;
    host->controls.Names().source_name.clear();  // only the base name looks for a title
    RunText(fixture::ReadText(kSamplePlaylist));

    // ASSERT_EQ returns from the whole test, so a failure here also skips the remaining base
    // names.
    ASSERT_EQ(host->xpl_lines.size(), tag_count);
    EXPECT_EQ(host->xpl_lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
    EXPECT_EQ(host->xpl_lines[1], "<!DOCTYPE Playlist>");
    EXPECT_EQ(host->xpl_lines.back(), "  </Playlist>");
    // No "found!" line appears, because no tracks are read outside a matched title.
    EXPECT_EQ(host->lines,
              (Lines{"Open VPLST000.XPL", "Filesize: " + std::to_string(text.size()) + " bytes",
                     "Done.", ""}));
    // The tree still holds only the earlier single node.
    EXPECT_EQ(host->xpl_tree.nodes.size(), 1u);
    // The stale audio slot 5 is cleared even though no title matched.
    EXPECT_FALSE(host->Slot(Kind::Audio, 5).enabled || host->Slot(Kind::Audio, 5).ticked);
    EXPECT_EQ(host->Slot(Kind::Audio, 5).label, "No audio stream");
    EXPECT_FALSE(host->Enabled(Button::Demux));
    ExpectMarks({}, {}, {});
  }
}

// After a Read EVO that went on to the follow-on file the base name is the
// joined FEATURE_1_FEATURE_2, which no playlist names: the source's own base
// name then finds the title. Without a source, or when the own name is not
// named either, the whole file shows as before.
TEST_F(ReadXpl, AfterARunOverTheFollowOnFileTheSourcesOwnTitleShows) {
  // found is true when the run shows the feature title, with its 29 lines and first audio label.
  struct Case {
    const char* source_name;
    const char* base;
    bool found;
  };
  // Only a source whose own base name, FEATURE_1, is named by a clip falls back to the feature. An
  // empty source name disables the fallback.
  const Case cases[] = {
      {"FEATURE_1.EVO", "FEATURE_1_FEATURE_2", true},
      {"FEATURE_1.EVO", "FEATURE_1", true},
      {"", "FEATURE_1_FEATURE_2", false},
      {"MENU_1.EVO", "MENU_1_MENU_2", false},
      {"TRAILER_2.EVO", "TRAILER_2_TRAILER_3", false},
  };
  const std::string text = fixture::ReadText(kSamplePlaylist);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source_name) + " " + c.base);
    Renew();
    host->controls.Names().source_name = c.source_name;
    host->controls.Names().output_base_name = c.base;
    RunText(text);
    // The size and the label are compared as booleans, so each case can expect either outcome.
    EXPECT_EQ(host->xpl_lines.size() == 29u, c.found) << host->xpl_lines.size();
    EXPECT_EQ(host->Slot(Kind::Audio, 0).label == "DD+.6ch.stream.00.English", c.found)
        << host->Slot(Kind::Audio, 0).label;
    // The fallback does not rewrite the output base name.
    EXPECT_EQ(host->controls.Names().output_base_name, c.base);
  }
}

// A title whose clip is FEATURE_10.MAP, listed before the feature, is not
// the title of FEATURE_1.EVO: the feature's four audio tracks are labelled.
TEST_F(ReadXpl, ALongerNameListedEarlierIsNotTheSourcesTitle) {
  std::string text = fixture::ReadText(kSamplePlaylist);
  // The block runs from the Bonus start tag to just past its "</Title>" and the newline after it.
  const std::size_t bonus = text.find("    <Title id=\"Bonus\"");
  const std::size_t bonus_end = text.find("</Title>", bonus) + std::string("</Title>\n").size();
  const std::string block = text.substr(bonus, bonus_end - bonus);
  // The block is cut out and reinserted before the feature's comment, moving FEATURE_10.MAP ahead
  // of FEATURE_1.MAP. The assert confirms the move took effect.
  text.erase(bonus, block.size());
  text.insert(text.find("    <!-- The feature"), block);
  ASSERT_LT(text.find("FEATURE_10.MAP"), text.find("FEATURE_1.MAP"));

  RunText(text);
  // children[0] is the "Title:" line, so the name is child 1.
  EXPECT_EQ(host->xpl_tree.nodes[0].children[1], "Name: Feature Presentation");
  EXPECT_EQ(host->Slot(Kind::Audio, 0).label, "DD+.6ch.stream.00.English");
  ExpectMarks({0, 1}, {0, 1, 2, 3}, {0, 1});
}

// The window's default flow on the sample disc: Read EVO goes on to
// FEATURE_2.EVO, then Read XPL labels the streams.
TEST_F(ReadXpl, SampleDiscAfterReadEvoWithTheFollowOnFile) {
  // CopySampleDisc returns an empty path when the disc was not built.
  const std::string source = fixture::CopySampleDisc(dir);
  if (source.empty()) GTEST_SKIP() << "the sample disc was not built (it needs ffmpeg)";
  // A fresh host chooses the copied source instead of the path set by SetUp.
  Renew();
  host->controls.EVOadj(source);
  // The Read EVO check continues onto the follow-on file and leaves the joined base name, which is
  // asserted next.
  host->bCheckClick();
  ASSERT_EQ(host->controls.Names().output_base_name, "FEATURE_1_FEATURE_2");
  host->bReadXPLClick();
  EXPECT_EQ(host->xpl_lines.size(), 29u);
  EXPECT_EQ(host->Slot(Kind::Audio, 0).label, "DD+.6ch.stream.00.English");
  EXPECT_EQ(host->Slot(Kind::Audio, 3).label, "DD.2ch.stream.03.Commentary");
  EXPECT_EQ(host->Slot(Kind::Subpicture, 1).label, "8bitRLC.stream.01.EnglishSDH");
  EXPECT_TRUE(host->Enabled(Button::Demux));
}

// A playlist of our own listing tracks in two clips of one title.
const char* const kTrackRules =
    "<Playlist>\n"
    "<MediaAttributeList>\n"
    "<VideoAttributeItem index=\"1\" codec=\"VC-1\"/>\n"
    "<AudioAttributeItem index=\"$2\" codec=\"DD+\" channels=\"6\"/>\n"
    "<AudioAttributeItem index=\"3\" codec=\"DTS\"/>\n"
    "</MediaAttributeList>\n"
    "<Title displayName=\"Feature\" titleDuration=\"00:10:00:00\">\n"
    "<Clip src=\"FEATURE_1.MAP\">\n"
    "<Video track=\"2\" mediaAttr=\"1\"/>\n"
    "<Audio streamNumber=\"2\" mediaAttr=\"2\" description=\"First\"/>\n"
    "<Audio streamNumber=\"11\" mediaAttr=\"3\"/>\n"
    "</Clip>\n"
    "<Clip src=\"FEATURE_2.MAP\">\n"
    "<Audio streamNumber=\"2\" mediaAttr=\"2\" description=\"Second\"/>\n"
    "</Clip>\n"
    "<Chapter titleTimeBegin=\"00:05:00:00\" displayName=\"Scene 2\"/>\n"
    "</Title>\n"
    "</Playlist>\n";

// Traced through kTrackRules. Video track 2 maps to slot 1. Audio streamNumber 2 maps to slot 1,
// named stream.01 with attribute item 2; the "$2" index reads as 2, in the same $-form as
// "$7FFFFFFF" reading 2147483647 below. streamNumber 11 maps to slot 10, named stream.10 with
// attribute item 3, DTS. The second clip's stream 2 is ignored.
TEST_F(ReadXpl, TrackRules) {
  RunText(kTrackRules);
  // Video track 2: node and message for slot 1, no box. A stream listed by a
  // second clip counts once, with the first clip's description. A missing
  // channel count gives no suffix, a missing description an empty one.
  EXPECT_EQ(host->lines, (Lines{"Open VPLST000.XPL",
                                "Filesize: " + std::to_string(std::strlen(kTrackRules)) + " bytes",
                                "VC-1.stream.1 found!", "DD+.6ch.stream.01.First found!",
                                "DTS.stream.10. found!", "Done.", ""}));
  // The playlist has no title name attribute, so Info has no "Title:" line.
  EXPECT_EQ(host->xpl_tree.nodes[0].children, (Lines{"Name: Feature", "Duration: 00:10:00:00"}));
  EXPECT_EQ(host->xpl_tree.nodes[1].children, (Lines{"VC-1.stream.1"}));
  EXPECT_EQ(host->xpl_tree.nodes[2].children, (Lines{"DD+.6ch.stream.01.First", "DTS.stream.10."}));
  // Node 3, Subtitle, is not checked; no subtitle tracks are listed.
  EXPECT_EQ(host->xpl_tree.nodes[4].children, (Lines{"00:05:00:00: Scene 2"}));
  // No video box is enabled, since only video slot 0 gets one and track 2 is slot 1.
  EXPECT_FALSE(host->Slot(Kind::Video, 0).enabled);
  EXPECT_FALSE(host->Slot(Kind::Video, 1).enabled);
  EXPECT_EQ(host->Slot(Kind::Audio, 1).label, "DD+.6ch.stream.01.First");
  EXPECT_EQ(host->Slot(Kind::Audio, 10).label, "DTS.stream.10.");
  ExpectMarks({1}, {1, 10}, {});
}

TEST_F(ReadXpl, AttributeListsAndTreeOutliveARun) {
  // This run stores "DD+.6ch" at audio attribute index 1 in state.
  RunText(
      "<Playlist><AudioAttributeItem index=\"1\" codec=\"DD+\" channels=\"6\"/>"
      "<Title displayName=\"A\"><Clip src=\"FEATURE_1.MAP\"/></Title></Playlist>");
  const XplTree first = host->xpl_tree;

  // No attribute list this time: index 1 keeps the earlier text.
  RunText(
      "<Playlist><Title displayName=\"B\"><Clip src=\"FEATURE_1.MAP\">"
      "<Audio streamNumber=\"1\" mediaAttr=\"1\" description=\"English\"/>"
      "</Clip></Title></Playlist>");
  // The second playlist has no attribute list, yet its stream is labelled with "DD+.6ch" stored by
  // the first run.
  EXPECT_EQ(host->Slot(Kind::Audio, 0).label, "DD+.6ch.stream.00.English");
  EXPECT_EQ(host->Slot(Kind::Audio, 0).tooltip, "DD+.6ch.stream.00.English");
  EXPECT_TRUE(host->Slot(Kind::Audio, 0).enabled && host->Slot(Kind::Audio, 0).ticked);
  EXPECT_TRUE(host->Enabled(Button::Demux));
  const XplTree second = host->xpl_tree;
  // A found title rebuilds the tree, so the Info node changes from A to B.
  EXPECT_NE(second.nodes[0].children, first.nodes[0].children);

  // Title not found: the tree keeps the second run's nodes.
  host->controls.Names().output_base_name = "FEATURE_3";
  // No title matches FEATURE_3 here. The tree is left as it was rather than being cleared.
  RunText("<Playlist><Title displayName=\"C\"><Clip src=\"FEATURE_1.MAP\"/></Title></Playlist>");
  EXPECT_EQ(host->xpl_tree.nodes[0].children, second.nodes[0].children);
  EXPECT_EQ(host->xpl_tree.nodes[2].children, second.nodes[2].children);
}

TEST_F(ReadXpl, NumbersOutsideTheTablesSkipTheTag) {
  // Each bad tag is logged and skipped, and the run goes on to the valid Audio tag after it. A
  // missing streamNumber reads as 0. Audio stream numbers 0 and 17 fall outside the sixteen audio
  // slots.
  struct Case {
    const char* tag;
    const char* message;
  } cases[] = {
      {R"(<Audio streamNumber="17" mediaAttr="1"/>)",
       "Audio streamNumber 17 out of range, track skipped"},
      {R"(<Audio streamNumber="0" mediaAttr="1"/>)",
       "Audio streamNumber 0 out of range, track skipped"},
      {R"(<Audio mediaAttr="1"/>)", "Audio streamNumber 0 out of range, track skipped"},
      {R"(<Subtitle streamNumber="-1" mediaAttr="1"/>)",
       "Subtitle streamNumber -1 out of range, track skipped"},
      {R"(<Subtitle streamNumber="20" mediaAttr="1"/>)",
       "Subtitle streamNumber 20 out of range, track skipped"},
      {R"(<Video track="17" mediaAttr="1"/>)", "Video track 17 out of range, track skipped"},
      {R"(<Video track="3" mediaAttr="0"/>)", "Video mediaAttr 0 out of range, track skipped"},
      {R"(<Audio streamNumber="3" mediaAttr="9"/>)",
       "Audio mediaAttr 9 out of range, track skipped"},
      {R"(<AudioAttributeItem index="9" codec="DTS"/>)",
       "AudioAttributeItem index 9 out of range, item skipped"},
      {R"(<VideoAttributeItem index="0" codec="VC-1"/>)",
       "VideoAttributeItem index 0 out of range, item skipped"},
      {R"(<SubpictureAttributeItem index="$7FFFFFFF" codec="8bitRLC"/>)",
       "SubpictureAttributeItem index 2147483647 out of range, item skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // Clear resets the host's records between cases, but state is shared across all of them.
    host->Clear();
    // Set before every case so the skipped AudioAttributeItem case can show it did not overwrite
    // index 1. It also gives "Main" its "DD" prefix.
    state.audio_attr[1] = "DD";
    const std::string text =
        std::string("<Playlist><Title displayName=\"T\"><Clip src=\"FEATURE_1.MAP\">") + c.tag +
        "<Audio streamNumber=\"1\" mediaAttr=\"1\" description=\"Main\"/></Clip></Title>"
        "</Playlist>";
    RunText(text);
    EXPECT_EQ(host->lines,
              (Lines{"Open VPLST000.XPL", "Filesize: " + std::to_string(text.size()) + " bytes",
                     c.message, "DD.stream.00.Main found!", "Done.", ""}));
    // Only audio slot 0, from the valid tag, is marked.
    ExpectMarks({}, {0}, {});
    EXPECT_EQ(state.audio_attr[1], "DD");
  }
}

// Checks that a tag split across two read blocks is still parsed whole.
TEST_F(ReadXpl, TagAcrossTwoReadBlocks) {
  // The audio tag starts 20 bytes before the end of the first block.
  std::string text =
      "<Playlist><AudioAttributeItem index=\"1\" codec=\"DD+\" channels=\"6\"/>"
      "<Title displayName=\"T\"><Clip src=\"FEATURE_1.MAP\">";
  // Padding with 'x' makes the Audio tag begin 20 bytes before the end of the first block. The
  // first progress line then reports 262144 bytes, one full block.
  text += std::string(kReadBufferSize - 20 - text.size(), 'x');
  text += "<Audio streamNumber=\"1\" mediaAttr=\"1\" description=\"Split\"/></Clip></Title>";
  // The file ends with CRLF.
  text += "</Playlist>\r\n";
  RunText(text);

  const std::string size = std::to_string(text.size());
  EXPECT_EQ(host->transcript[2], "status1:262144/" + size + " bytes");
  EXPECT_EQ(host->transcript[3], "status1:" + size + "/" + size + " bytes");
  // The split tag is read whole: its description and the DD+.6ch attribute both appear.
  EXPECT_EQ(host->lines[2], "DD+.6ch.stream.00.Split found!");
  // The Title is the first line, Clip the second and Audio the third, indented six spaces for
  // Playlist, Title and Clip.
  EXPECT_EQ(host->xpl_lines[2],
            "      <Audio streamNumber=\"1\" mediaAttr=\"1\" description=\"Split\"/>");
}

// An empty file produces no progress line. The text box is emptied, the earlier tree stays, and
// Read XPL is enabled again.
TEST_F(ReadXpl, EmptyFile) {
  host->xpl_lines = {"from an earlier run"};
  host->xpl_tree = {{{"Video", {"from an earlier run"}}}};
  RunText("");
  EXPECT_EQ(host->transcript, (Lines{"log:Open VPLST000.XPL", "log:Filesize: 0 bytes", "log:Done.",
                                     "log:", "status0:Ready", "status1:"}));
  EXPECT_TRUE(host->xpl_lines.empty());
  EXPECT_EQ(host->xpl_tree.nodes.size(), 1u);
  EXPECT_TRUE(host->Enabled(Button::ReadXpl));
}

TEST_F(ReadXpl, MissingFileChangesNeitherTextNorTree) {
  host->xpl_lines = {"from an earlier run"};
  host->controls.SetSlot(Kind::Audio, 2, {true, true, "DD.stream.02", ""});
  // Appending ".missing" to a written file's path gives a path in an existing directory where no
  // file exists.
  const std::string path = WritePlaylist("") + ".missing";
  try {
    Run(path);
    FAIL() << "no error";
  } catch (const Error& e) {
    // The message joins the path with the system error text for ENOENT.
    EXPECT_EQ(std::string(e.what()),
              "Cannot open file \"" + path + "\". No such file or directory");
  }
  // The open fails before anything is logged.
  EXPECT_TRUE(host->lines.empty());
  EXPECT_EQ(host->xpl_lines, Lines{"from an earlier run"});
  // The button stays disabled and the stale slot 2 is cleared, so both happen before the open. The
  // page also switches to Xpl first.
  EXPECT_FALSE(host->Enabled(Button::ReadXpl));
  EXPECT_FALSE(host->Slot(Kind::Audio, 2).enabled || host->Slot(Kind::Audio, 2).ticked);
  EXPECT_EQ(host->page, Page::Xpl);
}

// An index that is not an integer throws, unlike the range checks, which only skip. Missing
// indices read as empty text, and a trailing space is not trimmed.
TEST_F(ReadXpl, IndexThatIsNoNumberEndsTheRunWithTheFileClosed) {
  struct Case {
    const char* item;
    const char* message;
  } cases[] = {
      {R"(<AudioAttributeItem index="one" codec="DD"/>)", "'one' is not a valid integer value"},
      {R"(<VideoAttributeItem codec="VC-1"/>)", "'' is not a valid integer value"},
      {R"(<SubpictureAttributeItem index="1 " codec="2bitRLC"/>)",
       "'1 ' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Renew();
    try {
      // CRLF endings, but the expected text lines carry no CR.
      RunText("<Playlist>\r\n  <MediaAttributeList>\r\n    " + std::string(c.item) +
              "\r\n    <AudioAttributeItem index=\"2\" codec=\"DTS\"/>\r\n"
              "  </MediaAttributeList>\r\n</Playlist>\r\n");
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // The text box shows the lines up to the bad tag; Read XPL can be used again.
    EXPECT_EQ(host->xpl_lines,
              (Lines{"<Playlist>", "  <MediaAttributeList>", "    " + std::string(c.item)}));
    EXPECT_TRUE(host->Enabled(Button::ReadXpl));
    // The run ends before the "Done." line is logged.
    EXPECT_EQ(std::find(host->lines.begin(), host->lines.end(), "Done."), host->lines.end());
    EXPECT_TRUE(PlaylistClosed());
  }
}

TEST_F(ReadXpl, ReadErrorClosesTheFile) {
  // Ten bytes more than one block, so a second read is needed.
  const std::string path = WritePlaylist(std::string(kReadBufferSize + 10, ' '));
  {
    // The plan lets the first read succeed and fails the next one with EIO. It is scoped so the
    // fault is lifted before PlaylistClosed opens the file again.
    fixture::FaultPlan faults({.fail_read_after = 1, .read_errno = EIO});
    try {
      Run(path);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot read file \"" + path + "\". Input/output error");
    }
  }
  // The last record is the progress line for the first block; nothing after the failed read is
  // reported.
  EXPECT_EQ(host->transcript.back(),
            "status1:262144/" + std::to_string(kReadBufferSize + 10) + " bytes");
  EXPECT_TRUE(host->Enabled(Button::ReadXpl));
  EXPECT_TRUE(PlaylistClosed());
}

}  // namespace
}  // namespace vantrel
