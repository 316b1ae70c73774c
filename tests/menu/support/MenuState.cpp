// The menu's process-wide state as a fresh process has it: no message waiting for the next menu.
#include "../../engine/support/ProcessState.h"
#include "menu/MainMenu.h"

namespace tarnwick::testing {
namespace {

const BeforeEveryTest menuState([] { shared::ui::UIMainMenu::pendingMessage.clear(); });

}  // namespace
}  // namespace tarnwick::testing
