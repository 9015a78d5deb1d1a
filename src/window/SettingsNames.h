// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Names of the values in the settings file, all at its top level.
namespace vantrel::settings {

inline constexpr char kWindowState[] = "WindowState";  // 0 normal, 1 minimised, 2 maximised
inline constexpr char kTop[] = "Top";                  // outer top edge, screen pixels
inline constexpr char kLeft[] = "Left";                // outer left edge, screen pixels
inline constexpr char kWidth[] = "Width";              // outer width
inline constexpr char kHeight[] = "Height";            // outer height
inline constexpr char kTreeWidth[] = "TreeWidth";      // width of the playlist tree
inline constexpr char kAudioExt[] = "AudioExt";
inline constexpr char kVideoExt[] = "VideoExt";
inline constexpr char kSubExt[] = "SubExt";
inline constexpr char kWorkdir[] = "Workdir";  // output folder as typed
inline constexpr char kEVOdir[] = "EVOdir";    // folder of the last source
inline constexpr char kXPLdir[] = "XPLdir";    // folder of the last playlist
inline constexpr char kContinue[] = "Continue";
inline constexpr char kFastCheck[] = "FastCheck";
inline constexpr char kCountFrames[] = "CountFrames";
inline constexpr char kDetails[] = "Details";

// The settings file: organisation folder and application name under the
// user's configuration folder.
inline constexpr char kOrganisation[] = "Thistlegate Software";
inline constexpr char kApplication[] = "Vantrel";

}  // namespace vantrel::settings
