// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace vantrel {

// The read options of the Options page, with the window's defaults. Passes
// and operations read them through the reference they were given, at the
// moment each one matters, so that an option changed while a pass hands back
// to the event loop counts from then on.
struct ReadOptions {
  bool continue_series = true;  // go on with the next file of the source series
  bool fast_check = true;       // a Read EVO pass stops after about 300 MB
  bool count_frames = true;
  bool details = true;  // first time stamps and header reports in the log
};

}  // namespace vantrel
