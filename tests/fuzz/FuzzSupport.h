// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the libFuzzer targets share: the folder of the process for the files a
// target writes, the lock probe, and a check that aborts so the fuzzer keeps
// the input. The files helper of the test support is standard library only,
// so that the report targets, which link only the analysers, use it too.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace vantrel::fuzz {

// The process's folder: one per target process, removed when it ends.
inline fixture::TempDir& Scratch() {
  static fixture::TempDir dir;
  return dir;
}

// Aborts (so libFuzzer reports the input) when a property does not hold.
#define VANTREL_FUZZ_CHECK(condition)                                                    \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

// The file is there and nobody holds a lock on it any more (the operation
// released it).
inline bool Closed(const std::string& path) {
  return std::filesystem::exists(path) && fixture::IsUnlocked(path);
}

// The size of a read, taken from one input byte: 0 leaves reads whole, any
// other value makes every read return at most a few hundred bytes, so that
// packets and headers fall across many block ends in a small input.
inline std::size_t ShortReadSize(uint8_t b) {
  return b == 0 ? 0 : static_cast<std::size_t>(b) * 7 + 1;
}

}  // namespace vantrel::fuzz
