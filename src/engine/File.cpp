// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/Error.h"
#include "engine/FileFaults.h"
#include "engine/WriteBehind.h"

namespace vantrel {

namespace {

std::string Quoted(const char* what, const std::string& path, int err) {
  return std::string(what) + " \"" + path + "\". " + std::strerror(err);
}

// A path that exists and is neither a regular file nor a folder: a FIFO, a
// device or a socket. A path that cannot be looked at is left to the open,
// whose error names the reason.
bool IsIrregular(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Clears O_NONBLOCK, which was there only for the open; on failure closes fd
// and returns the errno.
int BlockingOrClose(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return 0;
  int err = errno;
  ::close(fd);
  return err;
}

// Removes path when this process made the file there and it is still that
// file (the same device and inode as `made`).
void RemoveIfMade(const std::string& path, bool created, const struct stat& made) {
  if (!created) return;
  struct stat now {};
  if (::lstat(path.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino) {
    ::unlink(path.c_str());
  }
}

// Takes the exclusive lock; on failure closes fd and returns the errno.
int LockOrClose(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  int err = errno;
  ::close(fd);
  return err;
}

}  // namespace

InputFile::~InputFile() {
  Close();
}

void InputFile::Open(const std::string& path) {
  Close();
  // A FIFO would block the open until a writer comes, and a pipe carrying an
  // EVO would then read as an empty file: look before opening, and open
  // without waiting in case the path changes in between.
  if (IsIrregular(path)) throw Error(NotRegularFileMessage(path));
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw Error(Quoted("Cannot open file", path, errno));
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    throw Error(Quoted("Cannot open file", path, err));
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw Error(Quoted("Cannot open file", path, EISDIR));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw Error(NotRegularFileMessage(path));
  }
  if (int err = BlockingOrClose(fd)) throw Error(Quoted("Cannot open file", path, err));
  if (int err = LockOrClose(fd)) throw Error(Quoted("Cannot open file", path, err));
  // Every pass reads the file from its start to its end: a hint that lets
  // the kernel read further ahead from disk. Only a hint, so its result is
  // of no concern.
  (void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  fd_ = fd;
  path_ = path;
  size_ = st.st_size;
  position_ = 0;
}

void InputFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::size_t InputFile::Read(std::span<uint8_t> buffer) {
  if (fd_ < 0 || buffer.empty()) return 0;
  for (;;) {
    ssize_t n = faults::Read(fd_, buffer.data(), buffer.size());
    if (n > 0) {
      position_ += n;
      return static_cast<std::size_t>(n);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && position_ >= size_) return 0;
    // Nothing came although the file should hold more: an I/O error, or the
    // file shrank under us. Either way the pass cannot go on.
    int err = n < 0 ? errno : EIO;
    if (behind_ != nullptr) behind_->Settle();
    throw Error(Quoted("Cannot read file", path_, err));
  }
}

OutputFile::~OutputFile() {
  // Only reached with data still buffered when an error ended the operation;
  // it is not reported.
  if (behind_ != nullptr) {
    behind_->Wait();
    behind_->Detach(*this);
  }
  if (fd_ >= 0) ::close(fd_);
}

void OutputFile::Create(const std::string& path) {
  Open(path);
  Empty();
}

void OutputFile::Open(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffered_ = 0;
  created_ = false;
  // Refused before the open: an existing output that is a FIFO or a device
  // is never written to. A folder is left to the open, which names it.
  if (IsIrregular(path)) throw Error(NotRegularFileMessage(path));
  // Made anew when missing, so that a failed operation knows which files it
  // made and may remove. An existing file is opened without truncating: the
  // lock is taken first, so a file in use by another process is refused
  // before its contents are touched.
  bool created = true;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    // A symbolic link to a missing file: made where the link points, as an
    // open that creates would, but not counted as made here.
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    }
  }
  if (fd < 0) throw Error(Quoted("Cannot create file", path, errno));
  fd_ = fd;
  path_ = path;
  created_ = created;
  struct stat st {};
  if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    Discard();
    throw Error(NotRegularFileMessage(path));
  }
  int err = BlockingOrClose(fd);
  if (err == 0) err = LockOrClose(fd);
  if (err != 0) {
    fd_ = -1;  // closed already
    RemoveIfMade(path, created, st);
    if (err == EWOULDBLOCK) throw Error("Cannot create file \"" + path + "\". " + kInUse);
    throw Error(Quoted("Cannot create file", path, err));
  }
}

void OutputFile::Empty() {
  if (fd_ < 0) return;
  // An empty file is left alone: truncating it anyway would make ext4 flush
  // the whole output to disk when it is closed.
  struct stat st {};
  bool empty = fstat(fd_, &st) == 0 && st.st_size == 0;
  if (!empty && ftruncate(fd_, 0) != 0) {
    int err = errno;
    ::close(fd_);
    fd_ = -1;
    throw Error(Quoted("Cannot create file", path_, err));
  }
}

void OutputFile::Discard() noexcept {
  if (behind_ != nullptr) {
    behind_->Wait();
    behind_->Detach(*this);
    behind_ = nullptr;
  }
  if (fd_ < 0) return;
  struct stat st {};
  const bool known = fstat(fd_, &st) == 0;
  ::close(fd_);
  fd_ = -1;
  buffered_ = 0;
  if (known) RemoveIfMade(path_, created_, st);
  created_ = false;
}

void OutputFile::WriteBehindBy(WriteBehind& behind) {
  if (!behind.Start()) return;
  behind_ = &behind;
  behind.Attach(*this);
}

void OutputFile::Close() {
  if (fd_ < 0) return;
  std::string failure;  // the first error, naming the file whose write failed
  if (behind_ != nullptr) {
    // The last buffer is written here, after those in flight; a failure of
    // one in flight has put this file back to what it held then.
    try {
      behind_->Settle();
    } catch (const Error& e) {
      failure = e.what();
    }
    if (behind_ != nullptr) behind_->Detach(*this);
    behind_ = nullptr;
  }
  try {
    Flush();
  } catch (const Error& e) {
    if (failure.empty()) failure = e.what();
  }
  buffered_ = 0;
  struct stat st {};
  const bool known = fstat(fd_, &st) == 0;
  int rc = faults::Close(fd_);
  const int close_error = errno;
  fd_ = -1;
  if (failure.empty() && (rc == 0 || close_error == EINTR)) return;
  if (known) RemoveIfMade(path_, created_, st);
  created_ = false;
  throw Error(failure.empty() ? WriteErrorMessage(path_, close_error) : failure);
}

void OutputFile::Write(std::span<const uint8_t> bytes) {
  if (buffered_ + bytes.size() > kWriteBufferSize) Flush();
  if (bytes.size() >= kWriteBufferSize) {
    if (behind_ == nullptr) {
      WriteOut(bytes.data(), bytes.size());
      return;
    }
    // The bytes lie in the caller's read buffer, which its next read
    // overwrites: they go over as copies, a buffer at a time.
    for (std::size_t at = 0; at < bytes.size(); at += kWriteBufferSize) {
      Hand(bytes.data() + at, std::min(kWriteBufferSize, bytes.size() - at));
    }
    return;
  }
  if (!buffer_) buffer_ = std::make_unique<uint8_t[]>(kWriteBufferSize);
  std::memcpy(buffer_.get() + buffered_, bytes.data(), bytes.size());
  buffered_ += bytes.size();
}

void OutputFile::Flush() {
  const std::size_t size = buffered_;
  buffered_ = 0;  // a failed write is not retried
  if (size == 0) return;
  if (behind_ != nullptr) {
    buffer_ = behind_->Hand(*this, std::move(buffer_), size, kWriteBufferSize);
  } else {
    WriteOut(buffer_.get(), size);
  }
}

void OutputFile::Hand(const uint8_t* p, std::size_t size) {
  if (!buffer_) buffer_ = std::make_unique<uint8_t[]>(kWriteBufferSize);
  std::memcpy(buffer_.get(), p, size);  // the buffer is empty: Write flushed it
  buffer_ = behind_->Hand(*this, std::move(buffer_), size, kWriteBufferSize);
}

void OutputFile::WriteOut(const uint8_t* p, std::size_t size) {
  if (!WriteAll(fd_, p, size)) throw Error(WriteErrorMessage(path_, errno));
}

std::string WriteErrorMessage(const std::string& path, int error) {
  return "Stream write error on \"" + path + "\". " + std::strerror(error);
}

bool WriteAll(int fd, const uint8_t* p, std::size_t left) {
  while (left > 0) {
    ssize_t n = faults::Write(fd, p, std::min(left, kWritePiece));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool IsExistingFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string NotRegularFileMessage(const std::string& path) {
  return "Cannot open file \"" + path + "\". Not a regular file.";
}

}  // namespace vantrel
