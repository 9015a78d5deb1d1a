// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Options.h"
#include "engine/Run.h"
#include "engine/Selection.h"
#include "engine/VobSub.h"
#include "host/Roles.h"

namespace vantrel {

struct AppState;

// The label of each selectable slot: the middle part of its output's name.
struct Labels {
  std::array<std::string, 2> video;
  std::array<std::string, 16> audio;
  std::array<std::string, 16> subpicture;
};

// The extensions of the output files, with the window's defaults.
struct Extensions {
  std::string video = "mpv";
  std::string audio = "mpa";
  std::string subpicture = "sup";
};

// How the subpicture slots are written: .sup records (each unit after "SP",
// its PTS and four zero bytes), or a VobSub pair per slot (engine/VobSub.h):
// LABEL.idx and LABEL.sub in place of LABEL.sup.
enum class SubpictureFormat { Sup, VobSub };

// What Demux writes: the series it reads, the slots it writes and what their
// files are called, and the folder they go to.
struct DemuxJob {
  SourceSeries series;
  Selection selection;
  Labels labels;
  Extensions extensions;
  std::string output_folder;  // empty: the working directory
  // A chapter file to write beside the streams (a title's, as Matroska XML),
  // named by ChapterFileName; created, logged and closed with the streams'
  // files, and written before the pass.
  std::optional<std::string> chapters;
  SubpictureFormat subpicture_format = SubpictureFormat::Sup;
  // VobSub: the language of each subpicture slot's .idx file (ISO 639-1;
  // empty for none) and the picture size it gives.
  std::array<std::string, 16> subpicture_languages;
  int picture_width = 1920;
  int picture_height = 1080;
};

// The PTS of the first payload of each video and audio slot in one file of
// the series.
struct FileFirstPts {
  std::array<std::optional<uint32_t>, 2> video;
  std::array<std::optional<uint32_t>, 16> audio;
};

struct DemuxResult {
  std::vector<std::string> outputs;  // the files created, in order
  std::array<int32_t, 2> frame_count{};
  bool cancelled = false;
  // VobSub: the units written of each subpicture slot, in order, and the
  // first time stamps of each file read.
  std::array<std::vector<VobSubEntry>, 16> units;
  std::vector<FileFirstPts> files;
};

// Demux: writes the payload of every selected slot into its own file, named
// by OutputFileName, over every file of the series. The subpicture records,
// and the times of the VobSub index, count from the smallest first PTS of the
// Read EVO before.
// Throws Error on a file error; every file it opened is closed by then.
DemuxResult Demux(AppState& state, const DemuxJob& job, const ReadOptions& options,
                  const Reporter& report, OutputWatcher* watcher = nullptr);

// Output file name of a slot: the base name, "." the slot's label, "." the
// kind's extension, in the output folder (InFolder). The label is taken
// through FileNameText, so a label from a playlist can never lead the file out
// of the folder.
std::string OutputFileName(const std::string& folder, const std::string& base_name,
                           const std::string& label, const std::string& extension);

// The chapter file that Demux writes beside the streams: the base name and
// ".chapters.xml", in the output folder.
std::string ChapterFileName(const std::string& folder, const std::string& base_name);

}  // namespace vantrel
