// SPDX-License-Identifier: GPL-2.0-or-later
// vantrel-mksample: writes the sample disc used by the tests and scripts/run,
// or one large EVO for benchmarks.
//
//   vantrel-mksample [--ffmpeg PATH] [--xpl PATH] DIR
//   vantrel-mksample [--ffmpeg PATH] [--xpl PATH] --concert DIR
//   vantrel-mksample [--ffmpeg PATH] --big SIZE_MIB FILE

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "SampleDisc.h"

namespace {

// Prints the three command forms and returns 2; main returns this value directly for any command
// line it cannot accept.
int Usage() {
  std::fprintf(stderr,
               "usage: vantrel-mksample [--ffmpeg PATH] [--xpl PATH] DIR\n"
               "       vantrel-mksample [--ffmpeg PATH] [--xpl PATH] --concert DIR\n"
               "       vantrel-mksample [--ffmpeg PATH] --big SIZE_MIB FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string ffmpeg = "ffmpeg";
  std::optional<std::string> xpl;
  std::string bigSize;
  bool concert = false;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // These options take the next argument only when one follows, so a trailing "--big" falls
    // through to the "--" branch and ends in usage.
    if ((arg == "--ffmpeg" || arg == "--big") && i + 1 < argc) {
      (arg == "--ffmpeg" ? ffmpeg : bigSize) = argv[++i];
    } else if (arg == "--xpl" && i + 1 < argc) {
      xpl = argv[++i];
    } else if (arg == "--concert") {
      concert = true;
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      operands.push_back(arg);
    }
  }
  // Exactly one operand is allowed, the DIR or the big FILE, and --concert cannot be combined with
  // --big.
  if (operands.size() != 1 || (concert && !bigSize.empty())) return Usage();
  unsigned long long mib = 0;
  if (!bigSize.empty()) {
    std::size_t used = 0;
    try {
      mib = std::stoull(bigSize, &used);
    } catch (const std::exception&) {
      return Usage();
    }
    // The whole string must parse and be nonzero: for "12x", used is 2 against a size of 3. Zero
    // must be rejected because mib of 0 later means disc mode.
    if (used != bigSize.size() || mib == 0) return Usage();
  }
  try {
    // Big mode takes precedence, and any --xpl value is ignored there.
    if (mib > 0) {
      vantrel::mksample::WriteBig(operands[0], mib, ffmpeg);
    } else if (concert) {
      // Without --xpl, the playlist is taken from the source tree's samples directory.
      vantrel::mksample::WriteConcert(operands[0], ffmpeg,
                                      xpl.value_or(VANTREL_SOURCE_DIR "/samples/CONCERT.XPL"));
    } else {
      vantrel::mksample::WriteDisc(operands[0], ffmpeg,
                                   xpl.value_or(VANTREL_SOURCE_DIR "/samples/VPLST000.XPL"));
    }
  } catch (const std::exception& e) {
    // Any exception from the writers is reported here and gives exit status 1.
    std::fprintf(stderr, "vantrel-mksample: %s\n", e.what());
    return 1;
  }
  return 0;
}
