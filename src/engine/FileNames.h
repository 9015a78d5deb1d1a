// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace vantrel {

// A path is a folder part and a name part, split after its last '/'. The
// folder part keeps the '/' (empty when there is none).
std::string NamePart(const std::string& path);
std::string FolderPart(const std::string& path);

// A file name in a folder: the folder, a '/' when it does not end in one,
// and the name. An empty folder: the name alone, in the working directory.
std::string InFolder(const std::string& folder, const std::string& name);

// The extension of a name or path: from its last '.' to the end, "." included,
// provided no '/' follows that '.'; otherwise empty.
std::string Extension(const std::string& name);

// The name without its extension.
std::string CutExt(const std::string& name);

// The follow-on file of a numbered series: FEATURE_1.EVO -> FEATURE_2.EVO in
// the same folder, when that file exists; otherwise the empty text. Only the
// first '_' of the name counts; the digit after it (0 to 8) is raised first,
// else the digit before it.
std::string getsecond(const std::string& path);

// A text made fit to stand in a file name, such as a stream label from a
// playlist: '/' and control characters (bytes 0x00 to 0x1F and 0x7F, and
// U+0080 to U+009F written in UTF-8) each become '_', and a text that would
// be "." or ".." becomes "_" or "__". Every other byte stays as it is.
std::string FileNameText(const std::string& text);

// ASCII letters to upper or lower case; other bytes unchanged.
std::string UpperAscii(std::string text);
std::string LowerAscii(std::string text);

}  // namespace vantrel
