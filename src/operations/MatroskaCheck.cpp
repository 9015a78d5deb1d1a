// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/MatroskaCheck.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

#include "engine/Error.h"
#include "operations/Libav.h"

namespace vantrel {

namespace {

// How far before a clip's first video frame reading starts, beyond the
// earliest track's offset, and how far after it reading goes beyond the
// latest track's: a sparse subtitle track's first entry comes that late.
constexpr double kMarginMs = 1000;

std::string CannotRead(const std::string& path, const std::string& reason) {
  return "Cannot read file \"" + path + "\". " + reason;
}

// The codec as people name it.
std::string CodecName(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_VC1:
      return "VC-1";
    case AV_CODEC_ID_MPEG2VIDEO:
      return "MPEG-2";
    case AV_CODEC_ID_H264:
      return "H.264";
    case AV_CODEC_ID_AC3:
      return "AC-3";
    case AV_CODEC_ID_EAC3:
      return "E-AC-3";
    case AV_CODEC_ID_DTS:
      return "DTS";
    case AV_CODEC_ID_TRUEHD:
    case AV_CODEC_ID_MLP:
      return "TrueHD";
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
      return "MPEG audio";
    case AV_CODEC_ID_DVD_SUBTITLE:
      return "VobSub";
    default:
      break;
  }
  const char* name = Av().codec_name(id);
  if (id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT) return "LPCM";
  return name != nullptr ? name : "unknown";
}

struct FormatCloser {
  void operator()(AVFormatContext* context) const { Av().close_input(&context); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { Av().packet_free(&packet); }
};

// A track's first time stamp (milliseconds) at or after a threshold.
struct Earliest {
  double threshold = -std::numeric_limits<double>::infinity();
  std::optional<double> first;
};

class Reader {
 public:
  explicit Reader(const std::string& path) : path_(path) {
    AVFormatContext* context = nullptr;
    if (const int status = Av().open_input(&context, FileUrl(path).c_str(), nullptr, nullptr);
        status < 0) {
      throw Error(CannotRead(path, AvError(status)));
    }
    context_.reset(context);
    packet_.reset(Av().packet_alloc());
    if (!packet_) throw Error(CannotRead(path, std::strerror(ENOMEM)));
  }

  AVFormatContext* Context() const { return context_.get(); }

  // The stream index of Matroska track `number`, or -1. libavformat gives
  // the tracks in the order of their entries, and mkvmerge numbers them in
  // that order from 1.
  int StreamOf(int number) const {
    return number >= 1 && static_cast<unsigned>(number) <= context_->nb_streams ? number - 1 : -1;
  }

  // Seeks to the key frame of `stream` at or before `ms` through the cues;
  // the start of the file when there is none.
  void SeekBefore(int stream, double ms) {
    const AVRational base = context_->streams[stream]->time_base;
    const int64_t ts = static_cast<int64_t>(std::floor(ms / 1000.0 * base.den / base.num));
    if (Av().seek_frame(context_.get(), stream, std::max<int64_t>(ts, 0), AVSEEK_FLAG_BACKWARD) <
        0) {
      Av().seek_frame(context_.get(), stream, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    }
  }

  // Reads packets until one lies past `until_ms` or the file ends, keeping
  // each watched stream's earliest time stamp at or after its threshold.
  void ReadUntil(double until_ms, std::map<int, Earliest>& watched) {
    while (true) {
      const int status = Av().read_frame(context_.get(), packet_.get());
      if (status == AVERROR_EOF) return;
      if (status < 0) throw Error(CannotRead(path_, AvError(status)));
      const int index = packet_->stream_index;
      const int64_t ts = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
      const AVRational base = context_->streams[index]->time_base;
      Av().packet_unref(packet_.get());
      if (ts == AV_NOPTS_VALUE) continue;
      const double ms = static_cast<double>(ts) * 1000.0 * base.num / base.den;
      if (const auto found = watched.find(index); found != watched.end()) {
        Earliest& earliest = found->second;
        if (ms >= earliest.threshold && (!earliest.first || ms < *earliest.first)) {
          earliest.first = ms;
        }
      }
      if (ms > until_ms) return;
    }
  }

 private:
  std::string path_;
  std::unique_ptr<AVFormatContext, FormatCloser> context_;
  std::unique_ptr<AVPacket, PacketFreer> packet_;
};

}  // namespace

std::optional<double> TrackOffsets::Error(std::size_t clip) const {
  if (clip >= in_source_ms.size() || clip >= in_file_ms.size()) return std::nullopt;
  if (!in_source_ms[clip] || !in_file_ms[clip]) return std::nullopt;
  return *in_file_ms[clip] - *in_source_ms[clip];
}

std::string OffsetText(double ms) {
  const long tenths = std::lround(std::abs(ms) * 10.0);
  char text[32];
  std::snprintf(text, sizeof text, "%s%ld.%ld",
                tenths == 0 ? ""
                : ms < 0    ? "-"
                            : "+",
                tenths / 10, tenths % 10);
  return text;
}

MatroskaFacts ReadMatroskaFacts(const std::string& path) {
  Reader reader(path);
  const AVFormatContext* context = reader.Context();
  MatroskaFacts facts;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVStream* stream = context->streams[i];
    facts.tracks.push_back({CodecName(stream->codecpar->codec_id),
                            (stream->disposition & AV_DISPOSITION_DEFAULT) != 0});
  }
  for (unsigned i = 0; i < context->nb_chapters; ++i) {
    const AVChapter* chapter = context->chapters[i];
    const AVDictionaryEntry* title = Av().dict_get(chapter->metadata, "title", nullptr, 0);
    facts.chapters.push_back({static_cast<double>(chapter->start) * 1000.0 *
                                  chapter->time_base.num / chapter->time_base.den,
                              title != nullptr && title->value != nullptr ? title->value : ""});
  }
  return facts;
}

std::vector<TrackOffsets> MeasureOffsets(const std::string& path, int video,
                                         const std::vector<CheckedTrack>& tracks,
                                         std::size_t clips) {
  Reader reader(path);
  AVFormatContext* context = reader.Context();
  const int video_stream = reader.StreamOf(video);
  if (video_stream < 0) {
    throw Error(CannotRead(path, "It has no track " + std::to_string(video) + "."));
  }
  std::vector<TrackOffsets> result;
  std::vector<int> streams;
  for (const CheckedTrack& track : tracks) {
    const int stream = reader.StreamOf(track.number);
    if (stream < 0) {
      throw Error(CannotRead(path, "It has no track " + std::to_string(track.number) + "."));
    }
    streams.push_back(stream);
    TrackOffsets& offsets = result.emplace_back();
    offsets.number = track.number;
    offsets.kind = track.kind;
    offsets.codec = CodecName(context->streams[stream]->codecpar->codec_id);
    offsets.in_source_ms = track.source_ms;
    offsets.in_source_ms.resize(clips);
    offsets.in_file_ms.resize(clips);
  }
  if (clips > 1 && context->nb_chapters < clips) {
    throw Error(CannotRead(
        path, "Its chapters do not mark where its " + std::to_string(clips) + " clips begin."));
  }

  for (std::size_t clip = 0; clip < clips; ++clip) {
    // The span of the tracks' offsets in this clip, from the source.
    double earliest = 0, latest = 0;
    for (const CheckedTrack& track : tracks) {
      if (clip < track.source_ms.size() && track.source_ms[clip]) {
        earliest = std::min(earliest, *track.source_ms[clip]);
        latest = std::max(latest, *track.source_ms[clip]);
      }
    }
    std::map<int, Earliest> watched;
    double until = 0;
    if (clip == 0) {
      // From the start: every track's first packet is its first in the clip.
      watched[video_stream] = {};
      for (int stream : streams) watched[stream] = {};
      // Read from where the file was opened: a seek would land on the first
      // video key frame and pass over the packets of tracks that start
      // before it. The video's first frame lies within the first packets;
      // the others follow within the span of the offsets.
      reader.ReadUntil(latest - earliest + kMarginMs, watched);
    } else {
      const AVChapter* chapter = context->chapters[clip];
      const double start = static_cast<double>(chapter->start) * 1000.0 * chapter->time_base.num /
                           chapter->time_base.den;
      // mkvmerge starts an appended file where the file before ends, the
      // earliest of its tracks there; every packet before that belongs to
      // the clips before. Half a millisecond allows for rounding.
      const double join = start + earliest - 0.5;
      watched[video_stream] = {join, std::nullopt};
      for (int stream : streams) watched[stream] = {join, std::nullopt};
      reader.SeekBefore(video_stream, join - kMarginMs);
      until = start + latest + kMarginMs;
      reader.ReadUntil(until, watched);
    }
    const std::optional<double> first_video = watched[video_stream].first;
    if (!first_video) continue;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
      const std::optional<double> first = watched[streams[t]].first;
      if (first) result[t].in_file_ms[clip] = *first - *first_video;
    }
  }
  return result;
}

}  // namespace vantrel
