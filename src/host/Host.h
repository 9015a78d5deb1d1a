#pragma once

#include <string>
#include <vector>

namespace vantrel {

struct AppState;

enum class Kind { Video, Audio, Subpicture };
enum class Button { ReadEvo, ReadXpl, Demux, Rebuild, Cancel };
enum class Page { Status = 0, Video = 1, Audio = 2, Subpicture = 3, Xpl = 4, Options = 5 };

// Stream boxes shown per kind: video 0 to 7 (only 0 and 1 are ever enabled),
// audio 0 to 15, subpicture 0 to 15.
constexpr int SlotCount(Kind kind) {
  return kind == Kind::Video ? 8 : 16;
}

// The playlist tree: top-level nodes with their children, in order.
struct XplTree {
  struct Node {
    std::string text;
    std::vector<std::string> children;
  };
  std::vector<Node> nodes;
};

// Everything an operation takes from the window (the options, the selection,
// the labels, the paths) and gives back (log lines, status texts, the
// hand-back to the event loop, the enable states). The window and the CLI are
// two Hosts over the same operations.
class Host {
 public:
  virtual ~Host() = default;

  // --- inputs ---
  virtual std::string SourcePath() = 0;    // text of the source field
  virtual std::string PlaylistPath() = 0;  // text of the playlist field
  virtual bool ContinueOption() = 0;       // "Continue with second  EVO"
  virtual bool FastCheck() = 0;
  virtual bool CountFrames() = 0;
  virtual bool Details() = 0;
  virtual std::string OutputFolder() = 0;
  virtual std::string VideoExt() = 0;
  virtual std::string AudioExt() = 0;
  virtual std::string SubExt() = 0;

  // --- the stream selection ---
  virtual bool IsTicked(Kind kind, int slot) = 0;
  virtual bool IsSlotEnabled(Kind kind, int slot) = 0;
  virtual std::string Label(Kind kind, int slot) = 0;
  virtual void SetSlotEnabled(Kind kind, int slot, bool enabled) = 0;
  // Sets the tick only; callers use Tick() so the selection rule runs.
  virtual void SetTicked(Kind kind, int slot, bool ticked) = 0;
  virtual void SetLabel(Kind kind, int slot, const std::string& label) = 0;
  virtual void SetTooltip(Kind kind, int slot, const std::string& tooltip) = 0;

  // --- outputs ---
  virtual void log(const std::string& text) = 0;
  virtual void slog(const std::string& text, int panel) = 0;
  virtual void HandBack() = 0;  // serve the event loop once
  virtual void Repaint() = 0;   // repaint the window at once
  virtual void SetButtonEnabled(Button button, bool enabled) = 0;
  virtual bool IsButtonEnabled(Button button) = 0;
  virtual void ShowPage(Page page) = 0;
  // An operation created this output (it has just logged "Creating " and the
  // name); a front end that reports what a cancel left incomplete keeps it.
  virtual void OutputCreated(const std::string& /*path*/) {}

  // The two path fields and the file dialogs' remembered folders and names.
  virtual void SetSourcePath(const std::string& path) = 0;
  virtual void SetPlaylistPath(const std::string& path) = 0;
  virtual void SetSourceDialogFolder(const std::string& folder) = 0;
  virtual void SetPlaylistDialog(const std::string& folder, const std::string& file_name) = 0;

  // The playlist text box and tree.
  virtual void SetXplLines(const std::vector<std::string>& lines) = 0;
  virtual void SetXplTree(const XplTree& tree) = 0;
};

// Ticks or unticks a stream box and runs the selection-changed rule.
void Tick(Host& host, Kind kind, int slot, bool ticked);

// The selection reset: every box disabled, unticked, with its no-stream
// label; then the selection-changed rule.
void Resetcbs(Host& host);

// The selection-changed rule: Demux is enabled exactly when a box is ticked;
// for a source whose extension is ".EVO" (any case) Rebuild follows Demux.
void cbVideoClick(Host& host);

// After the source path changed: Read EVO's enable state, SourceName,
// OutputBaseName, SourceDir, and, for a source in a folder "HVDVD_TS/", the
// playlist "ADV_OBJ/VPLST000.XPL" beside it.
void EVOadj(AppState& state, Host& host);

// After the playlist path changed: PlaylistName, PlaylistDir, Read XPL's
// enable state, and, for a playlist in "ADV_OBJ/", SourceDir "HVDVD_TS/".
void XPLadj(AppState& state, Host& host);

// The label a reset gives a box of this kind.
const char* ResetLabel(Kind kind);

// The text of the error box: the message, with "." appended when its last
// character sorts after ".".
std::string ErrorBoxText(const std::string& message);

}  // namespace vantrel
