#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
# --asan: the same suite built with AddressSanitizer and UBSan (preset "asan", folder build-asan).
# --tsan: the tests of the threads (network, server, turn, party, lobby, online) built with
#         ThreadSanitizer (preset "tsan", folder build-tsan); the first report fails its test.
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
if [ "${1:-}" = "--tsan" ]; then
  [ -f build-tsan/build.ninja ] || cmake --preset tsan
  # The instrumented compiles are heavy: at most 8 at a time.
  jobs="${VARDO_JOBS:-$(nproc 2>/dev/null || echo 8)}"
  [ "$jobs" -gt 8 ] && jobs=8
  cmake --build build-tsan --parallel "$jobs"
  cd build-tsan
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
  ctest --output-on-failure --parallel "$jobs" --timeout 900 \
    -R '^(net|server|turn)\.|^(app|menu)\.(Party|Lobby|Online)'
  exit
fi
vardo_build build RelWithDebInfo
cd build
ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 8)" --timeout 300
