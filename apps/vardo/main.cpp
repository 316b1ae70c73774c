#include <cstdio>
#include <cstring>
#include <string>

#include "scene/HeadlessNewWorld.h"
#include "vardo/version.h"
#ifdef VARDO_HAS_WINDOW
#include "engine/window/GameWindow.h"
#include "ui/window/WorldWindow.h"
#endif

int main(int argc, char** argv) {
  bool headless = false, newWorld = false, placeholder = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Vardo %s\n", tarnwick::vardo::kVersion);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf(
          "usage: vardo [--size 8|12|16] [--seed S] [--extra-large N] [--large N] [--medium N] [--small N]\n"
          "             [--screenshot FILE.png]\n"
          "       vardo --headless --new-world [world options] [--random-biome]\n"
          "                                      generate a world and print its summary\n"
          "       vardo --placeholder [--screenshot FILE.png]    the renderer's test scene\n"
          "       vardo --version\n");
      return 0;
    }
    headless = headless || std::strcmp(argv[i], "--headless") == 0;
    newWorld = newWorld || std::strcmp(argv[i], "--new-world") == 0;
    placeholder = placeholder || std::strcmp(argv[i], "--placeholder") == 0;
  }
  if (headless && newWorld) return tarnwick::vardo::RunHeadlessNewWorld(argc, argv);
#ifdef VARDO_HAS_WINDOW
  // The renderer's stand-in scene, which needs no world.
  if (placeholder) {
    tarnwick::engine::window::GameWindowOptions window;
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "--placeholder") == 0) continue;
      if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
        window.screenshot = argv[++i];
        continue;
      }
      std::fprintf(stderr, "vardo: unknown option %s\n", argv[i]);
      return 2;
    }
    return tarnwick::engine::window::RunGameWindow(window);
  }
  tarnwick::vardo::window::WorldWindowOptions world;
  for (int i = 1; i < argc; ++i) {
    std::string error;
    if (!tarnwick::vardo::window::ParseWorldWindowOption(argc, argv, i, world, error)) {
      std::fprintf(stderr, "vardo: %s\n", error.c_str());
      return 2;
    }
  }
  return tarnwick::vardo::window::RunWorldWindow(world);
#else
  for (int i = 1; i < argc; ++i) {
    std::fprintf(stderr, "vardo: unknown option %s\n", argv[i]);
    return 2;
  }
  std::printf("Vardo %s\nThis build has no game window.\n", tarnwick::vardo::kVersion);
  return 0;
#endif
}
