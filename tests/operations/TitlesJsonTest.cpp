// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "operations/TitlesJson.h"
#include "playlist/PlaylistModel.h"
#include "support/Commands.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using Json = nlohmann::ordered_json;

// The source tree's root, taken from the VANTREL_SOURCE_DIR macro; the sample playlist,
// docs/json.md and both schemas are all read from under it.
const std::string kSource = VANTREL_SOURCE_DIR;
// Read in place from the source tree. The other tests read a copy of their own, because the
// playlist is locked while it is read.
const std::string kSamplePlaylist = kSource + "/samples/VPLST000.XPL";

using fixture::ReadText;
using fixture::RunQuietly;

// python3-jsonschema's verdict on a document: 0 when it is valid.
int Validate(const fixture::TempDir& dir, const std::string& text, const std::string& schema) {
  // Every call writes the same document.json in dir, so each validation overwrites the one before.
  // The calls in one test run one after another and never share the file.
  const std::string path = dir.File("document.json");
  std::ofstream(path, std::ios::binary) << text;
  // Each path is put inside single quotes for the shell, and the schema is named relative to docs/
  // in the source tree. A nonzero exit status means that jsonschema refused the document.
  return RunQuietly("/usr/bin/python3 -m jsonschema -i '" + path + "' '" + kSource + "/docs/" +
                    schema + "'");
}

bool HaveJsonSchema() {
  // Probes for the module by importing it. A nonzero status makes DocumentsMatchTheirSchemas skip
  // rather than fail.
  return RunQuietly("/usr/bin/python3 -c 'import jsonschema'") == 0;
}

// A title whose track has no attribute item and no language: the nulls.
PlaylistModel ModelWithNulls() {
  PlaylistModel model;
  model.name = "Bad \xFF name";  // not from the parser, which never leaves invalid UTF-8
  PlaylistTitle title;
  title.number = 9;
  // The clip runs from 0 to 1 ns, with a MAP source and its EVO name.
  title.clips.push_back({0, 1, "X.MAP", "X.EVO"});
  PlaylistTrack track;
  track.track = 1;
  track.stream_number = 1;
  // "six" is no number, so the channels come out as null in the document. The empty codec and
  // language do the same.
  track.attributes.channels = "six";
  // The same track is pushed as audio, subtitle and video, so one model shows each kind's form:
  // video keeps only track and codec, and subtitles have no channels key.
  title.audio.push_back(track);
  title.subtitles.push_back(track);
  title.video.push_back(track);
  model.titles.push_back(title);
  return model;
}

TEST(TitlesJson, SampleDiscDocumentAndSummary) {
  const PlaylistModel model = ReadPlaylist(kSamplePlaylist);
  const Json document = Json::parse(TitlesJson(model));
  ASSERT_EQ(document["titles"].size(), 4u);
  std::string keys;
  // ordered_json keeps keys in insertion order, so the joined string checks both which top-level
  // keys there are and the order they are written in.
  for (const auto& [key, value] : document.items()) keys += key + " ";
  EXPECT_EQ(keys, "playlist time_base titles ");
  keys.clear();
  for (const auto& [key, value] : document["titles"][3].items()) keys += key + " ";
  EXPECT_EQ(keys, "number id name duration_ns clips video audio subtitles chapters ");

  // docs/json.md shows the fourth title: it is the real output.
  const std::string doc = ReadText(kSource + "/docs/json.md");
  // 8 is the length of "```json\n", so the example's text starts 8 bytes after the fence; for a
  // fence at byte 100 it starts at 108. The closing fence is searched from there, and the substr
  // length end - begin - 8 stops just before it.
  const std::size_t begin = doc.find("```json\n");
  ASSERT_NE(begin, std::string::npos);
  const std::size_t end = doc.find("```", begin + 8);
  const Json example = Json::parse(doc.substr(begin + 8, end - begin - 8));
  EXPECT_EQ(example["playlist"], document["playlist"]);
  EXPECT_EQ(example["time_base"], document["time_base"]);
  // The documented example holds one title, which must equal the fourth title of the real output.
  EXPECT_EQ(example["titles"][0], document["titles"][3]);

  const Json& audio = document["titles"][3]["audio"][1];
  // Channels are written as a JSON number, and language is a separate key from description.
  EXPECT_EQ(audio.dump(), R"({"track":2,"stream":2,"codec":"DD","channels":2,)"
                          R"("language":"de","description":"Deutsch"})");
  // start_ns is rounded to the nearest nanosecond, as ParsePlaylistTime does.
  EXPECT_EQ(document["titles"][3]["chapters"][2].dump(),
            R"({"number":3,"start_ns":2116666667,"name":"The Letter"})");

  // One line per title, each ending in a newline. Counts take the singular at one ("1 clip", "1
  // subtitle"). Languages appear in parentheses, each once, in the order first met ("en, de"), and
  // the parentheses are left out when there is none.
  EXPECT_EQ(TitlesSummary(model),
            "Title 1 \"Theatrical Trailer\": 00:02:15.000, 1 clip (TRAILER_1.EVO), 1 video, "
            "1 audio (en), 0 subtitles, 0 chapters\n"
            "Title 2 \"Feature Presentation\": 01:52:30.000, 2 clips (FEATURE_1.EVO, "
            "FEATURE_2.EVO), 2 video, 4 audio (en), 2 subtitles (en), 6 chapters\n"
            "Title 3 \"Behind the Scenes\": 00:24:10.000, 1 clip (FEATURE_10.EVO), 1 video, "
            "1 audio (en), 1 subtitle (en), 2 chapters\n"
            "Title 4 \"Episodes 1-3\": 00:00:07.500, 3 clips (EPISODE_1.EVO, EPISODE_2.EVO, "
            "EPISODE_3.EVO), 1 video, 5 audio (en, de), 2 subtitles (en, de), 6 chapters\n");
  // TitleSummary gives a single line with no trailing newline. With no name the quoted part is
  // left out, and tracks without a language give no parentheses.
  EXPECT_EQ(TitleSummary(ModelWithNulls().titles[0]),
            "Title 9: 00:00:00.000, 1 clip (X.EVO), 1 video, 1 audio, 1 subtitle, 0 chapters");
}

TEST(TitlesJson, UnknownValuesAreNullAndTextStaysValid) {
  const std::string text = TitlesJson(ModelWithNulls());
  const Json document = Json::parse(text);
  // The invalid byte in the name is replaced in the output, so the text stays valid UTF-8 and
  // Json::parse accepts it.
  EXPECT_EQ(document["playlist"], "Bad \xEF\xBF\xBD name");
  // Unknown codec, channels and language become null, while the empty description stays "" rather
  // than null.
  EXPECT_EQ(document["titles"][0]["audio"][0].dump(),
            R"({"track":1,"stream":1,"codec":null,"channels":null,"language":null,)"
            R"("description":""})");
  // A video entry carries only track and codec.
  EXPECT_EQ(document["titles"][0]["video"][0].dump(), R"({"track":1,"codec":null})");
  // A subtitle has no channels key at all, not a null one.
  EXPECT_FALSE(document["titles"][0]["subtitles"][0].contains("channels"));
}

// The documents against their schemas, and the schemas strict enough to
// refuse a document that breaks the form.
TEST(TitlesJson, DocumentsMatchTheirSchemas) {
  if (!HaveJsonSchema()) GTEST_SKIP() << "python3-jsonschema is not installed";
  fixture::TempDir dir;
  const Json sample = Json::parse(TitlesJson(ReadPlaylist(kSamplePlaylist)));
  // The sample is validated after a parse and re-dump. The nulls model is validated as TitlesJson
  // wrote it.
  EXPECT_EQ(Validate(dir, sample.dump(), "titles.schema.json"), 0);
  EXPECT_EQ(Validate(dir, TitlesJson(ModelWithNulls()), "titles.schema.json"), 0);

  // Each pair is a JSON pointer into the valid sample and a value that breaks one rule. Because
  // the rest stays valid, a refusal can come only from that change.
  const std::pair<const char*, Json> broken[] = {
      {"/titles/3/audio/0/channels", "6"},
      {"/titles/3/clips/0/evo", "../EPISODE_1.EVO"},
      {"/titles/3/clips/0/evo", "HVDVD_TS/EPISODE_1.EVO"},
      {"/titles/3/chapters/0/start_ns", -1},
      {"/titles/3/audio/0/language", "eng"},
      {"/titles/3/number", 0},
      {"/time_base", "60fps"},
  };
  for (const auto& [pointer, value] : broken) {
    SCOPED_TRACE(pointer);
    // A fresh copy for each case, so that changes never add up across cases.
    Json changed = sample;
    // Assigning through a json_pointer replaces the value already at that path.
    changed[Json::json_pointer(pointer)] = value;
    EXPECT_NE(Validate(dir, changed.dump(), "titles.schema.json"), 0);
  }
  Json missing = sample;
  // chapters is a key every title must have.
  missing["titles"][3].erase("chapters");
  EXPECT_NE(Validate(dir, missing.dump(), "titles.schema.json"), 0);
  Json extra = sample;
  // A key the title schema does not list must also be refused.
  extra["titles"][3]["angle"] = 1;
  EXPECT_NE(Validate(dir, extra.dump(), "titles.schema.json"), 0);

  // The read document's form (the CLI tests check the real one): one stream
  // of each kind, and changes that break it.
  const Json read = Json::parse(R"({"files": [{"name": "FEATURE_1.EVO", "size": 5281792}],
    "streams": [
      {"kind": "video", "slot": 0, "stream_id": 253, "substream_id": null, "type": "VC-1",
       "label": "VC-1.stream.0", "first_pts": 90000, "delay_ms": 0.0, "details": {}},
      {"kind": "audio", "slot": 1, "stream_id": 189, "substream_id": 129, "type": "DD",
       "label": "DD.2ch.stream.01.Deutsch", "first_pts": 89055, "delay_ms": -10.5,
       "details": {"channels": "2/0", "bitrate_kbps": 192}},
      {"kind": "subpicture", "slot": 0, "stream_id": 189, "substream_id": 32, "type": "Subpicture",
       "label": "", "first_pts": null, "delay_ms": null, "details": {}}],
    "frames": 144, "duration_s": 6.006})");
  // The hand-made read document must pass before any of its broken copies are tried.
  EXPECT_EQ(Validate(dir, read.dump(), "read.schema.json"), 0);
  // An unknown kind; a first_pts of 2^33, one past the largest 33-bit clock value; a substream_id
  // one past a byte; and an empty files list.
  for (const auto& [pointer, value] : {std::pair<const char*, Json>{"/streams/1/kind", "sound"},
                                       {"/streams/1/first_pts", 8589934592},
                                       {"/streams/1/substream_id", 256},
                                       {"/files", Json::array()}}) {
    SCOPED_TRACE(pointer);
    Json changed = read;
    changed[Json::json_pointer(pointer)] = value;
    EXPECT_NE(Validate(dir, changed.dump(), "read.schema.json"), 0);
  }
}

}  // namespace
}  // namespace vantrel
