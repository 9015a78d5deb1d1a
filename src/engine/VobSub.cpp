// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/VobSub.h"

#include <algorithm>
#include <cstdio>

#include "engine/File.h"

namespace vantrel {

namespace {

constexpr uint8_t kPackStartCode[] = {0x00, 0x00, 0x01, 0xBA};
constexpr uint8_t kPrivateStream1[] = {0x00, 0x00, 0x01, 0xBD};
constexpr uint8_t kPaddingStream[] = {0x00, 0x00, 0x01, 0xBE};
// The pack header of an MPEG-2 program stream: start code, system clock
// reference (6 bytes), program mux rate (3 bytes), stuffing length (1 byte).
constexpr std::size_t kPackHeaderSize = 14;
// A PES packet's start code and PES_packet_length.
constexpr std::size_t kPacketPrefixSize = 6;
// The flags of the PES header and PES_header_data_length.
constexpr std::size_t kPesFlagsSize = 3;
constexpr std::size_t kPtsSize = 5;
// Program mux rate in units of 50 bytes a second: 10.08 Mbit/s.
constexpr uint32_t kMuxRate = 25200;
// '10', not scrambled, no priority, no alignment, no copyright, original.
constexpr uint8_t kPesFlags1 = 0x81;
// PTS_DTS_flags '10': a PTS and no DTS.
constexpr uint8_t kPesFlagsPts = 0x80;
// The 4-bit prefix of a PTS that comes without DTS.
constexpr uint8_t kPtsPrefix = 0x2;
constexpr uint64_t kTimeMask = (uint64_t{1} << 33) - 1;

void Append(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void AppendPackHeader(std::vector<uint8_t>& out, uint64_t scr) {
  scr &= kTimeMask;
  Append(out, kPackStartCode);
  // '01', SCR 32..30, marker, SCR 29..15, marker, SCR 14..0, marker, SCR
  // extension (0), marker.
  out.push_back(static_cast<uint8_t>(0x44 | ((scr >> 27) & 0x38) | ((scr >> 28) & 0x03)));
  out.push_back(static_cast<uint8_t>(scr >> 20));
  out.push_back(static_cast<uint8_t>((((scr >> 15) & 0x1F) << 3) | 0x04 | ((scr >> 13) & 0x03)));
  out.push_back(static_cast<uint8_t>(scr >> 5));
  out.push_back(static_cast<uint8_t>(((scr & 0x1F) << 3) | 0x04));
  out.push_back(0x01);
  // Mux rate (22 bits) and two marker bits.
  out.push_back(static_cast<uint8_t>(kMuxRate >> 14));
  out.push_back(static_cast<uint8_t>(kMuxRate >> 6));
  out.push_back(static_cast<uint8_t>(((kMuxRate & 0x3F) << 2) | 0x03));
  // Five reserved bits, no stuffing.
  out.push_back(0xF8);
}

void AppendPts(std::vector<uint8_t>& out, uint64_t pts) {
  pts &= kTimeMask;
  out.push_back(static_cast<uint8_t>((kPtsPrefix << 4) | (((pts >> 30) & 0x07) << 1) | 1));
  out.push_back(static_cast<uint8_t>(pts >> 22));
  out.push_back(static_cast<uint8_t>((((pts >> 15) & 0x7F) << 1) | 1));
  out.push_back(static_cast<uint8_t>(pts >> 7));
  out.push_back(static_cast<uint8_t>(((pts & 0x7F) << 1) | 1));
}

void AppendPadding(std::vector<uint8_t>& out, std::size_t size) {
  const std::size_t length = size - kPacketPrefixSize;
  Append(out, kPaddingStream);
  out.push_back(static_cast<uint8_t>(length >> 8));
  out.push_back(static_cast<uint8_t>(length & 0xFF));
  out.insert(out.end(), length, 0xFF);
}

}  // namespace

std::vector<uint8_t> VobSubPacks(std::span<const uint8_t> unit, uint64_t pts) {
  std::vector<uint8_t> out;
  std::size_t done = 0;
  while (done < unit.size()) {
    const bool first = done == 0;
    const std::size_t header = kPacketPrefixSize + kPesFlagsSize + (first ? kPtsSize : 0) + 1;
    const std::size_t room = kVobSubPackSize - kPackHeaderSize - header;
    const std::size_t payload = std::min(room, unit.size() - done);
    std::size_t left = room - payload;
    // A padding packet needs six bytes at least; fewer go into the PES
    // header as stuffing.
    const std::size_t stuffing = left < kPacketPrefixSize ? left : 0;
    left -= stuffing;

    AppendPackHeader(out, pts);
    const std::size_t length = header - kPacketPrefixSize + stuffing + payload;
    Append(out, kPrivateStream1);
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.push_back(kPesFlags1);
    out.push_back(first ? kPesFlagsPts : 0x00);
    out.push_back(static_cast<uint8_t>((first ? kPtsSize : 0) + stuffing));
    if (first) AppendPts(out, pts);
    out.insert(out.end(), stuffing, 0xFF);
    out.push_back(kVobSubSubstream);
    Append(out, unit.subspan(done, payload));
    if (left > 0) AppendPadding(out, left);
    done += payload;
  }
  return out;
}

std::string VobSubTime(int64_t milliseconds) {
  if (milliseconds < 0) milliseconds = 0;
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%03lld",
                static_cast<long long>(milliseconds / 3'600'000),
                static_cast<long long>(milliseconds / 60'000 % 60),
                static_cast<long long>(milliseconds / 1000 % 60),
                static_cast<long long>(milliseconds % 1000));
  return text;
}

std::string VobSubIndex(const VobSubIndexHead& head, const std::vector<VobSubIndexLine>& lines) {
  std::string text =
      "# VobSub index file, v7 (do not modify this line!)\n"
      "# Written by Vantrel. The palette is Vantrel's default for HD DVD\n"
      "# subpictures (light text, dark outline), not the disc's.\n"
      "size: " +
      std::to_string(head.width) + "x" + std::to_string(head.height) + "\npalette: ";
  for (std::size_t k = 0; k < head.palette.size(); ++k) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06x", head.palette[k] & 0xFFFFFF);
    text += (k == 0 ? "" : ", ") + std::string(colour);
  }
  text += "\n\nid: " + (head.language.empty() ? std::string("--") : head.language) + ", index: 0\n";
  for (const VobSubIndexLine& line : lines) {
    char filepos[24];
    std::snprintf(filepos, sizeof filepos, "%09llx", static_cast<unsigned long long>(line.filepos));
    text += "timestamp: " + VobSubTime(line.milliseconds) + ", filepos: " + filepos + "\n";
  }
  return text;
}

void VobSubWriter::Chunk(bool starts_unit, uint32_t pts, std::span<const uint8_t> chunk) {
  if (starts_unit) {
    Finish();
    in_unit_ = true;
    unit_pts_ = pts;
    unit_file_ = file_;
  }
  if (in_unit_) unit_.insert(unit_.end(), chunk.begin(), chunk.end());
}

void VobSubWriter::Finish() {
  if (!in_unit_) return;
  in_unit_ = false;
  if (unit_.empty()) return;
  const std::vector<uint8_t> packs = VobSubPacks(unit_, unit_pts_);
  sub_.Write(packs);
  entries_.push_back({written_, unit_pts_, unit_file_, unit_.size()});
  written_ += packs.size();
  unit_.clear();
}

}  // namespace vantrel
