#include <cstdio>
#include <cstring>
#include <string>

#include "scene/HeadlessNewWorld.h"
#include "vardo/version.h"
#ifdef VARDO_HAS_WINDOW
#include "engine/window/GameWindow.h"
#endif

int main(int argc, char** argv) {
    {
        bool headless = false, newWorld = false;
        for (int i = 1; i < argc; ++i) {
            headless = headless || std::strcmp(argv[i], "--headless") == 0;
            newWorld = newWorld || std::strcmp(argv[i], "--new-world") == 0;
        }
        if (headless && newWorld) return tarnwick::vardo::RunHeadlessNewWorld(argc, argv);
    }
#ifdef VARDO_HAS_WINDOW
    tarnwick::engine::window::GameWindowOptions window;
#endif
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Vardo %s\n", tarnwick::vardo::kVersion);
            return 0;
        }
#ifdef VARDO_HAS_WINDOW
        if (std::strcmp(argv[i], "--screenshot") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vardo: --screenshot needs a file name\n");
                return 2;
            }
            window.screenshot = argv[++i];
            continue;
        }
#endif
        std::fprintf(stderr, "vardo: unknown option %s\n", argv[i]);
        return 2;
    }
#ifdef VARDO_HAS_WINDOW
    return tarnwick::engine::window::RunGameWindow(window);
#else
    std::printf("Vardo %s\nThis build has no game window.\n", tarnwick::vardo::kVersion);
    return 0;
#endif
}
