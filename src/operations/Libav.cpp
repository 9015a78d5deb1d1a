// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/Libav.h"

#include <dlfcn.h>

#include <filesystem>

#include "engine/Error.h"

namespace vantrel {

namespace {

// The names are those of the libraries the headers belong to.
#define VANTREL_SONAME(lib, major) "lib" lib ".so." #major
// The extra macro level expands the version macro before it is made a string: a major of 59 gives
// "libavutil.so.59".
#define VANTREL_SONAME_OF(lib, major) VANTREL_SONAME(lib, major)

struct Loaded {
  Libav av;
  std::string missing;  // what could not be loaded, or empty
};

template <typename F>
void Symbol(void* library, const char* name, F& function, std::string& missing) {
  // Without a library the pointer is left as it was; only the first name that is missing is
  // recorded, for the message.
  if (library != nullptr) function = reinterpret_cast<F>(dlsym(library, name));
  if (function == nullptr && missing.empty()) missing = name;
}

Loaded Load() {
  Loaded loaded;
  Libav& av = loaded.av;
  std::string& missing = loaded.missing;
  void* util = dlopen(VANTREL_SONAME_OF("avutil", LIBAVUTIL_VERSION_MAJOR), RTLD_NOW);
  void* codec = dlopen(VANTREL_SONAME_OF("avcodec", LIBAVCODEC_VERSION_MAJOR), RTLD_NOW);
  void* format = dlopen(VANTREL_SONAME_OF("avformat", LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW);
  // All three libraries are tried first, and then dlerror reports only the latest failure.
  if (util == nullptr || codec == nullptr || format == nullptr) {
    const char* error = dlerror();
    missing = error != nullptr ? error : "no reason given";
    return loaded;
  }
  Symbol(util, "av_strerror", av.strerror, missing);
  Symbol(util, "av_log_set_level", av.log_set_level, missing);
  Symbol(util, "av_dict_get", av.dict_get, missing);
  Symbol(codec, "avcodec_get_name", av.codec_name, missing);
  Symbol(codec, "avcodec_parameters_copy", av.parameters_copy, missing);
  Symbol(codec, "av_packet_alloc", av.packet_alloc, missing);
  Symbol(codec, "av_packet_free", av.packet_free, missing);
  Symbol(codec, "av_packet_unref", av.packet_unref, missing);
  Symbol(codec, "av_packet_rescale_ts", av.packet_rescale_ts, missing);
  Symbol(format, "av_find_input_format", av.find_input_format, missing);
  Symbol(format, "avformat_open_input", av.open_input, missing);
  Symbol(format, "avformat_close_input", av.close_input, missing);
  Symbol(format, "avformat_find_stream_info", av.find_stream_info, missing);
  Symbol(format, "av_read_frame", av.read_frame, missing);
  Symbol(format, "av_seek_frame", av.seek_frame, missing);
  Symbol(format, "avformat_alloc_output_context2", av.alloc_output, missing);
  Symbol(format, "avformat_free_context", av.free_context, missing);
  Symbol(format, "avformat_new_stream", av.new_stream, missing);
  Symbol(format, "avio_open", av.io_open, missing);
  Symbol(format, "avio_closep", av.io_close, missing);
  Symbol(format, "avformat_write_header", av.write_header, missing);
  Symbol(format, "av_write_frame", av.write_frame, missing);
  Symbol(format, "av_write_trailer", av.write_trailer, missing);
  // The log level is quieted only when every symbol was found, since a missing one may be this
  // very function.
  if (missing.empty()) av.log_set_level(AV_LOG_QUIET);
  return loaded;
}

}  // namespace

const Libav& Av() {
  // The static is set up once, on the first call, so a failed load is not retried: each later call
  // throws the same message.
  static const Loaded loaded = Load();
  if (!loaded.missing.empty()) {
    throw Error("FFmpeg's libraries cannot be loaded (" + loaded.missing +
                "); install the Debian package \"libavformat59\".");
  }
  return loaded.av;
}

// The error is dropped here; a later call to Av throws it again for the caller that needs the
// libraries.
void PreloadLibav() noexcept {
  try {
    Av();
  } catch (const Error&) {
  }
}

std::string FileUrl(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // When the absolute path cannot be worked out, the path is used as given.
  return "file:" + (error ? path : absolute.string());
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  // The buffer starts zeroed, so an error text that is not filled in gives an empty string; Av
  // throws when the libraries are not loaded.
  Av().strerror(code, text, sizeof text);
  return text;
}

}  // namespace vantrel
