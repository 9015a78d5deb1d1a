/*
 * Keeps AppState's names in step with the host's two path fields. EVOadj derives the source's
 * name, base name and folder, and points the playlist at the sibling "ADV_OBJ/" folder when the
 * source sits in "HVDVD_TS/". XPLadj derives the playlist's name and folder, and points SourceDir
 * back the other way.
 */
#include "engine/AppState.h"
#include "host/Host.h"
#include "operations/FileNames.h"

namespace vantrel {

namespace {
constexpr char kPlaylistName[] = "VPLST000.XPL";
constexpr char kSourceFolder[] = "HVDVD_TS/";
constexpr char kPlaylistFolder[] = "ADV_OBJ/";

// Case-sensitive; the size check keeps the subtraction from wrapping when tail is longer than
// text.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

void EVOadj(AppState& state, Host& host) {
  const std::string source = host.SourcePath();
  host.SetButtonEnabled(Button::ReadEvo, !source.empty());
  state.SourceName = NamePart(source);
  state.OutputBaseName = CutExt(state.SourceName);
  state.SourceDir = FolderPart(source);
  host.SetSourceDialogFolder(state.SourceDir);
  // The field gets only the bare file name unless the folder test below matches.
  host.SetPlaylistPath(kPlaylistName);
  const std::string folder = kSourceFolder;
  if (EndsWith(state.SourceDir, folder)) {
    // For example, "X/HVDVD_TS/" becomes "X/ADV_OBJ/" by cutting the folder's length off the end.
    state.PlaylistDir =
        state.SourceDir.substr(0, state.SourceDir.size() - folder.size()) + kPlaylistFolder;
    state.PlaylistName = kPlaylistName;
    host.SetPlaylistDialog(state.PlaylistDir, kPlaylistName);
    host.SetPlaylistPath(state.PlaylistDir + state.PlaylistName);
  }
  // Outside the branch above, PlaylistName keeps its earlier value, and that value decides Read
  // XPL.
  host.SetButtonEnabled(Button::ReadXpl, !state.PlaylistName.empty());
}

void XPLadj(AppState& state, Host& host) {
  const std::string playlist = host.PlaylistPath();
  state.PlaylistName = NamePart(playlist);
  state.PlaylistDir = FolderPart(playlist);
  host.SetButtonEnabled(Button::ReadXpl, !state.PlaylistName.empty());
  const std::string folder = kPlaylistFolder;
  if (EndsWith(state.PlaylistDir, folder)) {
    state.SourceDir =
        state.PlaylistDir.substr(0, state.PlaylistDir.size() - folder.size()) + kSourceFolder;
    host.SetSourceDialogFolder(state.SourceDir);
  }
}

}  // namespace vantrel
