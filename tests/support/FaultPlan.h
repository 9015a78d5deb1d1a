// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A fault plan of the file layer for the life of a scope, for tests and fuzz
// targets:
//
//   fixture::FaultPlan faults({.fail_write_after_bytes = 4096});
//   host.bDemuxClick();            // the plan holds until `faults` goes,
//   faults->bytes_written;         // also when the operation throws
//
// Header only, so that the fuzz targets, which link the layers compiled on
// their own, use it too.

#include "engine/FileFaults.h"

namespace vantrel::fixture {

class FaultPlan {
 public:
  explicit FaultPlan(const faults::Plan& plan = {}) : plan_(plan) { faults::Install(&plan_); }
  ~FaultPlan() { faults::Install(nullptr); }
  FaultPlan(const FaultPlan&) = delete;
  FaultPlan& operator=(const FaultPlan&) = delete;

  // The plan in force, with the layer's counters.
  faults::Plan* operator->() { return &plan_; }
  const faults::Plan* operator->() const { return &plan_; }

 private:
  faults::Plan plan_;
};

}  // namespace vantrel::fixture
