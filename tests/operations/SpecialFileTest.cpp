// SPDX-License-Identifier: GPL-2.0-or-later
// Sources, follow-on files, playlists and outputs that are no regular file (a
// FIFO, a device, a socket, a pipe): every operation refuses them at once with
// a message naming the file, before it makes or empties any output, and never
// waits for a writer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "evobuild/EvoBuilder.h"
#include "operations/Demux.h"
#include "operations/ReadEvo.h"
#include "playlist/Xpl.h"
#include "rebuild/Rebuild.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

Bytes SmallEvo() {
  fixture::EvoBuilder evo;
  // One nav pack and one audio pack of substream 0xC0, used both as the regular source and as the
  // bytes fed into the pipe.
  evo.NavPack(0, 1).Pack(fixture::AudioSubstream(0xC0), Bytes(100, 1), 90000);
  return evo.Data();
}

// Case's setup takes the fixture by reference, so the fixture is declared before Case.
class SpecialFileTest;

struct Case {
  const char* name;
  Button op;
  // Puts the special file in place; returns the path that the error names.
  std::function<std::string(SpecialFileTest&)> setup;
};

// Lets GoogleTest print a Case by its name in failure messages.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class SpecialFileTest : public ::testing::TestWithParam<Case> {
 public:
  // Every case starts from a regular source, a playlist whose one clip names FEATURE_1, and an
  // empty output folder; a setup then swaps one of them for a special file.
  SpecialFileTest() {
    source = dir.Write("disc/HVDVD_TS/FEATURE_1.EVO", SmallEvo());
    const std::string text = "<Playlist><Title><Clip src=\"FEATURE_1.MAP\"/></Title></Playlist>";
    dir.Write("disc/ADV_OBJ/VPLST000.XPL", Bytes(text.begin(), text.end()));
    out = dir.File("out");
    fs::create_directories(out);
  }
  ~SpecialFileTest() override {
    // Closes the bound sockets and both ends of every pipe made by the case.
    for (int fd : fds) ::close(fd);
  }

  std::string Fifo(const std::string& path) {
    // mkfifo fails if the path already exists, for example the source the constructor wrote.
    fs::remove(path);
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    fifos.push_back(path);
    return path;
  }
  std::string Socket(const std::string& path) {
    fs::remove(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed, and at most sizeof sun_path - 1 bytes are copied, so the last byte
    // stays zero and the path stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Binding creates the socket file at the path.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    fds.push_back(fd);
    return path;
  }
  // A pipe that carries a whole EVO, named by its /proc link.
  std::string Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    fds.push_back(ends[0]);
    fds.push_back(ends[1]);
    const Bytes evo = SmallEvo();
    // The whole EVO is written before any read, so the pipe already holds a complete source and is
    // still expected to be refused as no regular file.
    EXPECT_EQ(::write(ends[1], evo.data(), evo.size()), static_cast<ssize_t>(evo.size()));
    return "/proc/self/fd/" + std::to_string(ends[0]);
  }
  std::string Second() const { return dir.File("disc/HVDVD_TS/FEATURE_2.EVO"); }
  std::string Playlist() const { return dir.File("disc/ADV_OBJ/VPLST000.XPL"); }
  std::string DemuxOutput(const std::string& base) const {
    // Matches the label that Run gives audio 0, so this is the file a demux would create.
    return out + "/" + base + ".DD+.stream.00.mpa";
  }
  std::string RebuildOutput(const std::string& base) const {
    return out + "/" + base + ".rebuilt.EVO";
  }

  // Runs the operation on a thread of its own: a blocking open must not hang
  // the test. If the operation does not end, every FIFO is opened for writing
  // once, which lets a blocked open go on.
  std::string Run(Button op) {
    host.controls.EVOadj(source);
    host.controls.XPLadj(Playlist());
    host.output_folder = out;
    host.SetLabel(Kind::Audio, 0, "DD+.stream.00");
    // Ticking audio 0 gives demux and rebuild a stream to work on.
    host.controls.Tick(Kind::Audio, 0, true);
    auto run = std::async(std::launch::async, [this, op] { return host.Run(op); });
    if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      for (const std::string& fifo : fifos) {
        // A write-only, non-blocking open fails at once when no reader waits, so the test itself
        // cannot hang; if the operation is blocked opening the FIFO for reading, this open lets it
        // go on.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
      // Waits for the operation to finish once it has been unblocked, before its result is read.
      run.wait();
      ADD_FAILURE() << "the operation waited on a special file";
    }
    // The operation's result is its error message, compared by the test.
    return run.get();
  }

  fixture::TempDir dir;
  std::string source;
  std::string out;
  std::vector<std::string> fifos;
  std::vector<int> fds;
  AppState state;
  RecordingHost host{state};
};

const Case kCases[] = {
    {"read_evo_of_a_fifo", Button::ReadEvo,
     [](SpecialFileTest& t) { return t.source = t.Fifo(t.source); }},
    {"demux_of_a_fifo", Button::Demux,
     [](SpecialFileTest& t) { return t.source = t.Fifo(t.source); }},
    {"rebuild_of_a_fifo", Button::Rebuild,
     [](SpecialFileTest& t) { return t.source = t.Fifo(t.source); }},
    {"read_evo_of_a_pipe_carrying_an_evo", Button::ReadEvo,
     [](SpecialFileTest& t) { return t.source = t.Pipe(); }},
    {"read_evo_of_a_device", Button::ReadEvo,
     [](SpecialFileTest& t) { return t.source = "/dev/zero"; }},
    {"read_evo_of_a_socket", Button::ReadEvo,
     [](SpecialFileTest& t) { return t.source = t.Socket(t.dir.File("FEATURE_1.EVO")); }},
    {"read_evo_with_a_fifo_follow_on_file", Button::ReadEvo,
     [](SpecialFileTest& t) { return t.Fifo(t.Second()); }},
    {"demux_with_a_fifo_follow_on_file", Button::Demux,
     [](SpecialFileTest& t) { return t.Fifo(t.Second()); }},
    {"rebuild_with_a_fifo_follow_on_file", Button::Rebuild,
     [](SpecialFileTest& t) { return t.Fifo(t.Second()); }},
    {"read_xpl_of_a_fifo", Button::ReadXpl,
     [](SpecialFileTest& t) { return t.Fifo(t.Playlist()); }},
    {"demux_into_an_existing_fifo", Button::Demux,
     [](SpecialFileTest& t) { return t.Fifo(t.DemuxOutput("FEATURE_1")); }},
    {"rebuild_into_an_existing_fifo", Button::Rebuild,
     [](SpecialFileTest& t) { return t.Fifo(t.RebuildOutput("FEATURE_1")); }},
    {"demux_into_a_link_to_a_device", Button::Demux,
     [](SpecialFileTest& t) {
       // Following the link leads to a device, so the output must still be refused even though its
       // name is a link.
       fs::create_symlink("/dev/null", t.DemuxOutput("FEATURE_1"));
       return t.DemuxOutput("FEATURE_1");
     }},
};

TEST_P(SpecialFileTest, RefusedAtOnceAndNothingWritten) {
  const Case& c = GetParam();
  // The setup runs before the folder listing, so a FIFO or link placed as an output is already in
  // the before list and does not count as made.
  const std::string named = c.setup(*this);
  std::vector<fs::path> before;
  for (const auto& entry : fs::directory_iterator(out)) before.push_back(entry.path());

  EXPECT_EQ(Run(c.op), "Cannot open file \"" + named + "\". Not a regular file.");
  std::vector<fs::path> after;
  for (const auto& entry : fs::directory_iterator(out)) after.push_back(entry.path());
  EXPECT_EQ(after, before) << "an output was made";
  // Neither a finished run nor any started output may appear in the log.
  for (const auto& line : host.lines) {
    EXPECT_NE(line, "Done.");
    EXPECT_NE(line.rfind("Creating", 0), 0u) << line;
  }
  for (const std::string& file :
       {source, Second(), Playlist(), DemuxOutput("FEATURE_1"), RebuildOutput("FEATURE_1")}) {
    // Special files are skipped here; each of these paths that is a regular file must be left
    // without a lock.
    if (fs::is_regular_file(file)) {
      EXPECT_TRUE(fixture::IsUnlocked(file)) << file;
    }
  }
}

// The case name becomes the test name suffix, for example
// Operations/SpecialFileTest.RefusedAtOnceAndNothingWritten/demux_of_a_fifo.
INSTANTIATE_TEST_SUITE_P(Operations, SpecialFileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel
