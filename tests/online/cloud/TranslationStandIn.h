#pragma once
// A stand-in of the machine translation service: GET /language/translate/v2 with the key in the
// "X-goog-api-key" header; it knows a few sentences and marks the rest with the target language.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "LocalHttpServer.h"

namespace online_test {

class TranslationStandIn : public LocalHttpServer {
 public:
  std::string key = "AIzaTestKey0000000000000000000000000000";
  std::map<std::string, std::string> known = {{"Le café est prêt", "The coffee is ready"}};
  bool garbled = false;  // answers 200 with a text that is no JSON

  TranslationStandIn() {
    server.Get("/language/translate/v2", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.get_header_value("X-goog-api-key") != key) {
        res.status = 400;
        res.set_content(
            R"({"error": {"code": 400, "message": "API key not valid. Please pass a valid API key."}})",
            "application/json");
        return;
      }
      if (garbled) {
        res.set_content("<html>maintenance</html>", "text/html");
        return;
      }
      const std::string q = req.get_param_value("q");
      const auto it = known.find(q);
      const std::string translated =
          it != known.end() ? it->second : "[" + req.get_param_value("target") + "] " + q;
      nlohmann::json reply = {{"data", {{"translations", {{{"translatedText", translated}}}}}}};
      res.set_content(reply.dump(), "application/json; charset=utf-8");
    });
  }
};

}  // namespace online_test
