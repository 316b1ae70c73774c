#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
vardo_install_packages
vardo_build build RelWithDebInfo
cd build
ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 8)" --timeout 300
