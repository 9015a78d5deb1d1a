// SPDX-License-Identifier: GPL-2.0-or-later
// Read EVO: the transcript, the follow-on file, the selection and its labels,
// the frame report, the buttons, and failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "evobuild/EvoBuilder.h"
#include "operations/ReadEvo.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using fixture::Bytes;
using fixture::EvoBuilder;

// 400 VC-1 frame start codes in one pack's payload.
Bytes FrameCodes() {
  Bytes payload;
  // Each frame start code is the four bytes 00 00 01 0D, so one payload is 1600 bytes and carries
  // 400 codes.
  for (int k = 0; k < 400; ++k) payload.insert(payload.end(), {0, 0, 1, 0x0D});
  return payload;
}

// Each test gets a fresh temporary folder, application state and recording host.
class ReadEvoTest : public ::testing::Test {
 protected:
  std::string Source(const std::string& name, const Bytes& bytes) {
    // Writes the bytes as HVDVD_TS/name inside the temporary folder and returns the full path, so
    // a follow-on file sits next to its source.
    return dir.Write("HVDVD_TS/" + name, bytes);
  }
  void Choose(const std::string& path) {
    // Puts the path into the source control and then calls Resetcbs, the step every test takes
    // before clicking Read EVO.
    host.controls.EVOadj(path);
    host.controls.Resetcbs();
  }

  fixture::TempDir dir;
  AppState state;
  // Declared after state because the host is built on it, and members are constructed in
  // declaration order.
  RecordingHost host{state};
};

TEST_F(ReadEvoTest, ScansTheSourceAndItsFollowOnFile) {
  EvoBuilder first;
  // The first file holds a nav pack and one pack each of video, two audio substreams and two
  // subpicture substreams, each with its own first PTS, so the log can be checked line by line.
  first.NavPack(1, 3)
      .Pack(fixture::Vc1Video(0), FrameCodes(), {0x10000, 0x10000 - 3003})
      .Pack(fixture::AudioSubstream(0xC0), Bytes(100, 1), 0x10100)
      .Pack(fixture::AudioSubstream(0x89), Bytes(100, 2), 0x10200)
      .Pack(fixture::SubpictureSubstream(0x20), Bytes(20, 3), 0x10300)
      .Pack(fixture::SubpictureSubstream(0x63), Bytes(20, 4), 0x10400);
  // The first pack plus these 431 make 432 video packs of 400 codes each: 432 × 400 = 172800, the
  // frame count the report below expects.
  for (int k = 1; k < 432; ++k) first.Pack(fixture::Vc1Video(0), FrameCodes());
  EvoBuilder second;
  // The follow-on file repeats video stream 0 and audio substream 0xC0 at later PTS values; the
  // log reports them after "Continue on FEATURE_2.EVO".
  second.Pack(fixture::Vc1Video(0), Bytes(8, 0), 0x20000)
      .Pack(fixture::AudioSubstream(0xC0), Bytes(100, 1), 0x20100);
  const std::string path = Source("FEATURE_1.EVO", first.Data());
  // FEATURE_2.EVO is never chosen; it is only found beside FEATURE_1.EVO, and its name is joined
  // into the output base name.
  Source("FEATURE_2.EVO", second.Data());
  Choose(path);

  host.bCheckClick();

  // Each entry is the host channel, a colon and the text. Substream 0x89 shows as DTS HD stream 1,
  // and 0x63 as extended subpicture 3 with no First PTS line.
  const std::vector<std::string> expected = {
      "log:Opening file FEATURE_1.EVO",
      "status0:Reading FEATURE_1.EVO ",
      "log:File size: 0 Mbytes.",
      "log:It contains 1 video stream and 3 audio streams.",
      "log:VC-1 video stream 0 found!",
      "log:   First PTS = 00010000",
      "log:Dolby Digital Plus audio stream 0 found!",
      "log:   First PTS = 00010100",
      "log:DTS HD (DTS) audio stream 1 found!",
      "log:   First PTS = 00010200",
      "log:Subpicture stream 0 found!",
      "log:   First PTS = 00010300",
      "log:Extended subpicture stream 3 found!",
      "log:Continue on FEATURE_2.EVO",
      "status0:Reading FEATURE_2.EVO",
      "log:VC-1 video stream 0 found!",
      "log:   First PTS = 00020000",
      "log:Dolby Digital Plus audio stream 0 found!",
      "log:   First PTS = 00020100",
      "log:Done.",
      "log:",
      "status0:Ready",
      "status1:",
      "log:172800 frames (2:00:07 s) count in video stream 0.",
      "log:",
  };
  EXPECT_EQ(host.transcript, expected);
  EXPECT_EQ(host.controls.Names().output_base_name, "FEATURE_1_FEATURE_2");
  // The smallest first PTS over both files is the first video PTS, 0x10000.
  EXPECT_EQ(state.smallest_first_pts, 0x10000u);
  EXPECT_TRUE(fixture::IsUnlocked(path));
  // Both files must be released once the read ends.
  EXPECT_TRUE(fixture::IsUnlocked(dir.File("HVDVD_TS/FEATURE_2.EVO")));

  // The selection shows what the follow-on file holds.
  EXPECT_TRUE(host.Slot(Kind::Video, 0).enabled && host.Slot(Kind::Video, 0).ticked);
  EXPECT_EQ(host.Slot(Kind::Video, 0).label, "VC-1.stream.0");
  EXPECT_EQ(host.Slot(Kind::Audio, 0).label, "DD+.stream.00");
  // DTS stream 1 was found only in the first file, so its slot is off and labelled as absent.
  EXPECT_FALSE(host.Slot(Kind::Audio, 1).enabled || host.Slot(Kind::Audio, 1).ticked);
  EXPECT_EQ(host.Slot(Kind::Audio, 1).label, "No audio stream");
  EXPECT_EQ(host.Slot(Kind::Subpicture, 0).label, "No subpicture");
  EXPECT_FALSE(host.Slot(Kind::Video, 1).enabled);
  EXPECT_TRUE(host.Enabled(Button::ReadEvo) && host.Enabled(Button::Demux) &&
              host.Enabled(Button::Rebuild));
  // A finished read leaves the status page showing.
  EXPECT_EQ(host.page, Page::Status);
}

TEST_F(ReadEvoTest, LabelsEveryKindAndSkipsTheFollowOnWhenSwitchedOff) {
  EvoBuilder evo;
  evo.Pack(fixture::Mpeg2Video(1), Bytes(4, 0), 1)
      .Pack(fixture::AudioSubstream(0x89), Bytes(8, 0), 2)
      .Pack(fixture::LpcmSubstream(0xA5), Bytes(8, 0), 3)
      .Pack(fixture::AudioSubstream(0xCC), Bytes(8, 0), 4)
      .Pack(fixture::SubpictureSubstream(0x2F), Bytes(8, 0), 5)
      .Pack(fixture::SubpictureSubstream(0x63), Bytes(8, 0), 6);
  const std::string path = Source("FEATURE_1.EVO", evo.Data());
  Source("FEATURE_2.EVO", evo.Data());
  Choose(path);
  // With follow-on off, FEATURE_2.EVO is neither scanned nor named; with details off, no frame
  // report is written.
  host.options.continue_series = false;
  host.options.details = false;

  host.bCheckClick();

  EXPECT_EQ(host.controls.Names().output_base_name, "FEATURE_1");
  // rfind with position 0 only matches at the start, so no log line may begin with "Continue on".
  for (const auto& line : host.lines) EXPECT_NE(line.rfind("Continue on", 0), 0u);
  EXPECT_EQ(host.Slot(Kind::Video, 1).label, "MPEG-2.stream.1");
  EXPECT_EQ(host.Slot(Kind::Audio, 1).label, "DTSHD.stream.01");
  EXPECT_EQ(host.Slot(Kind::Audio, 5).label, "LPCM.stream.05");
  EXPECT_EQ(host.Slot(Kind::Audio, 12).label, "DD+.stream.12");
  EXPECT_EQ(host.Slot(Kind::Subpicture, 15).label, "Subpicture.15");
  EXPECT_EQ(host.Slot(Kind::Subpicture, 3).label, "Ext.Subpicture.03");
  EXPECT_EQ(host.transcript.back(), "status1:");  // no frame report, no empty line after it
}

TEST_F(ReadEvoTest, AVobSourceNeverEnablesRebuild) {
  EvoBuilder evo;
  evo.Pack(fixture::AudioSubstream(0x80), Bytes(8, 0), 1);
  Choose(Source("VTS_01_1.VOB", evo.Data()));
  host.bCheckClick();
  EXPECT_TRUE(host.Enabled(Button::Demux));
  EXPECT_FALSE(host.Enabled(Button::Rebuild));
}

TEST_F(ReadEvoTest, FastCheckStopSkipsTheFollowOnButKeepsItsName) {
  EvoBuilder evo;
  evo.Pack(fixture::AudioSubstream(0x80), Bytes(8, 0), 1);
  const std::string path = Source("FEATURE_1.EVO", evo.Data());
  // Extends the file with zeros to 301,000,000 bytes, reported as 287 Mbytes (301000000 / 1048576
  // = 287.06, shown without the fraction); the test expects the scan to stop early at this size.
  ASSERT_EQ(truncate(path.c_str(), 301'000'000), 0);
  Source("FEATURE_2.EVO", evo.Data());
  Choose(path);

  host.bCheckClick();

  EXPECT_EQ(host.controls.Names().output_base_name, "FEATURE_1_FEATURE_2");
  EXPECT_EQ(host.lines[1], "File size: 287 Mbytes.");
  for (const auto& line : host.lines) EXPECT_NE(line.rfind("Continue on", 0), 0u);
  EXPECT_TRUE(host.Slot(Kind::Audio, 0).ticked);
  EXPECT_EQ(host.lines.back(), "");  // "Done." and the empty line close the log
}

TEST_F(ReadEvoTest, AMissingSourceEndsWithTheOpenErrorAndEverythingDisabled) {
  EvoBuilder evo;
  evo.Pack(fixture::AudioSubstream(0x80), Bytes(8, 0), 1);
  Choose(Source("FEATURE_1.EVO", evo.Data()));
  // A first, good read ticks audio 0, so the failed read that follows must visibly clear it.
  host.bCheckClick();
  ASSERT_TRUE(host.Slot(Kind::Audio, 0).ticked);

  const std::string missing = dir.File("HVDVD_TS/FEATURE_7.EVO");
  Choose(missing);
  // Drops the first run's transcript so only the failing run is compared.
  host.Clear();
  try {
    host.bCheckClick();
    FAIL() << "no error";
  } catch (const Error& e) {
    // The error names the full path, while the log names only the file.
    EXPECT_EQ(std::string(e.what()),
              "Cannot open file \"" + missing + "\". No such file or directory");
  }
  EXPECT_EQ(host.transcript, (std::vector<std::string>{"log:Opening file FEATURE_7.EVO"}));
  EXPECT_FALSE(host.Enabled(Button::ReadEvo) || host.Enabled(Button::Demux) ||
               host.Enabled(Button::Rebuild));
  EXPECT_FALSE(host.Slot(Kind::Audio, 0).enabled || host.Slot(Kind::Audio, 0).ticked);
}

TEST_F(ReadEvoTest, ASourceInUseByAnotherProcessIsRefused) {
  EvoBuilder evo;
  evo.Pack(fixture::AudioSubstream(0x80), Bytes(8, 0), 1);
  const std::string path = Source("FEATURE_1.EVO", evo.Data());
  InputFile other;
  // The existing comment explains the lock; Read EVO must then throw rather than read the file.
  other.Open(path);  // a second open file description holds the lock
  Choose(path);
  EXPECT_THROW(host.bCheckClick(), Error);
  other.Close();
  // Once the other description closes, no lock is left, so the refused read did not keep one of
  // its own.
  EXPECT_TRUE(fixture::IsUnlocked(path));
}

}  // namespace
}  // namespace vantrel
