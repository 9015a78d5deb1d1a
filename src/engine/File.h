// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vantrel {

class WriteBehind;

// Why an output cannot be created while another run (a Vantrel process, or
// this one) holds the file, as a source or an output.
inline constexpr char kInUse[] = "It is in use by another run.";

// A source file: opened read-only with an exclusive non-blocking lock, so that
// a second Vantrel process cannot use the same file at once. Size and position
// are 64-bit. The destructor closes it. Only regular files are taken: a FIFO,
// device or socket is refused without waiting for a writer.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Throws Error "Cannot open file "<path>". <reason>", and for a path that
  // is no regular file Error "Cannot open file "<path>". Not a regular file.".
  void Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // Size when opened, and the position after the last read.
  int64_t Size() const { return size_; }
  int64_t Position() const { return position_; }

  // Reads up to buffer.size() bytes at the current position. Returns 0 only at
  // the end of the file; a read that yields nothing before the end throws
  // Error "Cannot read file "<path>". <reason>".
  std::size_t Read(std::span<uint8_t> buffer);

  // The outputs of the run write behind the pass: a read error is reported
  // only after the write handed over before it, whose failure came first.
  void SettleBeforeErrors(WriteBehind* behind) { behind_ = behind; }

 private:
  int fd_ = -1;
  std::string path_;
  int64_t size_ = 0;
  int64_t position_ = 0;
  WriteBehind* behind_ = nullptr;
};

// An output file: created, or an existing one emptied, read-write, with an
// exclusive non-blocking lock. Opening and emptying are two steps, so that an
// operation can open all its outputs before it empties any. Small writes are
// gathered in a buffer of kWriteBufferSize bytes, so that a pass writing one
// packet's payload at a time makes one system call per buffer rather than per
// packet. A full buffer may be handed to a WriteBehind instead, to be
// written on its thread. The destructor closes it.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Open, then Empty.
  void Create(const std::string& path);

  // Opens the file read-write and locks it, creating it when it is missing;
  // an existing file keeps its contents. Throws Error "Cannot create file
  // "<path>". <reason>" (kInUse when another run holds the lock), and for an
  // existing path that is no regular file or folder Error "Cannot open file
  // "<path>". Not a regular file.".
  void Open(const std::string& path);
  // Empties the opened file. Throws Error "Cannot create file ...".
  void Empty();
  // Closes the opened file without writing anything more and, when Open made
  // it, removes it again: for an operation that fails before it wrote.
  void Discard() noexcept;

  static constexpr std::size_t kWriteBufferSize = 256 * 1024;

  // Writes what is buffered, then closes the file; a failure of either (a
  // full disk, delayed write errors) throws Error WriteErrorMessage after
  // the descriptor is released, and a file that Open made is removed again:
  // a cut file is never left as if it were whole.
  void Close();
  // Open made the file (it did not exist before).
  bool Made() const { return created_; }
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // Writes all bytes, through the buffer; a system write that stores less
  // than asked throws Error WriteErrorMessage.
  void Write(std::span<const uint8_t> bytes);

  // From now on full buffers, and writes of a buffer's size or more, are
  // handed to `behind` (attached to it) instead of written here; unless its
  // thread cannot be started, when the file goes on writing by itself.
  void WriteBehindBy(WriteBehind& behind);

 private:
  friend class WriteBehind;

  void WriteOut(const uint8_t* p, std::size_t size);  // straight to the file
  void Flush();
  void Hand(const uint8_t* p, std::size_t size);  // copied into the buffer, handed over

  int fd_ = -1;
  std::string path_;
  bool created_ = false;  // Open made the file: Discard removes it
  std::unique_ptr<uint8_t[]> buffer_;  // allocated at the first small write
  std::size_t buffered_ = 0;
  WriteBehind* behind_ = nullptr;
  // buffered_ when the write in flight was handed over: what a failure of
  // that write puts back.
  std::size_t buffered_when_handed_ = 0;
};

// The text of a failed write: "Stream write error on "<path>". <reason>".
std::string WriteErrorMessage(const std::string& path, int error);

// The most one write() system call is given. Writing a large block in one
// call costs more than writing it in pieces when the kernel has to find new
// page-cache pages for it: on a virtual machine that has handed freed memory
// back to its host (a few seconds after the previous outputs were removed),
// a 1 GiB copy took 0.26 s with 64 KiB writes, 0.37 s with 128 KiB, about
// 1 s with 256 KiB and 1.3 s with 1 MiB, while right after the removal every
// size took the same. 64 KiB is the largest piece that is not slower in
// either state; the buffers stay larger, so the number of passes over the
// data does not change, only how each buffer is handed to the kernel.
inline constexpr std::size_t kWritePiece = 64 * 1024;

// Writes all `size` bytes at p to fd in pieces of at most kWritePiece,
// through the fault layer, going on after short writes. False when a write
// stores nothing, with errno telling why (EIO when the system gave no
// reason).
bool WriteAll(int fd, const uint8_t* p, std::size_t size);

// True when path names an existing file that is not a folder. A FIFO or a
// device counts: opening it is refused with a message instead of passing it
// over in silence.
bool IsExistingFile(const std::string& path);

// True when both paths name the same file (device and inode), through
// symbolic and hard links; false when either is missing.
bool IsSameFile(const std::string& a, const std::string& b);

// The text that refuses a FIFO, device or socket: "Cannot open file "<path>".
// Not a regular file.".
std::string NotRegularFileMessage(const std::string& path);

}  // namespace vantrel
