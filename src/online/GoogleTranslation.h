#pragma once
// The machine translation client: one text from a source language into a target language, with one
// GET request to the Cloud Translation API (basic, version 2).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::shared::net::googleapi {

struct GoogleTranslateTranslation {
  std::string translatedText;
};
struct GoogleTranslateData {
  std::vector<GoogleTranslateTranslation> translations;
};
struct GoogleTranslateResponse {
  std::optional<GoogleTranslateData> data;
};
void ReadJson(std::string_view text, GoogleTranslateResponse& out);

struct TranslationAPIResponse {
  int status = 503;  // 200 on success, 400 on any failure
  std::optional<GoogleTranslateResponse> data;
};

class Translation {
 public:
  // The service's address and key come from the online settings (vardo::OnlineSettings); the key
  // travels in a header, never in the address.
  static constexpr const char* translationUrl = "/language/translate/v2?source={0}&target={1}&q={2}";
  static constexpr int timeOut = 15000;

  // Blocks until the service answers or the time-out ends. The first of
  // data.data.translations is the translation of `text`.
  static TranslationAPIResponse Translate(std::string_view fromLang, std::string_view ToLang,
                                          std::string_view text);
};

}  // namespace tarnwick::shared::net::googleapi
