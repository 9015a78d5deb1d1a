// SPDX-License-Identifier: GPL-2.0-or-later
// vantrel-cli as a script uses it: the log on stdout, exit codes, usage
// errors, and its demux output checked against FFmpeg as an independent
// reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "evobuild/EvoBuilder.h"
#include "support/Commands.h"
#include "support/Outputs.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using fixture::Bytes;
namespace fs = std::filesystem;

using fixture::Lines;
using fixture::Quote;
using fixture::ReadOutput;
using fixture::Result;

// Runs the CLI through a shell command line: `args` is pasted in as written, so callers quote
// every path with Quote() themselves. The exit code, stdout and stderr come back in one Result.
Result Cli(const std::string& args, const fixture::TempDir& dir) {
  return fixture::Capture(Quote(VANTREL_CLI) + " " + args, dir);
}

// The FFmpeg comparisons need both tools: ffprobe lists the stream indexes and ffmpeg makes the
// stream copies, so a test skips when either one is missing.
bool HaveFfmpeg() {
  return fixture::Installed({"ffmpeg", "ffprobe"});
}

// FFmpeg's stream index for each PES id ("0xfd55", "0xc0", ...).
std::map<std::string, int> FfmpegStreams(const std::string& source) {
  // ffprobe prints one "index,id" line per stream, for example "0,0xfd55", which gives
  // ids["0xfd55"] = 0. Lines without a comma are skipped, and a repeated id keeps the last index
  // read.
  std::map<std::string, int> ids;
  for (const auto& line :
       Lines(fixture::Ffprobe("-show_entries stream=index,id -of csv=p=0", source))) {
    const auto comma = line.find(',');
    if (comma != std::string::npos) ids[line.substr(comma + 1)] = std::stoi(line.substr(0, comma));
  }
  return ids;
}

// FFmpeg's stream copy of one stream, as raw data.
Bytes FfmpegCopy(const std::string& source, int index, const fixture::TempDir& dir) {
  // Each stream index gets its own file in `dir`, so copies of different streams never overwrite
  // one another.
  const std::string out = dir.File("ffmpeg." + std::to_string(index));
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value. A
  // failed copy is recorded, and the later byte comparison then fails as well.
  EXPECT_EQ(fixture::FfmpegCopy(source, "0:" + std::to_string(index), out), 0);
  return ReadOutput(out);
}

// Each test reads its own copy of the sample disc: a source is locked while
// it is read.
std::string SampleDisc(const fixture::TempDir& dir) {
  // An empty path means the sample disc is missing. EXPECT lets the test go on, and it then fails
  // on the empty source instead of stopping at this point.
  const std::string feature1 = fixture::CopySampleDisc(dir);
  EXPECT_FALSE(feature1.empty()) << "the sample disc was not built";
  return feature1;
}

TEST(CliTest, ReadPrintsTheLogOnStdout) {
  fixture::TempDir dir;
  const std::string feature1 = SampleDisc(dir);
  const Result r = Cli("read " + Quote(feature1), dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Nothing goes to stderr because, under Capture, stderr is not a terminal.
  EXPECT_EQ(r.err, "");  // status texts only go to a terminal
  const auto lines = Lines(r.out);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Opening file FEATURE_1.EVO");
  EXPECT_EQ(lines[1], "File size: 5 Mbytes.");
  EXPECT_EQ(lines[2], "It contains 1 video stream and 4 audio streams.");
  EXPECT_EQ(lines[3], "VC-1 video stream 0 found!");
  // 144 frames here, against 120 for the demux run with --no-continue below: the read goes on into
  // FEATURE_2.EVO, as the Continue line shows, and so counts 24 more frames.
  EXPECT_EQ(lines[lines.size() - 2], "144 frames (0:00:06 s) count in video stream 0.");
  EXPECT_NE(r.out.find("\nContinue on FEATURE_2.EVO\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nDone.\n\n"), std::string::npos);
}

// Exit code 2 covers arguments rejected before any work starts, and 1 covers failures while the
// command runs. Only the start of stderr is compared, so an expected text that ends in "\n" pins
// the whole message and one without it pins only the lead.
TEST(CliTest, UsageErrorsExitWith2AndFailuresWith1) {
  fixture::TempDir dir;
  const std::string feature1 = SampleDisc(dir);
  struct Case {
    std::string args;
    int exit_code;
    std::string err_start;
  };
  // A name at the top of the temp folder, where no file is ever written, so opening it fails with
  // "No such file or directory".
  const std::string missing = dir.File("FEATURE_1.EVO");
  const Case cases[] = {
      {"", 2, "vantrel-cli: missing command"},
      {"frobnicate x", 2, "vantrel-cli: unknown command 'frobnicate'"},
      {"read", 2, "vantrel-cli: missing SOURCE"},
      {"read " + Quote(feature1) + " --tree", 2, "vantrel-cli: unknown option '--tree'"},
      {"demux " + Quote(feature1) + " --audio 9", 2,
       "vantrel-cli: --audio: slot 9 holds no stream"},
      {"demux " + Quote(feature1) + " --sub x", 2, "vantrel-cli: --sub: 'x' is not a slot number"},
      {"demux " + Quote(feature1) + " --sub '0 '", 2,
       "vantrel-cli: --sub: '0 ' is not a slot number"},
      {"demux " + Quote(feature1) + " --audio 0,99999999999999999999", 2,
       "vantrel-cli: --audio: '99999999999999999999' is not a slot number"},
      {"demux " + Quote(feature1) + " -o", 2, "vantrel-cli: option -o needs a value"},
      {"read " + Quote(missing), 1,
       "vantrel-cli: Cannot open file \"" + missing + "\". No such file or directory.\n"},
      {"demux " + Quote(feature1) + " --no-continue --video none --audio none --sub none", 1,
       "vantrel-cli: No stream is selected: nothing to demux.\n"},
      {"read --", 2, "vantrel-cli: missing SOURCE"},
      {"read -- " + Quote(feature1) + " --no-details", 2,
       "vantrel-cli: unexpected argument '--no-details'"},
      // Control characters in names and arguments are shown as '?'.
      {"read " + Quote(dir.File("gone\033[1m\n.EVO")), 1,
       "vantrel-cli: Cannot open file \"" + dir.File("gone?[1m?.EVO") +
           "\". No such file or directory.\n"},
      {"read '--x\r'", 2, "vantrel-cli: unknown option '--x?' for read\n"},
  };
  // If stderr is shorter than the expected start, substr returns all of it and the comparison
  // fails as it should.
  for (const Case& c : cases) {
    const Result r = Cli(c.args, dir);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args;
    EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << c.args;
  }
  // --help after a command is not a usage error: it exits with 0 and prints that command's usage
  // on stdout.
  const Result help = Cli("demux --help", dir);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("vantrel-cli demux"), std::string::npos);
}

// --version gives the line help2man and scripts read; a version that cannot
// be written is a failure, not a silent success.
TEST(CliTest, VersionIsOneLineAndAFailedWriteIsReported) {
  fixture::TempDir dir;
  const Result version = Cli("--version", dir);
  EXPECT_EQ(version.exit_code, 0);
  // VANTREL_VERSION is joined to the literals at compile time, so the line must match the build's
  // version exactly.
  EXPECT_EQ(version.out, "vantrel-cli " VANTREL_VERSION "\n");
  EXPECT_EQ(version.err, "");
  // The subshell makes the redirection apply only to the CLI's stdout. Every write to /dev/full
  // fails with ENOSPC, while stderr is still captured.
  const Result full = fixture::Capture("(" + Quote(VANTREL_CLI) + " --version >/dev/full)", dir);
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_EQ(full.err, "vantrel-cli: cannot write the version: No space left on device.\n");
}

// A source may begin with '-' after '--'. A name with control characters
// cannot forge log lines or drive the terminal: they are shown as '?', in the
// log exactly as a plain name would be; other characters stay as they are.
TEST(CliTest, NamesAreTakenAfterDashDashAndShownWithoutControlCharacters) {
  fixture::TempDir dir;
  // One EVO image, built in memory, is written again under each tested base name.
  fixture::EvoBuilder evo;
  Bytes payload(1500, 0x5A);
  evo.NavPack(1, 1)
      .Pack(fixture::Vc1Video(0), payload, {90000, 86997})
      .Pack(fixture::AudioSubstream(0x80), payload, 90000);
  // Runs from the temp folder with the relative "-o out", so log lines read "out/<name>". The "--"
  // lets a name such as "-x" be taken as the source, and "out" is emptied before each run.
  auto demux = [&](const std::string& base) {
    dir.Write(base + ".EVO", evo.Data());
    fs::remove_all(dir.File("out"));
    fs::create_directories(dir.File("out"));
    return fixture::Capture("cd " + Quote(dir.Path()) + " && " + Quote(VANTREL_CLI) +
                                " demux --no-details -o out -- " + Quote(base + ".EVO"),
                            dir);
  };
  const Result plain = demux("plain");
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  ASSERT_NE(plain.out.find("Creating out/plain.VC-1.stream.0.mpv\n"), std::string::npos);

  struct Case {
    std::string base, shown;
  };
  const Case cases[] = {
      {"-x", "-x"},
      {"a\nDone.\n\nb", "a?Done.??b"},
      {"\033[2J\033]0;title\a\r", "?[2J?]0;title??"},
      {"del\x7f", "del?"},
      {"csi\xc2\x9b[31m", "csi?[31m"},  // U+009B
      {"tab\there", "tab\there"},
      {"na\xc3\xafve\xe2\x82\xac", "na\xc3\xafve\xe2\x82\xac"},  // naïve€
  };
  for (const Case& c : cases) {
    const Result r = demux(c.base);
    EXPECT_EQ(r.exit_code, 0) << c.shown << ": " << r.err;
    std::string expected = plain.out;
    for (std::size_t at; (at = expected.find("plain")) != std::string::npos;) {
      expected.replace(at, 5, c.shown);
    }
    EXPECT_EQ(r.out, expected) << c.shown;
    // Only the log shows '?': the output file on disk keeps the name's real characters.
    EXPECT_TRUE(fs::exists(dir.File("out/" + c.base + ".VC-1.stream.0.mpv"))) << c.shown;
  }
}

TEST(CliTest, DemuxOfTheSampleDiscEqualsFfmpegsStreamCopy) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  fixture::TempDir dir;
  const std::string feature1 = SampleDisc(dir);
  const std::string out = dir.File("out");
  fs::create_directories(out);
  // --no-continue keeps the demux to FEATURE_1.EVO alone, so the frame count below is 120 and not
  // the 144 that read finds.
  const Result r = Cli("demux " + Quote(feature1) + " --no-continue -o " + Quote(out), dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> created = {
      "Creating " + out + "/FEATURE_1.VC-1.stream.0.mpv",
      "Creating " + out + "/FEATURE_1.DD+.stream.00.mpa",
      "Creating " + out + "/FEATURE_1.DTSHD.stream.01.mpa",
      "Creating " + out + "/FEATURE_1.LPCM.stream.02.mpa",
      "Creating " + out + "/FEATURE_1.DD.stream.03.mpa",
      "Creating " + out + "/FEATURE_1.Subpicture.00.sup",
      "Creating " + out + "/FEATURE_1.Ext.Subpicture.01.sup",
  };
  // The Read EVO log comes first, then Demux's own.
  const auto lines = Lines(r.out);
  // Picks the "Creating" lines out of the combined Read EVO and Demux log, in the order the
  // outputs were made.
  std::vector<std::string> creating;
  for (const auto& line : lines) {
    if (line.rfind("Creating ", 0) == 0) creating.push_back(line);
  }
  EXPECT_EQ(creating, created);
  EXPECT_EQ(lines.back(), "120 frames (0:00:05 s) count in video stream 0.");

  const auto ids = FfmpegStreams(feature1);
  // Each pair links an ffprobe stream id to the CLI output file it must equal. LPCM and the
  // subpictures are left out, since FFmpeg frames them differently.
  const std::pair<const char*, const char*> same[] = {
      {"0xfd55", "VC-1.stream.0.mpv"},
      {"0xc0", "DD+.stream.00.mpa"},
      {"0x89", "DTSHD.stream.01.mpa"},
      {"0x83", "DD.stream.03.mpa"},
  };
  for (const auto& [id, file] : same) {
    ASSERT_TRUE(ids.count(id)) << id;
    const Bytes ours = ReadOutput(out + "/FEATURE_1." + file);
    // The size check keeps a match between two empty or near-empty files from passing.
    EXPECT_GT(ours.size(), 1000u) << file;
    EXPECT_TRUE(ours == FfmpegCopy(feature1, ids.at(id), dir)) << file;
  }
}

// FFmpeg leaves the three LPCM header bytes in its packets and frames
// subpictures differently, so those two are checked against the fixture's own
// bytes; AC-3, E-AC-3, DTS and MLP against FFmpeg.
TEST(CliTest, DemuxOfEveryAudioKindEqualsFfmpegAndTheFixture) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  fixture::TempDir dir;
  struct Encoded {
    const char* codec;
    const char* format;
    fixture::Stream stream;
    const char* id;
    const char* file;
  };
  // Each entry holds the ffmpeg encoder arguments, the raw output format, the EVO substream it
  // goes into, the id ffprobe reports for it, and the name the CLI gives its file.
  const Encoded encoded[] = {
      {"ac3 -b:a 448k -ac 2", "ac3", fixture::AudioSubstream(0x81), "0x81", "DD.stream.01.mpa"},
      {"eac3 -b:a 384k -ac 6", "eac3", fixture::AudioSubstream(0xC2), "0xc2", "DD+.stream.02.mpa"},
      {"dca -strict -2 -ac 2", "dts", fixture::AudioSubstream(0x8B), "0x8b", "DTSHD.stream.03.mpa"},
      {"truehd -strict -2 -ac 2", "truehd", fixture::MlpSubstream(0xB4), "0xb4",
       "MLP.stream.04.mpa"},
  };
  fixture::EvoBuilder evo;
  evo.NavPack(0, 6);
  for (const Encoded& e : encoded) {
    const std::string file = dir.File(std::string("in.") + e.format);
    // Half a second of a 440 Hz sine at 48 kHz, encoded to each format. "-strict -2" lets ffmpeg
    // use its experimental DTS and TrueHD encoders.
    ASSERT_EQ(fixture::Ffmpeg("-f lavfi -i sine=frequency=440:duration=0.5 -c:a " +
                                  std::string(e.codec) + " -ar 48000 -f " + e.format,
                              file),
              0)
        << e.codec;
    evo.Packs(e.stream, ReadOutput(file), 90000);
  }
  // Patterned bytes rather than a constant, so any dropped, moved or repeated byte changes the
  // comparison.
  Bytes lpcm(4000), spu(3000);
  for (std::size_t k = 0; k < lpcm.size(); ++k) lpcm[k] = static_cast<uint8_t>(k * 13);
  for (std::size_t k = 0; k < spu.size(); ++k) spu[k] = static_cast<uint8_t>(k * 3 + 1);
  evo.Packs(fixture::LpcmSubstream(0xA5), lpcm, 90000);
  // The subpicture starts 4500 ticks after the audio (94500 against 90000), and that difference is
  // what the .sup record below carries.
  evo.Packs(fixture::SubpictureSubstream(0x26), spu, 90000 + 4500);
  const std::string source = dir.Write("HVDVD_TS/MOVIE.EVO", evo.Data());
  const std::string out = dir.File("out");
  fs::create_directories(out);

  const Result r = Cli("demux " + Quote(source) + " -o " + Quote(out), dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto ids = FfmpegStreams(source);
  for (const Encoded& e : encoded) {
    ASSERT_TRUE(ids.count(e.id)) << e.id;
    const Bytes ours = ReadOutput(out + "/MOVIE." + e.file);
    EXPECT_FALSE(ours.empty()) << e.file;
    EXPECT_TRUE(ours == FfmpegCopy(source, ids.at(e.id), dir)) << e.file;
  }
  // The CLI writes the LPCM payload with the header bytes removed, so it must equal the fixture's
  // input exactly.
  EXPECT_TRUE(ReadOutput(out + "/MOVIE.LPCM.stream.05.mpa") == lpcm);
  // One .sup record: the PTS relative to the smallest first PTS (4500 ticks).
  Bytes sup = {0x53, 0x50, 0x94, 0x11, 0, 0, 0, 0, 0, 0};
  sup.insert(sup.end(), spu.begin(), spu.end());
  EXPECT_TRUE(ReadOutput(out + "/MOVIE.Subpicture.06.sup") == sup);
}

// One stdout holds the parse log, the Info and Chapter sections and the XML tree. rfind at
// position 0 checks that the log comes first.
TEST(CliTest, XplPrintsTheLogTheTagsAndTheTree) {
  fixture::TempDir dir;
  const std::string feature1 = SampleDisc(dir);
  const Result r = Cli("xpl " + Quote(dir.File("disc/ADV_OBJ/VPLST000.XPL")) + " --source " +
                           Quote(feature1) + " --tags --tree",
                       dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Open VPLST000.XPL\nFilesize: ", 0), 0u);
  EXPECT_NE(r.out.find("\nDone.\n\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nInfo\n  Title: "), std::string::npos);
  EXPECT_NE(r.out.find("\nChapter\n  "), std::string::npos);
  EXPECT_NE(r.out.find("<Title "), std::string::npos);
}

}  // namespace
}  // namespace vantrel
