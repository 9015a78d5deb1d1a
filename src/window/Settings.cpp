// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/Settings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <cstdint>
#include <optional>

#include "engine/Error.h"
#include "window/SettingsNames.h"

namespace s = vantrel::settings;

namespace {

// Callers pass text that ends in an opening quote, so the appended name comes out quoted, as in:
// Invalid data type for 'name'.
vantrel::Error ValueError(const char* text, const char* name) {
  return vantrel::Error(text + std::string(name) + "'");
}

// An integer value. The file holds it as decimal text; anything else is of
// the wrong type, and a number outside the signed 32-bit range does not fit.
std::optional<int32_t> ReadInteger(const QSettings& settings, const char* name) {
  // An absent name gives an empty optional rather than an error, so the caller's field ends up
  // empty.
  if (!settings.contains(QLatin1String(name))) return std::nullopt;
  const QVariant value = settings.value(QLatin1String(name));
  qlonglong number = 0;
  bool fits = false;
  // Values already of integer type skip the text check, but the range check below still applies to
  // them, except for Int, which always fits.
  switch (value.typeId()) {
    case QMetaType::Int:
      return value.toInt();
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      number = value.toLongLong(&fits);
      break;
    case QMetaType::QString: {
      // An optional sign and digits only, after trimming: " 42 " and "-7" pass, while "1.5",
      // "0x10" and "" are of the wrong type; "3000000000" passes here but fails the range check.
      static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
      const QString text = value.toString().trimmed();
      if (!decimal.match(text).hasMatch()) throw ValueError("Invalid data type for '", name);
      number = text.toLongLong(&fits);
      break;
    }
    default:
      throw ValueError("Invalid data type for '", name);
  }
  if (!fits || number < INT32_MIN || number > INT32_MAX) {
    throw ValueError("Failed to get data for '", name);
  }
  return static_cast<int32_t>(number);
}

// A text value. A text with an unquoted comma comes back as a list; its
// parts are joined again.
std::optional<QString> ReadText(const QSettings& settings, const char* name) {
  if (!settings.contains(QLatin1String(name))) return std::nullopt;
  const QVariant value = settings.value(QLatin1String(name));
  switch (value.typeId()) {
    case QMetaType::QString:
      return value.toString();
    case QMetaType::QStringList:
      // Joining with a comma gives back the text as written, for example "mkv,mka" read as two
      // parts.
      return value.toStringList().join(QLatin1Char(','));
    default:
      throw ValueError("Invalid data type for '", name);
  }
}

// The values in the order they are read; the bounds first.
template <typename T>
struct Value {
  const char* name;
  // A pointer to the member, so the loops in RegRead and RegWrite serve every field of one type.
  std::optional<T> SettingsValues::*field;
};
constexpr Value<int> kBoundsRead[] = {{s::kWidth, &SettingsValues::width},
                                      {s::kHeight, &SettingsValues::height},
                                      {s::kTop, &SettingsValues::top},
                                      {s::kLeft, &SettingsValues::left}};
// Written in a different order from the one read, and after the window state, which RegWrite puts
// first.
constexpr Value<int> kBoundsWritten[] = {{s::kTop, &SettingsValues::top},
                                         {s::kLeft, &SettingsValues::left},
                                         {s::kWidth, &SettingsValues::width},
                                         {s::kHeight, &SettingsValues::height}};
constexpr Value<QString> kTexts[] = {{s::kAudioExt, &SettingsValues::audio_ext},
                                     {s::kVideoExt, &SettingsValues::video_ext},
                                     {s::kSubExt, &SettingsValues::sub_ext},
                                     {s::kWorkdir, &SettingsValues::workdir},
                                     {s::kEVOdir, &SettingsValues::evo_dir},
                                     {s::kXPLdir, &SettingsValues::xpl_dir}};
// Ticks are kept in the file as integers, so they are read with ReadInteger and written as 1 or 0.
constexpr Value<bool> kTicks[] = {{s::kContinue, &SettingsValues::continue_series},
                                  {s::kFastCheck, &SettingsValues::fast_check},
                                  {s::kCountFrames, &SettingsValues::count_frames},
                                  {s::kDetails, &SettingsValues::details}};

}  // namespace

QString SettingsFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QLatin1Char('/') + QLatin1String(s::kOrganisation) + QLatin1Char('/') +
         QLatin1String(s::kApplication) + QStringLiteral(".ini");
}

void RegRead(const QString& path, SettingsValues& values) {
  // Reading stops here, so every field keeps its value; once the file exists, each integer and
  // text field is overwritten, emptied when its name is absent.
  if (!QFileInfo::exists(path)) return;  // first start: the defaults stay
  const QSettings settings(path, QSettings::IniFormat);
  for (const Value<int>& value : kBoundsRead) values.*value.field = ReadInteger(settings, value.name);
  values.window_state = ReadInteger(settings, s::kWindowState);
  values.tree_width = ReadInteger(settings, s::kTreeWidth);
  for (const Value<QString>& value : kTexts) values.*value.field = ReadText(settings, value.name);
  for (const Value<bool>& value : kTicks) {
    // Any nonzero integer counts as ticked, and an absent tick leaves its field unchanged.
    if (auto v = ReadInteger(settings, value.name)) values.*value.field = *v != 0;
  }
}

void RegWrite(const QString& path, const SettingsValues& values) {
  QSettings settings(path, QSettings::IniFormat);
  auto put = [&settings](const char* name, const auto& value) {
    // Empty optionals are skipped, so a name already in the file keeps its old value.
    if (value) settings.setValue(QLatin1String(name), *value);
  };
  put(s::kWindowState, values.window_state);
  for (const Value<int>& value : kBoundsWritten) put(value.name, values.*value.field);
  put(s::kTreeWidth, values.tree_width);
  for (const Value<QString>& value : kTexts) put(value.name, values.*value.field);
  for (const Value<bool>& value : kTicks) {
    if (const std::optional<bool>& tick = values.*value.field) {
      settings.setValue(QLatin1String(value.name), *tick ? 1 : 0);
    }
  }

  // Values reach the file only at sync, so a write error shows up only in the status after it.
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    // Whatever the failure, the message names the window state, the first value written.
    throw ValueError("Failed to set data for '", s::kWindowState);
  }
}
