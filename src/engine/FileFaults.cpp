// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/FileFaults.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vantrel::faults {

namespace {
// The installed plan, read and updated by Read, Write and Close; while it is null each of them is
// the plain system call.
Plan* g_plan = nullptr;
}

void Install(Plan* plan) {
  g_plan = plan;
}

ssize_t Read(int fd, void* buffer, std::size_t size) {
  if (g_plan == nullptr) return ::read(fd, buffer, size);
  Plan& plan = *g_plan;
  // The fault starts once reads_done reaches fail_read_after and then stays, since nothing resets
  // it: with 2, the third read faults and so does every read after it.
  if (plan.fail_read_after >= 0 && plan.reads_done >= plan.fail_read_after) {
    if (plan.read_errno == 0) return 0;
    errno = plan.read_errno;
    return -1;
  }
  if (plan.short_read_max > 0) size = std::min(size, plan.short_read_max);
  ssize_t n = ::read(fd, buffer, size);
  // Only reads that return bytes are counted, so an end of file or a failed read does not bring
  // the fault closer.
  if (n > 0) ++plan.reads_done;
  return n;
}

ssize_t Write(int fd, const void* buffer, std::size_t size) {
  if (g_plan == nullptr) return ::write(fd, buffer, size);
  Plan& plan = *g_plan;
  if (plan.fail_write_after_bytes >= 0) {
    int64_t room = plan.fail_write_after_bytes - plan.bytes_written;
    if (room <= 0) {
      // Clearing the limit lets every later write store again.
      if (plan.fail_write_once) plan.fail_write_after_bytes = -1;
      errno = plan.write_errno;
      return -1;
    }
    // The write is shortened to end exactly at the limit: with a limit of 100, 60 written and
    // 65536 asked, 40 bytes are stored and the next call fails.
    size = std::min<std::size_t>(size, static_cast<std::size_t>(room));
  }
  ssize_t n = ::write(fd, buffer, size);
  if (n > 0) plan.bytes_written += n;
  return n;
}

int Close(int fd) {
  // The descriptor is closed first, so it is released even when the plan then reports a failure.
  int rc = ::close(fd);
  if (g_plan != nullptr && g_plan->fail_close) {
    errno = EIO;
    return -1;
  }
  return rc;
}

}  // namespace vantrel::faults
