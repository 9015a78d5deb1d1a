#include "operations/Demux.h"

#include <vector>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "engine/Scanner.h"
#include "host/Host.h"
#include "operations/Common.h"
#include "operations/FileNames.h"

namespace vantrel {

std::string OutputFileName(const std::string& folder, const std::string& base_name,
                           const std::string& label, const std::string& extension) {
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  const std::string name = base_name + "." + FileNameText(label) + "." + extension;
  // Only empty parts give "..", which names the folder above.
  return prefix + (name == ".." ? FileNameText(name) : name);
}

namespace {

// Plans the output of every ticked slot, in the order video 0-1, audio 0-15,
// subpicture 0-15, and makes them all. The set stays fixed for the whole
// operation: the pass writes only to these files.
void CreateSlotOutputs(AppState& state, Host& host, const std::string& folder,
                       const std::string& source, const std::string& follow_on) {
  struct Group {
    Kind kind;
    int count;
    OutputFile* files;
    std::string extension;
  };
  const Group groups[] = {
      {Kind::Video, 2, state.VideoOutput.data(), host.VideoExt()},
      {Kind::Audio, 16, state.AudioOutput.data(), host.AudioExt()},
      {Kind::Subpicture, 16, state.SubpictureOutput.data(), host.SubExt()},
  };
  std::vector<PlannedOutput> outputs;
  for (const Group& g : groups) {
    for (int slot = 0; slot < g.count; ++slot) {
      if (!host.IsTicked(g.kind, slot)) continue;
      outputs.push_back({&g.files[slot], OutputFileName(folder, state.OutputBaseName,
                                                        host.Label(g.kind, slot), g.extension)});
    }
  }
  CreateOutputs(outputs, source, follow_on, host);
}

// Closes the source and every output; the first close error is raised once
// all are closed, so a failed final write is never passed off as done.
void CloseFiles(AppState& state) {
  state.SourceStream.Close();
  std::string error;
  auto close = [&error](OutputFile& f) {
    try {
      f.Close();
    } catch (const std::exception& e) {
      if (error.empty()) error = e.what();
    }
  };
  for (auto& f : state.VideoOutput) close(f);
  for (auto& f : state.AudioOutput) close(f);
  for (auto& f : state.SubpictureOutput) close(f);
  if (!error.empty()) throw Error(error);
}

}  // namespace

void bDemuxClick(AppState& state, Host& host) {
  host.SetButtonEnabled(Button::Demux, false);
  host.SetButtonEnabled(Button::Rebuild, false);
  host.ShowPage(Page::Status);
  const std::string folder = host.OutputFolder();

  state.FrameCount = {0, 0};
  std::string follow_on;
  state.OutputBaseName = BaseNameWithFollowOn(state, host, follow_on);

  const std::string source = host.SourcePath();
  host.log("Opening file " + state.SourceName);
  host.slog("Opening", 0);
  try {
    state.SourceStream.Open(source);
    host.log(FileSizeLine(state.SourceStream.Size()));
    CreateSlotOutputs(state, host, folder, source, follow_on);
    host.slog("Demuxing " + NamePart(source), 0);
    auto pass = [&] { demux(state, host, ScanMode::Demux); };
    pass();
    ContinueWithFollowOn(state, host, follow_on, "Demuxing ", pass);
  } catch (...) {
    state.CloseAll();
    throw;
  }
  CloseFiles(state);

  LogDone(host);
  FrameReport(state, host, FrameRate::Rounded);
  host.SetButtonEnabled(Button::Demux, true);
  host.SetButtonEnabled(Button::Rebuild, true);
}

}  // namespace vantrel
