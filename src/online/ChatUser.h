#pragma once
// The chat's users are the web service's user records: the chat fills id, name, country, language,
// online state, last connection, friends and rooms.
#include "online/ApiRecords.h"

namespace tarnwick::shared::net {

using User = vardoapi::User;

}  // namespace tarnwick::shared::net
