// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/SampleDisc.h"

#include <filesystem>

namespace vantrel::fixture {

// The build's copy is checked through its FEATURE_1.EVO alone; when that is absent nothing is
// copied and "" comes back.
std::string CopySampleDisc(const TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path disc = std::string(VANTREL_BINARY_DIR) + "/samples/disc";
  if (!fs::exists(disc / "HVDVD_TS/FEATURE_1.EVO")) return {};
  fs::copy(disc, dir.Path() + "/disc", fs::copy_options::recursive);
  return dir.Path() + "/disc/HVDVD_TS/FEATURE_1.EVO";
}

// Unlike CopySampleDisc, this returns the copied folder rather than a file in it, and the presence
// check is on CONCERT_2.EVO.
std::string CopyConcertDisc(const TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path disc = std::string(VANTREL_BINARY_DIR) + "/samples/concert";
  if (!fs::exists(disc / "HVDVD_TS/CONCERT_2.EVO")) return {};
  fs::copy(disc, dir.Path() + "/concert", fs::copy_options::recursive);
  return dir.Path() + "/concert";
}

namespace {

// A function-local static: one folder per process, made on first use and removed with its contents
// by TempDir's destructor when the process ends.
const TempDir& PlaylistFolder() {
  static const TempDir folder;
  return folder;
}

}  // namespace

// The lambda runs once, so every call returns the same copy and copy_file never meets a file it
// made before.
const std::string& SamplePlaylist() {
  static const std::string path = [] {
    namespace fs = std::filesystem;
    const std::string copy = PlaylistFolder().File("samples/VPLST000.XPL");
    fs::create_directories(PlaylistFolder().File("samples"));
    fs::copy_file(std::string(VANTREL_SOURCE_DIR) + "/samples/VPLST000.XPL", copy);
    return copy;
  }();
  return path;
}

// Calling this first creates the folder but not the playlist; the copy appears only when
// SamplePlaylist is called.
std::string SamplePlaylistRoot() {
  return PlaylistFolder().Path();
}

}  // namespace vantrel::fixture
