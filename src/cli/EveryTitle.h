// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// vantrel-cli mkv DISC --all: the Matroska file of every title.

#include <nlohmann/json.hpp>
#include <vector>

#include "cli/Arguments.h"
#include "cli/CliHost.h"
#include "operations/Api.h"

namespace vantrel {

// Makes every title's file; a title not made is said on stderr as it is
// skipped. Then one summary line per title on stdout (with --json, the JSON
// array of TitleFileReports instead). Returns 1 when a title was not made or
// mkvmerge warned, else 0.
int RunEveryTitle(const Arguments& a, const ReadOptions& options, const ReadHooks& hooks,
                  AppState& state, CliHost& host, const Reporter& report);

}  // namespace vantrel
