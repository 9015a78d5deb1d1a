// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QPixmap>

namespace vantrel {

// The window's "HD DVD" badge, drawn here: a dark rounded plate, "HD" in a
// light box and "DVD" beside it, on a transparent background.
QPixmap HdDvdBadge(int width = 125, int height = 31);

// The square program icon in the same colours.
QPixmap ProgramIcon(int size);

}  // namespace vantrel
