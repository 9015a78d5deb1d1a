// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::fixture {

// The bytes of a file an operation should have written; the test fails,
// naming the file, when it cannot be read.
std::vector<uint8_t> ReadOutput(const std::string& path);

}  // namespace vantrel::fixture
