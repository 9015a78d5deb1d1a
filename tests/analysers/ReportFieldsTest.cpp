// SPDX-License-Identifier: GPL-2.0-or-later
// The named fields of each report, spot values from parsed fixtures: the
// fields carry the same facts as the lines, with the numbers the lines only
// show as text.
#include <gtest/gtest.h>

#include <set>

#include "analysers/ReportFixture.h"
#include "analysers/Reports.h"

namespace vantrel {
namespace {

using Value = Field::Value;

// One parameterised case: the field list a report produced, the name and value pairs that must be
// in it with equal values, and the names that must not be in it at all.
struct FieldCase {
  const char* name;
  FieldList fields;
  std::vector<std::pair<std::string, Value>> expected;  // spot values
  std::vector<std::string> absent;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a failing case as
// its name alone.
void PrintTo(const FieldCase& c, std::ostream* out) {
  *out << c.name;
}

class ReportFields : public testing::TestWithParam<FieldCase> {};

// Three checks per case: each expected name is present with an equal value, each absent name is
// missing, and no name occurs twice in the list.
TEST_P(ReportFields, SpotValues) {
  const FieldList& fields = GetParam().fields;
  for (const auto& [name, value] : GetParam().expected) {
    const std::optional<Value> found = FieldValue(fields, name);
    // ASSERT ends the test before *found is dereferenced, so a missing field fails once, with its
    // name, rather than being read through an empty optional.
    ASSERT_TRUE(found.has_value()) << name;
    EXPECT_EQ(*found, value) << name;
  }
  // FieldValue returns the first field of that name or nullopt, so a name listed here fails if it
  // occurs anywhere in the list.
  for (const std::string& name : GetParam().absent) EXPECT_FALSE(FieldValue(fields, name)) << name;
  std::set<std::string> names;
  // insert().second is false when the name is already in the set, so the second occurrence of a
  // duplicate field fails and prints its name.
  for (const Field& field : fields) EXPECT_TRUE(names.insert(field.name).second) << field.name;
}

// The facts of one chunk placed in a fresh read buffer.
template <typename Parse>
auto Parsed(const std::vector<uint8_t>& bytes, Parse parse) {
  // Place copies the bytes to kChunkStart of a buffer that is otherwise zero, and At cuts a chunk
  // of exactly bytes.size() bytes, so the parser sees only the fixture and nothing after it.
  ReportFixture f;
  return parse(f.At(f.Place(bytes), bytes.size()));
}

// Each wrapper parses one chunk and keeps only its named fields.
FieldList Ac3(const std::vector<uint8_t>& bytes) {
  return Parsed(bytes, ParseAc3).Fields();
}
FieldList Dts(const std::vector<uint8_t>& bytes) {
  return Parsed(bytes, ParseDts).Fields();
}
FieldList H264(const std::vector<uint8_t>& bytes) {
  return Parsed(bytes, ParseH264).Fields();
}
FieldList Vc1(const std::vector<uint8_t>& bytes) {
  // 0x1FFFFFFFF needs 33 bits; vc1_film expects first_video_pts to equal it, so the time stamp
  // must reach the fields without being cut to 32 bits.
  return Parsed(bytes, [](const Chunk& c) { return ParseVc1(c, 0x1FFFFFFFF); }).Fields();
}
FieldList Mpeg2(const std::vector<uint8_t>& bytes) {
  // The MPEG-2 time stamp comes back unchanged as first_video_pts in mpeg2_ntsc.
  return Parsed(bytes, [](const Chunk& c) { return ParseMpeg2(c, 0x0ABCDEF0); }).Fields();
}

// Every other field keeps its default. frmsizecod 30 selects kAc3BitRate[15] = 448000, the
// bit_rate expected below, while 40 yields a header with bit_rate 0.
Ac3Fields Ac3Code(uint32_t frmsizecod, uint32_t bsmod) {
  Ac3Fields a;
  a.frmsizecod = frmsizecod;
  a.bsmod = bsmod;
  return a;
}

// Only the three codes differ from the defaults; each DTS case gives its cores different codes so
// the expected values show which header they come from.
DtsFields DtsCode(uint32_t sfreq, uint32_t rate, uint32_t amode) {
  DtsFields d;
  d.sfreq = sfreq;
  d.rate = rate;
  d.amode = amode;
  return d;
}

// Sets the explicit-rate indicator and its exponent. The expected rates fit (exp + 1) / 32: 767
// gives 768 / 32 = 24, and 0 gives 1 / 32 = 0.03125.
Vc1Fields Vc1Rate(bool ind, uint32_t exp) {
  Vc1Fields v;
  v.framerate_ind = ind;
  v.framerate_exp = exp;
  return v;
}

// A VC-1 sequence header followed by an entry-point header, and two frames.
std::vector<uint8_t> Vc1Stream(const Vc1Fields& v) {
  // Two frames follow the headers because a header followed by a single frame gives no time stamp,
  // and vc1_film expects first_video_pts.
  return Join({Vc1SequenceHeader(v), {0x00, 0x00, 0x01, 0x0E, 0x48, 0x00}, Vc1Frame(), Vc1Frame()});
}

// Only the size and the frame-rate code are set: code 4 yields 30000/1001 and the text "29.97",
// while code 9 yields "reserved" and no frame_rate field.
Mpeg2SequenceFields Mpeg2Size(uint32_t width, uint32_t height, uint32_t frame_rate_code) {
  Mpeg2SequenceFields s;
  s.horizontal_size = width;
  s.vertical_size = height;
  s.frame_rate_code = frame_rate_code;
  return s;
}

// A picture header with coding type 1 plus its coding extension, used three times in mpeg2_ntsc;
// type 5 is the value reported as illegal_picture_coding_type.
const std::vector<uint8_t> kMpeg2Picture =
    Join({Mpeg2PictureHeader(1), Mpeg2PictureCodingExtension()});

// The lambda at the end turns each case's name into its test name, so names must be unique and use
// only letters, digits and underscores. dts_nothing hands over two bytes with no core header,
// which gives core_headers 0 and no amode. The H.264 cases pair profile_idc 77 with "Main" and 100
// with "High", and level_idc 11 with constraint flags 0x04 reads "1b", whereas 41 reads "41".
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportFields,
    testing::Values(
        FieldCase{"eac3_51",
                  Ac3(Eac3Frame({})),
                  {{"eac3", true},
                   {"bsid", int64_t{16}},
                   {"mode", std::string("3/2")},
                   {"sample_rate", int64_t{48000}},
                   {"bit_rate", int64_t{384000}},
                   {"frame_size", int64_t{1536}},
                   {"blocks_per_frame", int64_t{6}},
                   {"lfe_on", true}},
                  {"bsmod"}},
        // The first frame lacks a nominal bit rate: the fields are the second's.
        FieldCase{"ac3_after_a_frame_without_rate",
                  Ac3(Join({Ac3Frame(Ac3Code(40, 1)), Ac3Frame(Ac3Code(30, 5))})),
                  {{"eac3", false},
                   {"bit_rate", int64_t{448000}},
                   {"bsmod", int64_t{5}},
                   {"acmod", int64_t{2}}},
                  {"frame_size", "blocks_per_frame", "lfe_on"}},
        FieldCase{"dts_two_cores_and_an_extension",
                  Dts(Join({DtsCoreFrame(DtsCode(8, 22, 2)),
                            {0x5A, 0x5A, 0x5A, 0x5A, 0x00},
                            DtsCoreFrame(DtsCode(13, 15, 9))})),
                  {{"core_headers", int64_t{2}},
                   {"channel_extension", true},
                   {"sample_rate", int64_t{44100}},
                   {"sample_rate_text", std::string("44,1 kHz")},
                   {"bit_rate", int64_t{1411200}},
                   {"bit_rate_text", std::string("1411,2")},
                   {"channel_arrangement", std::string("L + R (stereo)")},
                   {"frame_size", int64_t{2013}},
                   {"pcm_sample_blocks", int64_t{16}}},
                  {}},
        FieldCase{"dts_open_rate_invalid_frequency",
                  Dts(DtsCoreFrame(DtsCode(0, 29, 40))),
                  {{"core_headers", int64_t{1}},
                   {"channel_extension", false},
                   {"sample_rate_text", std::string("Invalid")},
                   {"bit_rate_text", std::string("open")},
                   {"channel_arrangement", std::string("User defined")}},
                  {"sample_rate", "bit_rate"}},
        FieldCase{"dts_nothing", Dts({0x00, 0x01}), {{"core_headers", int64_t{0}}}, {"amode"}},
        FieldCase{"vc1_film",
                  Vc1(Vc1Stream({})),
                  {{"frames_before_sequence_header", int64_t{0}},
                   {"profile", int64_t{3}},
                   {"coded_width", int64_t{1920}},
                   {"coded_height", int64_t{1080}},
                   {"pulldown", true},
                   {"interlace", false},
                   {"display_height", int64_t{1080}},
                   {"aspect_ratio_text", std::string("1:1 (square samples)")},
                   {"frame_rate", 24000.0 / 1001},
                   {"frame_rate_text", std::string("23.976023976024")},
                   {"frame_rate_denominator", int64_t{1001}},
                   {"first_video_pts", int64_t{0x1FFFFFFFF}}},
                  {}},
        FieldCase{"vc1_explicit_rate",
                  Vc1(Vc1Stream(Vc1Rate(true, 767))),
                  {{"frame_rate", 24.0}, {"frame_rate_text", std::string("24")}},
                  {"frame_rate_numerator", "frame_rate_denominator"}},
        // The fields are the first sequence header's; the lines show both.
        FieldCase{"mpeg2_ntsc",
                  Mpeg2(Join({kMpeg2Picture, Mpeg2SequenceHeader(Mpeg2Size(1920, 1080, 4)),
                              Mpeg2SequenceHeader(Mpeg2Size(720, 480, 4)),
                              Mpeg2SequenceExtension(1), kMpeg2Picture, kMpeg2Picture})),
                  {{"frames_before_sequence_header", int64_t{1}},
                   {"width", int64_t{1920}},
                   {"height", int64_t{1080}},
                   {"aspect_ratio", std::string("16:9")},
                   {"frame_rate", 30000.0 / 1001},
                   {"frame_rate_text", std::string("29.97")},
                   {"bit_rate", int64_t{30000000}},
                   {"progressive_sequence", true},
                   {"first_video_pts", int64_t{0x0ABCDEF0}}},
                  {"illegal_picture_coding_type"}},
        FieldCase{"mpeg2_reserved_rate_and_illegal_picture",
                  Mpeg2(Join({Mpeg2PictureHeader(5), Mpeg2SequenceHeader(Mpeg2Size(720, 576, 9))})),
                  {{"frame_rate_code", int64_t{9}},
                   {"frame_rate_text", std::string("reserved")},
                   {"illegal_picture_coding_type", int64_t{5}}},
                  {"frame_rate", "progressive_sequence", "first_video_pts"}},
        FieldCase{"h264_main_1b",
                  H264(Join({H264AccessUnitDelimiter(2), H264AccessUnitDelimiter(0),
                             H264Sps(Sps(77, 0x04, 11))})),
                  {{"frames_before_i_frame", int64_t{1}},
                   {"profile_idc", int64_t{77}},
                   {"profile", std::string("Main")},
                   {"level_idc", int64_t{11}},
                   {"level", std::string("1b")}},
                  {}},
        FieldCase{"h264_without_i_frame",
                  H264(H264Sps(Sps(100, 0, 41))),
                  {{"profile", std::string("High")}, {"level", std::string("41")}},
                  {"frames_before_i_frame"}}),
    [](const testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

// A header the search passed over is kept as well as the one it stopped at,
// so the lines of both can be written.
TEST(Ac3Facts, EveryHeaderWrittenIsKept) {
  ReportFixture f;
  const std::vector<uint8_t> bytes = Join({Ac3Frame(Ac3Code(40, 1)), Ac3Frame(Ac3Code(30, 5))});
  // The facts are checked directly because Fields() describes only the header the search stopped
  // at.
  const Ac3Facts facts = ParseAc3(f.At(f.Place(bytes), bytes.size()));
  ASSERT_EQ(facts.headers.size(), 2u);
  // frmsizecod 40 gives a header bit rate of 0, which is why the search passed over this header.
  EXPECT_EQ(facts.headers[0].bit_rate, 0);
  EXPECT_EQ(facts.headers[1].bit_rate, 448000);
}

// The rate tables the report reads, at the ends and at the DVD rates.
TEST(Ac3Tables, SpotValues) {
  EXPECT_EQ(kAc3SampleRate[0], 48000);
  // A reserved code maps to 0 inside the table rather than to an index past its end.
  EXPECT_EQ(kAc3SampleRate[3], 0);  // reserved
  EXPECT_EQ(kAc3BitRate.front(), 32000);
  // Entries are indexed by frmsizecod / 2, so 30 / 2 and 31 / 2 both give 15.
  EXPECT_EQ(kAc3BitRate[15], 448000);  // frmsizecod 30 and 31
  EXPECT_EQ(kAc3BitRate.back(), 640000);
}

}  // namespace
}  // namespace vantrel
