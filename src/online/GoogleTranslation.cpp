/*
 * Turns two language codes and a text into one GET request and hands back the parsed reply.
 * Translate fills the address pattern, sends the key as a header and reduces the outcome to two
 * statuses, 200 or 400. The reply is parsed by ReadJson, which descends through the nested records
 * by way of the generic readers in JsonRead.h and the ReadValue overloads here.
 */
#include "online/GoogleTranslation.h"

#include <algorithm>
#include <cctype>

#include "online/JsonRead.h"
#include "online/OnlineSettings.h"
#include "online/WebAPI.h"

namespace tarnwick::shared::net::googleapi {

using json::Json;
using json::Read;

// Stands in the record's own namespace because the list reader in net::json finds this overload
// through the type of its argument.
void ReadValue(const Json& j, GoogleTranslateTranslation& t) {
  json::RequireObject(j);
  Read(j, "translatedText", t.translatedText);
}
void ReadValue(const Json& j, GoogleTranslateData& d) {
  json::RequireObject(j);
  Read(j, "translations", d.translations);
}

// Text that is not a JSON object throws, while a missing or null "data" leaves out.data empty
// without an error.
void ReadJson(std::string_view text, GoogleTranslateResponse& out) {
  const Json j = json::Parse(text);
  json::RequireObject(j);
  Read(j, "data", out.data);
}

namespace {
// Only bytes below 0x80 go through tolower, so the bytes of a multi-byte UTF-8 character pass
// unchanged: "PT-br" becomes "pt-br".
std::string Lower(std::string_view code) {
  std::string out(code);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  });
  return out;
}

// Replaces the first occurrence of each mark: value 0 goes to {0}, value 1 to {1}. A value whose
// mark is absent is left out.
std::string Fill(std::string pattern, const std::vector<std::string>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string mark = "{" + std::to_string(i) + "}";
    if (const size_t at = pattern.find(mark); at != std::string::npos)
      pattern.replace(at, mark.size(), values[i]);
  }
  return pattern;
}
}  // namespace

TranslationAPIResponse Translation::Translate(std::string_view fromLang, std::string_view ToLang,
                                              std::string_view text) {
  TranslationAPIResponse result;
  const vardo::OnlineSettings& settings = vardo::OnlineSettings::Current();
  const std::string url = settings.translationAddress +
                          Fill(translationUrl, {EscapeFormValue(Lower(fromLang)),
                                                EscapeFormValue(Lower(ToLang)), EscapeFormValue(text)});
  const WebHeaders headers = {{"X-goog-api-key", settings.translationKey}};
  WebAPIResponse<GoogleTranslateResponse> r =
      WebAPI::Call<GoogleTranslateResponse>(url, headers, WebApiMethodsEnum::GET, {}, {}, timeOut);
  // A 200 without parsed data counts as a failure too. The service's own status is not passed on:
  // a 403 also comes out as 400.
  if (r.status == 200 && r.data) {
    result.status = 200;
    result.data = std::move(r.data);
  } else {
    result.status = 400;
  }
  return result;
}

}  // namespace tarnwick::shared::net::googleapi
