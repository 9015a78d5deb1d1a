#pragma once

#include <QString>

class TfMain;

// The user's settings file: "Thistlegate Software/Vantrel.ini" in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config).
QString SettingsFilePath();

// Loads every value present in the settings file into the window, in a fixed
// order, each applied at once. No file: nothing changes. Throws Error on a
// value that is not of its type ("Invalid data type for '%s'") or does not
// fit ("Failed to get data for '%s'"); the values before it stay applied.
void RegRead(TfMain& window, const QString& path);

// Saves the window's values; position and size only when the window is not
// maximised. Throws Error "Failed to set data for '%s'" naming the first
// value when the file cannot be written.
void RegWrite(TfMain& window, const QString& path);
