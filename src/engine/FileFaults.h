// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace vantrel::faults {

// The file layer's system calls go through here so that tests can make them
// fail: a short read, a read that returns nothing early, EIO, ENOSPC at a
// chosen write. With no plan installed they are the plain system calls.
struct Plan {
  // Reads: after this many successful read calls, apply the fault (-1: never).
  int64_t fail_read_after = -1;
  int read_errno = 0;              // 0: return 0 bytes (early end); else fail with it
  std::size_t short_read_max = 0;  // non-zero: no read returns more than this
  // Writes: after this many bytes written in total, fail (-1: never).
  int64_t fail_write_after_bytes = -1;
  int write_errno = 28;  // ENOSPC
  // Only the write at that point fails; the writes after it store again, as
  // after an I/O error on one file.
  bool fail_write_once = false;
  bool fail_close = false;

  // Counters kept by the layer.
  int64_t reads_done = 0;
  int64_t bytes_written = 0;
};

// Installs plan (nullptr removes it). Only tests call this.
void Install(Plan* plan);

ssize_t Read(int fd, void* buffer, std::size_t size);
ssize_t Write(int fd, const void* buffer, std::size_t size);
int Close(int fd);

}  // namespace vantrel::faults
