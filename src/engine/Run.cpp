// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/Run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "engine/FileNames.h"

namespace vantrel {

// ["/x/FEATURE_1.EVO", "/x/FEATURE_2.EVO"] joins to "FEATURE_1_FEATURE_2".
SourceSeries SourceSeries::Of(std::vector<std::string> files) {
  SourceSeries series;
  for (std::size_t k = 0; k < files.size(); ++k) {
    if (k > 0) series.base_name += "_";
    series.base_name += CutExt(NamePart(files[k]));
  }
  // A single file is never shortened, however long its name.
  if (files.size() > 1 && series.base_name.size() > SourceSeries::kMaxBaseName) {
    const std::string others = "_and_" + std::to_string(files.size() - 1) + "_more";
    std::string first = CutExt(NamePart(files.front()));
    if (first.size() + others.size() > SourceSeries::kMaxBaseName) {
      // With 27 files, others is "_and_26_more" (12 bytes) and keep is 179; the loop backs off
      // over UTF-8 continuation bytes so the cut falls at a character's start.
      std::size_t keep = SourceSeries::kMaxBaseName - others.size();
      while (keep > 0 && (static_cast<uint8_t>(first[keep]) & 0xC0) == 0x80) --keep;
      first.resize(keep);
    }
    // The note gives the length of the joined name before it is replaced.
    series.note =
        "The names of the " + std::to_string(files.size()) +
        " files joined would make a base name of " + std::to_string(series.base_name.size()) +
        " bytes, too long for file names: the outputs are named after " + first + others + ".";
    series.base_name = first + others;
  }
  // The files are moved in last, after their names have been used.
  series.files = std::move(files);
  return series;
}

SourceSeries FollowOnSeries(const std::string& source, bool continue_series) {
  std::vector<std::string> files = {source};
  if (continue_series) {
    std::string follow_on = getsecond(source);
    if (!follow_on.empty()) files.push_back(std::move(follow_on));
  }
  return SourceSeries::Of(std::move(files));
}

// Every output is closed, even after one fails; a close error is dropped here because the run
// already ends by another way.
RunFiles::~RunFiles() {
  source_.Close();
  for (OutputFile& out : outputs_) {
    try {
      out.Close();
    } catch (...) {
    }
  }
}

InputFile& RunFiles::OpenSource(const std::string& path) {
  // Writes handed over before this point are waited for, so their failure is reported before the
  // next source is opened.
  behind_.Settle();
  source_.Close();
  source_.Open(path);
  // A read error on the new source waits for the write in flight, keeping the order a run that
  // writes by itself would show.
  source_.SettleBeforeErrors(&behind_);
  sources_.push_back({path, source_.Size()});
  return source_;
}

std::vector<OutputFile*> RunFiles::CreateOutputs(const std::vector<std::string>& paths,
                                                 const SourceSeries& series,
                                                 const Reporter& report) {
  // All paths are checked before any output is opened, so a refusal leaves no file made or
  // emptied.
  for (const std::string& path : paths) {
    // The source is locked, so an output over it would be refused at the
    // open anyway; the further files are not open yet. One check for all,
    // with the text that the lock gives.
    for (const std::string& file : series.files) {
      if (IsSameFile(path, file)) {
        // The text of EWOULDBLOCK is the one the lock on an open source gives, so both ways of
        // refusal read alike.
        throw Error("Cannot create file \"" + path + "\". " + std::strerror(EWOULDBLOCK));
      }
    }
  }
  RefuseIrregularFiles(series);

  std::vector<OutputFile*> made;
  try {
    for (const std::string& path : paths) {
      // The file is added to `made` before Open, so the catch below also reaches the one whose
      // Open failed.
      made.push_back(&outputs_.emplace_back());
      made.back()->Open(path);
    }
    if (!series.note.empty() && !paths.empty()) report.log(series.note);
    // Emptying begins only after every Open has succeeded, so a refused output leaves the others'
    // contents whole.
    for (std::size_t k = 0; k < paths.size(); ++k) {
      made[k]->Empty();
      made[k]->WriteBehindBy(behind_);
      report.log("Creating " + paths[k]);
      created_.push_back(paths[k]);
      if (watcher_ != nullptr) watcher_->OutputCreated(paths[k]);
    }
  } catch (...) {
    // Discard removes the files that this run's Open created; files that were there before keep
    // their contents, as none was emptied yet.
    for (OutputFile* out : made) out->Discard();
    throw;
  }
  return made;
}

Reporter RunFiles::Settling(const Reporter& report) {
  // Each call builds a new roles object in roles_, in place of the one made before.
  return Reporter(roles_.emplace(behind_, report));
}

void RunFiles::SettlingRoles::log(const std::string& text) {
  behind_.Settle();
  report_.log(text);
}

void RunFiles::SettlingRoles::slog(const std::string& text, int panel) {
  behind_.Settle();
  report_.slog(text, panel);
}

void RunFiles::SettlingRoles::HandBack() {
  behind_.Settle();
  report_.HandBack();
}

void RunFiles::SettlingRoles::Repaint() {
  behind_.Settle();
  report_.Repaint();
}

// Also called as a pass unwinds: it waits for nothing.
void RunFiles::SettlingRoles::SetCancelEnabled(bool enabled) {
  report_.SetCancelEnabled(enabled);
}

// All outputs are closed before the first error, in their order, is raised.
void RunFiles::Close() {
  source_.Close();
  std::string error;
  for (OutputFile& out : outputs_) {
    try {
      out.Close();
    } catch (const std::exception& e) {
      if (error.empty()) error = e.what();
    }
  }
  if (!error.empty()) throw Error(error);
}

void RefuseIrregularFiles(const SourceSeries& series) {
  // Counting starts at 1: the first file is checked by InputFile::Open itself, and a missing file
  // is passed over for its own open to report.
  for (std::size_t k = 1; k < series.files.size(); ++k) {
    struct stat st {};
    const std::string& file = series.files[k];
    if (file.empty() || ::stat(file.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode)) throw Error(NotRegularFileMessage(file));
  }
}

void ContinueSeries(RunFiles& files, const SourceSeries& series, const AppState& state,
                    const ReadOptions& options, const Reporter& report, const std::string& status,
                    const std::function<void(InputFile&)>& pass) {
  for (std::size_t k = 1; k < series.files.size(); ++k) {
    // Both are read again before each file, so a change made while a pass hands back to the event
    // loop counts from the next file on.
    if (!options.continue_series || state.cancel_requested) return;
    const std::string& file = series.files[k];
    InputFile& source = files.OpenSource(file);
    report.log("Continue on " + NamePart(file));
    report.slog(status + NamePart(file), 0);
    pass(source);
  }
}

// The division cuts down to whole mebibytes: 1,572,864 bytes shows 1.
std::string FileSizeLine(int64_t size) {
  return "File size: " + std::to_string(size / (1024 * 1024)) + " Mbytes.";
}

void LogDone(const Reporter& report) {
  report.log("Done.");
  report.log("");
  report.slog("Ready", 0);
  // Panel 1, the progress text, is emptied.
  report.slog("", 1);
}

}  // namespace vantrel
