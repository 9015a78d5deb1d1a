// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel {

class OutputFile;

// Writes the output files' full buffers on a helper thread while the pass
// fills the next ones, so that the kernel's copy into the page cache runs on
// the second core beside the scan. The pass does not know of it: it sits
// under OutputFile, which hands it a full buffer instead of writing it. The
// buffers are written one after the other in the order they were handed
// over, each with the same system writes as a file writing it itself.
//
// Everything a user can see keeps the order of a run that writes each buffer
// itself. Before a line is logged or shown, before the event loop runs,
// before a file is opened or closed and before a read error is reported, the
// buffers handed over are written out (Settle). A write that failed is
// reported there as "Stream write error", and every attached output is first
// put back to what it held when the failed buffer was handed over: the
// bytes that a run writing by itself would still have held when its write
// failed. The error names the file whose write failed and why
// (WriteErrorMessage). The buffers handed over after it are not written. The outputs are
// then detached and write by themselves again.
class WriteBehind {
 public:
  // Buffers handed over and not yet written, at most: the pass waits when it
  // is this far ahead, until half of them are written.
  static constexpr std::size_t kMaxQueued = 8;

  WriteBehind() = default;
  // Waits for the buffers in flight and ends the thread.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Starts the helper thread, if it is not running. False when the system
  // cannot start one: the outputs then write by themselves.
  bool Start() noexcept;

  // The outputs whose buffers are written here. Detach is for a file that
  // is closed or discarded.
  void Attach(OutputFile& file);
  void Detach(OutputFile& file);

  // Waits until every buffer handed over is written. Throws Error
  // WriteErrorMessage when a write failed, once, after putting back and
  // detaching every output.
  void Settle();
  // Waits until the helper is idle, without reporting.
  void Wait() noexcept;

  // Hands the `size` bytes of `buffer`, the full buffer of `file` (whose
  // count of buffered bytes is already 0), over to be written after the
  // buffers before. Returns a free buffer of `capacity` bytes to fill next.
  std::unique_ptr<uint8_t[]> Hand(OutputFile& file, std::unique_ptr<uint8_t[]> buffer,
                                  std::size_t size, std::size_t capacity);

 private:
  struct Piece {
    OutputFile* file = nullptr;
    int fd = -1;
    std::unique_ptr<uint8_t[]> buffer;
    std::size_t size = 0;
    // What each attached output held when this buffer was handed over.
    std::vector<std::pair<OutputFile*, std::size_t>> held;
  };

  void Loop();
  // Puts every output back as `failed` found them, and detaches them.
  void PutBack(std::vector<std::pair<OutputFile*, std::size_t>>& held);

  std::mutex mutex_;
  std::condition_variable work_;  // a buffer was handed over, or stop
  std::condition_variable done_;  // a buffer was written, or a write failed
  std::thread thread_;
  std::deque<Piece> queue_;       // handed over, not yet written; the front is being written
  bool writing_ = false;          // the front is being written
  bool failed_ = false;           // a write fell short; the queue is not written
  bool stop_ = false;
  std::vector<std::pair<OutputFile*, std::size_t>> failed_held_;  // of the failed buffer
  std::string failed_path_;  // the file whose write failed, and why
  int failed_errno_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> free_;                  // written buffers
  std::vector<OutputFile*> files_;                                // the attached outputs
};

}  // namespace vantrel
