// SPDX-License-Identifier: GPL-2.0-or-later
// vantrel: the window. Usage: vantrel [--read] [--screenshot FILE] [FILE]
#include "window/MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/AppState.h"
#include "window/Logo.h"

namespace {

// --help and --version are answered without a display.
bool AsksForInformation(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"}) {
      if (std::strcmp(argv[i], option) == 0) return true;
    }
  }
  return false;
}

constexpr char kNoWindow[] =
    "vantrel: %s.\n"
    "Use vantrel-cli to read, demux and rebuild EVO files without a window.\n";

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The window system that Qt would open, as named by -platform or
// QT_QPA_PLATFORM; empty when neither names one.
std::string PlatformName(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
      return argv[i + 1];
    }
  }
  const char* value = std::getenv("QT_QPA_PLATFORM");
  return value != nullptr ? value : "";
}

// Why no window can be opened, or empty when one can. Qt ends the program
// with an abort when its window system cannot be reached; the user is told
// why instead. A platform named explicitly (offscreen, vnc, ...) is taken as
// usable unless it is X11 or Wayland without its display.
std::string NoDisplayReason(int argc, char** argv) {
  const std::string names = PlatformName(argc, argv);
  if (names.empty()) {
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return "";
    return "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  }
  // A list such as "wayland;xcb" is tried in order; options follow a colon.
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(start, end - start);
    const std::string plugin = name.substr(0, name.find(':'));
    if (plugin == "xcb") {
      if (IsSet("DISPLAY")) return "";
    } else if (plugin.rfind("wayland", 0) == 0) {
      if (IsSet("WAYLAND_DISPLAY")) return "";
    } else if (!plugin.empty()) {
      return "";
    }
    start = end + 1;
  }
  return "no display for the window system \"" + names + "\"";
}

// While the application is set up, a fatal error of Qt means that the window
// system could not be opened (a display that is gone, a plugin that cannot
// load): it ends the program with a message and status 1, not an abort. A
// warning before it says what went wrong, best one that names the display.
bool g_starting = false;
QString g_reason;
QtMessageHandler g_qt_handler = nullptr;

void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (g_starting && type == QtFatalMsg) {
    const QString reason =
        !g_reason.isEmpty() ? g_reason : text.section(QLatin1Char('\n'), 0, 0).trimmed();
    std::fprintf(stderr, kNoWindow,
                 qPrintable(QStringLiteral("cannot open the window (%1)").arg(reason)));
    std::fflush(stderr);
    std::_Exit(1);
  }
  if (g_starting && type == QtWarningMsg &&
      (g_reason.isEmpty() ||
       (text.contains(QLatin1String("display")) && !g_reason.contains(QLatin1String("display"))))) {
    g_reason = text;
  }
  if (g_qt_handler) g_qt_handler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("vantrel"));
  QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
  std::unique_ptr<QCoreApplication> app;
  if (AsksForInformation(argc, argv)) {
    app = std::make_unique<QCoreApplication>(argc, argv);
  } else {
    if (const std::string reason = NoDisplayReason(argc, argv); !reason.empty()) {
      std::fprintf(stderr, kNoWindow, reason.c_str());
      return 1;
    }
    g_qt_handler = qInstallMessageHandler(StartupMessages);
    g_starting = true;
    app = std::make_unique<QApplication>(argc, argv);
    g_starting = false;
  }

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Reads, demultiplexes and rebuilds HD DVD EVO files."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption read(QStringLiteral("read"),
                                QStringLiteral("Press Read EVO once the window has started."));
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Once the window has started (and Read EVO has run, with --read), save a "
                     "picture of the window to <file> and close it."),
      QStringLiteral("file"));
  parser.addOption(read);
  parser.addOption(screenshot);
  parser.addPositionalArgument(
      QStringLiteral("FILE"),
      QStringLiteral("An EVO or VOB source or a VPLST000.XPL playlist, taken as if it had been "
                     "dropped on the window."),
      QStringLiteral("[FILE]"));
  parser.process(*app);
  QApplication::setWindowIcon(QIcon(vantrel::ProgramIcon(64)));

  vantrel::AppState state;
  TfMain window(state);
  const QStringList files = parser.positionalArguments();
  if (!files.isEmpty()) window.OpenAtStart(files.first());

  int status = 0;
  QObject::connect(&window, &TfMain::started, &window, [&] {
    QTimer::singleShot(0, &window, [&] {
      if (parser.isSet(read)) window.PressReadEvo();
      if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        if (!window.grab().save(file)) {
          std::fprintf(stderr, "Cannot write %s\n", qPrintable(file));
          status = 1;
        }
        window.close();
      }
    });
  });

  window.show();
  const int result = app->exec();
  return status != 0 ? status : result;
}
