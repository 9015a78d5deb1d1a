// SPDX-License-Identifier: GPL-2.0-or-later
// The progress text of a pass.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/Progress.h"

namespace vantrel {
namespace {

TEST(ProgressTextTest, MebibytesAndRemainingTime) {
  // Half the file read in 10 s: 10 s more, plus the one second always added.
  EXPECT_EQ(ProgressText(4194304, 8388608, 10.0), "4/8 Mbytes, Remaining time: 0:00:11");
  EXPECT_EQ(ProgressText(8LL << 30, 16LL << 30, 0.0), "8192/16384 Mbytes, Remaining time: 0:00:01");
}

}  // namespace
}  // namespace vantrel
