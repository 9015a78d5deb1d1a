// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What a front end needs to run Vantrel: one header.
//
// A front end keeps an AppState for as long as it runs and plays the roles of
// host/Roles.h (log, status, event loop, Cancel control). It runs an
// operation by calling it with values and gets its result as data:
//
//   ReadEvo(state, series, options, report)   operations/ReadEvo.h
//   Demux(state, job, options, report)        operations/Demux.h
//   ReadXpl(state, job, report)               playlist/Xpl.h
//   Rebuild(state, job, options, report)      rebuild/Rebuild.h
//   MakeMatroska(state, request, options, report)   operations/Matroska.h
//   ReadSource(state, request, report, hooks)  operations/ReadSource.h: a
//       source or a disc's title read, labelled and ticked, as every
//       operation on streams begins
//
// A disc's titles come from its playlist model (playlist/PlaylistModel.h):
// OpenDisc and MakeTitleRun (operations/Title.h) turn a title into the
// source series, labels and chapters of a run; TitlesJson, ChapterFile and
// ReadJson are the reports for programs, DelayTooltip and SeriesStreams
// (operations/StreamTimes.h) the delays against the video.
//
// Each operation owns the files it opens and closes them when it ends,
// however it ends; an error reaches the caller as an Error with the text to
// show. The stream selection follows the rules of operations/Rules.h; the
// window keeps its controls in a Controls model (operations/Controls.h),
// whose handlers run the operations as the buttons do.

#include "engine/AppState.h"
#include "engine/Error.h"
#include "engine/Options.h"
#include "engine/Run.h"
#include "engine/Selection.h"
#include "host/Roles.h"
#include "operations/Chapters.h"
#include "operations/Controls.h"
#include "operations/EveryTitle.h"
#include "operations/Demux.h"
#include "operations/Matroska.h"
#include "operations/MatroskaJson.h"
#include "operations/MatroskaSubtitles.h"
#include "operations/ReadEvo.h"
#include "operations/ReadJson.h"
#include "operations/Rules.h"
#include "operations/StreamTimes.h"
#include "operations/ReadSource.h"
#include "operations/Title.h"
#include "operations/TitlesJson.h"
#include "playlist/Xpl.h"
#include "rebuild/Rebuild.h"
