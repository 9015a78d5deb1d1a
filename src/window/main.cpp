// vantrel: the window. Usage: vantrel [--read] [--screenshot FILE] [FILE]
#include "window/Main.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/AppState.h"
#include "window/Logo.h"

namespace {

// --help and --version are answered without a display.
bool AsksForInformation(int argc, char** argv) {
  // Every argument is checked, not just the first, so "vantrel movie.evo --version" also starts
  // without a display.
  for (int i = 1; i < argc; ++i) {
    for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"}) {
      if (std::strcmp(argv[i], option) == 0) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("vantrel"));
  QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
  std::unique_ptr<QCoreApplication> app;
  if (AsksForInformation(argc, argv)) {
    // A QCoreApplication needs no display, so help and version can be printed without a graphical
    // session.
    app = std::make_unique<QCoreApplication>(argc, argv);
  } else {
    app = std::make_unique<QApplication>(argc, argv);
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
  // The parser prints help or the version and exits here, before any widget is made; it also exits
  // on an unknown option.
  parser.process(*app);
  QApplication::setApplicationDisplayName(QStringLiteral("HD DVD Vantrel"));
  QApplication::setWindowIcon(QIcon(vantrel::ProgramIcon(64)));

  vantrel::AppState state;
  TfMain window(state);
  const QStringList files = parser.positionalArguments();
  // Only the first positional argument is used; any others are ignored.
  if (!files.isEmpty()) window.OpenAtStart(files.first());

  int status = 0;
  QObject::connect(&window, &TfMain::started, &window, [&] {
    // The zero-delay timer runs the start actions on the next turn of the event loop, after the
    // started signal's handlers have returned. The captured locals outlive exec, so capturing by
    // reference is sound.
    QTimer::singleShot(0, &window, [&] {
      if (parser.isSet(read)) {
        auto* button = window.findChild<QPushButton*>(QStringLiteral("bCheck"));
        // Read EVO is pressed only when its button is enabled.
        if (button->isEnabled()) button->click();
      }
      if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        // QPixmap::save picks the image format from the file's suffix. The window is closed even
        // when saving fails.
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
  // A failed screenshot gives exit status 1 whatever the event loop returned.
  return status != 0 ? status : result;
}
