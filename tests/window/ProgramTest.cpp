// SPDX-License-Identifier: GPL-2.0-or-later
// The vantrel program as a desktop starts it: without a display, on screens
// that changed since the last run, under X11 with a window manager's frame,
// and the desktop entry that offers it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "support/Commands.h"
#include "support/TempDir.h"

namespace vantrel::window_test {
namespace {

struct ProgramRun {
  bool finished = false;
  bool crashed = false;
  int status = -1;
  QString out, err;
};

// Runs the real program with environment changes: a value sets a variable,
// an empty value removes it.
ProgramRun RunProgram(const QStringList& arguments, const QMap<QString, QString>& changes,
                      int timeout_ms = 60000) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    if (it.value().isEmpty()) {
      environment.remove(it.key());
    } else {
      environment.insert(it.key(), it.value());
    }
  }
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(VANTREL_WINDOW_PROGRAM), arguments);
  ProgramRun run;
  run.finished = program.waitForFinished(timeout_ms);
  if (!run.finished) program.kill();
  program.waitForFinished();
  run.crashed = program.exitStatus() == QProcess::CrashExit;
  run.status = program.exitCode();
  run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(program.readAllStandardError());
  return run;
}

QMap<QString, QString> SavedBounds(const std::string& config) {
  QSettings settings(QString::fromStdString(config + "/Thistlegate Software/Vantrel.ini"),
                     QSettings::IniFormat);
  QMap<QString, QString> bounds;
  for (const char* name : {"Left", "Top", "Width", "Height"}) {
    bounds[QString::fromLatin1(name)] = settings.value(QString::fromLatin1(name)).toString();
  }
  return bounds;
}

// Without a window system the program says so and points to vantrel-cli;
// --help and --version still answer.
TEST(ProgramTest, WithoutADisplay) {
  fixture::TempDir config;
  const QString none;
  const QMap<QString, QString> headless = {
      {"DISPLAY", none},
      {"WAYLAND_DISPLAY", none},
      {"QT_QPA_PLATFORM", none},
      {"XDG_CONFIG_HOME", QString::fromStdString(config.Path())}};
  // A display number that no X server serves.
  int free_display = 4711;
  while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(free_display))) ++free_display;
  const QString shot = QString::fromStdString(config.Path() + "/shot.png");

  const struct {
    const char* name;
    QMap<QString, QString> more;
    QStringList arguments;
    int status;
    QString out_or_err;  // a text that stdout or stderr holds
  } cases[] = {
      {"nothing set", {}, {}, 1, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"a file given", {}, {QStringLiteral("FEATURE_1.EVO")}, 1, "vantrel-cli"},
      {"X11 asked for", {{"QT_QPA_PLATFORM", "xcb"}}, {}, 1, "no display for the window system"},
      {"a display that is gone",
       {{"DISPLAY", QStringLiteral(":%1").arg(free_display)}},
       {},
       1,
       QStringLiteral("could not connect to display :%1").arg(free_display)},
      {"--help", {}, {QStringLiteral("--help")}, 0, "--screenshot <file>"},
      {"--version", {}, {QStringLiteral("--version")}, 0, "vantrel " VANTREL_VERSION},
      {"offscreen",
       {{"QT_QPA_PLATFORM", "offscreen"}},
       {QStringLiteral("--screenshot"), shot},
       0,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QMap<QString, QString> changes = headless;
    for (auto it = c.more.begin(); it != c.more.end(); ++it) changes[it.key()] = it.value();
    const ProgramRun run = RunProgram(c.arguments, changes);
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    EXPECT_TRUE((run.out + run.err).contains(c.out_or_err))
        << run.out.toStdString() << run.err.toStdString();
    if (c.status == 1) {
      EXPECT_TRUE(run.err.contains(QLatin1String("Use vantrel-cli"))) << run.err.toStdString();
    }
  }
}

// --help and --version that cannot be written (a full disk, a closed
// stdout) end with status 1 and the reason, as vantrel-cli's do.
TEST(ProgramTest, InformationThatCannotBeWrittenIsAnError) {
  fixture::TempDir dir;
  const std::string program = fixture::Quote(VANTREL_WINDOW_PROGRAM);
  const struct {
    const char* redirected;
    std::string err;
  } cases[] = {
      {" --version >/dev/full", "vantrel: cannot write the version: No space left on device.\n"},
      {" --help >/dev/full", "vantrel: cannot write the usage: No space left on device.\n"},
      {" --help >&-", "vantrel: cannot write the usage: Bad file descriptor.\n"},
      {" -v >&-", "vantrel: cannot write the version: Bad file descriptor.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.redirected);
    const fixture::Result r = fixture::Capture("sh -c " + fixture::Quote(program + c.redirected), dir);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

// A saved position whose top edge lies on no screen (the monitor it was on
// is gone) brings the window onto the nearest screen; a position on any
// screen is kept. Two screens side by side: 800 x 600 and, to its right,
// 1280 x 1024.
TEST(ProgramTest, APositionOffEveryScreenComesOntoTheNearest) {
  fixture::TempDir work;
  const std::string screens = work.Path() + "/screens.json";
  std::ofstream(screens) << R"({"screens": [
      {"name": "left", "x": 0, "y": 0, "width": 800, "height": 600},
      {"name": "right", "x": 800, "y": 0, "width": 1280, "height": 1024}]})";
  const struct {
    int left, top, width, height;
    int new_left, new_top;
  } cases[] = {
      {5000, 2000, 500, 450, 1580, 574},  // far beyond the right screen
      {100, 700, 500, 450, 100, 150},     // below the shorter left screen
      {1000, 640, 500, 380, 1000, 640},   // on the right screen: kept
      {1000, 700, 500, 450, 1000, 574},   // its bottom below the right screen: moved up
      {700, 100, 370, 380, 700, 100},     // across both: kept
      {-600, -300, 370, 380, 0, 0},       // above and left of both
      {850, -40, 376, 455, 850, 0},       // title bar above the right screen
      {-2, -40, 376, 455, 0, 0},          // title bar above the left screen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << ", " << c.top);
    const std::string config = work.Path() + "/config";
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config + "/Thistlegate Software");
    std::ofstream(config + "/Thistlegate Software/Vantrel.ini")
        << "[General]\nLeft=" << c.left << "\nTop=" << c.top << "\nWidth=" << c.width
        << "\nHeight=" << c.height << "\n";
    const ProgramRun run = RunProgram(
        {QStringLiteral("--screenshot"), QString::fromStdString(work.Path() + "/shot.png")},
        {{"QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + screens)},
         {"XDG_CONFIG_HOME", QString::fromStdString(config)}});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QMap<QString, QString> expected = {{"Left", QString::number(c.new_left)},
                                             {"Top", QString::number(c.new_top)},
                                             {"Width", QString::number(c.width)},
                                             {"Height", QString::number(c.height)}};
    EXPECT_EQ(SavedBounds(config), expected);
  }
}

// Under X11 the window manager frames the window some time after it is
// shown. The first start is the minimum outer size at the top left corner,
// and a restart keeps exactly the saved outer bounds (no climbing, no
// growing). The title bar shows exactly the window's caption.
TEST(ProgramTest, UnderX11WithAWindowManager) {
  const QString xvfb_run = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (xvfb_run.isEmpty() || openbox.isEmpty()) GTEST_SKIP() << "needs xvfb-run and openbox";
  fixture::TempDir work;
  const std::string feature = CopySampleDisc(work);
  if (feature.empty()) GTEST_SKIP() << "the sample disc was not made";
  const bool has_xprop = !QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty();

  // Runs inside openbox: two starts with Read EVO (long enough for the frame
  // to arrive), each closing the window, then the caption of a third.
  const std::string script = work.Path() + "/session.sh";
  std::ofstream(script) << R"(#!/bin/sh
program=$1 source=$2 work=$3
export XDG_CONFIG_HOME="$work/config"
ini="$XDG_CONFIG_HOME/Thistlegate Software/Vantrel.ini"
"$program" --read --screenshot "$work/shot.png" "$source" && cp "$ini" "$work/first.ini"
"$program" --read --screenshot "$work/shot.png" "$source" && cp "$ini" "$work/second.ini"
if command -v xprop >/dev/null; then
  "$program" & pid=$!
  for i in $(seq 200); do
    for id in $(xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr -d ','); do
      xprop -id "$id" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = //p' >> "$work/title"
    done
    [ -s "$work/title" ] && break
    sleep 0.05
  done
  kill $pid
fi
openbox --exit
)";
  QProcess session;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  session.setProcessEnvironment(environment);
  session.start(
      xvfb_run,
      {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24 -dpi 96"),
       openbox, QStringLiteral("--startup"),
       QString::fromStdString("sh '" + script + "' '" VANTREL_WINDOW_PROGRAM "' '" + feature +
                              "' '" + work.Path() + "'")});
  ASSERT_TRUE(session.waitForFinished(120000));
  const std::string log = session.readAllStandardError().toStdString();

  const QMap<QString, QString> first_start = {
      {"Left", "0"}, {"Top", "0"}, {"Width", "370"}, {"Height", "380"}};
  auto bounds = [&work](const char* file) {
    QSettings settings(QString::fromStdString(work.Path() + "/" + file), QSettings::IniFormat);
    QMap<QString, QString> values;
    for (const char* name : {"Left", "Top", "Width", "Height"}) {
      values[QString::fromLatin1(name)] = settings.value(QString::fromLatin1(name)).toString();
    }
    return values;
  };
  EXPECT_EQ(bounds("first.ini"), first_start) << log;
  EXPECT_EQ(bounds("second.ini"), first_start) << log;

  if (!has_xprop) GTEST_SKIP() << "needs xprop to read the caption";
  QFile title(QString::fromStdString(work.Path() + "/title"));
  ASSERT_TRUE(title.open(QIODevice::ReadOnly)) << log;
  EXPECT_EQ(QString::fromUtf8(title.readAll()).trimmed().toStdString(),
            "\"Vantrel " VANTREL_VERSION " (after a classic DVD demultiplexer)\"");
}

// The desktop entry offers the window only for files it opens: every type it
// claims is one of the program's own, and every file such a type matches is
// taken by the window as a source or a playlist.
using DesktopEntryTest = WindowTest;

TEST_F(DesktopEntryTest, ClaimsOnlyTheTypesTheWindowOpens) {
  QFile entry(QStringLiteral(VANTREL_DESKTOP_ENTRY));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
  QStringList claimed;
  for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("MimeType="))) {
      claimed = line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
  }
  ASSERT_FALSE(claimed.isEmpty());

  QFile info(QStringLiteral(VANTREL_MIME_INFO));
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  QMap<QString, QStringList> globs;  // type -> glob patterns
  QXmlStreamReader xml(&info);
  QString type;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("mime-type")) {
      type = xml.attributes().value(QLatin1String("type")).toString();
      globs[type];
    } else if (xml.name() == QLatin1String("glob")) {
      globs[type] << xml.attributes().value(QLatin1String("pattern")).toString();
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();

  Start();
  fixture::TempDir disc;
  for (const QString& claim : claimed) {
    SCOPED_TRACE(claim.toStdString());
    ASSERT_TRUE(globs.contains(claim)) << "a type that the program does not define";
    ASSERT_FALSE(globs[claim].isEmpty());
    for (const QString& glob : globs[claim]) {
      ASSERT_TRUE(glob.startsWith(QLatin1String("*."))) << glob.toStdString();
      // Globs match regardless of case.
      for (const QString& suffix : {glob.mid(1).toLower(), glob.mid(1).toUpper()}) {
        const std::string path = disc.Path() + "/FEATURE_1" + suffix.toStdString();
        DropFile(path);
        EXPECT_TRUE(window->SourcePath() == path || window->PlaylistPath() == path) << path;
      }
    }
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

}  // namespace
}  // namespace vantrel::window_test
