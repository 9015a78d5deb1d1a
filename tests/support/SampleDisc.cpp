// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/SampleDisc.h"

#include <filesystem>

namespace vantrel::fixture {

std::string CopySampleDisc(const TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path disc = std::string(VANTREL_BINARY_DIR) + "/samples/disc";
  if (!fs::exists(disc / "HVDVD_TS/FEATURE_1.EVO")) return {};
  fs::copy(disc, dir.Path() + "/disc", fs::copy_options::recursive);
  return dir.Path() + "/disc/HVDVD_TS/FEATURE_1.EVO";
}

std::string CopyConcertDisc(const TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path disc = std::string(VANTREL_BINARY_DIR) + "/samples/concert";
  if (!fs::exists(disc / "HVDVD_TS/CONCERT_2.EVO")) return {};
  fs::copy(disc, dir.Path() + "/concert", fs::copy_options::recursive);
  return dir.Path() + "/concert";
}

}  // namespace vantrel::fixture
