// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A VobSub pair rewritten as a Matroska file of one VobSub track, through
// FFmpeg's libavformat (its VobSub reader and its Matroska writer), for
// mkvmerge to read.
//
// mkvmerge reads a VobSub pair itself, but its reader takes the first two
// bytes of every unit for the unit's size and rewrites them: HD DVD's units
// with 32-bit offsets begin with two zero bytes and lose their ends. Out of
// a Matroska file mkvmerge copies each unit as it is, and so does
// libavformat on the way in: the units reach the made file byte for byte,
// at the times of the .idx file.

#include <string>

namespace vantrel {

// Writes `output`, a Matroska file with the one stream of the VobSub pair
// whose .idx file is `idx` (its .sub file beside it): the index's header as
// the track's private data, every unit as a block at its time. Throws Error
// with FFmpeg's reason (a sentence) when the pair cannot be read or the file
// cannot be written; a partly written `output` is the caller's to remove.
void VobSubToMatroska(const std::string& idx, const std::string& output);

}  // namespace vantrel
