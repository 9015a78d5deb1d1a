// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace vantrel {

// An error that ends an operation. The message is the text the user sees, in
// the error box of the window or on the CLI's stderr.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vantrel
