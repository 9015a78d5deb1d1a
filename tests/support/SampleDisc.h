// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "support/TempDir.h"

namespace vantrel::fixture {

// Copies the sample disc that the build made into dir/disc and returns the
// path of its FEATURE_1.EVO, or "" when the disc was not built. Sources are
// locked while an operation reads them, so tests running side by side each
// read their own copy.
std::string CopySampleDisc(const TempDir& dir);

// Copies the concert disc that the build made (vantrel-mksample --concert)
// into dir/concert and returns that folder, or "" when it was not built.
std::string CopyConcertDisc(const TempDir& dir);

// The sources' sample playlist (samples/VPLST000.XPL) copied into a folder of
// this process, as samples/VPLST000.XPL there: Vantrel locks a playlist while
// it reads it, so tests running side by side each read their own copy. The
// folder goes when the process ends.
const std::string& SamplePlaylist();
// The folder that holds that samples/ folder, where the playlist's disc is
// looked for.
std::string SamplePlaylistRoot();

}  // namespace vantrel::fixture
