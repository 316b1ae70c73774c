#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
# --asan: the same suite built with AddressSanitizer and UBSan (preset "asan", folder build-asan).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
vardo_install_packages
if [ "${1:-}" = "--asan" ]; then
  [ -f build-asan/build.ninja ] || cmake --preset asan
  cmake --build build-asan --parallel "${VARDO_JOBS:-$(nproc 2>/dev/null || echo 8)}"
  cd build-asan
  # Any undefined behaviour fails its test instead of scrolling past.
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  ctest --output-on-failure --parallel "${VARDO_JOBS:-$(nproc 2>/dev/null || echo 8)}" --timeout 900
  exit
fi
vardo_build build RelWithDebInfo
cd build
ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 8)" --timeout 300
