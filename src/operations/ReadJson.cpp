// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/ReadJson.h"

#include <cmath>
#include <optional>

#include "engine/FileNames.h"
#include "operations/StreamTimes.h"

namespace vantrel {

namespace {

using Json = nlohmann::ordered_json;

// HD DVD film video: the rate the log's frame report counts with.
constexpr double kFilmFramesPerSecond = 24000.0 / 1001.0;

// Falls through to "subpicture" for Kind::Subpicture and for any value outside the enum.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Video:
      return "video";
    case Kind::Audio:
      return "audio";
    case Kind::Subpicture:
      break;
  }
  return "subpicture";
}

// "DD+.stream" -> "DD+"; "Subpicture" stays.
std::string TypeOf(const FoundStream& stream) {
  const std::string& name = stream.type_name;
  constexpr std::string_view kSuffix = ".stream";
  return name.ends_with(kSuffix) ? name.substr(0, name.size() - kSuffix.size()) : name;
}

// The audio report takes precedence over the video report; a stream with neither gives no fields.
// Each report is a variant whose alternatives all offer Fields().
FieldList FieldsOf(const FoundStream& stream) {
  if (stream.audio_report) {
    return std::visit([](const auto& facts) { return facts.Fields(); }, *stream.audio_report);
  }
  if (stream.video_report) {
    return std::visit([](const auto& facts) { return facts.Fields(); }, *stream.video_report);
  }
  return {};
}

Json Details(const FoundStream& stream) {
  Json details = Json::object();
  for (const Field& field : FieldsOf(stream)) {
    // Fields keep their order in the ordered JSON object; a later field with the same name
    // overwrites the earlier value.
    std::visit([&](const auto& value) { details[field.name] = value; }, field.value);
  }
  return details;
}

// The first listed track of the same kind and slot wins; without one, Read EVO's label stays.
std::string LabelOf(const FoundStream& stream, const std::vector<ListedTrack>& listed) {
  for (const ListedTrack& track : listed) {
    if (track.kind == stream.kind && track.slot == stream.slot) return track.label;
  }
  return stream.label;
}

// The frame rate a video stream's header report gives, exact when it gives
// numerator and denominator.
std::optional<double> FrameRate(const FoundStream& stream) {
  int64_t numerator = 0, denominator = 0;
  double rate = 0;
  for (const Field& field : FieldsOf(stream)) {
    if (const auto* n = std::get_if<int64_t>(&field.value)) {
      if (field.name == "frame_rate_numerator") numerator = *n;
      if (field.name == "frame_rate_denominator") denominator = *n;
    } else if (const auto* r = std::get_if<double>(&field.value); r && field.name == "frame_rate") {
      rate = *r;
    }
  }
  // Numerator and denominator take precedence over the frame_rate field: 24000 and 1001 give
  // 23.976...
  if (numerator > 0 && denominator > 0) {
    return static_cast<double>(numerator) / static_cast<double>(denominator);
  }
  if (rate > 0) return rate;
  return std::nullopt;
}

}  // namespace

nlohmann::ordered_json ReadDocument(const ReadEvoResult& result,
                                    const std::vector<ListedTrack>& listed) {
  Json document;
  document["files"] = Json::array();
  for (const SourceFile& file : result.files) {
    document["files"].push_back({{"name", NamePart(file.path)}, {"size", file.size}});
  }
  document["streams"] = Json::array();
  const std::vector<SeriesStream> streams = SeriesStreams(result);
  for (const SeriesStream& entry : streams) {
    const FoundStream& stream = entry.stream;
    Json item;
    item["kind"] = KindName(stream.kind);
    item["slot"] = stream.slot;
    item["stream_id"] = stream.stream_id;
    item["substream_id"] = stream.sub_id ? Json(*stream.sub_id) : Json(nullptr);
    item["type"] = TypeOf(stream);
    item["label"] = LabelOf(stream, listed);
    // Holds the whole 33-bit value, not the 32-bit one the log shows; null when the stream had
    // none.
    item["first_pts"] = stream.first_pts33 ? Json(*stream.first_pts33) : Json(nullptr);
    item["delay_ms"] =
        entry.delay_ticks ? Json(DelayMillisecondsValue(*entry.delay_ticks)) : Json(nullptr);
    item["details"] = Details(stream);
    document["streams"].push_back(std::move(item));
  }

  // Uses slot 0 when it counted any frames, else slot 1 even if that counted none; a negative
  // count becomes 0.
  const int slot = result.frame_count[0] > 0 ? 0 : 1;
  const int32_t frames = std::max(result.frame_count[static_cast<std::size_t>(slot)], 0);
  double fps = kFilmFramesPerSecond;
  // Only the first stream of that video slot is looked at; the loop stops there whether or not it
  // has a rate, leaving the film rate as the fallback.
  for (const SeriesStream& entry : streams) {
    if (entry.stream.kind != Kind::Video || entry.stream.slot != slot) continue;
    if (const std::optional<double> rate = FrameRate(entry.stream)) fps = *rate;
    break;
  }
  document["frames"] = frames;
  // Example: 1000 frames at 24000/1001 are 41.7083333... s, rounded to 41.708333.
  document["duration_s"] = std::round(frames / fps * 1e6) / 1e6;
  return document;
}

std::string ReadJson(const ReadEvoResult& result, const std::vector<ListedTrack>& listed) {
  // Invalid UTF-8 in names is replaced rather than thrown on.
  return ReadDocument(result, listed).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace vantrel
