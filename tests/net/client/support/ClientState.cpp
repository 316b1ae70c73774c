// The game client's process-wide state as a fresh process has it: no client set up for a party,
// no menu up.
#include "../../../engine/support/ProcessState.h"
#include "net/client/VardoClient.h"

namespace tarnwick::testing {
namespace {

const BeforeEveryTest clientState([] {
  shared::net::VardoClient::current = nullptr;
  shared::net::VardoClient::menuShowing = false;
});

}  // namespace
}  // namespace tarnwick::testing
