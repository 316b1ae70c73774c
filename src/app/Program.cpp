#include "app/Program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HeadlessGame.h"
#include "app/LanServer.h"
#include "app/NewWorld.h"
#include "devtools/WorldDebug.h"
#include "menu/OnlinePlaces.h"
#include "model/Global.h"
#include "saves/WorldLoader.h"
#include "vardo/version.h"
#ifdef VARDO_HAS_WINDOW
#include "app/window/GameWindow.h"
#endif

namespace tarnwick::vardo::app {

int RunVardo(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParsedOptions parsed = ParseOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "vardo: %s\n%s", parsed.error.c_str(), Usage().c_str());
    return 2;
  }
  const Options& options = *parsed.options;
  // Saved and network saved games are the world scene's other sources.
  saves::RegisterWorldLoaders();
  // The lobby hosts network parties on this process's server.
  InstallLanServer();
  // A new world whose parameters ask for it is filled for a performance test (only the
  // developers' menu toggle asks).
  devtools::RegisterPerformanceTest();
  // The cloud storage and the online service behind the screens, and the crash report's delivery.
  menu::RegisterOnlineServices();
  // What a run killed while it wrote left behind goes at every start, the menu's or not.
  if (options.mode != Mode::Help && options.mode != Mode::Version) Global::RemoveInterruptedWrites();
  switch (options.mode) {
    case Mode::Help:
      std::printf("%s", Usage().c_str());
      return 0;
    case Mode::Version:
      std::printf("Vardo %s\n", kVersion);
      return 0;
    case Mode::HeadlessNewWorld:
      return RunHeadlessNewWorld(options.world);
    case Mode::HeadlessGame:
    case Mode::HeadlessLoad:
      return RunHeadlessGame(options);
    case Mode::Window:
      break;
  }
#ifdef VARDO_HAS_WINDOW
  return RunGameWindow(options);
#else
  std::printf("Vardo %s\nThis build has no game window.\n", kVersion);
  return args.empty() ? 0 : 2;
#endif
}

}  // namespace tarnwick::vardo::app
