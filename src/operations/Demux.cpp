// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/Demux.h"

#include <span>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "engine/FileNames.h"
#include "engine/Scanner.h"
#include "engine/StreamOutput.h"
#include "operations/Frames.h"

namespace vantrel {

std::string OutputFileName(const std::string& folder, const std::string& base_name,
                           const std::string& label, const std::string& extension) {
  const std::string name = base_name + "." + FileNameText(label) + "." + extension;
  // Only empty parts give "..", which names the folder above.
  return InFolder(folder, name == ".." ? FileNameText(name) : name);
}

std::string ChapterFileName(const std::string& folder, const std::string& base_name) {
  return InFolder(folder, base_name + ".chapters.xml");
}

namespace {

// Makes the output of every selected slot, in the order video 0-1, audio
// 0-15, subpicture 0-15, then the chapter file, which is written at once. The
// set stays fixed for the whole run: the pass writes only to these files.
SlotOutputs CreateSlotOutputs(RunFiles& files, const DemuxJob& job, const Reporter& report) {
  struct Group {
    const bool* selected;
    const std::string* labels;
    OutputFile** files;
    std::size_t count;
    const std::string& extension;
  };
  SlotOutputs outputs;
  const Group groups[] = {
      {job.selection.video.data(), job.labels.video.data(), outputs.video.data(), 2,
       job.extensions.video},
      {job.selection.audio.data(), job.labels.audio.data(), outputs.audio.data(), 16,
       job.extensions.audio},
      {job.selection.subpicture.data(), job.labels.subpicture.data(), outputs.subpicture.data(), 16,
       job.extensions.subpicture},
  };
  std::vector<std::string> paths;
  std::vector<OutputFile**> places;
  for (const Group& g : groups) {
    for (std::size_t slot = 0; slot < g.count; ++slot) {
      if (!g.selected[slot]) continue;
      paths.push_back(
          OutputFileName(job.output_folder, job.series.base_name, g.labels[slot], g.extension));
      places.push_back(&g.files[slot]);
    }
  }
  if (job.chapters) paths.push_back(ChapterFileName(job.output_folder, job.series.base_name));
  const std::vector<OutputFile*> made = files.CreateOutputs(paths, job.series, report);
  for (std::size_t k = 0; k < places.size(); ++k) *places[k] = made[k];
  if (job.chapters) {
    const std::string& text = *job.chapters;
    made.back()->Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  return outputs;
}

}  // namespace

DemuxResult Demux(AppState& state, const DemuxJob& job, const ReadOptions& options,
                  const Reporter& report, OutputWatcher* watcher) {
  const SourceSeries& series = job.series;
  if (series.files.empty()) throw Error("No source file to read");
  state.frame_count = {0, 0};

  const std::string& first = series.files.front();
  report.log("Opening file " + NamePart(first));
  report.slog("Opening", 0);
  RunFiles files(watcher);
  InputFile& source = files.OpenSource(first);
  report.log(FileSizeLine(source.Size()));
  const SlotOutputs outputs = CreateSlotOutputs(files, job, report);
  const Reporter shown = files.Settling(report);
  shown.slog("Demuxing " + NamePart(first), 0);
  auto pass = [&](InputFile& file) {
    demux(state, file, ScanMode::Demux, options, shown, &outputs);
  };
  pass(source);
  ContinueSeries(files, series, state, options, shown, "Demuxing ", pass);
  files.Close();

  DemuxResult result;
  result.outputs = files.Created();
  result.frame_count = state.frame_count;
  result.cancelled = state.cancel_requested;
  LogDone(report);
  FrameReport(state.frame_count, FrameRate::Rounded, report);
  return result;
}

}  // namespace vantrel
