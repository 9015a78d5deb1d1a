// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/MatroskaProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/Commands.h"

namespace vantrel::fixture {

// json::parse throws when mkvmerge prints nothing or no JSON; the stripped keys depend on the
// path, random ids or the clock, so two readings of like files compare equal.
nlohmann::json MkvmergeReading(const std::string& mkv) {
  nlohmann::json j = nlohmann::json::parse(Output("mkvmerge -J " + Quote(mkv)));
  // Recursive: removes those keys from every object at any depth, present or not, walking arrays
  // as well.
  std::function<void(nlohmann::json&)> strip = [&](nlohmann::json& node) {
    if (node.is_object()) {
      for (const char* key : {"file_name", "segment_uid", "uid", "date_local", "date_utc"}) {
        node.erase(key);
      }
    }
    if (node.is_object() || node.is_array()) {
      for (auto& child : node) strip(child);
    }
  };
  strip(j);
  return j;
}

namespace {

namespace fs = std::filesystem;

// One packet of the Matroska file as ffprobe reads it.
struct Packet {
  double time;  // seconds: pts, or dts for the video, which has no pts here
  int64_t size;
};

// ffprobe's packets of each stream of a file, in file order.
std::map<int, std::vector<Packet>> Packets(const std::string& file) {
  std::map<int, std::vector<Packet>> packets;
  // Keyed by Matroska stream index, each list in the order ffprobe reads the packets.
  std::istringstream csv(Output(
      "ffprobe -v error -show_entries packet=stream_index,pts_time,dts_time,size -of csv=p=0 " +
      Quote(file)));
  for (std::string line; std::getline(csv, line);) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    // Fields are taken as stream_index, pts_time, dts_time, size in that order; shorter lines are
    // skipped.
    if (fields.size() < 4) continue;
    // A VC-1 track in Matroska's VfW mode has its block times as dts only.
    const std::string& time = fields[1] != "N/A" ? fields[1] : fields[2];
    packets[std::stoi(fields[0])].push_back({std::stod(time), std::stoll(fields[3])});
  }
  return packets;
}

}  // namespace

std::vector<ClipOffset> EpisodeOffsets(const std::string& mkv,
                                       const std::vector<std::string>& clips,
                                       const std::string& scratch) {
  // Clips are taken in the order they were joined; each audio stream of a clip is copied out to
  // count the bytes it adds, and the Matroska packet where those bytes begin gives the track's
  // start.
  const auto packets = Packets(mkv);
  struct Stream {
    int index;          // in the Matroska file
    const char* id;     // ffprobe's id in the EVO
    const char* codec;  // ffprobe's codec in the EVO
  };
  // Track 0 is the video and tracks 1 to 5 these audio streams; id picks the clip's stream, codec
  // labels the results.
  const Stream audio[] = {{1, "0xc0", "eac3"},
                          {2, "0x81", "ac3"},
                          {3, "0x8a", "dts"},
                          {4, "0xa3", "pcm_dvd"},
                          {5, "0xb4", "truehd"}};
  std::vector<ClipOffset> offsets;
  // Six tracks are needed: the video and the five audio tracks listed above.
  if (packets.size() < 6) {
    ADD_FAILURE() << mkv << " has " << packets.size() << " tracks with packets, not 6 or more";
    return offsets;
  }
  // video_first and bytes_before carry over from clip to clip: the video packets and the bytes of
  // each audio track that earlier clips fill.
  std::size_t video_first = 0;  // the video packet where the clip starts
  std::map<int, int64_t> bytes_before;
  for (const std::string& clip : clips) {
    const nlohmann::json probe = nlohmann::json::parse(
        Output("ffprobe -v error -count_packets -show_entries stream=id,start_time,"
               "nb_read_packets -of json " +
               Quote(clip)));
    std::map<std::string, nlohmann::json> streams;
    for (const auto& s : probe["streams"]) streams[s.value("id", "")] = s;
    // Start times in a clip are taken relative to its 0xfd55 stream.
    const double video_start = std::stod(streams["0xfd55"]["start_time"].get<std::string>());

    // The bytes this clip adds to each track: the stream as FFmpeg copies it
    // (LPCM as the PCM it decodes to, which is what the Matroska track holds).
    std::string command = "ffmpeg -v error -y -i " + Quote(clip);
    // -map 0:i:ID picks the stream by its id; LPCM is decoded to s16le because the track holds
    // PCM, the rest are copied raw.
    for (const Stream& s : audio) {
      command += std::string(" -map 0:i:") + s.id +
                 (std::string(s.codec) == "pcm_dvd" ? " -f s16le " : " -c copy -f data ") +
                 Quote(scratch + "/clip." + s.id);
    }
    Output(command);
    // video_first past the last packet means earlier clips used every Matroska video packet.
    if (video_first >= packets.at(0).size()) {
      ADD_FAILURE() << "no video packet of " << clip;
      return offsets;
    }
    const double video_at = packets.at(0)[video_first].time;
    for (const Stream& s : audio) {
      // Skip the packets of the clips before.
      const auto& list = packets.at(s.index);
      std::size_t at = 0;
      int64_t sum = 0;
      while (at < list.size() && sum < bytes_before[s.index]) sum += list[at++].size;
      // A sum above bytes_before means one packet holds bytes of two clips; at the end of the list
      // the track has nothing of this clip.
      if (sum != bytes_before[s.index] || at >= list.size()) {
        ADD_FAILURE() << s.codec << ": a packet spans the join before " << clip
                      << ", or the track ends there";
        return offsets;
      }
      const double source = std::stod(streams[s.id]["start_time"].get<std::string>()) - video_start;
      // Each entry: the clip, the codec, the track's start minus the clip's first video packet
      // time in the Matroska file, and the stream's start minus the video start in the clip.
      offsets.push_back({clip, s.codec, list[at].time - video_at, source});
      bytes_before[s.index] +=
          static_cast<int64_t>(fs::file_size(scratch + "/clip." + std::string(s.id)));
    }
    // The next clip's video starts this many Matroska video packets later, one for each packet
    // ffprobe counts in this clip.
    video_first += std::stoul(streams["0xfd55"]["nb_read_packets"].get<std::string>());
  }
  // Every packet of every stream accounted for.
  EXPECT_EQ(video_first, packets.at(0).size()) << "video packets";
  // The summed packet sizes of each audio track must equal the bytes all the clips added, so
  // nothing is left over or missing.
  for (const Stream& s : audio) {
    int64_t total = 0;
    for (const Packet& p : packets.at(s.index)) total += p.size;
    EXPECT_EQ(total, bytes_before[s.index]) << s.codec << " bytes";
  }
  return offsets;
}

// streams pairs a Matroska track with the id of the clip stream it carries; each packet ffprobe
// reads of that stream is one unit, matched in order to the track's next packet.
std::vector<UnitTime> UnitTimes(const std::string& mkv, const std::vector<std::string>& clips,
                                const std::vector<std::pair<int, std::string>>& streams) {
  const auto packets = Packets(mkv);
  std::vector<UnitTime> times;
  // Track 0 must be the video, since unit times are measured against it.
  if (streams.empty() || !packets.contains(0)) {
    ADD_FAILURE() << mkv << " lacks the video";
    return times;
  }
  for (const auto& [track, id] : streams) {
    if (!packets.contains(track)) {
      ADD_FAILURE() << mkv << " lacks the subtitle track of " << id;
      return times;
    }
  }
  // The subtitle tracks are taken as consecutive from the first pair's track, so track -
  // first_subtitle is the index among the file's subtitle streams.
  const int first_subtitle = streams.front().first;
  std::size_t video_first = 0;
  std::map<int, std::size_t> units_before;
  std::map<int, std::string> source_bytes;
  for (const std::string& clip : clips) {
    const nlohmann::json probe = nlohmann::json::parse(
        Output("ffprobe -v error -count_packets -show_entries stream=id,start_time,"
               "nb_read_packets -show_entries packet=stream_index,pts_time,size -of json " +
               Quote(clip)));
    std::map<std::string, int> index_of;
    std::string video_start_text;
    std::size_t video_packets = 0;
    // ffprobe's packet stream_index is the position in its streams list, so index_of maps an id to
    // that position.
    for (std::size_t k = 0; k < probe["streams"].size(); ++k) {
      const auto& s = probe["streams"][k];
      index_of[s.value("id", "")] = static_cast<int>(k);
      if (s.value("id", "") == "0xfd55") {
        video_start_text = s.value("start_time", "0");
        video_packets = std::stoul(s.value("nb_read_packets", "0"));
      }
    }
    const double video_start = std::stod(video_start_text);
    if (video_first >= packets.at(0).size()) {
      ADD_FAILURE() << "no video packet of " << clip;
      return times;
    }
    const double video_at = packets.at(0)[video_first].time;
    for (const auto& [track, id] : streams) {
      const auto& list = packets.at(track);
      for (const auto& p : probe["packets"]) {
        if (p.value("stream_index", -1) != index_of[id]) continue;
        // units_before counts the track's units matched so far over all clips, so each clip goes
        // on where the last one ended.
        const std::size_t at = units_before[track]++;
        if (at >= list.size()) {
          ADD_FAILURE() << id << ": the track ends before a unit of " << clip;
          return times;
        }
        // Sizes must match unit by unit; the Matroska time minus the clip's first video packet is
        // kept against the clip's pts minus its video start.
        EXPECT_EQ(list[at].size, std::stoll(p.value("size", "0"))) << id << " unit " << at;
        times.push_back({clip, id, list[at].time - video_at,
                         std::stod(p.value("pts_time", "0")) - video_start});
      }
      // The clip's raw stream is gathered per track, to compare with the whole track at the end.
      source_bytes[track] +=
          Output("ffmpeg -v error -i " + Quote(clip) + " -map 0:i:" + id + " -c copy -f data -");
    }
    video_first += video_packets;
  }
  for (const auto& [track, id] : streams) {
    // Every Matroska unit must belong to some clip.
    EXPECT_EQ(units_before[track], packets.at(track).size()) << id << ": units left over";
    const std::string copied =
        Output("ffmpeg -v error -i " + Quote(mkv) +
               " -map 0:s:" + std::to_string(track - first_subtitle) + " -c copy -f data -");
    EXPECT_FALSE(copied.empty()) << id;
    // The track copied raw must be the clips' streams joined in order, byte for byte.
    EXPECT_TRUE(copied == source_bytes[track]) << id << ": the units' bytes differ";
  }
  return times;
}

std::vector<UnitTime> EpisodeUnitTimes(const std::string& mkv,
                                       const std::vector<std::string>& clips) {
  // Tracks 6 and 7 carry the subpicture streams 0x20 and 0x21.
  return UnitTimes(mkv, clips, {{6, "0x20"}, {7, "0x21"}});
}

}  // namespace vantrel::fixture
