// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the seed corpora of the fuzz targets into a folder (one subfolder
// per target), from the fixture builder, the header fixtures and, when given,
// the first packs of the sample disc and its playlist:
//   vantrel-fuzz-corpus OUT_DIR [SAMPLE_DISC_DIR]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "evobuild/BitWriter.h"
#include "evobuild/EvoBuilder.h"
#include "support/TempDir.h"

namespace {

using namespace vantrel;
using namespace vantrel::fixture;
namespace fs = std::filesystem;

// The corpus root, set from the first argument in main before any Seed call; every seed file is
// written beneath it.
fs::path g_out;

// Writes the control bytes a target reads first and then its data as one file, target/name under
// the root, creating the target's folder first.
void Seed(const std::string& target, const std::string& name, const Bytes& header,
          const Bytes& body) {
  fs::create_directories(g_out / target);
  Bytes all = header;
  all.insert(all.end(), body.begin(), body.end());
  WriteBytes((g_out / target / name).string(), all);
}

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Reads the whole file and keeps at most limit bytes, so a large source still gives a small seed.
Bytes ReadFile(const fs::path& path, std::size_t limit) {
  Bytes b = ReadBytes(path.string());
  if (b.size() > limit) b.resize(limit);
  return b;
}

// Every kind of stream the scanner knows, one or two packs each.
Bytes EveryKind() {
  EvoBuilder evo;
  evo.NavPack(1, 6);
  evo.Packs(Vc1Video(0), Join({Vc1SequenceHeader({}), Vc1Frame(64), Vc1Frame(64)}), {90000, 86997});
  evo.Pack(AudioSubstream(0xC0), Eac3Frame({.frame_bytes = 200}), 90000);
  evo.Pack(AudioSubstream(0x89), DtsCoreFrame({.frame_bytes = 200}), 90100);
  evo.Pack(AudioSubstream(0x83), Ac3Frame({.frame_bytes = 200}), 90200);
  evo.Pack(LpcmSubstream(0xA1), Bytes(96, 0x11), 90300);
  evo.Pack(MlpSubstream(0xB2), Bytes(96, 0x22), 90400);
  evo.Pack(SubpictureSubstream(0x20), Bytes(40, 0x33), 90500);
  evo.Pack(SubpictureSubstream(0x61), Bytes(40, 0x44), 90600);
  evo.Pack(MpegAudio(0), Bytes(64, 0x55), 90700);
  evo.PaddingPack();
  // This second pack for substream 0x20 is given no time stamp.
  evo.Pack(SubpictureSubstream(0x20), Bytes(40, 0x66));
  return evo.Data();
}

// MPEG-2 and H.264 video in slots 0 and 1.
Bytes MpegVideo() {
  EvoBuilder evo;
  evo.NavPack(2, 0);
  evo.Pack(Mpeg2Video(0),
           Join({Mpeg2SequenceHeader({}), Mpeg2SequenceExtension(1), Mpeg2PictureHeader(1),
                 Mpeg2PictureCodingExtension()}),
           {180000, 176997});
  evo.Pack(H264Video(1), Join({H264AccessUnitDelimiter(0), H264Sps({}), Bytes(32, 0x65)}),
           {180000, 176997});
  evo.Pack(Mpeg2Video(0), Mpeg2PictureHeader(2));
  evo.Pack(H264Video(1), H264AccessUnitDelimiter(0));
  return evo.Data();
}

// Packets that are not aligned to packs, with P-STD fields and stuffing.
Bytes Unaligned() {
  EvoBuilder evo;
  Stream vc1 = Vc1Video(1);
  vc1.pstd = true;
  Stream audio = AudioSubstream(0xC1);
  audio.stuffing = 3;
  // Between the real packets, Raw puts a complete packet of four data bytes under another stream
  // id and a bare three-byte start-code prefix with nothing after it.
  evo.PackHeader()
      .Packet(vc1, Join({Vc1SequenceHeader({}), Vc1Frame(16)}), {1000, 900})
      .Raw({0x00, 0x00, 0x01, 0xBC, 0x00, 0x04, 1, 2, 3, 4})
      .Packet(audio, Eac3Frame({}), 1000)
      .Raw({0x00, 0x00, 0x01})
      .Packet(SubpictureSubstream(0x2F), Bytes(8, 0x01), 2000)
      .Packet(AudioSubstream(0x8F), DtsCoreFrame({}), 3000);
  return evo.Data();
}

}  // namespace

int main(int argc, char** argv) {
  // Without an output folder it prints the usage and exits with 2.
  if (argc < 2) {
    std::fprintf(stderr, "usage: vantrel-fuzz-corpus OUT_DIR [SAMPLE_DISC_DIR]\n");
    return 2;
  }
  g_out = argv[1];
  // Each of the three streams is built once and shared by the scan, demux and rebuild seeds.
  const Bytes every = EveryKind(), mpeg = MpegVideo(), unaligned = Unaligned();

  // Scanner: read-size byte, options byte, file.
  for (const char* target : {"scan", "demux"}) {
    Seed(target, "every-kind", {0x00, 0x00}, every);
    Seed(target, "mpeg-video", {0x05, 0x00}, mpeg);
    // Options 0x02 sets bit 1, so DemuxFuzz uses 0 as the time-stamp base. Read-size byte 0x40
    // becomes 0x41, and ShortReadSize gives 65 * 7 + 1 = 456 bytes per read.
    Seed(target, "unaligned", {0x40, 0x02}, unaligned);
  }
  // Rebuild: selection, flags, read size, file.
  Seed("rebuild", "every-kind", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, every);
  // The selection bytes form 0x00015005. That sets bits 0, 2, 12, 14 and 16, which untick video 0
  // and audio 0, 10, 12 and 14. Flag bit 0 makes the second half FEATURE_2.EVO, and read byte 0x10
  // gives 17 * 7 + 1 = 120 bytes per read.
  Seed("rebuild", "drop-some", {0x05, 0x50, 0x01, 0x00, 0x01, 0x10}, every);
  // Bit 1 unticks video slot 1, the H.264 stream. Read byte 0 is forced to 1, so each read is 8
  // bytes.
  Seed("rebuild", "mpeg-video", {0x02, 0x00, 0x00, 0x00, 0x01, 0x00}, mpeg);

  // Reports: mode, offset (2), parameter, chunk.
  const Bytes at_end = {0x01, 0x00, 0x00, 0x00};
  // Offset seed 16 and parameter 3 put the chunk at (16 * 4 + 3) = 67 when it fits. They also give
  // slot 3 and a PTS of 0x0306090C.
  const Bytes inside = {0x00, 0x10, 0x00, 0x03};
  Seed("ac3", "eac3", at_end, Join({Eac3Frame({}), Eac3Frame({.substreamid = 1})}));
  Seed("ac3", "ac3", inside, Ac3Frame({.frame_bytes = 64}));
  Seed("ac3", "eac3-dependent", inside, Join({Eac3Frame({}), Eac3Frame({.strmtyp = 1})}));
  Seed("dts", "core", at_end, DtsCoreFrame({}));
  Seed("dts", "core-ext", inside,
       Join({DtsCoreFrame({.ext_audio = 1}), Bytes{0x64, 0x58, 0x20, 0x25, 0, 0, 0, 0}}));
  Seed("vc1", "sequence", at_end, Join({Vc1SequenceHeader({}), Vc1Frame()}));
  // The frames come before the sequence header here, so the header is not at the chunk's start.
  Seed("vc1", "frames-first", inside,
       Join({Vc1Frame(), Vc1Frame(), Vc1SequenceHeader({.interlace = 1, .aspect_ratio = 15})}));
  Seed("mpeg2", "sequence", at_end,
       Join({Mpeg2SequenceHeader({}), Mpeg2SequenceExtension(0), Mpeg2PictureHeader(1)}));
  Seed("mpeg2", "pictures-first", inside,
       Join({Mpeg2PictureHeader(2), Mpeg2PictureCodingExtension(), Mpeg2SequenceHeader({})}));
  Seed("h264", "sps", at_end, Join({H264AccessUnitDelimiter(0), H264Sps({})}));
  Seed("h264", "aud-first", inside,
       Join({H264AccessUnitDelimiter(1), H264AccessUnitDelimiter(0), H264Sps({.level_idc = 51})}));

  // Playlist text helpers: attribute name, 0x00, text.
  Seed("attr", "codec", {},
       Text(std::string("codec") + '\0' +
            "<AudioAttributeItem index=\"1\" codec=\"DD+\" channels=\"6\"/>"));
  Seed("attr", "hex", {}, Text(std::string("index") + '\0' + "<a index = \"-0x1F\">"));
  // The comment, declaration and processing instruction after the Title give the tag scanner lines
  // that are not plain elements.
  Seed("attr", "title", {},
       Text(std::string("FEATURE_1") + '\0' +
            "<x><Title displayName=\"A\"><Video src=\"FEATURE_1.MAP\"/>"
            "</Title><!-- c --><!DOCTYPE d><?p?></x>"));
  // Read XPL: a small playlist of every kind of track.
  Seed("xpl", "small", {},
       Text("<?xml version=\"1.0\"?><Playlist displayName=\"P\"><MediaAttributeList>"
            "<VideoAttributeItem index=\"1\" codec=\"VC-1\"/>"
            "<AudioAttributeItem index=\"$2\" codec=\"DD+\" channels=\"6\"/>"
            "<SubpictureAttributeItem index=\"1\" codec=\"2bitRLC\"/></MediaAttributeList>"
            "<Title displayName=\"T\" titleDuration=\"00:01:00:00\"><PrimaryAudioVideoClip "
            "src=\"FEATURE_1.MAP\"><Video track=\"1\" mediaAttr=\"1\"/>\r\n<Audio track=\"1\" "
            "streamNumber=\"2\" mediaAttr=\"2\" description=\"x\"/><Subtitle streamNumber=\"16\" "
            "mediaAttr=\"1\"/></PrimaryAudioVideoClip><ChapterList><Chapter "
            "titleTimeBegin=\"00:00:00:00\" displayName=\"C1\"/></ChapterList></Title>"
            "</Playlist>"));
  // PES headers: from the first flag byte on, as the scanner gathers them,
  // with the bytes after them.
  const Timing stamps(90000, 86997);
  Stream pstd = Vc1Video(1);
  pstd.pstd = true;
  pstd.stuffing = 2;
  const Bytes payload = {1, 2};
  const auto header = [&](const Stream& stream, const Timing& timing) {
    // Drops the first six bytes, the start-code prefix, the stream id and the two length bytes, so
    // the seed begins at the first flag byte.
    const Bytes packet = PesPacket(stream, payload, timing);
    return Bytes(packet.begin() + 6, packet.end());  // after the packet length
  };
  // A single value gives a header with a PTS only. The Timing pair in the next seed gives one with
  // both a PTS and a DTS.
  Seed("pesheader", "pts", {}, header(AudioSubstream(0x80), 90000));
  Seed("pesheader", "pts-dts", {}, header(Mpeg2Video(0), stamps));
  Seed("pesheader", "vc1", {}, header(Vc1Video(0), 90000));
  Seed("pesheader", "pstd-stuffing", {}, header(pstd, stamps));
  // File names.
  for (const char* name : {"FEATURE_1.EVO", "PART1_A.EVO", "dir/B_2.vob", "_0.EVO", "X_02"}) {
    // A name holding a slash cannot be a seed's file name, so dir/B_2.vob is stored as in-dir.
    // Each seed's text is the name itself.
    Seed("filenames", std::string(name).substr(0, 4) == "dir/" ? "in-dir" : name, {}, Text(name));
  }

  // The sample-disc seeds are written only when a second argument is given.
  if (argc > 2) {
    // The first packs of the sample disc, and its playlist.
    const fs::path disc = argv[2];
    // Only the first 24 packs of the feature are kept, with zero control bytes, so reads are whole
    // and nothing is unticked.
    const Bytes feature = ReadFile(disc / "HVDVD_TS" / "FEATURE_1.EVO", 24 * kPackSize);
    Seed("scan", "sample-disc", {0x00, 0x00}, feature);
    Seed("demux", "sample-disc", {0x00, 0x00}, feature);
    Seed("rebuild", "sample-disc", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, feature);
    // The playlist seed is capped at 1 MiB.
    Seed("xpl", "sample-disc", {}, ReadFile(disc / "ADV_OBJ" / "VPLST000.XPL", 1 << 20));
  }
  return 0;
}
