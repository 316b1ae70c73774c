#pragma once
// The local IPv4 addresses a game server may listen on.
#include <functional>
#include <string>
#include <vector>

#include "model/EnumNames.h"

namespace tarnwick::shared::net {

VARDO_ENUM(InterfaceTypeEnum, Ethernet, Wireless, Modem)

struct InterfaceInfo {
  InterfaceTypeEnum type = InterfaceTypeEnum::Ethernet;
  std::string ipAddress;  // dotted IPv4 text

  bool operator==(const InterfaceInfo&) const = default;
};

// Where the server gets its interface list from; tests replace it.
using InterfaceSource = std::function<std::vector<InterfaceInfo>()>;

namespace Utils {

// Every IPv4 address of an interface that is up and is Ethernet, Wi-Fi or a
// modem, in the order the system reports them. Loopback, tunnels and other
// point-to-point links are left out.
std::vector<InterfaceInfo> GetInterfaces();

// Ethernet entries first, then Wireless, then Modem; the order within a type is kept.
void OrderInterfaces(std::vector<InterfaceInfo>& interfaces);

}  // namespace Utils

}  // namespace tarnwick::shared::net
