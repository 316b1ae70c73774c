#include "net/Interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>

namespace tarnwick::shared::net::Utils {

namespace {

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Linux has no interface-type numbers of its own: an Ethernet-framed link is
// Wi-Fi when the kernel lists it as wireless, a PPP link stands for a modem
// only when it is a serial line, which Linux cannot tell us, so it is left out.
std::optional<InterfaceTypeEnum> Classify(const std::string& name) {
  const std::string base = "/sys/class/net/" + name;
  std::ifstream typeFile(base + "/type");
  int arpType = -1;
  if (!(typeFile >> arpType)) return std::nullopt;
  if (arpType != ARPHRD_ETHER) return std::nullopt;
  if (PathExists(base + "/wireless") || PathExists(base + "/phy80211")) return InterfaceTypeEnum::Wireless;
  return InterfaceTypeEnum::Ethernet;
}

}  // namespace

std::vector<InterfaceInfo> GetInterfaces() {
  std::vector<InterfaceInfo> result;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return result;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
    if (!(it->ifa_flags & IFF_UP) || !(it->ifa_flags & IFF_RUNNING)) continue;
    if (it->ifa_flags & IFF_LOOPBACK) continue;
    auto type = Classify(it->ifa_name);
    if (!type) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
    if (!::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
    result.push_back({*type, text});
  }
  ::freeifaddrs(list);
  return result;
}

void OrderInterfaces(std::vector<InterfaceInfo>& interfaces) {
  std::stable_sort(interfaces.begin(), interfaces.end(), [](const InterfaceInfo& a, const InterfaceInfo& b) {
    return static_cast<int>(a.type) < static_cast<int>(b.type);
  });
}

}  // namespace tarnwick::shared::net::Utils
