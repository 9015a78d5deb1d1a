// SPDX-License-Identifier: GPL-2.0-or-later
// Demux: the bytes of every stream kind, .sup records, the transcript and
// names, cancel, and every failure leaving closed files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "engine/File.h"
#include "evobuild/EvoBuilder.h"
#include "operations/Demux.h"
#include "operations/ReadEvo.h"
#include "playlist/Xpl.h"
#include "support/FaultPlan.h"
#include "support/Outputs.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using fixture::Bytes;
using fixture::EvoBuilder;
using fixture::ReadOutput;
namespace fs = std::filesystem;

// Byte k is seed + 7k modulo 256; for example, seed 2 gives 2, 9, 16 and so on. Each packet gets
// different bytes, so a dropped or misplaced byte changes the output.
Bytes Pattern(std::size_t size, uint8_t seed) {
  Bytes b(size);
  for (std::size_t k = 0; k < size; ++k) b[k] = static_cast<uint8_t>(seed + k * 7);
  return b;
}

class DemuxTest : public ::testing::Test {
 protected:
  // Every test writes into dir/out, and the host is pointed there before any click.
  void SetUp() override {
    out = dir.Path() + "/out";
    fs::create_directories(out);
    host.output_folder = out;
  }
  std::string Source(const std::string& name, const Bytes& bytes) {
    return dir.Write("HVDVD_TS/" + name, bytes);
  }
  // Chooses the source and runs Read EVO, as a user does before Demux.
  void ReadEvo(const std::string& path) {
    host.controls.EVOadj(path);
    host.bCheckClick();
    // Clearing the host afterwards means later transcripts start with the Demux run.
    host.Clear();
  }
  std::string Out(const std::string& name) const { return out + "/" + name; }

  fixture::TempDir dir;
  std::string out;
  AppState state;
  RecordingHost host{state};
};

TEST_F(DemuxTest, EachKindGetsItsBarePayloadAcrossTheBlockBoundary) {
  struct Case {
    fixture::Stream stream;
    Kind kind;
    const char* file;
  };
  const Case cases[] = {
      {fixture::Vc1Video(1), Kind::Video, "VC-1.stream.1.mpv"},
      {fixture::Mpeg2Video(0), Kind::Video, "MPEG-2.stream.0.mpv"},
      {fixture::H264Video(1), Kind::Video, "H.264.stream.1.mpv"},
      {fixture::AudioSubstream(0x82), Kind::Audio, "DD.stream.02.mpa"},
      {fixture::AudioSubstream(0x8B), Kind::Audio, "DTSHD.stream.03.mpa"},
      {fixture::AudioSubstream(0xCD), Kind::Audio, "DD+.stream.13.mpa"},
      {fixture::LpcmSubstream(0xA4), Kind::Audio, "LPCM.stream.04.mpa"},
      {fixture::MlpSubstream(0xB6), Kind::Audio, "MLP.stream.06.mpa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each case gets a fresh state and host, so slots found in an earlier case cannot carry over.
    AppState s;
    RecordingHost h(s);
    h.output_folder = out;
    // Three packets: the second one straddles the 262,144-byte block end.
    const Bytes a = Pattern(1000, 1), b = Pattern(3000, 2), d = Pattern(500, 3);
    EvoBuilder evo;
    // The filler moves the 3,000-byte packet b across the read buffer end. The packet d carries no
    // PTS.
    evo.Packet(c.stream, a, 0x1000)
        .FillTo(kReadBufferSize - 1500)
        .Packet(c.stream, b, 0x2000)
        .Packet(c.stream, d);
    const std::string path = Source("FEATURE_1.EVO", evo.Data());
    h.controls.EVOadj(path);
    h.bCheckClick();
    h.bDemuxClick();
    Bytes expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), d.begin(), d.end());
    // The output name is the base name, the case's label and its extension. Its content is a, b
    // and d joined, with no headers.
    EXPECT_EQ(ReadOutput(Out(std::string("FEATURE_1.") + c.file)), expected);
    // All cases share the out folder, so it is emptied between them.
    fs::remove_all(out);
    fs::create_directories(out);
  }
}

TEST_F(DemuxTest, SubpicturesBecomeSupRecordsOnePerPacketWithAPts) {
  EvoBuilder evo;
  evo.Packet(fixture::AudioSubstream(0xC0), {1}, 10000)  // the smallest first PTS
      .Packet(fixture::SubpictureSubstream(0x22), {0xA1, 0xA2}, 90000)
      .Packet(fixture::Vc1Video(0), {0, 0}, 95000)  // a PTS of another stream between
      .Packet(fixture::SubpictureSubstream(0x22), {0xA3})
      .Packet(fixture::SubpictureSubstream(0x22), {0xB1}, 10000)  // relative PTS 0
      .Packet(fixture::SubpictureSubstream(0x62), {0xC1}, 20000);
  ReadEvo(Source("FEATURE_1.EVO", evo.Data()));
  ASSERT_EQ(state.smallest_first_pts, 10000u);
  host.bDemuxClick();

  // Each record holds a header with the PTS relative to the smallest first PTS, 10,000, followed
  // by the data. 90,000 gives 80,000, 10,000 gives 0 and 20,000 gives 10,000. The PTS-less
  // packet's byte 0xA3 is appended to the record before it, even with a video packet in between.
  const Bytes expected = {
      0x53,
      0x50,
      0x80,
      0x38,
      0x01,
      0x00,
      0x00,
      0x00,
      0x00,
      0x00,
      0xA1,
      0xA2,
      0xA3,
      0x53,
      0x50,
      0x00,
      0x00,
      0x00,
      0x00,
      0x00,
      0x00,
      0x00,
      0x00,
      0xB1,
      // The extended subpicture 0x62 shares slot 2 and its file.
      0x53,
      0x50,
      0x10,
      0x27,
      0x00,
      0x00,
      0x00,
      0x00,
      0x00,
      0x00,
      0xC1,
  };
  EXPECT_EQ(ReadOutput(Out("FEATURE_1.Subpicture.02.sup")), expected);
}

// The time base of the .sup records is the smallest first PTS of the Read EVO
// before, whether or not that Read EVO showed details.
TEST_F(DemuxTest, SupFilesAreTheSameWithAndWithoutDetails) {
  EvoBuilder evo;
  // The video comes first in the file, but the audio PTS of 10,000 is the smaller one and sets the
  // time base.
  evo.Packet(fixture::Vc1Video(0), {0, 0}, 20000)
      .Packet(fixture::AudioSubstream(0xC0), {1}, 10000)  // the smallest first PTS
      .Packet(fixture::SubpictureSubstream(0x22), {0xA1}, 90000);
  const std::string path = Source("FEATURE_1.EVO", evo.Data());
  std::vector<Bytes> sup;
  for (bool details : {true, false}) {
    SCOPED_TRACE(details);
    host.options.details = details;
    ReadEvo(path);
    EXPECT_EQ(state.smallest_first_pts, 10000u);
    host.bDemuxClick();
    sup.push_back(ReadOutput(Out("FEATURE_1.Subpicture.02.sup")));
  }
  // "SP", 80,000 little-endian, four zero bytes, the data.
  EXPECT_EQ(sup[0], (Bytes{0x53, 0x50, 0x80, 0x38, 0x01, 0x00, 0, 0, 0, 0, 0xA1}));
  EXPECT_EQ(sup[1], sup[0]);
}

TEST_F(DemuxTest, SharedSlotsInterleaveAndMpegAudioIsNotWritten) {
  // Sub ids 0x82 and 0x8A share audio slot 2, so their bytes interleave in file order in one file.
  // The MPEG audio packet's 9, 9, 9 appear in no output.
  EvoBuilder evo;
  evo.Packet(fixture::AudioSubstream(0x82), {1, 1}, 1)
      .Packet(fixture::MpegAudio(0), {9, 9, 9}, 2)
      .Packet(fixture::AudioSubstream(0x8A), {2, 2}, 3)
      .Packet(fixture::AudioSubstream(0x82), {3});
  ReadEvo(Source("FEATURE_1.EVO", evo.Data()));
  host.bDemuxClick();
  EXPECT_EQ(ReadOutput(Out("FEATURE_1.DD.stream.02.mpa")), (Bytes{1, 1, 2, 2, 3}));
}

TEST_F(DemuxTest, TranscriptWithTheFollowOnFile) {
  EvoBuilder first, second;
  first.Pack(fixture::Vc1Video(0), {0, 0, 1, 0x0D, 1}, 100)
      .Pack(fixture::AudioSubstream(0xC0), {1, 2}, 200)
      .Pack(fixture::AudioSubstream(0x89), {3}, 300);
  second.Pack(fixture::Vc1Video(0), {0, 0, 1, 0x0D, 2}, 100)
      .Pack(fixture::AudioSubstream(0xC0), {4}, 200);
  const std::string path = Source("FEATURE_1.EVO", first.Data());
  Source("FEATURE_2.EVO", second.Data());
  ReadEvo(path);
  host.controls.Tick(Kind::Audio, 1, false);  // DTS is not in the follow-on file: not ticked anyway
  host.output_folder = out + "/";             // a trailing '/' gets no second one

  host.bDemuxClick();

  // "0 Mbytes" follows from the tiny file. Only ticked streams get a Creating line. The final line
  // counts one VC-1 frame from each file.
  const std::vector<std::string> expected = {
      "log:Opening file FEATURE_1.EVO",
      "status0:Opening",
      "log:File size: 0 Mbytes.",
      "log:Creating " + out + "/FEATURE_1_FEATURE_2.VC-1.stream.0.mpv",
      "log:Creating " + out + "/FEATURE_1_FEATURE_2.DD+.stream.00.mpa",
      "status0:Demuxing FEATURE_1.EVO",
      "log:Continue on FEATURE_2.EVO",
      "status0:Demuxing FEATURE_2.EVO",
      "log:Done.",
      "log:",
      "status0:Ready",
      "status1:",
      "log:2 frames (0:00:00 s) count in video stream 0.",
  };
  EXPECT_EQ(host.transcript, expected);
  EXPECT_EQ(ReadOutput(Out("FEATURE_1_FEATURE_2.DD+.stream.00.mpa")), (Bytes{1, 2, 4}));
  // After a successful run, both buttons are enabled again and every source and output is
  // released.
  EXPECT_TRUE(host.Enabled(Button::Demux) && host.Enabled(Button::Rebuild));
  for (const std::string& file :
       {path, dir.File("HVDVD_TS/FEATURE_2.EVO"), Out("FEATURE_1_FEATURE_2.VC-1.stream.0.mpv"),
        Out("FEATURE_1_FEATURE_2.DD+.stream.00.mpa")}) {
    EXPECT_TRUE(fixture::IsUnlocked(file)) << file;
  }

  // A second run empties the files and writes them anew.
  host.options.continue_series = false;
  host.bDemuxClick();
  EXPECT_EQ(ReadOutput(Out("FEATURE_1.DD+.stream.00.mpa")), (Bytes{1, 2}));
  EXPECT_EQ(ReadOutput(Out("FEATURE_1_FEATURE_2.DD+.stream.00.mpa")), (Bytes{1, 2, 4}));
}

TEST_F(DemuxTest, CancelKeepsWhatWasWrittenAndSkipsTheFollowOn) {
  EvoBuilder first;
  // The 6 MiB of filler puts the second audio pack well past the start of the file.
  first.Pack(fixture::AudioSubstream(0xC0), {1}, 1).FillTo(6 * 1024 * 1024);
  first.Pack(fixture::AudioSubstream(0xC0), {2});
  const std::string path = Source("FEATURE_1.EVO", first.Data());
  Source("FEATURE_2.EVO", first.Data());
  ReadEvo(path);
  host.CancelAt(1);
  host.on_handback = [&] {
    EXPECT_TRUE(state.writing_output);  // Cancel asks first while Demux writes
  };
  host.bDemuxClick();
  // Only the first pack's byte is written, and the follow-on file is never opened.
  EXPECT_EQ(ReadOutput(Out("FEATURE_1_FEATURE_2.DD+.stream.00.mpa")), (Bytes{1}));
  // A cancelled run still ends its log with "Done." and an empty line.
  EXPECT_EQ(host.lines.back(), "");
  EXPECT_EQ(host.lines[host.lines.size() - 2], "Done.");
  for (const auto& line : host.lines) EXPECT_NE(line.rfind("Continue on", 0), 0u);
}

// All outputs are opened before any is emptied. When one cannot be opened,
// an earlier result keeps its bytes, a file that this run made is removed
// again, nothing says "Creating", and the error names the file.
TEST_F(DemuxTest, AnOutputThatCannotBeOpenedEmptiesNothing) {
  // Each case makes one output path unusable in its own way and gives the error text expected
  // after the quoted path.
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> block;
    std::string reason;  // the error after the quoted path
  };
  // holder lives outside the cases, so the "in_use" file stays open through the click until it is
  // reset below.
  std::unique_ptr<InputFile> holder;  // another user of the file
  const Case cases[] = {
      {"a_folder_of_that_name", [](const std::string& path) { fs::create_directories(path); },
       ". Is a directory"},
      {"in_use",
       [&holder](const std::string& path) {
         fixture::WriteBytes(path, Bytes{9});
         holder = std::make_unique<InputFile>();
         holder->Open(path);
       },
       ". It is in use by another run."},
      {"a_fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       ". Not a regular file."},
  };
  EvoBuilder evo;
  evo.Pack(fixture::AudioSubstream(0xC0), {1}, 1)
      .Pack(fixture::AudioSubstream(0x81), {2}, 1)
      .Pack(fixture::AudioSubstream(0x8A), {3}, 1);
  const std::string source = Source("FEATURE_1.EVO", evo.Data());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string earlier = Out("FEATURE_1.DD+.stream.00.mpa");
    fixture::WriteBytes(earlier, Bytes{7, 7, 7});
    // The blocked path is the third ticked output, the DTSHD stream in slot 2. earlier is slot 0's
    // output, filled with 7, 7, 7 beforehand, and slot 1's DD output does not exist yet.
    const std::string blocked = Out("FEATURE_1.DTSHD.stream.02.mpa");
    c.block(blocked);
    ReadEvo(source);
    ASSERT_TRUE(host.Slot(Kind::Audio, 0).ticked && host.Slot(Kind::Audio, 1).ticked &&
                host.Slot(Kind::Audio, 2).ticked);
    try {
      host.bDemuxClick();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      const std::string verb =
          c.reason == ". Not a regular file." ? "Cannot open file \"" : "Cannot create file \"";
      EXPECT_EQ(std::string(e.what()), verb + blocked + "\"" + c.reason);
    }
    // The holder is released before the checks, so the next case can remove the out folder.
    holder.reset();
    EXPECT_EQ(ReadOutput(earlier), (Bytes{7, 7, 7}));
    EXPECT_FALSE(fs::exists(Out("FEATURE_1.DD.stream.01.mpa")));
    for (const auto& line : host.lines) EXPECT_NE(line.rfind("Creating", 0), 0u) << line;
    for (const std::string& file : {source, earlier, Out("FEATURE_1.DD.stream.01.mpa")}) {
      EXPECT_TRUE(fixture::IsUnlocked(file)) << file;
    }
    EXPECT_TRUE(host.Enabled(Button::Demux) && host.Enabled(Button::Rebuild));  // given back
  }
}

// An output that is the source or its follow-on file, under another name (a
// symbolic or a hard link in the output folder), is refused before any output
// is made or emptied.
TEST_F(DemuxTest, AnOutputThatIsASourceIsRefusedBeforeAnythingIsTouched) {
  struct Case {
    const char* name;
    bool follow_on;  // the link leads to FEATURE_2.EVO, else to the source
    bool hard_link;
  };
  const Case cases[] = {
      {"symlink_to_the_source", false, false},
      {"hard_link_to_the_source", false, true},
      {"symlink_to_the_follow_on_file", true, false},
      {"hard_link_to_the_follow_on_file", true, true},
  };
  EvoBuilder evo;
  evo.Pack(fixture::AudioSubstream(0xC0), {1}, 1).Pack(fixture::AudioSubstream(0x81), {2}, 1);
  const std::string first = Source("FEATURE_1.EVO", evo.Data());
  const std::string second = Source("FEATURE_2.EVO", evo.Data());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out);
    fs::create_directories(out);
    ReadEvo(first);
    // The link takes the exact name that Demux would give the DD output of slot 1 in the two-file
    // series.
    const std::string link = Out("FEATURE_1_FEATURE_2.DD.stream.01.mpa");
    const std::string target = c.follow_on ? second : first;
    if (c.hard_link) {
      fs::create_hard_link(target, link);
    } else {
      fs::create_symlink(target, link);
    }
    try {
      host.bDemuxClick();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()),
                SourceAsOutputMessage(link));
    }
    // Both sources keep their bytes, so neither was emptied through the link.
    EXPECT_EQ(ReadOutput(first), evo.Data());
    EXPECT_EQ(ReadOutput(second), evo.Data());
    // Even the DD+ output, which no link blocks, must not have been made.
    EXPECT_FALSE(fs::exists(Out("FEATURE_1_FEATURE_2.DD+.stream.00.mpa")));
    EXPECT_TRUE(fixture::IsUnlocked(first) && fixture::IsUnlocked(second));
  }
}

// Labels from a playlist name the files, but every file lands directly in the
// output folder: "/" becomes "_".
TEST_F(DemuxTest, PlaylistLabelsNeverLeadOutOfTheOutputFolder) {
  EvoBuilder evo;
  evo.Pack(fixture::AudioSubstream(0xC0), {1, 1}, 1).Pack(fixture::AudioSubstream(0xC1), {2}, 1);
  ReadEvo(Source("FEATURE_1.EVO", evo.Data()));
  // The descriptions contain "/", and the first one also contains "..".
  const std::string text =
      "<Playlist>\n"
      "<AudioAttributeItem index=\"1\" codec=\"DD+\" channels=\"6\"/>\n"
      "<Title displayName=\"Feature\">\n"
      "<Clip src=\"FEATURE_1.MAP\">\n"
      "<Audio streamNumber=\"1\" mediaAttr=\"1\" description=\"x/../../../victim/notes\"/>\n"
      "<Audio streamNumber=\"2\" mediaAttr=\"1\" description=\"Director/Writer Commentary\"/>\n"
      "</Clip>\n"
      "</Title>\n"
      "</Playlist>\n";
  host.controls.XPLadj(dir.Write("ADV_OBJ/VPLST000.XPL", Bytes(text.begin(), text.end())));
  host.bReadXPLClick();
  // The label keeps the description as given; only the file name built from it changes.
  ASSERT_EQ(host.Slot(Kind::Audio, 0).label, "DD+.6ch.stream.00.x/../../../victim/notes");

  host.bDemuxClick();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{
                       "FEATURE_1.DD+.6ch.stream.00.x_.._.._.._victim_notes.mpa",
                       "FEATURE_1.DD+.6ch.stream.01.Director_Writer Commentary.mpa"}));
  EXPECT_EQ(ReadOutput(Out("FEATURE_1.DD+.6ch.stream.00.x_.._.._.._victim_notes.mpa")),
            (Bytes{1, 1}));
  EXPECT_EQ(ReadOutput(Out("FEATURE_1.DD+.6ch.stream.01.Director_Writer Commentary.mpa")),
            (Bytes{2}));
  EXPECT_FALSE(fs::exists(dir.File("victim")));
  // Nothing was created under the temporary directory or the folder above it.
  EXPECT_FALSE(fs::exists(fs::path(dir.Path()).parent_path() / "victim"));
}

TEST_F(DemuxTest, AFullDiskEndsWithStreamWriteError) {
  EvoBuilder evo;
  // Twenty thousand bytes are more than the 5,000 that writes are allowed below.
  evo.Packs(fixture::AudioSubstream(0xC0), Pattern(20000, 5), 1);
  ReadEvo(Source("FEATURE_1.EVO", evo.Data()));
  {
    // The fault plan applies only inside this block.
    fixture::FaultPlan faults({.fail_write_after_bytes = 5000});
    try {
      host.bDemuxClick();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "Stream write error on \"" +
                                           Out("FEATURE_1.DD+.stream.00.mpa") +
                                           "\". No space left on device");
    }
  }
  // The output was made by this run, so it is removed after the failure.
  EXPECT_FALSE(fs::exists(Out("FEATURE_1.DD+.stream.00.mpa")));  // made by the run: removed
  EXPECT_TRUE(fixture::IsUnlocked(dir.File("HVDVD_TS/FEATURE_1.EVO")));
  EXPECT_TRUE(host.Enabled(Button::Demux) && host.Enabled(Button::Rebuild));  // given back
  EXPECT_FALSE(host.cancel_enabled);
  for (const auto& line : host.lines) EXPECT_NE(line, "Done.");
}

TEST_F(DemuxTest, AFailedSupRecordHeaderIsAWriteErrorToo) {
  EvoBuilder evo;
  evo.Packet(fixture::SubpictureSubstream(0x20), {1, 2, 3}, 5000);
  ReadEvo(Source("FEATURE_1.EVO", evo.Data()));
  {
    // Writing fails after 4 bytes, which is inside the record header, before any data is written.
    fixture::FaultPlan faults({.fail_write_after_bytes = 4});  // inside the ten header bytes
    EXPECT_THROW(host.bDemuxClick(), Error);
  }
  // After the failed header write, the .sup output must not stay open.
  EXPECT_TRUE(fixture::IsUnlocked(Out("FEATURE_1.Subpicture.00.sup")));
}

TEST_F(DemuxTest, AnEmptyOutputFolderWritesBaseNamedFilesInTheWorkingDirectory) {
  EvoBuilder evo;
  evo.Packet(fixture::AudioSubstream(0xC0), {7}, 1);
  ReadEvo(Source("FEATURE_1.EVO", evo.Data()));
  // With an empty output folder, names are relative to the working directory. The working
  // directory is moved to out and then restored, so the file can be found there.
  host.output_folder.clear();
  const fs::path cwd = fs::current_path();
  fs::current_path(out);
  host.bDemuxClick();
  fs::current_path(cwd);
  // host.lines holds log lines only: "Opening file" and "File size" come before "Creating".
  EXPECT_EQ(host.lines[2], "Creating FEATURE_1.DD+.stream.00.mpa");
  EXPECT_EQ(ReadOutput(Out("FEATURE_1.DD+.stream.00.mpa")), (Bytes{7}));
}

// ---------------------------------------------------------------------------
// The names of the outputs.

TEST(OutputFileNameTest, FolderBaseLabelExtension) {
  // A name is the folder, "/", the base name, ".", the label, "." and the extension. A trailing
  // "/" on the folder is not doubled, an empty extension leaves a final ".", and an empty folder
  // leaves the name bare.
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
  // Tab, newline, CR, ESC, DEL, NUL and the two-byte C1 character U+0085 each become one "_". The
  // rest of an escape sequence such as "[31m" stays, as do shell and Windows punctuation and other
  // UTF-8. The label "." becomes "_" and ".." becomes "__", while "..." is kept.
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
  // An empty folder gives the bare "__".
  EXPECT_EQ(OutputFileName("", "", "", ""), "__");
}

}  // namespace
}  // namespace vantrel
