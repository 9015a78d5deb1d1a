// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/Outputs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vantrel::fixture {

// The check is non-fatal: the test goes on, and an unreadable file yields an empty vector, so
// comparisons against it fail as well.
std::vector<uint8_t> ReadOutput(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vantrel::fixture
