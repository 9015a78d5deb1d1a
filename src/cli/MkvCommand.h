#pragma once

// vantrel-cli mkv: a source with its follow-on file, or a disc's title, as
// one Matroska file made by mkvmerge.

namespace vantrel {

// True when the arguments name the mkv command.
bool IsMkvCommand(int argc, char** argv);

// Runs `vantrel-cli mkv ...` and returns the exit status: 0 done; 1 failed,
// or mkvmerge warned (the file is kept, the warnings are in the log); 2 bad
// usage; 130, 143, 129 after a stop signal.
int MkvMain(int argc, char** argv);

}  // namespace vantrel
