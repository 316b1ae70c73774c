#!/usr/bin/env bash
# Shared set-up of ./run.sh and ./test.sh: installs the missing Debian packages, then configures and builds.
set -euo pipefail

VARDO_PACKAGES=(build-essential cmake ninja-build ccache pkg-config libsdl2-dev libsdl2-mixer-dev
  libimgui-dev libstb-dev libspng-dev libturbojpeg0-dev libepoxy-dev libgl-dev libgl1-mesa-dri
  libpugixml-dev nlohmann-json3-dev libasio-dev libcpp-httplib-dev libssl-dev libglm-dev libgtest-dev
  libgmock-dev libbenchmark-dev xvfb xauth fonts-noto-core fonts-dejavu-core famfamfam-flag-png)

vardo_install_packages() {
  local missing=()
  for p in "${VARDO_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

vardo_build() {
  local build_dir="$1" build_type="$2"
  local jobs
  jobs=$(nproc 2>/dev/null || echo 8)
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type"
  fi
  cmake --build "$build_dir" --parallel "$jobs"
}
