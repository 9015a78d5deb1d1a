// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What mkvmerge is told when it makes a job's Matroska file, and how.
//
// Names from the playlist and from file names must reach mkvmerge as values
// only. On its command line mkvmerge reads "@NAME" anywhere as a file of
// further options, and the length of the list is limited; so every argument
// goes into its JSON option file, where a value beginning with '@' is taken
// as it is, and the command line holds only "@options.json". mkvmerge runs
// in the run's private folder: the file it makes and the chapter file are
// named relative to it, every source by its absolute path, so no file
// argument begins with '-', '+', '(', ')' or '@'. A source whose path is no
// valid UTF-8, which JSON cannot carry, is named by a symbolic link made to
// it in the private folder ("source-N" and the file's extension).
//
// Track names and languages go in as "ID:TEXT", which no option begins with.
// The segment title is the one free value: mkvmerge takes its own global
// options ("-o", "--redirect-output", ...) wherever they stand, even as the
// value of --title, so a title beginning with '-' is not given to mkvmerge
// but set afterwards by mkvpropedit ("--set title=TEXT").

#include <string>
#include <string_view>
#include <vector>

#include "operations/Matroska.h"
#include "operations/MatroskaSync.h"

namespace vantrel {

// The option file that mkvmerge and mkvpropedit read, in their working
// folder: the command line is "@" and this name.
inline constexpr char kOptionFileName[] = "options.json";
// The option file of the probe mux, which runs beside the mux of the file.
inline constexpr char kProbeOptionFileName[] = "probe-options.json";
// The file mkvmerge makes there; always ".mkv": mkvmerge would take a name
// ending in ".webm" as a wish for WebM, which has no room for these codecs.
inline constexpr char kMadeFileName[] = "matroska.mkv";
inline constexpr char kChapterFileName[] = "chapters.xml";

// True when `text` is valid UTF-8.
bool IsUtf8(std::string_view text);

// How mkvmerge is to name source `index` (from 0) of the series: its
// absolute path, or, when that is no valid UTF-8, the name of the link that
// the run makes to it in its private folder ("source-1.EVO").
std::string SourceArgument(const std::string& source, std::size_t index);

// True when the title is set by mkvpropedit after the mux, not by mkvmerge.
bool TitleSetAfterwards(const std::string& title);

// mkvmerge's arguments for the job: `ids` holds each job track's id in each
// file, `sources` what SourceArgument gives for each file, `chapters` whether
// the chapter file kChapterFileName is written, `output` the name of the
// file mkvmerge writes in the private folder, `tweaks` what the sync check
// asks beyond the job (a probe of the first seconds, marks at the files'
// starts in place of the chapters, --sync per file and track).
std::vector<std::string> MkvmergeArguments(const MatroskaJob& job,
                                           const std::vector<std::vector<int>>& ids,
                                           const std::vector<std::string>& sources, bool chapters,
                                           const std::string& output = kMadeFileName,
                                           const MuxTweaks& tweaks = {});

// mkvpropedit's arguments that set the title of kMadeFileName.
std::vector<std::string> TitleArguments(const std::string& title);

// The JSON option file of `arguments`: an array of strings, in which any
// bytes that are no valid UTF-8 are replaced by U+FFFD.
std::string OptionFileText(const std::vector<std::string>& arguments);

}  // namespace vantrel
