// SPDX-License-Identifier: GPL-2.0-or-later
// vantrel-cli on a disc as a user names it: titles, chapters, whole titles
// through read, demux and rebuild, the read document checked against its
// schema, ffprobe and docs/json.md, and the help of every command.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "operations/Chapters.h"
#include "operations/TitlesJson.h"
#include "playlist/PlaylistModel.h"
#include "support/Commands.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const std::string kSource = VANTREL_SOURCE_DIR;

using fixture::Capture;
using fixture::Lines;
using fixture::Quote;
using fixture::ReadText;
using fixture::Result;

// Runs the built vantrel-cli with the given arguments through the shell via Capture, inside dir;
// args must already be quoted where needed, as every caller does with Quote.
Result Cli(const std::string& args, const fixture::TempDir& dir) {
  return Capture(Quote(VANTREL_CLI) + " " + args, dir);
}

// True when the shell command exits with status 0. Its output is thrown away, so it only probes
// whether a tool or Python module is present before an optional check.
bool Have(const std::string& test) {
  return std::system((test + " >/dev/null 2>&1").c_str()) == 0;
}

// The sample disc copied into dir; its folder, or "" when it was not built.
std::string Disc(const fixture::TempDir& dir) {
  // CopySampleDisc gives an empty result when the sample disc was not built. That empty string is
  // what REQUIRE_DISC tests to skip the test.
  if (fixture::CopySampleDisc(dir).empty()) return "";
  return dir.File("disc");
}

// Expands to a bare if statement that skips the rest of the current test; it must be used as a
// statement of its own.
#define REQUIRE_DISC(disc) \
  if ((disc).empty()) GTEST_SKIP() << "the sample disc was not built (it needs ffmpeg)"

// python3-jsonschema's verdict on a document: 0 when it is valid.
int Validate(const fixture::TempDir& dir, const std::string& text, const std::string& schema) {
  // The document is written to the same file on each call, so consecutive validations in one test
  // overwrite it.
  const std::string path = dir.File("document.json");
  std::ofstream(path, std::ios::binary) << text;
  // jsonschema exits 0 for a valid instance; both paths are quoted and all output is discarded, so
  // only the exit status matters.
  const int status = std::system(("/usr/bin/python3 -m jsonschema -i " + Quote(path) + " " +
                                  Quote(kSource + "/docs/" + schema) + " >/dev/null 2>&1")
                                     .c_str());
  // A shell killed by a signal did not exit normally and gives -1, which can never equal the 0 the
  // tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The n-th ```json block of docs/json.md.
Json DocsExample(int n) {
  const std::string doc = ReadText(kSource + "/docs/json.md");
  std::size_t begin = 0;
  // Steps past n+1 opening fences, so n = 1 lands just after the second ```json line.
  for (int k = 0; k <= n; ++k) {
    begin = doc.find("```json\n", begin);
    // Too few blocks yields a JSON null, which then fails any comparison with a real document.
    if (begin == std::string::npos) return nullptr;
    // Skips the 8 characters of the "```json\n" fence itself.
    begin += 8;
  }
  // The block runs up to the next ``` fence. If there is none, substr takes the rest of the file.
  return Json::parse(doc.substr(begin, doc.find("```", begin) - begin));
}

// A disc is named by its folder, with or without a trailing '/', or by its
// playlist file: the same titles, as text and as JSON. The sample disc has no
// EVO file for its trailer and its bonus title: those clips are marked, and
// said on stderr.
TEST(CliTitles, TitlesOfTheSampleDiscHoweverItIsNamed) {
  fixture::TempDir dir;
  const std::string disc = Disc(dir);
  REQUIRE_DISC(disc);
  // The reference model is read in-process, and the same missing-clip marking is applied to it, so
  // TitlesSummary and TitlesJson give exactly what the CLI must print.
  PlaylistModel model = ReadPlaylist(disc + "/ADV_OBJ/VPLST000.XPL");
  MarkMissingClips(model, LocateDisc(disc));
  for (const std::string& name : {disc, disc + "/", disc + "/ADV_OBJ/VPLST000.XPL"}) {
    SCOPED_TRACE(name);
    const Result text = Cli("titles " + Quote(name), dir);
    EXPECT_EQ(text.exit_code, 0);
    // LocateDisc is asked for each form of the name, so the expected warning carries the playlist
    // and HVDVD_TS paths as derived from that form.
    const std::string said = "vantrel-cli: warning: " + LocateDisc(name).playlist + ": Title ";
    const std::string hvdvd_ts = LocateDisc(name).hvdvd_ts;
    // Two warnings, in title order, one per clip whose EVO file the sample disc lacks.
    EXPECT_EQ(text.err, said + "1 clip 1: TRAILER_1.EVO is missing from \"" + hvdvd_ts + "\"\n" +
                            said + "3 clip 1: FEATURE_10.EVO is missing from \"" + hvdvd_ts +
                            "\"\n");
    EXPECT_EQ(text.out, TitlesSummary(model));
    // Title 1 is the trailer whose only clip is missing, so its clip carries the [missing] mark in
    // the text form.
    EXPECT_EQ(Lines(text.out).at(0),
              "Title 1 \"Theatrical Trailer\": 00:02:15.000, 1 clip (TRAILER_1.EVO [missing]), 1 "
              "video, 1 audio (en), 0 subtitles, 0 chapters");
    EXPECT_EQ(Lines(text.out).at(3),
              "Title 4 \"Episodes 1-3\": 00:00:07.500, 3 clips (EPISODE_1.EVO, EPISODE_2.EVO, "
              "EPISODE_3.EVO), 1 video, 5 audio (en, de), 2 subtitles (en, de), 6 chapters");
    // The JSON form must repeat the same warnings on stderr, leaving stdout as pure JSON.
    const Result json = Cli("titles " + Quote(name) + " --json", dir);
    EXPECT_EQ(json.exit_code, 0);
    EXPECT_EQ(json.err, text.err);
    EXPECT_EQ(json.out, TitlesJson(model));
    const Json document = Json::parse(json.out);
    // "missing" is present only on a missing clip. Title 2's first clip has an EVO file, so the
    // key must be absent there rather than false.
    EXPECT_EQ(document["titles"][0]["clips"][0].value("missing", false), true);
    EXPECT_FALSE(document["titles"][1]["clips"][0].contains("missing"));
    // Schema validation runs only where python3 can import jsonschema.
    if (Have("/usr/bin/python3 -c 'import jsonschema'")) {
      EXPECT_EQ(Validate(dir, json.out, "titles.schema.json"), 0);
    }
  }
}

// Names as some mounts show them (lower case), and a playlist given through a
// link: the disc's files are found, and a title reads as on the disc itself.
// A playlist folder that cannot be searched is said as such.
TEST(CliTitles, DiscNamesInAnyCaseAndAPlaylistThroughALink) {
  fixture::TempDir dir;
  const std::string disc = Disc(dir);
  REQUIRE_DISC(disc);
  // Output for the disc as built, in upper case. Taken before the folders are moved, it is the
  // reference for the renamed copies.
  const Result upper = Cli("titles " + Quote(disc), dir);
  const std::string lower = dir.File("lower");
  fs::create_directories(lower);
  // The disc's folders and files are moved, not copied, into a lower-case tree, so nothing can be
  // found under the original upper-case names.
  fs::rename(disc + "/ADV_OBJ", lower + "/adv_obj");
  fs::rename(lower + "/adv_obj/VPLST000.XPL", lower + "/adv_obj/vplst000.xpl");
  fs::rename(disc + "/HVDVD_TS", lower + "/hvdvd_ts");
  for (const auto& entry : fs::directory_iterator(lower + "/hvdvd_ts")) {
    std::string name = entry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    fs::rename(entry.path(), lower + "/hvdvd_ts/" + name);
  }
  fs::create_directories(dir.File("links"));
  // The link lies outside the disc tree, so finding hvdvd_ts from it needs the link's target, not
  // the link's own folder.
  fs::create_symlink(lower + "/adv_obj/vplst000.xpl", dir.File("links/VPLST000.XPL"));

  for (const std::string& name : {lower, dir.File("links/VPLST000.XPL")}) {
    SCOPED_TRACE(name);
    const Result titles = Cli("titles " + Quote(name), dir);
    EXPECT_EQ(titles.exit_code, 0);
    EXPECT_EQ(titles.out, upper.out);
    const Result read = Cli("read " + Quote(name) + " --title 4 --no-details", dir);
    ASSERT_EQ(read.exit_code, 0) << read.err;
    EXPECT_EQ(read.err, "");
    const std::vector<std::string> lines = Lines(read.out);
    // The log names the files as they are on disk, here in lower case.
    EXPECT_EQ(lines.at(0), "Opening file episode_1.evo");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Continue on episode_3.evo"), 1);
  }

  // Permissions do not bind root: as root the command runs as nobody.
  std::string as_user;
  // Root ignores permission bits, so the denied read is run as another user via setpriv, or the
  // test is skipped when setpriv is absent.
  if (geteuid() == 0) {
    if (!Have("command -v setpriv")) GTEST_SKIP() << "running as root without setpriv";
    as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    // The temp folder and the disc tree must be readable and searchable by others, or the other
    // user would fail earlier than at adv_obj.
    fs::permissions(dir.Path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(lower, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  }
  // Removing every permission from adv_obj makes the playlist unreachable while the folder still
  // exists.
  fs::permissions(lower + "/adv_obj", fs::perms::none);
  const Result denied = Capture(as_user + Quote(VANTREL_CLI) + " titles " + Quote(lower), dir);
  // Permissions are restored right after the run, before any assertion can stop the test, so the
  // tree stays accessible afterwards.
  fs::permissions(lower + "/adv_obj", fs::perms::owner_all);
  EXPECT_EQ(denied.exit_code, 1);
  EXPECT_EQ(denied.err, "vantrel-cli: Cannot open disc \"" + lower +
                            "\". Its ADV_OBJ/VPLST000.XPL cannot be reached: Permission denied.\n");
}

// Clips listed out of order play in the order of their times: a title listed
// 3, 2, 1 is read 1, 2, 3, and the playlist is said to list them otherwise.
TEST(CliTitles, ClipsPlayInTheOrderOfTheirTimes) {
  fixture::TempDir dir;
  const std::string disc = Disc(dir);
  REQUIRE_DISC(disc);
  const std::string playlist = disc + "/ADV_OBJ/VPLST000.XPL";
  std::string text = ReadText(playlist);
  std::vector<std::string> clips;
  // The first clip of the Episodes title, found by its 00:00:00:00 to 00:00:03:00 times.
  const std::size_t first = text.find(
      "<PrimaryAudioVideoClip titleTimeBegin=\"00:00:00:00\" "
      "titleTimeEnd=\"00:00:03:00\"");
  std::size_t at = first;
  for (int k = 0; k < 3; ++k) {
    // Adding 24 steps past "</PrimaryAudioVideoClip>", which is 24 characters long.
    const std::size_t end = text.find("</PrimaryAudioVideoClip>", at) + 24;
    clips.push_back(text.substr(at, end - at));
    at = text.find("<PrimaryAudioVideoClip", end);
  }
  // Replaces the span from the first clip to the end of the third with the three clips in reverse
  // order. The bytes between the clips are dropped.
  text.replace(first,
               text.find("</PrimaryAudioVideoClip>", text.find(clips[2], first)) + 24 - first,
               clips[2] + clips[1] + clips[0]);
  std::ofstream(playlist, std::ios::binary) << text;
  // Proves the rewrite took effect before the CLI is judged on it.
  ASSERT_LT(text.find("EPISODE_3.MAP"), text.find("EPISODE_1.MAP"));

  const Result read = Cli("read " + Quote(disc) + " --title 4 --no-details", dir);
  ASSERT_EQ(read.exit_code, 0) << read.err;
  EXPECT_EQ(read.err, "vantrel-cli: warning: " + playlist +
                          ": Title 4: clips not listed in playing order, played in the order of "
                          "their titleTimeBegin\n");
  std::vector<std::string> files;
  for (const std::string& line : Lines(read.out)) {
    // Only the lines naming the files read are kept, in the order they appear.
    if (line.starts_with("Opening file ") || line.starts_with("Continue on ")) {
      files.push_back(line);
    }
  }
  EXPECT_EQ(files,
            (std::vector<std::string>{"Opening file EPISODE_1.EVO", "Continue on EPISODE_2.EVO",
                                      "Continue on EPISODE_3.EVO"}));
}

// The model's warnings go to stderr, marked; stdout keeps the titles. A title
// that cannot be played is left out.
TEST(CliTitles, PlaylistWarningsGoToStderr) {
  fixture::TempDir dir;
  const std::string playlist = dir.File("disc/ADV_OBJ/VPLST000.XPL");
  fs::create_directories(dir.File("disc/ADV_OBJ"));
  // A hand-made playlist: one title without titleNumber, and title 2, whose clip B.MAP has no EVO
  // beside it. At 50fps, 00:00:01:25 is 1 s plus 25/50 s, printed below as 00:00:01.500.
  std::ofstream(playlist) << R"(<Playlist displayName="Small"><TitleSet timeBase="50fps">
    <Title displayName="No number"><PrimaryAudioVideoClip titleTimeBegin="00:00:00:00"
      titleTimeEnd="00:00:01:00" src="file:///dvddisc/HVDVD_TS/A.MAP"/></Title>
    <Title titleNumber="2" displayName="Two"><PrimaryAudioVideoClip titleTimeBegin="00:00:00:00"
      titleTimeEnd="00:00:01:25" src="file:///dvddisc/HVDVD_TS/B.MAP"/></Title>
  </TitleSet></Playlist>)";
  const Result r = Cli("titles " + Quote(dir.File("disc")), dir);
  EXPECT_EQ(r.exit_code, 0);
  // Only title 2 reaches stdout; the title without a number is dropped, and its warning goes to
  // stderr.
  EXPECT_EQ(r.out,
            "Title 2 \"Two\": 00:00:01.500, 1 clip (B.EVO [missing]), 0 video, 0 audio, "
            "0 subtitles, 0 chapters\n");
  const std::string warning = "vantrel-cli: warning: " + playlist + ": ";
  EXPECT_EQ(r.err, warning + "Title 1 in the TitleSet: no titleNumber, title skipped\n" + warning +
                       "Title 2 clip 1: B.EVO is missing from \"" + dir.File("disc/HVDVD_TS") +
                       "\"\n");

  struct Case {
    std::string args;
    int exit_code;
    std::string err_start;
  };
  // Usage errors exit 2, while a disc that cannot be opened exits 1. A missing path is checked
  // only up to the common prefix of its message.
  const Case cases[] = {
      {"titles", 2, "vantrel-cli: missing DISC\n"},
      {"titles " + Quote(dir.Path()), 1,
       "vantrel-cli: Cannot open disc \"" + dir.Path() + "\". It holds no ADV_OBJ/VPLST000.XPL."},
      {"titles " + Quote(dir.File("nothing")), 1, "vantrel-cli: Cannot open disc \""},
      {"titles " + Quote(dir.File("disc")) + " --tree", 2,
       "vantrel-cli: unknown option '--tree' for titles\nUsage: vantrel-cli titles DISC"},
  };
  for (const Case& c : cases) {
    const Result e = Cli(c.args, dir);
    EXPECT_EQ(e.exit_code, c.exit_code) << c.args;
    // Only the start of stderr is compared. substr copes with a shorter err by taking all of it.
    EXPECT_EQ(e.err.substr(0, c.err_start.size()), c.err_start) << c.args;
    // No error case may print anything on stdout.
    EXPECT_EQ(e.out, "") << c.args;
  }
}

TEST(CliTitles, ChaptersInBothFormatsOnStdoutOrIntoAFile) {
  fixture::TempDir dir;
  const std::string disc = Disc(dir);
  REQUIRE_DISC(disc);
  const PlaylistModel model = ReadPlaylist(disc + "/ADV_OBJ/VPLST000.XPL");
  // Title 4 is known to exist on the sample disc, so the result of FindTitle is dereferenced
  // without a check.
  const PlaylistTitle& episodes = *model.FindTitle(4);

  const Result xml = Cli("chapters " + Quote(disc) + " --title 4", dir);
  EXPECT_EQ(xml.exit_code, 0) << xml.err;
  // Matroska chapters are the default format, named here in the "en" language.
  EXPECT_EQ(xml.out, MatroskaChapters(episodes, "en"));
  const Result ogm = Cli("chapters " + Quote(disc + "/") + " --format ogm --title 4", dir);
  EXPECT_EQ(ogm.exit_code, 0) << ogm.err;
  EXPECT_EQ(ogm.out, OgmChapters(episodes));
  // OGM chapters come two lines each, time then name, so index 4 is the time of chapter 3.
  EXPECT_EQ(Lines(ogm.out).at(4), "CHAPTER03=00:00:02.117");

  const std::string file = dir.File("episodes.xml");
  const Result saved = Cli("chapters " + Quote(disc) + " --title 4 -o " + Quote(file), dir);
  EXPECT_EQ(saved.exit_code, 0) << saved.err;
  // With -o, stdout only announces the file it creates; the chapters go into the file.
  EXPECT_EQ(saved.out, "Creating " + file + "\n");
  EXPECT_EQ(ReadText(file), xml.out);
  // Optional cross-check that mkvmerge accepts the chapter file when muxing a clip of the title.
  if (Have("command -v mkvmerge")) {
    const Result mux = Capture("mkvmerge -q -o " + Quote(dir.File("c.mkv")) + " --chapters " +
                                 Quote(file) + " " + Quote(disc + "/HVDVD_TS/EPISODE_1.EVO"),
                             dir);
    EXPECT_EQ(mux.exit_code, 0) << mux.out << mux.err;
  }

  // A file of the disc is never written over.
  const std::string playlist = disc + "/ADV_OBJ/VPLST000.XPL";
  const std::string clip = disc + "/HVDVD_TS/EPISODE_2.EVO";
  // The disc files are read before the failing runs so their bytes can be compared afterwards.
  const std::string clip_bytes = ReadText(clip), playlist_bytes = ReadText(playlist);
  struct Case {
    std::string args;
    int exit_code;
    std::string err_start;
  };
  // Writing to a file of the disc is refused, both the playlist and a clip. Title numbers must be
  // plain positive decimal values that fit the parser's range, so 0, +4 and 2147483648 are all
  // usage errors.
  const Case cases[] = {
      {"chapters " + Quote(disc) + " --title 4 -o " + Quote(playlist), 1,
       "vantrel-cli: Cannot create file \"" + playlist + "\". Resource temporarily unavailable"},
      {"chapters " + Quote(disc) + " --title 4 -o " + Quote(clip), 1,
       "vantrel-cli: Cannot create file \"" + clip + "\". Resource temporarily unavailable"},
      {"chapters " + Quote(disc) + " --title 1 -o " + Quote(dir.File("none.xml")), 1,
       "vantrel-cli: Title 1 has no chapters.\n"},
      {"chapters " + Quote(disc) + " --title 9", 1,
       "vantrel-cli: Title 9 is not in playlist \"" + playlist +
           "\". It has titles 1, 2, 3, 4.\n"},
      {"chapters " + Quote(disc), 2, "vantrel-cli: missing --title N\n"},
      {"chapters " + Quote(disc) + " --title 4 --format srt", 2,
       "vantrel-cli: --format: 'srt' is neither matroska nor ogm\n"},
      {"chapters " + Quote(disc) + " --title four", 2,
       "vantrel-cli: --title: 'four' is not a title number\n"},
      {"chapters " + Quote(disc) + " --title 0", 2,
       "vantrel-cli: --title: '0' is not a title number\n"},
      {"chapters " + Quote(disc) + " --title +4", 2,
       "vantrel-cli: --title: '+4' is not a title number\n"},
      {"chapters " + Quote(disc) + " --title 2147483648", 2,
       "vantrel-cli: --title: '2147483648' is not a title number\n"},
      {"chapters --title 4", 2, "vantrel-cli: missing DISC\n"},
  };
  for (const Case& c : cases) {
    const Result e = Cli(c.args, dir);
    EXPECT_EQ(e.exit_code, c.exit_code) << c.args;
    EXPECT_EQ(e.err.substr(0, c.err_start.size()), c.err_start) << c.args;
  }
  // Neither disc file changed, and the title without chapters left no empty output file behind.
  EXPECT_EQ(ReadText(playlist), playlist_bytes);
  EXPECT_EQ(ReadText(clip), clip_bytes);
  EXPECT_FALSE(fs::exists(dir.File("none.xml")));
}

// The Episodes title in three EVO files: one log with a "Continue on" line per
// further clip, the outputs named after all three, the streams labelled from
// the title, and its chapter file beside them.
TEST(CliTitles, ReadDemuxAndRebuildAWholeTitle) {
  fixture::TempDir dir;
  const std::string disc = Disc(dir);
  REQUIRE_DISC(disc);
  const std::string out = dir.File("out");
  fs::create_directories(out);

  const Result read = Cli("read " + Quote(disc) + " --title 4 --no-details", dir);
  ASSERT_EQ(read.exit_code, 0) << read.err;
  EXPECT_EQ(read.err, "");
  const std::vector<std::string> lines = Lines(read.out);
  EXPECT_EQ(lines.at(0), "Opening file EPISODE_1.EVO");
  // Each further clip gets exactly one "Continue on" line, and the first clip an "Opening file"
  // line.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Continue on EPISODE_2.EVO"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Continue on EPISODE_3.EVO"), 1);
  // The summary after Done: 180 frames for the whole title, and the stream labels taken from title
  // 4's tracks.
  EXPECT_NE(read.out.find("\nDone.\n\n180 frames (0:00:07 s) count in video stream 0.\n\n"
                          "Title 4 \"Episodes 1-3\" labels the streams:\n"
                          "   VC-1.stream.0\n   DD+.6ch.stream.00.English\n"),
            std::string::npos);

  const Result demux =
      Cli("demux " + Quote(disc + "/") + " --title 4 --no-details -o " + Quote(out), dir);
  ASSERT_EQ(demux.exit_code, 0) << demux.err;
  // Output names join the stems of all three clips with underscores.
  const std::string base = out + "/EPISODE_1_EPISODE_2_EPISODE_3.";
  const std::vector<std::string> created = {
      "Creating " + base + "VC-1.stream.0.mpv",
      "Creating " + base + "DD+.6ch.stream.00.English.mpa",
      "Creating " + base + "DD.2ch.stream.01.Deutsch.mpa",
      "Creating " + base + "DTS.6ch.stream.02.English.mpa",
      "Creating " + base + "LPCM.2ch.stream.03.Deutsch.mpa",
      "Creating " + base + "MLP.6ch.stream.04.Commentary.mpa",
      "Creating " + base + "2bitRLC.stream.00.English.sup",
      "Creating " + base + "2bitRLC.stream.01.Deutsch.sup",
      "Creating " + base + "chapters.xml",
  };
  // Only the "Creating" lines are compared, in order: the streams first, the chapter file last.
  std::vector<std::string> creating;
  for (const std::string& line : Lines(demux.out)) {
    if (line.starts_with("Creating ")) creating.push_back(line);
  }
  EXPECT_EQ(creating, created);
  const PlaylistModel model = ReadPlaylist(disc + "/ADV_OBJ/VPLST000.XPL");
  EXPECT_EQ(ReadText(base + "chapters.xml"), MatroskaChapters(*model.FindTitle(4), "en"));

  // The E-AC-3 file holds the three clips' streams one after the other.
  if (Have("command -v ffmpeg")) {
    std::string joined;
    // ffmpeg copies the raw data of stream id 0xc0 out of each clip on its own, and the three
    // copies are appended in clip order.
    for (const char* clip : {"EPISODE_1.EVO", "EPISODE_2.EVO", "EPISODE_3.EVO"}) {
      const std::string copy = dir.File(std::string(clip) + ".eac3");
      const Result r = Capture("ffmpeg -v error -y -i " + Quote(disc + "/HVDVD_TS/" + clip) +
                                 " -map 0:i:0xc0 -c copy -f data " + Quote(copy),
                             dir);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      joined += ReadText(copy);
    }
    // Guards against two empty strings comparing equal.
    EXPECT_GT(joined.size(), 100000u);
    // EXPECT_TRUE on == avoids gtest printing both large binary strings when they differ.
    EXPECT_TRUE(ReadText(base + "DD+.6ch.stream.00.English.mpa") == joined);
  }

  // rebuild is given the playlist file rather than the folder, keeping only audio stream 0 and no
  // subtitles.
  const Result rebuild = Cli("rebuild " + Quote(disc + "/ADV_OBJ/VPLST000.XPL") +
                                 " --title 4 --no-details --audio 0 --sub none -o " + Quote(out),
                             dir);
  ASSERT_EQ(rebuild.exit_code, 0) << rebuild.err;
  EXPECT_NE(rebuild.out.find("\nCreating " + out +
                             "/EPISODE_1_EPISODE_2_EPISODE_3.rebuilt.EVO\n"
                             "Continue on EPISODE_2.EVO\nContinue on EPISODE_3.EVO\nDone.\n"),
            std::string::npos);
  if (Have("command -v ffprobe")) {
    const Result probe = Capture("ffprobe -v error -show_entries stream=id -of csv=p=0 " +
                                   Quote(out + "/EPISODE_1_EPISODE_2_EPISODE_3.rebuilt.EVO"),
                               dir);
    std::vector<std::string> ids = Lines(probe.out);
    // ffprobe's stream order is not relied on, so the ids are sorted before the comparison.
    std::sort(ids.begin(), ids.end());
    // Exactly three streams are left: video, the one kept audio stream, and the 0x1bf stream.
    EXPECT_EQ(ids, (std::vector<std::string>{"0x1bf", "0xc0", "0xfd55"}));
  }
}

// Before anything is read or created: a missing clip, and the options that
// have no meaning with a title.
TEST(CliTitles, AWholeTitleIsCheckedBeforeAnythingIsWritten) {
  fixture::TempDir dir;
  const std::string disc = Disc(dir);
  REQUIRE_DISC(disc);
  const std::string out = dir.File("out");
  fs::create_directories(out);
  const std::string missing = disc + "/HVDVD_TS/EPISODE_2.EVO";
  // Removing the second clip's file makes title 4 incomplete before any command runs.
  fs::remove(missing);
  struct Case {
    std::string args;
    int exit_code;
    std::string err;
  };
  const std::string title = Quote(disc) + " --title 4 ";
  const Case cases[] = {
      {"demux " + title + "-o " + Quote(out), 1,
       "vantrel-cli: Clip 2 of title 4 is missing: \"" + missing + "\".\n"},
      {"rebuild " + title + "-o " + Quote(out), 1,
       "vantrel-cli: Clip 2 of title 4 is missing: \"" + missing + "\".\n"},
      {"read " + title + "--json", 1,
       "vantrel-cli: Clip 2 of title 4 is missing: \"" + missing + "\".\n"},
      {"demux " + title + "--no-continue -o " + Quote(out), 2,
       "vantrel-cli: --no-continue has no meaning with --title: a title is read whole, clip "
       "after clip\n"},
      {"read " + title + "--xpl " + Quote(disc + "/ADV_OBJ/VPLST000.XPL"), 2,
       "vantrel-cli: --xpl has no meaning with --title: the title's tracks label the streams\n"},
      {"read --title 4", 2, "vantrel-cli: missing DISC\n"},
      {"xpl " + title, 2, "vantrel-cli: unknown option '--title' for xpl\n"},
  };
  for (const Case& c : cases) {
    const Result r = Cli(c.args, dir);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    // Nothing is printed on stdout either, not even a first "Opening file" line.
    EXPECT_EQ(r.out, "") << c.args;
  }
  // No command created anything in the output folder.
  EXPECT_TRUE(fs::is_empty(out));
}

// read --json: nothing but the document on stdout, valid against its schema,
// its delays those ffprobe's start times give, and docs/json.md's example.
TEST(CliTitles, ReadJsonAgreesWithFfprobeTheSchemaAndTheDocs) {
  fixture::TempDir dir;
  const std::string disc = Disc(dir);
  REQUIRE_DISC(disc);
  const std::string episode1 = disc + "/HVDVD_TS/EPISODE_1.EVO";
  // A single EVO file read alone, with no continuation into the next clip.
  const Result r = Cli("read " + Quote(episode1) + " --no-continue --json", dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const Json document = Json::parse(r.out);
  // The files array holds one entry with the file's name and its exact size on disk.
  EXPECT_EQ(document["files"].dump(), R"([{"name":"EPISODE_1.EVO","size":)" +
                                          std::to_string(fs::file_size(episode1)) + "}]");
  EXPECT_EQ(document["frames"], 72);
  EXPECT_EQ(document["duration_s"], 3.003);
  ASSERT_EQ(document["streams"].size(), 8u);

  if (Have("command -v ffprobe")) {
    const Json probe = Json::parse(
        Capture("ffprobe -v error -show_entries stream=id,start_time,start_pts -of json " +
                  Quote(episode1),
              dir)
            .out);
    std::map<std::string, Json> by_id;
    for (const Json& stream : probe["streams"]) by_id[stream["id"].get<std::string>()] = stream;
    // ffprobe's start times are absolute. A delay is the distance to the video's start, so the
    // video stream 0xfd55 is the reference.
    const double video_start = std::stod(by_id.at("0xfd55")["start_time"].get<std::string>());
    for (const Json& stream : document["streams"]) {
      // ffprobe's ids: the substream of private stream 1, else the stream id
      // and its extension.
      const int stream_id = stream["stream_id"], sub = stream["substream_id"];
      std::ostringstream hex;
      // For example, stream_id 0xFD with substream 0x55 gives 0xFD*256+0x55 = 0xfd55, while
      // stream_id 0xBD with substream 0x83 gives just 0x83.
      hex << "0x" << std::hex << (stream_id == 0xBD ? sub : stream_id * 256 + sub);
      const std::string id = hex.str();
      SCOPED_TRACE(id);
      ASSERT_TRUE(by_id.contains(id));
      const double start = std::stod(by_id[id]["start_time"].get<std::string>());
      // Start times are in seconds and delays in milliseconds; they must agree within 0.1 ms.
      EXPECT_NEAR(stream["delay_ms"].get<double>(), (start - video_start) * 1000.0, 0.1);
      // first_pts must equal ffprobe's start_pts.
      EXPECT_EQ(stream["first_pts"], by_id[id]["start_pts"]);
    }
  }
  if (Have("/usr/bin/python3 -c 'import jsonschema'")) {
    EXPECT_EQ(Validate(dir, r.out, "read.schema.json"), 0);
  }

  // The title: three files, every stream once with the title's labels, and
  // the delays of the first clip, where each stream first appears.
  const Result title = Cli("read " + Quote(disc) + " --title 4 --json", dir);
  ASSERT_EQ(title.exit_code, 0) << title.err;
  EXPECT_EQ(title.err, "");
  const Json t = Json::parse(title.out);
  ASSERT_EQ(t["files"].size(), 3u);
  // The files are listed in clip order, so the third is EPISODE_3.EVO.
  EXPECT_EQ(t["files"][2]["name"], "EPISODE_3.EVO");
  EXPECT_EQ(t["frames"], 180);
  std::vector<std::string> labels;
  std::vector<double> delays;
  for (const Json& stream : t["streams"]) {
    labels.push_back(stream["label"]);
    delays.push_back(stream["delay_ms"]);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{
                        "VC-1.stream.0", "DD+.6ch.stream.00.English", "DD.2ch.stream.01.Deutsch",
                        "DTS.6ch.stream.02.English", "LPCM.2ch.stream.03.Deutsch",
                        "MLP.6ch.stream.04.Commentary", "2bitRLC.stream.00.English",
                        "2bitRLC.stream.01.Deutsch"}));
  // Delays may be negative, when a stream starts before the video.
  EXPECT_EQ(delays, (std::vector<double>{0.0, 12.0, -10.5, 32.0, -5.0, 20.0, 500.0, 750.0}));
  if (Have("/usr/bin/python3 -c 'import jsonschema'")) {
    EXPECT_EQ(Validate(dir, title.out, "read.schema.json"), 0);
  }
  // docs/json.md shows this document.
  EXPECT_EQ(DocsExample(1), t);

  // Without details the header fields are empty; times and delays stay.
  const Json plain =
      Json::parse(Cli("read " + Quote(disc) + " --title 4 --json --no-details", dir).out);
  for (std::size_t k = 0; k < t["streams"].size(); ++k) {
    Json expected = t["streams"][k];
    // Only details may differ: it becomes an empty object, and every other field must stay equal.
    expected["details"] = Json::object();
    EXPECT_EQ(plain["streams"][k], expected);
  }
}

// Every command has its help, which names each option the command takes;
// usage errors keep status 2 and point to it.
TEST(CliTitles, EveryCommandHasItsHelp) {
  fixture::TempDir dir;
  const Result program = Cli("--help", dir);
  EXPECT_EQ(program.exit_code, 0);
  // The program's help and version each go to stdout with status 0.
  EXPECT_TRUE(program.out.starts_with("Usage: vantrel-cli COMMAND"));
  const Result version = Cli("--version", dir);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.starts_with("vantrel-cli ")) << version.out;

  struct Command {
    std::string name;
    std::vector<std::string> options;  // each with a value where it takes one
  };
  // The options common to read, demux, rebuild and mkv. `with` puts them before a command's own
  // options.
  const std::vector<std::string> read_options = {
      "--no-continue", "--no-fast-check", "--no-count-frames", "--no-details", "--xpl X",
      "--title 1"};
  // Takes the vector by value, so each command gets its own copy to extend.
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), read_options.begin(), read_options.end());
    return more;
  };
  const Command commands[] = {
      {"read", with({"--json"})},
      {"demux", with({"-o D", "--output D", "--video 0", "--audio 0", "--sub 0",
                      "--video-ext E", "--audio-ext E", "--sub-ext E"})},
      {"rebuild", with({"-o D", "--output D", "--video 0", "--audio 0", "--sub 0"})},
      {"xpl", {"--source S", "--tree", "--tags"}},
      {"titles", {"--json"}},
      {"chapters", {"--title 1", "--format ogm", "-o F", "--output F"}},
      {"mkv", with({"-o F", "--output F", "--video 0", "--audio 0", "--sub 0"})},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    // The program help lists each command on a line indented by two spaces.
    EXPECT_NE(program.out.find("\n  " + c.name + " "), std::string::npos);
    const Result help = Cli(c.name + " --help", dir);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: vantrel-cli " + c.name + " ")) << help.out;
    // -h before a command gives the program's help, not the command's.
    EXPECT_EQ(Cli("-h " + c.name, dir).out, program.out);
    for (const std::string& option : c.options) {
      // Keeps only the flag: "--xpl X" gives "--xpl", and an option without a space is kept whole.
      const std::string flag = option.substr(0, option.find(' '));
      // The help must name the flag followed by a space or a comma, as in "-o, --output".
      EXPECT_TRUE(help.out.find(" " + flag + " ") != std::string::npos ||
                  help.out.find(" " + flag + ", ") != std::string::npos)
          << flag;
      // Taken by the parser: the error is the missing argument, not the option.
      const Result r = Cli(c.name + " " + option, dir);
      EXPECT_EQ(r.exit_code, 2) << option;
      EXPECT_EQ(r.err.find("unknown option"), std::string::npos) << option << ": " << r.err;
    }
    // An option no command takes must be rejected as unknown, with status 2.
    const Result wrong = Cli(c.name + " --frobnicate", dir);
    EXPECT_EQ(wrong.exit_code, 2);
    // The error names the command, then shows its usage line.
    EXPECT_TRUE(wrong.err.starts_with("vantrel-cli: unknown option '--frobnicate' for " + c.name +
                                      "\nUsage: vantrel-cli " + c.name + " "))
        << wrong.err;
    // The message ends by pointing to the command's own --help.
    EXPECT_TRUE(wrong.err.ends_with("Try 'vantrel-cli " + c.name +
                                    " --help' for more information.\n"))
        << wrong.err;
  }
}

}  // namespace
}  // namespace vantrel
