// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/StreamTimes.h"

#include <algorithm>
#include <cstdlib>

namespace vantrel {

namespace {

// Time stamps are 33-bit, so every difference is taken modulo 2^33.
constexpr int64_t kPtsModulus = int64_t{1} << 33;
// A tenth of a millisecond at 90 kHz is 9 ticks, so Tenths divides by 9 and DelayMilliseconds
// splits the result into whole and tenth milliseconds.
constexpr int64_t kTicksPerTenthMs = 9;  // 90 kHz: 90 ticks a millisecond

// The difference a - b of two 33-bit time stamps, wrapped into -2^32 to
// 2^32 - 1.
int64_t PtsDifference(uint64_t a, uint64_t b) {
  int64_t d = static_cast<int64_t>(a % kPtsModulus) - static_cast<int64_t>(b % kPtsModulus);
  // C++ % keeps the sign of the dividend, so adding the modulus and taking it again brings d into
  // 0 to 2^33 - 1.
  d = ((d % kPtsModulus) + kPtsModulus) % kPtsModulus;
  // The upper half folds to negatives: a = 2^33 - 1 (audio before the wrap) and b = 0 (video after
  // it) give d = 2^33 - 1, then -1.
  return d >= kPtsModulus / 2 ? d - kPtsModulus : d;
}

// Tenths of a millisecond, rounded half away from zero.
int64_t Tenths(int64_t ticks) {
  // Rounds the magnitude, then restores the sign, so -5 and 5 ticks round alike: (10 + 9) / 18 = 1
  // tenth, while 4 ticks give (8 + 9) / 18 = 0.
  const int64_t magnitude = (std::llabs(ticks) * 2 + kTicksPerTenthMs) / (2 * kTicksPerTenthMs);
  return ticks < 0 ? -magnitude : magnitude;
}

// Ranks kinds for the sort in SeriesStreams; any value that is not video or audio sorts last.
int KindOrder(Kind kind) {
  return kind == Kind::Video ? 0 : kind == Kind::Audio ? 1 : 2;
}

}  // namespace

std::optional<int64_t> DelayTicks(const std::vector<FoundStream>& file_streams,
                                  const FoundStream& stream) {
  if (!stream.first_pts33) return std::nullopt;
  const FoundStream* video = nullptr;
  for (const FoundStream& found : file_streams) {
    // A video stream without a first PTS cannot be the reference; the lowest slot that has one is
    // taken, and a video stream measured against itself gets 0.
    if (found.kind != Kind::Video || !found.first_pts33) continue;
    if (video == nullptr || found.slot < video->slot) video = &found;
  }
  if (video == nullptr) return std::nullopt;
  return PtsDifference(*stream.first_pts33, *video->first_pts33);
}

std::string DelayMilliseconds(int64_t ticks) {
  const int64_t tenths = Tenths(ticks);
  const int64_t magnitude = std::llabs(tenths);
  // The sign follows the rounded tenths, not the ticks, so 4 ticks print as "0.0" with no sign;
  // 1080 ticks give 120 tenths, "+12.0".
  const std::string sign = tenths > 0 ? "+" : tenths < 0 ? "-" : "";
  return sign + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

double DelayMillisecondsValue(int64_t ticks) {
  // Shares Tenths with DelayMilliseconds, so the number and the text always agree.
  return static_cast<double>(Tenths(ticks)) / 10.0;
}

std::string DelayTooltip(const std::vector<FoundStream>& streams, Kind kind, int slot) {
  for (const FoundStream& stream : streams) {
    // The first stream in `streams` with this kind and slot decides, and its delay is measured
    // against the video of that same list.
    if (stream.kind != kind || stream.slot != slot) continue;
    const std::optional<int64_t> ticks = DelayTicks(streams, stream);
    return ticks ? "delay " + DelayMilliseconds(*ticks) + " ms" : "";
  }
  return "";
}

std::vector<SeriesStream> SeriesStreams(const ReadEvoResult& result) {
  std::vector<SeriesStream> streams;
  for (std::size_t file = 0; file < result.file_streams.size(); ++file) {
    const std::vector<FoundStream>& found = result.file_streams[file];
    for (const FoundStream& stream : found) {
      // A stream counts as seen only when kind, slot and code all match, so a slot holding a new
      // code later gives another entry.
      const bool seen = std::any_of(streams.begin(), streams.end(), [&](const SeriesStream& s) {
        return s.stream.kind == stream.kind && s.stream.slot == stream.slot &&
               s.stream.code == stream.code;
      });
      // The delay is taken within `found`, the file where the stream first appears, never across
      // files.
      if (!seen) streams.push_back({stream, file, DelayTicks(found, stream)});
    }
  }
  // A stable sort keeps entries with the same kind and slot in order of first appearance.
  std::stable_sort(streams.begin(), streams.end(), [](const SeriesStream& a, const SeriesStream& b) {
    if (a.stream.kind != b.stream.kind) return KindOrder(a.stream.kind) < KindOrder(b.stream.kind);
    return a.stream.slot < b.stream.slot;
  });
  return streams;
}

}  // namespace vantrel
