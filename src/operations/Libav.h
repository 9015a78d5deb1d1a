// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// FFmpeg's libraries, opened when they are first needed, not when the
// program starts: linked in, with the hundred libraries they bring, they
// would cost every run of vantrel-cli some 70 ms and 25 MiB before it does
// anything. Matroska files are read back through them (MatroskaCheck) and
// the subtitle tracks handed to mkvmerge are written through them
// (SubtitleMatroska). For this folder only: the front ends never see FFmpeg.

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace vantrel {

// The functions used, each loaded by its name.
struct Libav {
  decltype(&::av_strerror) strerror = nullptr;
  decltype(&::av_log_set_level) log_set_level = nullptr;
  decltype(&::av_dict_get) dict_get = nullptr;
  decltype(&::avcodec_get_name) codec_name = nullptr;
  decltype(&::avcodec_parameters_copy) parameters_copy = nullptr;
  decltype(&::av_packet_alloc) packet_alloc = nullptr;
  decltype(&::av_packet_free) packet_free = nullptr;
  decltype(&::av_packet_unref) packet_unref = nullptr;
  decltype(&::av_packet_rescale_ts) packet_rescale_ts = nullptr;
  decltype(&::av_find_input_format) find_input_format = nullptr;
  decltype(&::avformat_open_input) open_input = nullptr;
  decltype(&::avformat_close_input) close_input = nullptr;
  decltype(&::avformat_find_stream_info) find_stream_info = nullptr;
  decltype(&::av_read_frame) read_frame = nullptr;
  decltype(&::av_seek_frame) seek_frame = nullptr;
  decltype(&::avformat_alloc_output_context2) alloc_output = nullptr;
  decltype(&::avformat_free_context) free_context = nullptr;
  decltype(&::avformat_new_stream) new_stream = nullptr;
  decltype(&::avio_open) io_open = nullptr;
  decltype(&::avio_closep) io_close = nullptr;
  decltype(&::avformat_write_header) write_header = nullptr;
  decltype(&::av_write_frame) write_frame = nullptr;
  decltype(&::av_write_trailer) write_trailer = nullptr;
};

// The loaded functions, FFmpeg's own log silenced (its lines would land on
// the window's terminal or in the CLI's log; the callers speak through their
// own messages). Throws Error "FFmpeg's libraries cannot be loaded
// (REASON); install the Debian package "libavformat59"." when they are
// missing.
const Libav& Av();

// Loads the libraries now, where a wait for something else can cover the
// time it takes (some 60 ms); a failure is left for the first use to report.
void PreloadLibav() noexcept;

// A file's path as FFmpeg must be given it: FFmpeg takes what comes before
// a ':' for a protocol ("async:", "http:", "concat:"), so a folder of such a
// name would make it open something else. "file:" and the absolute path.
std::string FileUrl(const std::string& path);

// FFmpeg's text for an error code.
std::string AvError(int code);

}  // namespace vantrel
