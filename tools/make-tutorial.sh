#!/bin/sh
# Writes the tutorial's prepared game data/Tutorial/Tutorial.vardo with tools/maketutorial.cpp:
# the game's own world generation and saved-game writer, from fixed seeds. The file is checked
# in; run this only to change it (its step list expects the units and the city it gives).
set -e
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target maketutorial
mkdir -p data/Tutorial
VARDO_RESOURCES="$PWD/data" "$build/tools/maketutorial" data/Tutorial/Tutorial.vardo
