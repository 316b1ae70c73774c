#pragma once
// A logged-out web API client pointed at a fresh stand-in, with a settings store of its own.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "WebApiStandIn.h"
#include "engine/PlayerPrefs.h"
#include "online/API.h"
#include "online/OnlineSettings.h"

namespace tarnwick::testing {

class ApiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vardo-api-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    engine::PlayerPrefs::UseFile(dir_ / "PlayerPrefs.json");
    vardoapi::API::Reset();
    service.UseAsService();
  }
  void TearDown() override {
    vardoapi::API::Reset();
    vardo::OnlineSettings::Use({});
    std::filesystem::remove_all(dir_);
  }
  // Logs in as a stand-in account without a web call.
  void LogInAs(const WebApiStandIn::Account& a) {
    vardoapi::API::tokenId.id = a.id;
    vardoapi::API::tokenId.token = a.token;
  }
  std::filesystem::path dir_;
  WebApiStandIn service;
};

}  // namespace tarnwick::testing

using online = tarnwick::testing::ApiFixture;
