// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/Demux.h"

#include <memory>
#include <span>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "engine/FileNames.h"
#include "engine/Scanner.h"
#include "engine/StreamOutput.h"
#include "engine/VobSub.h"
#include "operations/Frames.h"

namespace vantrel {

std::string OutputFileName(const std::string& folder, const std::string& base_name,
                           const std::string& label, const std::string& extension) {
  // The name is the base name, the label passed through FileNameText, and the extension, joined by
  // dots; only the label is changed, so the base name and the extension must already suit a file
  // name.
  const std::string name = base_name + "." + FileNameText(label) + "." + extension;
  // Only empty parts give "..", which names the folder above.
  return InFolder(folder, name == ".." ? FileNameText(name) : name);
}

std::string ChapterFileName(const std::string& folder, const std::string& base_name) {
  return InFolder(folder, base_name + ".chapters.xml");
}

namespace {

// The .idx file of each subpicture slot written as a VobSub pair.
using IndexFiles = std::array<OutputFile*, 16>;

// Makes the output of every selected slot, in the order video 0-1, audio
// 0-15, subpicture 0-15 (a VobSub pair: .idx, then .sub), then the chapter
// file, which is written at once. The set stays fixed for the whole run: the
// pass writes only to these files.
SlotOutputs CreateSlotOutputs(RunFiles& files, const DemuxJob& job, const Reporter& report,
                              IndexFiles& index_files) {
  // With VobSub every selected subpicture slot gets two paths, .idx then .sub, in place of one
  // file with the kind's extension.
  const bool vobsub = job.subpicture_format == SubpictureFormat::VobSub;
  struct Group {
    const bool* selected;
    const std::string* labels;
    OutputFile** files;
    std::size_t count;
    const std::string& extension;
  };
  SlotOutputs outputs;
  // One row per kind lets a single loop walk video, audio and subpicture; each count matches the
  // size of that kind's selection, label and file arrays (2, 16, 16).
  const Group groups[] = {
      {job.selection.video.data(), job.labels.video.data(), outputs.video.data(), 2,
       job.extensions.video},
      {job.selection.audio.data(), job.labels.audio.data(), outputs.audio.data(), 16,
       job.extensions.audio},
      {job.selection.subpicture.data(), job.labels.subpicture.data(), outputs.subpicture.data(), 16,
       job.extensions.subpicture},
  };
  // paths and places run in step, one place per path; the chapter path is pushed last with no
  // place, so it is the last created file and the copy loop below never reaches it.
  std::vector<std::string> paths;
  std::vector<OutputFile**> places;
  for (const Group& g : groups) {
    for (std::size_t slot = 0; slot < g.count; ++slot) {
      if (!g.selected[slot]) continue;
      // The subpicture row is recognised by its file array, which is the only row pointing into
      // outputs.subpicture.
      if (vobsub && g.files == outputs.subpicture.data()) {
        paths.push_back(
            OutputFileName(job.output_folder, job.series.base_name, g.labels[slot], "idx"));
        places.push_back(&index_files[slot]);
        paths.push_back(
            OutputFileName(job.output_folder, job.series.base_name, g.labels[slot], "sub"));
      } else {
        paths.push_back(
            OutputFileName(job.output_folder, job.series.base_name, g.labels[slot], g.extension));
      }
      places.push_back(&g.files[slot]);
    }
  }
  if (job.chapters) paths.push_back(ChapterFileName(job.output_folder, job.series.base_name));
  // The loop takes made[k] as the file of paths[k], so the files must come back in path order, one
  // per path.
  const std::vector<OutputFile*> made = files.CreateOutputs(paths, job.series, report);
  for (std::size_t k = 0; k < places.size(); ++k) *places[k] = made[k];
  if (job.chapters) {
    const std::string& text = *job.chapters;
    // The chapter text is written now, before any stream data, and the file is then left alone.
    made.back()->Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  return outputs;
}

// The .idx file of a slot: each unit's time from `base`, as the .sup records
// count it.
void WriteIndex(OutputFile& file, const DemuxJob& job, std::size_t slot,
                const std::vector<VobSubEntry>& units, uint32_t base) {
  VobSubIndexHead head;
  head.width = job.picture_width;
  head.height = job.picture_height;
  head.language = job.subpicture_languages[slot];
  std::vector<VobSubIndexLine> lines;
  for (const VobSubEntry& unit : units) {
    // The subtraction is unsigned, so a PTS below the base wraps instead of going negative;
    // dividing 90 kHz ticks by 90 gives milliseconds, e.g. pts 190000 with base 100000 gives 90000
    // ticks, so 1000.
    const uint32_t ticks = unit.pts - base;  // modulo 2^32, as the .sup records
    lines.push_back({static_cast<int64_t>(ticks) / 90, unit.filepos});
  }
  const std::string text = VobSubIndex(head, lines);
  file.Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

DemuxResult Demux(AppState& state, const DemuxJob& job, const ReadOptions& options,
                  const Reporter& report, OutputWatcher* watcher) {
  const SourceSeries& series = job.series;
  // An empty series is refused before any state is changed or any file is opened.
  if (series.files.empty()) throw Error("No source file to read");
  // The counts are zeroed so the result and the frame report cover this run alone.
  state.frame_count = {0, 0};

  const std::string& first = series.files.front();
  report.log("Opening file " + NamePart(first));
  report.slog("Opening", 0);
  RunFiles files(watcher);
  InputFile& source = files.OpenSource(first);
  report.log(FileSizeLine(source.Size()));
  // Every entry starts as null; a slot's entry is set only when it is written as a VobSub pair,
  // and the writer loop below relies on that.
  IndexFiles index_files{};
  SlotOutputs outputs = CreateSlotOutputs(files, job, report, index_files);
  // VobSub: the .sub file of a slot is written through its writer.
  std::array<std::unique_ptr<VobSubWriter>, 16> writers;
  for (std::size_t slot = 0; slot < writers.size(); ++slot) {
    if (index_files[slot] == nullptr) continue;
    // The demux pass writes such a slot through its sink, so the writer sees each unit and records
    // where it lands in the .sub file.
    writers[slot] = std::make_unique<VobSubWriter>(*outputs.subpicture[slot]);
    outputs.subpicture_sinks[slot] = writers[slot].get();
  }
  const Reporter shown = files.Settling(report);
  shown.slog("Demuxing " + NamePart(first), 0);
  DemuxResult result;
  auto pass = [&](InputFile& file) {
    for (auto& writer : writers) {
      // result.files gains an entry only after each file's pass, so its size is the index of the
      // file about to be read: 0 for the first file, then 1, and so on.
      if (writer) writer->SetFile(static_cast<int>(result.files.size()));
    }
    demux(state, file, ScanMode::Demux, options, shown, &outputs);
    // The first PTS values are read from state after each file, so each entry holds that file's
    // own values.
    result.files.push_back({state.demux_video_first_pts, state.demux_audio_first_pts});
  };
  pass(source);
  // The same pass runs for each further file of the series, so the writers and the file counter
  // stay in step.
  ContinueSeries(files, series, state, options, shown, "Demuxing ", pass);
  for (std::size_t slot = 0; slot < writers.size(); ++slot) {
    if (!writers[slot]) continue;
    // Each writer is finished before its entries are read, and the .idx files are written only
    // after every file has been read, timed from the smallest first PTS kept in state.
    writers[slot]->Finish();
    result.units[slot] = writers[slot]->Entries();
    WriteIndex(*index_files[slot], job, slot, result.units[slot], state.smallest_first_pts);
  }
  // Files are closed before the created list is taken, so the result names only files that have
  // been closed.
  files.Close();

  result.outputs = files.Created();
  result.frame_count = state.frame_count;
  result.cancelled = state.cancel_requested;
  LogDone(report);
  FrameReport(state.frame_count, FrameRate::Rounded, report);
  return result;
}

}  // namespace vantrel
