// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// vantrel-cli's help texts, also the source of its manual page: each
// command's text around the help lines of its options (cli/Options.h).

#include <optional>
#include <string>

#include "cli/Arguments.h"

namespace vantrel {

// The help of a command, or without one the program's: what `--help`
// prints.
std::string HelpText(std::optional<Command> command);

// The usage lines of a command (or of the program) and where to read more:
// what follows a usage error on stderr.
std::string UsageHint(std::optional<Command> command);

}  // namespace vantrel
