# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by scripts/run and scripts/test: installs the Debian packages that
# are missing (one apt-get update first), then configures and builds.
set -euo pipefail

VANTREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VANTREL_PACKAGES=(
  build-essential cmake g++ clang clang-format libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev
  qt6-base-dev libgl-dev
  ffmpeg xvfb xauth openbox x11-utils
  libpugixml-dev nlohmann-json3-dev python3-jsonschema
  libavformat-dev libavcodec-dev libavutil-dev pkg-config
  mkvtoolnix help2man lintian dpkg-dev fakeroot librsvg2-bin file
)

vantrel_install_packages() {
  local missing=()
  for pkg in "${VANTREL_PACKAGES[@]}"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >/dev/null
  fi
}

# vantrel_build DIR [cmake options...]
vantrel_build() {
  local dir=$1
  shift
  cmake -S "$VANTREL_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
