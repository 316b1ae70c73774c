/*
 * Keeps a non-owning pointer to the installed display; while it is null, g_nothing answers
 * instead.
 */
#include "turn/TurnDisplay.h"

namespace tarnwick::shared::game {

namespace {
ITurnDisplay g_nothing;
ITurnDisplay* g_display = nullptr;
}  // namespace

ITurnDisplay& TurnDisplay() { return g_display ? *g_display : g_nothing; }
void SetTurnDisplay(ITurnDisplay* display) { g_display = display; }

}  // namespace tarnwick::shared::game
