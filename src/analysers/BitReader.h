// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantrel {

// Reads a byte string as one bit string, most significant bit first, through
// a 32-bit window whose top bits are the next unread bits. The window runs
// four bytes ahead of the bits delivered: it is loaded with four bytes and
// fed one more each time eight bits have been taken. Bytes beyond the end of
// the data are never read; they enter the window as zero.
class BitReader {
 public:
  // The reader over `data`, positioned at byte `position`.
  BitReader(std::span<const uint8_t> data, std::size_t position)
      : data_(data), position_(position) {}

  // The window is the four bytes at the position, the first one on top.
  void LoadWindow() {
    window_ = 0;
    for (int i = 0; i < 4; ++i) window_ = (window_ << 8) | NextByte();
    used_ = 0;
  }

  // Drops the top n bits (1 to 16).
  void SkipBits(int n) {
    if (n + used_ > 8) {
      const int to_byte = 8 - used_;
      window_ <<= to_byte;
      n -= to_byte;
      used_ = 8;
      FeedByte();
    }
    if (n <= 8) {
      window_ <<= n;
      used_ += n;
    } else {
      window_ <<= 8;
      used_ = 8;
      FeedByte();
      window_ <<= n - 8;
      used_ = n - 8;
    }
    if (used_ == 8) FeedByte();
  }

  // The top n bits (1 to 16) as an unsigned number; then drops them.
  uint32_t GetBits(int n) {
    const uint32_t value = window_ >> (32 - n);
    SkipBits(n);
    return value;
  }

  uint32_t Window() const { return window_; }
  // Index of the next byte to feed in.
  std::size_t Position() const { return position_; }

 private:
  // A whole byte has been shifted out: the next one goes into the low 8 bits.
  void FeedByte() {
    used_ -= 8;
    window_ |= NextByte();
  }

  uint32_t NextByte() {
    const uint32_t b = position_ < data_.size() ? data_[position_] : 0;
    ++position_;
    return b;
  }

  std::span<const uint8_t> data_;
  std::size_t position_;
  uint32_t window_ = 0;
  int used_ = 0;  // bits shifted out since the last byte was fed in (0 to 7)
};

}  // namespace vantrel
