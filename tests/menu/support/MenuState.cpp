// The menu's process-wide state as a fresh process has it: no menu open, no message waiting for
// the next one.
#include "../../engine/support/ProcessState.h"
#include "menu/MainMenu.h"

namespace tarnwick::testing {
namespace {

const BeforeEveryTest menuState([] {
  shared::ui::UIMainMenu::current = nullptr;
  shared::ui::UIMainMenu::pendingMessage.clear();
});

}  // namespace
}  // namespace tarnwick::testing
