// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/SubtitleMatroska.h"

#include <memory>

#include "engine/Error.h"
#include "operations/Libav.h"

namespace vantrel {

namespace {

// These deleters let every throw below release what has been opened so far.
struct InputCloser {
  void operator()(AVFormatContext* context) const { Av().close_input(&context); }
};
struct OutputCloser {
  // The output's I/O is closed only when it was opened; a throw before io_open leaves pb unset.
  void operator()(AVFormatContext* context) const {
    if (context->pb != nullptr) Av().io_close(&context->pb);
    Av().free_context(context);
  }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { Av().packet_free(&packet); }
};

// Throws Error when `status` is one of FFmpeg's failures.
void Check(int status, const char* what) {
  // FFmpeg reports failure as a negative status; zero and positive values pass.
  if (status < 0) throw Error(std::string(what) + ": " + AvError(status) + ".");
}

}  // namespace

void VobSubToMatroska(const std::string& idx, const std::string& output) {
  const Libav& av = Av();
  // The VobSub reader is asked for by name rather than chosen from the file's extension.
  const AVInputFormat* vobsub = av.find_input_format("vobsub");
  if (vobsub == nullptr) throw Error("FFmpeg's libavformat has no VobSub reader.");

  AVFormatContext* opened = nullptr;
  Check(av.open_input(&opened, FileUrl(idx).c_str(), vobsub, nullptr), "Reading the VobSub pair");
  const std::unique_ptr<AVFormatContext, InputCloser> input(opened);
  // Anything but exactly one DVD subtitle stream is refused before the output is created.
  if (input->nb_streams != 1 || input->streams[0]->codecpar->codec_id != AV_CODEC_ID_DVD_SUBTITLE) {
    throw Error("The VobSub pair does not hold one subpicture stream.");
  }
  const AVStream* source = input->streams[0];

  AVFormatContext* made = nullptr;
  Check(av.alloc_output(&made, nullptr, "matroska", output.c_str()), "Writing Matroska");
  const std::unique_ptr<AVFormatContext, OutputCloser> muxer(made);
  AVStream* stream = av.new_stream(muxer.get(), nullptr);
  if (stream == nullptr) throw Error("Writing Matroska: " + AvError(AVERROR(ENOMEM)) + ".");
  Check(av.parameters_copy(stream->codecpar, source->codecpar), "Writing Matroska");
  // Clearing the tag lets the Matroska writer choose its own instead of keeping the source
  // container's.
  stream->codecpar->codec_tag = 0;
  // This time base is only a request: write_header may change it, which is why every packet is
  // rescaled below.
  stream->time_base = source->time_base;
  // The output file is opened only after the stream is set up, and before the header is written
  // into it.
  Check(av.io_open(&muxer->pb, FileUrl(output).c_str(), AVIO_FLAG_WRITE), "Writing Matroska");
  Check(av.write_header(muxer.get(), nullptr), "Writing Matroska");

  const std::unique_ptr<AVPacket, PacketFreer> packet(av.packet_alloc());
  if (!packet) throw Error("Writing Matroska: " + AvError(AVERROR(ENOMEM)) + ".");
  while (true) {
    const int status = av.read_frame(input.get(), packet.get());
    // End of file ends the copy; any other negative status throws.
    if (status == AVERROR_EOF) break;
    Check(status, "Reading the VobSub pair");
    // The output holds one stream, index 0, whatever index the reader gave.
    packet->stream_index = 0;
    av.packet_rescale_ts(packet.get(), source->time_base, stream->time_base);
    const int written = av.write_frame(muxer.get(), packet.get());
    // The packet is emptied before the status is checked, so read_frame always gets a clean packet
    // and a failed write leaves nothing referenced.
    av.packet_unref(packet.get());
    Check(written, "Writing Matroska");
  }
  // The trailer completes the file; closing is checked too, so a failed final write is not lost.
  Check(av.write_trailer(muxer.get()), "Writing Matroska");
  Check(av.io_close(&muxer->pb), "Writing Matroska");
}

}  // namespace vantrel
