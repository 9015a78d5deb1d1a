// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vantrel {

// One named header field of a report, for writers other than the log (a JSON
// "details" object). Names are snake_case and stable: a writer may key on them.
struct Field {
  using Value = std::variant<int64_t, double, std::string, bool>;

  std::string name;
  Value value;
};

using FieldList = std::vector<Field>;

// The first record of type T in an ordered list of report records (variants),
// or nullptr: the named fields of a report are the first value of each.
template <typename T, typename Records>
const T* FirstOf(const Records& records) {
  for (const auto& record : records) {
    if (const T* found = std::get_if<T>(&record)) return found;
  }
  return nullptr;
}

}  // namespace vantrel
