// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <array>

namespace vantrel {

enum class Kind { Video, Audio, Subpicture };

// The streams a Demux or Rebuild works on: one flag per selectable slot.
struct Selection {
  std::array<bool, 2> video{};
  std::array<bool, 16> audio{};
  std::array<bool, 16> subpicture{};

  bool Any() const { return VideoCount() + AudioCount() + SubpictureCount() > 0; }
  int VideoCount() const { return Count(video); }
  int AudioCount() const { return Count(audio); }
  int SubpictureCount() const { return Count(subpicture); }

 private:
  template <std::size_t N>
  static int Count(const std::array<bool, N>& flags) {
    return static_cast<int>(std::count(flags.begin(), flags.end(), true));
  }
};

}  // namespace vantrel
