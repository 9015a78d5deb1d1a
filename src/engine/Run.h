// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// One run of an operation: the files it reads in order, the guard that owns
// every file the run opens, and the steps that Read EVO, Demux and Rebuild
// share (making outputs, going on with the next file, the closing lines).

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/File.h"
#include "engine/Options.h"
#include "engine/WriteBehind.h"
#include "host/Roles.h"

namespace vantrel {

struct AppState;

// The files a run reads, in order, and the base name its outputs are named
// after: the names of the files without their extensions, joined by "_"
// (FEATURE_1.EVO and FEATURE_2.EVO: "FEATURE_1_FEATURE_2"). A file name
// holds at most 255 bytes, and an output adds its own part to the base name
// (".MLP.6ch.stream.04.Commentary.mpa", ".chapters.xml", ".mkv"): when the
// joined name of two or more files would be longer than kMaxBaseName bytes,
// the base name is the first file's name and the number of the others,
// "EPISODE_01_and_26_more" (the first name cut, at a character's start, to
// keep it within kMaxBaseName), and `note` says so.
struct SourceSeries {
  static constexpr std::size_t kMaxBaseName = 255 - 64;

  std::vector<std::string> files;
  std::string base_name;
  // Why base_name is not the joined name, for the log before the outputs
  // named after it are made; empty when it is the joined name.
  std::string note{};

  static SourceSeries Of(std::vector<std::string> files);
};

// The source and, when continue_series is on, its follow-on file (getsecond)
// if that exists.
SourceSeries FollowOnSeries(const std::string& source, bool continue_series);

// Told of each output the moment a run has created it (after its "Creating"
// line), so that a front end can say which files a stop left incomplete, and
// of the scratch files a run keeps while it works.
class OutputWatcher {
 public:
  virtual ~OutputWatcher() = default;
  virtual void OutputCreated(const std::string& path) = 0;
  // An output the run created is whole, although the run goes on (a Matroska
  // file before its subpictures are written): a stop later leaves it
  // complete.
  virtual void OutputComplete(const std::string& /*path*/) {}
  // The run keeps unfinished files in a private folder of its own until they
  // are whole; a front end that must end at once removes `files` and
  // `folder` first. ScratchGone: the folder is gone again.
  virtual void ScratchMade(const std::string& /*folder*/, const std::vector<std::string>& /*files*/) {
  }
  virtual void ScratchGone() {}
};

// A source file as a run read it.
struct SourceFile {
  std::string path;
  int64_t size = 0;
};

// The files of one operation run. Every source and output the run opens goes
// through it, and it closes all of them when it goes, however the run ends;
// outputs are closed with what they hold written out, and errors on that
// way out are not reported, since an error already ends the run. A run that
// ends well calls Close(), which reports the first failure.
//
// The outputs write behind the pass (engine/WriteBehind.h): their full
// buffers are written on a helper thread. What the run shows keeps the order
// of a run that writes by itself, as long as the run reports through
// Settling(): opening the next source, a read error, every line and every
// turn of the event loop come after the writes handed over before them.
class RunFiles {
 public:
  explicit RunFiles(OutputWatcher* watcher = nullptr) : watcher_(watcher) {}
  ~RunFiles();
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;

  // Opens the next source, closing the one before.
  InputFile& OpenSource(const std::string& path);
  InputFile& Source() { return source_; }
  // The sources opened so far, with their sizes when opened.
  const std::vector<SourceFile>& Sources() const { return sources_; }

  // Makes the outputs of the run, in the order given, before a pass writes:
  // 1. refuses an output that is a file of the series, through symbolic and
  //    hard links ("Cannot create file "<path>". Resource temporarily
  //    unavailable", as the lock on an open source says), and a further file
  //    of the series that is no regular file;
  // 2. opens every output, creating the missing ones and locking each;
  // 3. only then empties each in turn and logs "Creating " + its path: the
  //    one place where an output becomes known to the user (the series'
  //    note, when it has one, comes before these lines).
  // When an output cannot be opened, nothing has been emptied: the outputs
  // opened so far are closed, those that this run made are removed again, and
  // the error names the file. Returns the files, in the order of `paths`.
  std::vector<OutputFile*> CreateOutputs(const std::vector<std::string>& paths,
                                         const SourceSeries& series, const Reporter& report);
  // The outputs created, in order.
  const std::vector<std::string>& Created() const { return created_; }

  // The reporter a run uses once its outputs are made: each of its lines and
  // turns of the event loop first waits for the write in flight, and reports
  // its failure ("Stream write error") in their place.
  Reporter Settling(const Reporter& report);

  // Closes the source and every output; the first close error ("Stream write
  // error") is raised once all are closed, so a failed final write is never
  // passed off as done.
  void Close();

 private:
  // Settles before it passes anything on.
  class SettlingRoles final : public Log, public Status, public EventLoop, public CancelControl {
   public:
    SettlingRoles(WriteBehind& behind, const Reporter& report) : behind_(behind), report_(report) {}
    void log(const std::string& text) override;
    void slog(const std::string& text, int panel) override;
    void HandBack() override;
    void Repaint() override;
    void SetCancelEnabled(bool enabled) override;

   private:
    WriteBehind& behind_;
    Reporter report_;
  };

  WriteBehind behind_;  // before the files: it outlives them
  InputFile source_;
  std::vector<SourceFile> sources_;
  std::deque<OutputFile> outputs_;  // a deque: the files never move
  std::optional<SettlingRoles> roles_;
  std::vector<std::string> created_;
  OutputWatcher* watcher_;
};

// Refuses each further file of the series that is no regular file (a FIFO,
// a device), so that a run stops before it writes anything rather than after
// its first file.
void RefuseIrregularFiles(const SourceSeries& series);

// Goes on with the further files of the series, one after the other, as long
// as the continue option is still on and no cancel came: opens each in place
// of the one before, logs "Continue on NAME", shows status + NAME in panel 0
// and runs the pass over it.
void ContinueSeries(RunFiles& files, const SourceSeries& series, const AppState& state,
                    const ReadOptions& options, const Reporter& report, const std::string& status,
                    const std::function<void(InputFile&)>& pass);

// "File size: N Mbytes." for a size in bytes.
std::string FileSizeLine(int64_t size);

// The closing lines of an operation: "Done.", an empty line, "Ready", and
// an empty progress panel.
void LogDone(const Reporter& report);

}  // namespace vantrel
