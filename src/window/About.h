// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The About box (F1): what Vantrel is, its version, its licence and the keys
// of the window.

#include <QString>

class QWidget;

namespace vantrel::window {

QString AboutTitle();
QString AboutText();

// Opens the box over parent and returns at once; an operation that runs
// goes on meanwhile.
void OpenAboutBox(QWidget* parent);

}  // namespace vantrel::window
