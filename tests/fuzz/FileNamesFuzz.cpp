// SPDX-License-Identifier: GPL-2.0-or-later
// The file-name helpers on arbitrary names: the parts of a path add up to
// the path, and the follow-on file is either nothing or an existing file in
// the same folder, whose name differs from the source's in one digit.
#include <string>

#include "FuzzSupport.h"
#include "engine/File.h"
#include "engine/FileNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vantrel;
  using namespace vantrel::fuzz;
  static const bool files = [] {
    // Follow-on files for a few series, so getsecond finds some.
    for (const char* name :
         {"FEATURE_2.EVO", "PART2_A.EVO", "A_9.EVO", "_1.EVO", "X_12", "dir/B_3.vob", "9_x"}) {
      Scratch().Write(name, {});
    }
    return true;
  }();
  (void)files;

  const std::string text(reinterpret_cast<const char*>(data), size);
  VANTREL_FUZZ_CHECK(CutExt(text) + Extension(text) == text);
  VANTREL_FUZZ_CHECK(FolderPart(text) + NamePart(text) == text);
  VANTREL_FUZZ_CHECK(NamePart(text).find('/') == std::string::npos);
  VANTREL_FUZZ_CHECK(Extension(text).empty() || Extension(text)[0] == '.');
  VANTREL_FUZZ_CHECK(UpperAscii(text).size() == text.size());

  const std::string path = Scratch().Path() + "/" + text;
  const std::string next = getsecond(path);
  if (!next.empty()) {
    VANTREL_FUZZ_CHECK(IsExistingFile(next));
    VANTREL_FUZZ_CHECK(FolderPart(next) == FolderPart(path));
    const std::string a = NamePart(path), b = NamePart(next);
    // The same name with one digit raised by one (names are cut after 255
    // characters behind the '_').
    std::size_t differ = 0, k = 0;
    for (; k < std::min(a.size(), b.size()); ++k) {
      if (a[k] != b[k]) {
        ++differ;
        VANTREL_FUZZ_CHECK(a[k] >= '0' && a[k] <= '8' && b[k] == a[k] + 1);
      }
    }
    VANTREL_FUZZ_CHECK(differ == 1);
  }
  return 0;
}
