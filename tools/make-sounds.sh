#!/bin/sh
# Writes the game's music and effects into data/Sounds with the synthesiser in tools/soundgen.cpp.
# Needs libvorbis-dev (pulled in by libsdl2-mixer-dev). The files are checked in; run this only
# to change them.
set -e
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O2 tools/soundgen.cpp $(pkg-config --cflags --libs vorbisenc vorbis ogg) -o "$out/soundgen"
"$out/soundgen" data/Sounds
