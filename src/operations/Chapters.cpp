// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/Chapters.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>

#include "engine/Error.h"

namespace vantrel {

namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int64_t kNanosPerMilli = 1'000'000;

struct LanguagePair {
  const char* iso639_1;
  const char* iso639_2;  // bibliographic code
};

// ISO 639-1 codes and their ISO 639-2/B codes, sorted by the first.
constexpr LanguagePair kLanguages[] = {
    {"aa", "aar"}, {"ab", "abk"}, {"ae", "ave"}, {"af", "afr"}, {"ak", "aka"}, {"am", "amh"},
    {"an", "arg"}, {"ar", "ara"}, {"as", "asm"}, {"av", "ava"}, {"ay", "aym"}, {"az", "aze"},
    {"ba", "bak"}, {"be", "bel"}, {"bg", "bul"}, {"bi", "bis"}, {"bm", "bam"}, {"bn", "ben"},
    {"bo", "tib"}, {"br", "bre"}, {"bs", "bos"}, {"ca", "cat"}, {"ce", "che"}, {"ch", "cha"},
    {"co", "cos"}, {"cr", "cre"}, {"cs", "cze"}, {"cu", "chu"}, {"cv", "chv"}, {"cy", "wel"},
    {"da", "dan"}, {"de", "ger"}, {"dv", "div"}, {"dz", "dzo"}, {"ee", "ewe"}, {"el", "gre"},
    {"en", "eng"}, {"eo", "epo"}, {"es", "spa"}, {"et", "est"}, {"eu", "baq"}, {"fa", "per"},
    {"ff", "ful"}, {"fi", "fin"}, {"fj", "fij"}, {"fo", "fao"}, {"fr", "fre"}, {"fy", "fry"},
    {"ga", "gle"}, {"gd", "gla"}, {"gl", "glg"}, {"gn", "grn"}, {"gu", "guj"}, {"gv", "glv"},
    {"ha", "hau"}, {"he", "heb"}, {"hi", "hin"}, {"ho", "hmo"}, {"hr", "hrv"}, {"ht", "hat"},
    {"hu", "hun"}, {"hy", "arm"}, {"hz", "her"}, {"ia", "ina"}, {"id", "ind"}, {"ie", "ile"},
    {"ig", "ibo"}, {"ii", "iii"}, {"ik", "ipk"}, {"io", "ido"}, {"is", "ice"}, {"it", "ita"},
    {"iu", "iku"}, {"ja", "jpn"}, {"jv", "jav"}, {"ka", "geo"}, {"kg", "kon"}, {"ki", "kik"},
    {"kj", "kua"}, {"kk", "kaz"}, {"kl", "kal"}, {"km", "khm"}, {"kn", "kan"}, {"ko", "kor"},
    {"kr", "kau"}, {"ks", "kas"}, {"ku", "kur"}, {"kv", "kom"}, {"kw", "cor"}, {"ky", "kir"},
    {"la", "lat"}, {"lb", "ltz"}, {"lg", "lug"}, {"li", "lim"}, {"ln", "lin"}, {"lo", "lao"},
    {"lt", "lit"}, {"lu", "lub"}, {"lv", "lav"}, {"mg", "mlg"}, {"mh", "mah"}, {"mi", "mao"},
    {"mk", "mac"}, {"ml", "mal"}, {"mn", "mon"}, {"mr", "mar"}, {"ms", "may"}, {"mt", "mlt"},
    {"my", "bur"}, {"na", "nau"}, {"nb", "nob"}, {"nd", "nde"}, {"ne", "nep"}, {"ng", "ndo"},
    {"nl", "dut"}, {"nn", "nno"}, {"no", "nor"}, {"nr", "nbl"}, {"nv", "nav"}, {"ny", "nya"},
    {"oc", "oci"}, {"oj", "oji"}, {"om", "orm"}, {"or", "ori"}, {"os", "oss"}, {"pa", "pan"},
    {"pi", "pli"}, {"pl", "pol"}, {"ps", "pus"}, {"pt", "por"}, {"qu", "que"}, {"rm", "roh"},
    {"rn", "run"}, {"ro", "rum"}, {"ru", "rus"}, {"rw", "kin"}, {"sa", "san"}, {"sc", "srd"},
    {"sd", "snd"}, {"se", "sme"}, {"sg", "sag"}, {"si", "sin"}, {"sk", "slo"}, {"sl", "slv"},
    {"sm", "smo"}, {"sn", "sna"}, {"so", "som"}, {"sq", "alb"}, {"sr", "srp"}, {"ss", "ssw"},
    {"st", "sot"}, {"su", "sun"}, {"sv", "swe"}, {"sw", "swa"}, {"ta", "tam"}, {"te", "tel"},
    {"tg", "tgk"}, {"th", "tha"}, {"ti", "tir"}, {"tk", "tuk"}, {"tl", "tgl"}, {"tn", "tsn"},
    {"to", "ton"}, {"tr", "tur"}, {"ts", "tso"}, {"tt", "tat"}, {"tw", "twi"}, {"ty", "tah"},
    {"ug", "uig"}, {"uk", "ukr"}, {"ur", "urd"}, {"uz", "uzb"}, {"ve", "ven"}, {"vi", "vie"},
    {"vo", "vol"}, {"wa", "wln"}, {"wo", "wol"}, {"xh", "xho"}, {"yi", "yid"}, {"yo", "yor"},
    {"za", "zha"}, {"zh", "chi"}, {"zu", "zul"},
};

// Runs at compile time. Strictly ascending codes also rule out duplicates, so lower_bound in
// Iso639_2 lands on a code's only entry.
constexpr bool Sorted() {
  for (std::size_t i = 1; i < std::size(kLanguages); ++i) {
    if (std::string_view(kLanguages[i - 1].iso639_1) >= kLanguages[i].iso639_1) return false;
  }
  return true;
}
static_assert(Sorted(), "the lookup is a binary search");

// Hours, minutes and seconds of a time, then the fraction in `digits`
// decimals (nanoseconds already rounded to that precision).
std::string ClockTime(int64_t ns, int64_t unit, int digits) {
  // Negative times clamp to 0, and the fraction is the remainder in units. For example, ns
  // 3,723,500,000,000 with unit 1,000,000 gives units 3,723,500, per_second 1000 and seconds 3723,
  // so "01:02:03.500". Hours are not wrapped at 24, so %02lld widens when needed.
  ns = std::max<int64_t>(ns, 0);
  const int64_t units = ns / unit;
  const int64_t per_second = kNanosPerSecond / unit;
  const int64_t seconds = units / per_second;
  char text[64];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%0*lld",
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60), digits,
                static_cast<long long>(units % per_second));
  return text;
}

// Both chapter formats refuse an empty title before building any text.
void RequireChapters(const PlaylistTitle& title) {
  if (title.chapters.empty()) {
    throw Error("Title " + std::to_string(title.number) + " has no chapters.");
  }
}

// Writes pugixml output into a string.
class StringWriter : public pugi::xml_writer {
 public:
  // Each chunk pugixml hands over is appended in order, so text ends up holding the whole saved
  // document.
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
  std::string text;
};

}  // namespace

// The match is exact and case-sensitive, so "Matroska" gives nothing.
std::optional<ChapterFormat> ParseChapterFormat(std::string_view text) {
  if (text == "matroska") return ChapterFormat::Matroska;
  if (text == "ogm") return ChapterFormat::Ogm;
  return std::nullopt;
}

std::string MatroskaTime(int64_t ns) {
  // A unit of one nanosecond makes per_second 10^9, giving nine fraction digits and no rounding.
  return ClockTime(ns, 1, 9);
}

std::string OgmTime(int64_t ns) {
  ns = std::max<int64_t>(ns, 0);
  // Rounds half up to whole milliseconds before formatting. So 1,499,999 ns gives "00:00:00.001"
  // and 1,500,000 ns gives "00:00:00.002". A negative time becomes 0 first.
  return ClockTime((ns + kNanosPerMilli / 2) / kNanosPerMilli * kNanosPerMilli, kNanosPerMilli, 3);
}

std::string Iso639_2(std::string_view iso639_1) {
  // Binary search over the sorted table, comparing the stored code as a string against the lookup
  // code. A missing code, or a neighbour whose code differs, gives "und". So "de" gives "ger",
  // while "DE", "xx" or "" give "und".
  const auto at = std::lower_bound(
      std::begin(kLanguages), std::end(kLanguages), iso639_1,
      [](const LanguagePair& pair, std::string_view code) { return pair.iso639_1 < code; });
  if (at == std::end(kLanguages) || at->iso639_1 != iso639_1) return "und";
  return at->iso639_2;
}

std::string MatroskaChapters(const PlaylistTitle& title, const std::string& language) {
  RequireChapters(title);
  const std::string iso639_2 = Iso639_2(language);
  // The IETF element repeats the input code only when the table knows it. "de" gives
  // ChapterLanguage "ger" and ChapLanguageIETF "de"; "xx" gives "und" for both.
  const std::string ietf = iso639_2 == "und" ? "und" : language;

  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  document.append_child(pugi::node_doctype).set_value("Chapters SYSTEM \"matroskachapters.dtd\"");
  // A single EditionEntry holds one ChapterAtom per chapter, in the title's order.
  pugi::xml_node edition = document.append_child("Chapters").append_child("EditionEntry");
  for (const PlaylistChapter& chapter : title.chapters) {
    pugi::xml_node atom = edition.append_child("ChapterAtom");
    atom.append_child("ChapterTimeStart").text() = MatroskaTime(chapter.start_ns).c_str();
    pugi::xml_node display = atom.append_child("ChapterDisplay");
    display.append_child("ChapterString").text() = chapter.name.c_str();
    display.append_child("ChapterLanguage").text() = iso639_2.c_str();
    display.append_child("ChapLanguageIETF").text() = ietf.c_str();
  }
  StringWriter writer;
  // Names are escaped by pugixml; control characters were taken out of them
  // when the playlist was read, and any left would be dropped here.
  document.save(writer, "  ", pugi::format_default | pugi::format_skip_control_chars,
                pugi::encoding_utf8);
  return writer.text;
}

std::string OgmChapters(const PlaylistTitle& title) {
  RequireChapters(title);
  std::string text;
  int number = 0;
  for (const PlaylistChapter& chapter : title.chapters) {
    char key[32];
    // Keys count from CHAPTER01, and %02d widens from the hundredth chapter, giving CHAPTER100.
    std::snprintf(key, sizeof key, "CHAPTER%02d", ++number);
    // Two lines per chapter, such as "CHAPTER01=00:00:00.000" and "CHAPTER01NAME=" followed by the
    // name as it stands.
    text += std::string(key) + "=" + OgmTime(chapter.start_ns) + "\n";
    text += std::string(key) + "NAME=" + chapter.name + "\n";
  }
  return text;
}

std::string ChapterFile(const PlaylistModel& model, const PlaylistTitle& title,
                        ChapterFormat format) {
  // Only the Matroska form uses the playlist's default language; every other format value goes to
  // OGM.
  return format == ChapterFormat::Matroska ? MatroskaChapters(title, model.default_language)
                                           : OgmChapters(title);
}

}  // namespace vantrel
