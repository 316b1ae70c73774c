#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game with the arguments given.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
vardo_install_packages
vardo_build build RelWithDebInfo
export VARDO_RESOURCES="${VARDO_RESOURCES:-$PWD/data}"
exec ./build/apps/vardo/vardo "$@"
