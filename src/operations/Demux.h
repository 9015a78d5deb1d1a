#pragma once

#include <string>

namespace vantrel {

struct AppState;
class Host;
enum class Kind;

// Demux: writes the payload of every ticked slot into its own file, named by
// OutputFileName, over the source and its follow-on file.
void bDemuxClick(AppState& state, Host& host);

// Output file name of a ticked slot: the output folder ('/' appended when
// missing) and the base name, "." the slot's label, "." the kind's extension.
// An empty folder: the base name alone leads, in the working directory. The
// label is taken through FileNameText, so a label from a playlist can never
// lead the file out of the folder.
std::string OutputFileName(const std::string& folder, const std::string& base_name,
                           const std::string& label, const std::string& extension);

}  // namespace vantrel
