// SPDX-License-Identifier: GPL-2.0-or-later
// One header report over an arbitrary chunk placed anywhere in the read
// buffer, often flush with its end so that any read past the chunk lands
// outside the buffer. Built once per report; VANTREL_FUZZ_REPORT picks it
// (0 AC-3/E-AC-3, 1 DTS, 2 VC-1, 3 MPEG-2, 4 H.264). The target links the
// analysers alone.
//
// Input: mode byte, two offset bytes, one parameter byte, then the chunk.
// Mode bit 0: the chunk ends at the buffer's last byte; else it starts at the
// offset. Bits 1 to 7: the length handed over runs that many 64-byte units
// past the chunk (cut at the buffer's end, as the scanner's chunks are).
//
// Besides the sanitizers: the facts format to the same lines twice and from a
// copy; every line is a detail line of the log (two blanks first); the field
// names are distinct and not empty; and every report but DTS, which reads a
// header on past the chunk, gives the same facts from the chunk's bytes alone.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "analysers/Reports.h"
#include "engine/AppState.h"  // kReadBufferSize: the chunk lies in a buffer of that size

#ifndef VANTREL_FUZZ_REPORT
#error "VANTREL_FUZZ_REPORT selects the report"
#endif

namespace vantrel::fuzz {
namespace {

// Formats the facts twice, once from a copy, and checks the lines and the
// field names.
template <typename Facts, typename Format>
void Check(const Facts& facts, Format format) {
  const std::vector<std::string> lines = format(facts);
  const Facts copy = facts;
  VANTREL_FUZZ_CHECK(copy == facts);
  VANTREL_FUZZ_CHECK(format(copy) == lines);
  for (const std::string& line : lines) VANTREL_FUZZ_CHECK(line.rfind("  ", 0) == 0);
  std::set<std::string> names;
  for (const Field& field : facts.Fields()) {
    VANTREL_FUZZ_CHECK(!field.name.empty());
    VANTREL_FUZZ_CHECK(names.insert(field.name).second);
  }
}

// Parses the chunk with the report of this target, checks the facts and,
// unless the report reads past the chunk, that the chunk's bytes alone, with
// nothing after them, give the same facts.
template <typename Parse, typename Format>
void Exercise(const Chunk& chunk, Parse parse, Format format, bool reads_past_chunk) {
  const auto facts = parse(chunk);
  Check(facts, format);
  if (reads_past_chunk) return;
  const std::vector<uint8_t> alone(chunk.Bytes().begin(), chunk.Bytes().end());
  VANTREL_FUZZ_CHECK(parse(ChunkIn(alone, 0, alone.size())) == facts);
}

void Report(const Chunk& chunk, uint8_t parameter) {
  [[maybe_unused]] const int slot = parameter & 15;
  [[maybe_unused]] const uint32_t pts = 0x01020304u * parameter;
#if VANTREL_FUZZ_REPORT == 0
  Exercise(
      chunk, ParseAc3, [slot](const Ac3Facts& f) { return FormatAc3(f, slot); }, false);
#elif VANTREL_FUZZ_REPORT == 1
  Exercise(chunk, ParseDts, FormatDts, true);
#elif VANTREL_FUZZ_REPORT == 2
  Exercise(
      chunk, [pts](const Chunk& c) { return ParseVc1(c, pts); }, FormatVc1, false);
#elif VANTREL_FUZZ_REPORT == 3
  Exercise(
      chunk, [pts](const Chunk& c) { return ParseMpeg2(c, pts); }, FormatMpeg2, false);
#else
  Exercise(chunk, ParseH264, FormatH264, false);
#endif
}

}  // namespace
}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vantrel;
  static std::vector<uint8_t> buffer(kReadBufferSize);
  if (size < 4) return 0;
  const uint8_t mode = data[0];
  const std::size_t offset_seed = data[1] | (data[2] << 8);
  const uint8_t parameter = data[3];
  const std::size_t n = std::min(size - 4, kReadBufferSize);

  const std::size_t start =
      mode & 1 ? kReadBufferSize - n : (offset_seed * 4 + parameter) % (kReadBufferSize - n + 1);
  const std::size_t length = n + static_cast<std::size_t>(mode >> 1) * 64;
  std::memcpy(buffer.data() + start, data + 4, n);

  fuzz::Report(ChunkIn(buffer, start, length), parameter);

  // The next input finds a clean buffer again.
  std::memset(buffer.data() + start, 0, n);
  return 0;
}
