#include "window/Settings.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <cstdint>
#include <optional>

#include "engine/Error.h"
#include "window/Main.h"
#include "window/SettingsNames.h"

namespace s = vantrel::settings;

namespace {

vantrel::Error ValueError(const char* text, const char* name) {
  return vantrel::Error(text + std::string(name) + "'");
}

// An integer value. The file holds it as decimal text; anything else is of
// the wrong type, and a number outside the signed 32-bit range does not fit.
std::optional<int32_t> ReadInteger(const QSettings& settings, const char* name) {
  if (!settings.contains(QLatin1String(name))) return std::nullopt;
  const QVariant value = settings.value(QLatin1String(name));
  qlonglong number = 0;
  bool fits = false;
  switch (value.typeId()) {
    case QMetaType::Int:
      return value.toInt();
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      number = value.toLongLong(&fits);
      break;
    case QMetaType::QString: {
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
      return value.toStringList().join(QLatin1Char(','));
    default:
      throw ValueError("Invalid data type for '", name);
  }
}

QLineEdit* Field(TfMain& window, const char* name) {
  return window.findChild<QLineEdit*>(QLatin1String(name));
}

QCheckBox* Option(TfMain& window, const char* name) {
  return window.findChild<QCheckBox*>(QLatin1String(name));
}

struct TextValue {
  const char* name;
  const char* field;
};
constexpr TextValue kFieldValues[] = {{s::kAudioExt, "eAudioExt"},
                                      {s::kVideoExt, "eVideoExt"},
                                      {s::kSubExt, "eSubExt"},
                                      {s::kWorkdir, "eWorkdir"}};

struct TickValue {
  const char* name;
  const char* box;
};
constexpr TickValue kTickValues[] = {{s::kContinue, "cbContinue"},
                                     {s::kFastCheck, "cbFastCheck"},
                                     {s::kCountFrames, "cbCountFr"},
                                     {s::kDetails, "cbDetails"}};

std::string FromPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}
QString ToPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// A window whose top edge, where the title bar hangs, lies on no screen (a
// monitor unplugged since the settings were saved) goes onto the screen
// nearest to it, as far inside as its size allows.
QRect OntoAScreen(const QRect& outer) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  const QRect top_edge(outer.topLeft(), QSize(outer.width(), 1));
  for (const QScreen* screen : screens) {
    if (screen->geometry().intersects(top_edge)) return outer;
  }
  if (screens.isEmpty()) return outer;
  auto distance = [&outer](const QRect& area) {
    const qint64 dx = qMax(0, qMax(area.left() - outer.right(), outer.left() - area.right()));
    const qint64 dy = qMax(0, qMax(area.top() - outer.bottom(), outer.top() - area.bottom()));
    return dx * dx + dy * dy;
  };
  const QScreen* nearest = screens.first();
  for (const QScreen* screen : screens) {
    if (distance(screen->geometry()) < distance(nearest->geometry())) nearest = screen;
  }
  const QRect area = nearest->availableGeometry();
  QRect onto = outer;
  onto.moveLeft(qMax(area.left(), qMin(outer.left(), area.right() + 1 - outer.width())));
  onto.moveTop(qMax(area.top(), qMin(outer.top(), area.bottom() + 1 - outer.height())));
  return onto;
}

}  // namespace

QString SettingsFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QLatin1Char('/') + QLatin1String(s::kOrganisation) + QLatin1Char('/') +
         QLatin1String(s::kApplication) + QStringLiteral(".ini");
}

void RegRead(TfMain& window, const QString& path) {
  if (!QFileInfo::exists(path)) return;  // first start: the defaults stay
  const QSettings settings(path, QSettings::IniFormat);

  // Each value is applied at once; the bounds are kept here, as the window
  // system may report a new size or position only later.
  QRect outer = window.OuterBounds();
  if (auto v = ReadInteger(settings, s::kWidth)) {
    outer.setWidth(*v);
    outer = window.SetOuterBounds(outer);
  }
  if (auto v = ReadInteger(settings, s::kHeight)) {
    outer.setHeight(*v);
    outer = window.SetOuterBounds(outer);
  }
  if (auto v = ReadInteger(settings, s::kTop)) {
    outer.moveTop(*v);
    outer = window.SetOuterBounds(outer);
  }
  if (auto v = ReadInteger(settings, s::kLeft)) {
    outer.moveLeft(*v);
    outer = window.SetOuterBounds(outer);
  }
  if (const QRect onto = OntoAScreen(outer); onto != outer) window.SetOuterBounds(onto);
  // A state other than minimised or maximised counts as normal.
  if (auto v = ReadInteger(settings, s::kWindowState)) window.SetWindowStateValue(*v);
  if (auto v = ReadInteger(settings, s::kTreeWidth)) window.SetTreeWidth(*v);
  for (const TextValue& value : kFieldValues) {
    if (auto text = ReadText(settings, value.name)) Field(window, value.field)->setText(*text);
  }
  if (auto text = ReadText(settings, s::kEVOdir)) {
    window.Model().Names().source_dir = FromPath(*text);
  }
  if (auto text = ReadText(settings, s::kXPLdir)) {
    window.Model().Names().playlist_dir = FromPath(*text);
  }
  for (const TickValue& value : kTickValues) {
    if (auto v = ReadInteger(settings, value.name)) Option(window, value.box)->setChecked(*v != 0);
  }
}

void RegWrite(TfMain& window, const QString& path) {
  QSettings settings(path, QSettings::IniFormat);
  auto put = [&settings](const char* name, const QVariant& value) {
    settings.setValue(QLatin1String(name), value);
  };

  const int window_state = window.WindowStateValue();
  put(s::kWindowState, window_state);
  if (window_state != 2) {
    const QRect bounds = window.OuterBounds();
    put(s::kTop, bounds.top());
    put(s::kLeft, bounds.left());
    put(s::kWidth, bounds.width());
    put(s::kHeight, bounds.height());
  }
  put(s::kTreeWidth, window.TreeWidth());
  for (const TextValue& value : kFieldValues) put(value.name, Field(window, value.field)->text());
  put(s::kEVOdir, ToPath(window.Model().Names().source_dir));
  put(s::kXPLdir, ToPath(window.Model().Names().playlist_dir));
  for (const TickValue& value : kTickValues) {
    put(value.name, Option(window, value.box)->isChecked() ? 1 : 0);
  }

  settings.sync();
  if (settings.status() != QSettings::NoError) {
    throw ValueError("Failed to set data for '", s::kWindowState);
  }
}
