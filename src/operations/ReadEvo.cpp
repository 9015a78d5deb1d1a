#include "operations/ReadEvo.h"

#include "engine/AppState.h"
#include "engine/Scanner.h"
#include "host/Host.h"
#include "operations/Common.h"
#include "operations/FileNames.h"

namespace vantrel {

namespace {

std::string TwoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// Enables, ticks and labels every slot that holds a stream.
void UpdateSelection(const AppState& state, Host& host) {
  struct Group {
    Kind kind;
    int count;
    const StreamCode* codes;
    std::string (*name)(StreamCode);
  };
  const Group groups[] = {
      {Kind::Video, 2, state.Streams.VideoSlots.data(), VideoTypeName},
      {Kind::Audio, 16, state.Streams.AudioSlots.data(), AudioTypeName},
      {Kind::Subpicture, 16, state.Streams.SubpictureSlots.data(), SubTypeName},
  };
  for (const Group& g : groups) {
    for (int slot = 0; slot < g.count; ++slot) {
      const bool found = g.codes[slot] >= 0;
      host.SetSlotEnabled(g.kind, slot, found);
      Tick(host, g.kind, slot, found);
      if (found) {
        const std::string suffix =
            g.kind == Kind::Video ? "." + std::to_string(slot) : "." + TwoDigits(slot);
        host.SetLabel(g.kind, slot, g.name(g.codes[slot]) + suffix);
      }
    }
  }
}

}  // namespace

void bCheckClick(AppState& state, Host& host) {
  host.SetButtonEnabled(Button::ReadEvo, false);
  host.SetButtonEnabled(Button::Demux, false);
  host.SetButtonEnabled(Button::Rebuild, false);
  Resetcbs(host);
  host.ShowPage(Page::Status);

  state.FrameCount = {0, 0};
  state.SmallestFirstPts = 0xFFFFFFFF;
  std::string follow_on;
  state.OutputBaseName = BaseNameWithFollowOn(state, host, follow_on);

  const std::string source = host.SourcePath();
  host.log("Opening file " + state.SourceName);
  try {
    state.SourceStream.Open(source);
    RefuseIrregularFollowOn(follow_on);
    host.slog("Reading " + NamePart(source) + " ", 0);
    host.log(FileSizeLine(state.SourceStream.Size()));
    auto pass = [&] { demux(state, host, ScanMode::Scan); };
    pass();
    ContinueWithFollowOn(state, host, follow_on, "Reading ", pass);
  } catch (...) {
    state.SourceStream.Close();
    throw;
  }
  state.SourceStream.Close();

  UpdateSelection(state, host);
  LogDone(host);
  if (FrameReport(state, host, FrameRate::Exact)) host.log("");
  host.SetButtonEnabled(Button::ReadEvo, true);
  cbVideoClick(host);
}

}  // namespace vantrel
