// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// One clip of the sample disc, read, with its video and first audio stream
// ticked, as the job of a Matroska file in the folder "out".

#include <filesystem>
#include <string>

#include "engine/FileNames.h"
#include "operations/Api.h"
#include "operations/Matroska.h"
#include "support/RecordingHost.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel::fixture {

struct OneClip {
  TempDir dir;
  AppState state;
  RecordingHost host{state};
  ReadEvoResult found;
  MatroskaJob job;

  // Copies EPISODE_1.EVO of the sample disc to `clip_name` in dir; false
  // when the disc was not built.
  bool Make(const std::string& clip_name) {
    const std::string feature = CopySampleDisc(dir);
    if (feature.empty()) return false;
    const std::string clip = dir.File(clip_name);
    std::filesystem::copy_file(FolderPart(feature) + "EPISODE_1.EVO", clip);
    host.options.details = false;
    const SourceSeries series = SourceSeries::Of({clip});
    found = ReadEvo(state, series, host.options, host.Report());
    Selection selection;
    selection.video[0] = true;
    selection.audio[0] = true;
    job.series = series;
    job.tracks = MatroskaTracks(found.streams, selection, Labels{}, nullptr);
    std::filesystem::create_directories(dir.File("out"));
    job.output = dir.File("out/clip.mkv");
    host.Clear();
    return true;
  }
};

}  // namespace vantrel::fixture
