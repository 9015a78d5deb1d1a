// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A title's chapter marks as a file for a muxer: a Matroska chapter file
// (XML, as mkvmerge --chapters takes it) or OGM simple chapters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "playlist/PlaylistModel.h"

namespace vantrel {

enum class ChapterFormat { Matroska, Ogm };

// "matroska" or "ogm"; nothing for any other text.
std::optional<ChapterFormat> ParseChapterFormat(std::string_view text);

// Nanoseconds as "HH:MM:SS.nnnnnnnnn" (Matroska's ChapterTimeStart) and as
// "HH:MM:SS.mmm", rounded to the nearest millisecond (OGM chapters). Hours
// take more than two digits when they need them; a negative time counts as 0.
std::string MatroskaTime(int64_t ns);
std::string OgmTime(int64_t ns);

// The ISO 639-2 code that Matroska's ChapterLanguage wants (the bibliographic
// form, such as "ger" for "de") for an ISO 639-1 code in lower case; "und"
// for an empty or unknown code.
std::string Iso639_2(std::string_view iso639_1);

// The chapter file text of a title: each chapter's start and displayName,
// both languages from the playlist's default language ("und" without one).
// Throws Error "Title N has no chapters." for a title without any, since a
// Matroska edition needs at least one chapter.
std::string MatroskaChapters(const PlaylistTitle& title, const std::string& language);
std::string OgmChapters(const PlaylistTitle& title);
std::string ChapterFile(const PlaylistModel& model, const PlaylistTitle& title,
                        ChapterFormat format);

}  // namespace vantrel
