// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The user's settings file. It exchanges plain values with the window: the
// window applies what RegRead read and collects what RegWrite writes.

#include <QString>
#include <optional>

// The values the settings file keeps (SettingsNames.h names them); a value
// that is absent is left out.
struct SettingsValues {
  std::optional<int> window_state;  // 0 normal, 1 minimised, 2 maximised
  // The outer bounds, frame included, in screen pixels.
  std::optional<int> width, height, top, left;
  std::optional<int> tree_width;  // width of the playlist tree
  std::optional<QString> audio_ext, video_ext, sub_ext;
  std::optional<QString> workdir;  // output folder as typed
  std::optional<QString> evo_dir;  // folder of the last source
  std::optional<QString> xpl_dir;  // folder of the last playlist
  std::optional<bool> continue_series, fast_check, count_frames, details;
};

// "Thistlegate Software/Vantrel.ini" in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config).
QString SettingsFilePath();

// Reads every value present in the settings file into values, in a fixed
// order. No file: nothing is read. Throws Error on a value that is not of its
// type ("Invalid data type for '%s'") or does not fit ("Failed to get data
// for '%s'"); the values before it stay read.
void RegRead(const QString& path, SettingsValues& values);

// Writes the values present. Throws Error "Failed to set data for '%s'"
// naming the first value when the file cannot be written.
void RegWrite(const QString& path, const SettingsValues& values);
