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

#ifndef VANTREL_FUZZ_REPORT
#error "VANTREL_FUZZ_REPORT selects the report"
#endif

namespace vantrel::fuzz {
namespace {

using Lines = std::vector<std::string>;

struct Run {
  Lines lines;
  FieldList fields;
};

template <typename Facts, typename Format>
Run Check(const Facts& facts, Format format) {
  Run run{format(facts), facts.Fields()};
  const Facts copy = facts;
  VANTREL_FUZZ_CHECK(format(facts) == run.lines);
  VANTREL_FUZZ_CHECK(format(copy) == run.lines);
  for (const std::string& line : run.lines) VANTREL_FUZZ_CHECK(line.rfind("  ", 0) == 0);
  std::set<std::string> names;
  for (const Field& field : run.fields) {
    VANTREL_FUZZ_CHECK(!field.name.empty());
    VANTREL_FUZZ_CHECK(names.insert(field.name).second);
  }
  return run;
}

Run Report(const Chunk& chunk, uint8_t parameter) {
  [[maybe_unused]] const int slot = parameter & 15;
  [[maybe_unused]] const uint32_t pts = 0x01020304u * parameter;
#if VANTREL_FUZZ_REPORT == 0
  return Check(ParseAc3(chunk), [slot](const Ac3Facts& f) { return FormatAc3(f, slot); });
#elif VANTREL_FUZZ_REPORT == 1
  return Check(ParseDts(chunk), FormatDts);
#elif VANTREL_FUZZ_REPORT == 2
  return Check(ParseVc1(chunk, pts), FormatVc1);
#elif VANTREL_FUZZ_REPORT == 3
  return Check(ParseMpeg2(chunk, pts), FormatMpeg2);
#else
  return Check(ParseH264(chunk), FormatH264);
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

  const Chunk chunk = ChunkIn(buffer, start, length);
  const fuzz::Run run = fuzz::Report(chunk, parameter);
  if (VANTREL_FUZZ_REPORT != 1) {
    // The chunk's bytes alone, with nothing after them.
    const std::vector<uint8_t> alone(chunk.Bytes().begin(), chunk.Bytes().end());
    const fuzz::Run again = fuzz::Report(ChunkIn(alone, 0, alone.size()), parameter);
    VANTREL_FUZZ_CHECK(again.lines == run.lines);
  }

  // The next input finds a clean buffer again.
  std::memset(buffer.data() + start, 0, n);
  return 0;
}
