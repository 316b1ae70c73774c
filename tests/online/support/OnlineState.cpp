// The online clients' process-wide state as a fresh process has it: nobody logged in, no
// storage token, no browser stand-in, no chat open.
#include "../../engine/support/ProcessState.h"
#include "online/API.h"
#include "online/DropBoxClient.h"
#include "online/VardoChatClient.h"

namespace tarnwick::testing {
namespace {

const BeforeEveryTest onlineState([] {
  vardoapi::API::Reset();
  shared::net::dropbox::DropBoxClient::token.clear();
  shared::net::dropbox::DropBoxClient::openBrowser = {};
  shared::net::VardoChatClient::current = nullptr;
});

}  // namespace
}  // namespace tarnwick::testing
