/*
 * Holds the steps that the stream operations share. BaseNameWithFollowOn names outputs after the
 * source and its follow-on file, and fills the follow_on path that CreateOutputs checks and
 * ContinueWithFollowOn opens for a second pass. Outputs are created and guarded before anything is
 * written, and the closing and frame-count log lines are written here too.
 */
#include "operations/Common.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "engine/Format.h"
#include "host/Host.h"
#include "operations/FileNames.h"

namespace vantrel {

std::string BaseNameWithFollowOn(const AppState& state, Host& host, std::string& follow_on) {
  std::string base = CutExt(state.SourceName);
  // Cleared first, so the caller gets "" whenever the option is off or there is no follow-on file.
  follow_on.clear();
  if (host.ContinueOption()) {
    follow_on = getsecond(host.SourcePath());
    if (!follow_on.empty()) base += "_" + CutExt(NamePart(follow_on));
  }
  return base;
}

void ContinueWithFollowOn(AppState& state, Host& host, const std::string& follow_on,
                          const std::string& status, const std::function<void()>& pass) {
  // The option and CancelRequested are read again after the first pass, so a cancel or an unticked
  // option skips the follow-on file.
  if (!host.ContinueOption() || state.CancelRequested || follow_on.empty()) return;
  state.SourceStream.Close();
  state.SourceStream.Open(follow_on);
  host.log("Continue on " + NamePart(follow_on));
  host.slog(status + NamePart(follow_on), 0);
  pass();
}

void RefuseIrregularFollowOn(const std::string& follow_on) {
  struct stat st {};
  if (follow_on.empty() || ::stat(follow_on.c_str(), &st) != 0) return;
  if (!S_ISREG(st.st_mode)) throw Error(NotRegularFileMessage(follow_on));
}

void CreateOutputs(const std::vector<PlannedOutput>& outputs, const std::string& source,
                   const std::string& follow_on, Host& host) {
  for (const PlannedOutput& out : outputs) {
    // The source is locked, so an output over it would be refused at the
    // open anyway; the follow-on file is not open yet. One check for both,
    // with the text that the lock gives.
    if (IsSameFile(out.path, source) || (!follow_on.empty() && IsSameFile(out.path, follow_on))) {
      throw Error("Cannot create file \"" + out.path + "\". " + std::strerror(EWOULDBLOCK));
    }
  }
  RefuseIrregularFollowOn(follow_on);

  // An exception from any Open, Empty, log or OutputCreated call discards every planned output,
  // even unopened ones, and is rethrown unchanged.
  auto discard_all = [&outputs] {
    for (const PlannedOutput& out : outputs) out.file->Discard();
  };
  try {
    // All opens come before any Empty, so a failed open leaves existing files' contents untouched.
    for (const PlannedOutput& out : outputs) out.file->Open(out.path);
    for (const PlannedOutput& out : outputs) {
      out.file->Empty();
      host.log("Creating " + out.path);
      host.OutputCreated(out.path);
    }
  } catch (...) {
    discard_all();
    throw;
  }
}

std::string FileSizeLine(int64_t size) {
  // Integer division floors to whole mebibytes: 5,242,879 bytes reports 4.
  return "File size: " + std::to_string(size / (1024 * 1024)) + " Mbytes.";
}

bool FrameReport(const AppState& state, Host& host, FrameRate rate) {
  bool any = false;
  for (int slot = 0; slot < 2; ++slot) {
    const int32_t n = state.FrameCount[slot];
    if (n <= 0) continue;
    // In extended precision, then rounded to a double of days.
    const long double days_exact =
        rate == FrameRate::Exact ? n / 24000.0L * 1001.0L / 86400.0L : n / 23.976L / 86400.0L;
    const double days = static_cast<double>(days_exact);
    host.log(std::to_string(n) + " frames (" + FormatTimeOfDay(days) +
             " s) count in video stream " + std::to_string(slot) + ".");
    any = true;
  }
  return any;
}

void LogDone(Host& host) {
  host.log("Done.");
  host.log("");
  host.slog("Ready", 0);
  host.slog("", 1);
}

}  // namespace vantrel
