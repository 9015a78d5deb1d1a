// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/WriteBehind.h"

#include <algorithm>
#include <exception>

#include "engine/Error.h"
#include "engine/File.h"

namespace vantrel {

WriteBehind::~WriteBehind() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_.notify_one();
  if (thread_.joinable()) thread_.join();
}

bool WriteBehind::Start() noexcept {
  if (thread_.joinable()) return true;
  try {
    thread_ = std::thread(&WriteBehind::Loop, this);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void WriteBehind::Attach(OutputFile& file) {
  files_.push_back(&file);
}

void WriteBehind::Detach(OutputFile& file) {
  files_.erase(std::remove(files_.begin(), files_.end(), &file), files_.end());
}

void WriteBehind::Wait() noexcept {
  // A failure seen here is kept for Settle: the files still hold their state.
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return (queue_.empty() || failed_) && !writing_; });
}

void WriteBehind::Settle() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return (queue_.empty() || failed_) && !writing_; });
  if (!failed_) return;
  failed_ = false;
  PutBack(failed_held_);
  throw Error(WriteErrorMessage(failed_path_, failed_errno_));
}

void WriteBehind::PutBack(std::vector<std::pair<OutputFile*, std::size_t>>& held) {
  for (const auto& [file, size] : held) {
    if (std::find(files_.begin(), files_.end(), file) == files_.end()) continue;
    // The buffer the file was filling then is the first it handed over
    // after the failure, if it handed one; else it is still filling it.
    for (Piece& piece : queue_) {
      if (piece.file == file) {
        file->buffer_.swap(piece.buffer);
        break;
      }
    }
    file->buffered_ = size;
  }
  for (OutputFile* file : files_) file->behind_ = nullptr;
  files_.clear();
  for (Piece& piece : queue_) free_.push_back(std::move(piece.buffer));
  queue_.clear();
  held.clear();
}

std::unique_ptr<uint8_t[]> WriteBehind::Hand(OutputFile& file, std::unique_ptr<uint8_t[]> buffer,
                                             std::size_t size, std::size_t capacity) {
  std::unique_lock lock(mutex_);
  if (queue_.size() >= kMaxQueued && !failed_) {
    done_.wait(lock, [this] { return queue_.size() <= kMaxQueued / 2 || failed_; });
  }
  if (failed_) {
    // Nothing more is written. Of the buffers a file hands over from now on
    // only the first is kept, for what the file held when the write failed.
    for (const Piece& piece : queue_) {
      if (piece.file == &file) return buffer;
    }
  }
  Piece& piece = queue_.emplace_back();
  piece.file = &file;
  piece.fd = file.fd_;
  piece.buffer = std::move(buffer);
  piece.size = size;
  piece.held.reserve(files_.size());
  for (OutputFile* f : files_) piece.held.emplace_back(f, f->buffered_);
  std::unique_ptr<uint8_t[]> next;
  if (!free_.empty()) {
    next = std::move(free_.back());
    free_.pop_back();
  }
  lock.unlock();
  work_.notify_one();
  if (!next) next = std::make_unique<uint8_t[]>(capacity);
  return next;
}

void WriteBehind::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || (!queue_.empty() && !failed_); });
    if (queue_.empty() || failed_) return;  // stopped
    // The front stays where it is while the queue grows behind it.
    Piece& piece = queue_.front();
    const int fd = piece.fd;
    const uint8_t* p = piece.buffer.get();
    const std::size_t size = piece.size;
    writing_ = true;
    lock.unlock();
    const bool written = WriteAll(fd, p, size);
    const int error = errno;
    lock.lock();
    writing_ = false;
    if (!written) {
      failed_ = true;
      failed_path_ = piece.file->Path();
      failed_errno_ = error;
      failed_held_ = std::move(piece.held);
    }
    free_.push_back(std::move(piece.buffer));
    queue_.pop_front();
    done_.notify_one();
  }
}

}  // namespace vantrel
