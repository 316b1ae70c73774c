/*
 * Finds the small picture for a country or language code and shows it on a plate, with the code as
 * text where there is none. FlagSprite loads a PNG on first use, registers it under "flag/" plus
 * the lower-case code, and afterwards answers from the registry. An empty sprite name means no
 * flag, and ShowCountry relies on that to choose between picture and text.
 */
#include "ui/Flags.h"

#include <spng.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Mesh.h"
#include "engine/UILayout.h"
#include "ui/UiBuild.h"

namespace tarnwick::shared::ui {

namespace {

// The collection's pictures are tiny: anything larger is no flag of it.
constexpr uint32_t kMaxSide = 256;
constexpr std::size_t kMaxFileBytes = 64 * 1024;

constexpr engine::Color kPlateColor{0.30f, 0.36f, 0.46f, 1};

// The collection's file name of a listed code; none for anything but two capital letters.
std::optional<std::string> LowerCode(std::string_view code) {
  // "GB" gives "gb", while "gb" and "GBR" give nothing. Only two plain letters can thus reach the
  // file path.
  if (code.size() != 2) return std::nullopt;
  std::string out;
  for (char c : code) {
    if (c < 'A' || c > 'Z') return std::nullopt;
    out += static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Decodes one PNG into a texture. A file that is missing, empty, too large or not decodable gives
// null, which the caller remembers as absent.
std::shared_ptr<engine::Texture2D> ReadFlag(const std::filesystem::path& file, const std::string& name) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::vector<unsigned char> bytes;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (bytes.empty() || bytes.size() > kMaxFileBytes) return nullptr;
  // Frees the decoder on every early return. It reads straight from `bytes`, which is declared
  // earlier and so outlives it.
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx) return nullptr;
  // Must come before the header is read, so that a larger picture is refused there, before any
  // pixel memory is reserved.
  spng_set_image_limits(ctx.get(), kMaxSide, kMaxSide);
  if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0) return nullptr;
  spng_ihdr ihdr{};
  if (spng_get_ihdr(ctx.get(), &ihdr) != 0 || ihdr.width == 0 || ihdr.height == 0) return nullptr;
  std::size_t size = 0;
  // The copy below counts on exactly four bytes a pixel: a 16 x 11 picture must give 704.
  if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0 ||
      size != std::size_t{ihdr.width} * ihdr.height * 4)
    return nullptr;
  std::vector<unsigned char> pixels(size);
  if (spng_decode_image(ctx.get(), pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) return nullptr;
  const int width = static_cast<int>(ihdr.width), height = static_cast<int>(ihdr.height);
  auto texture = std::make_shared<engine::Texture2D>(width, height, name);
  std::vector<engine::Color32> colors(static_cast<std::size_t>(width) * height);
  // Files keep the top row first, textures the bottom one.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // In a picture 11 rows high, y = 0 reads file row 10 and y = 10 reads row 0.
      const unsigned char* p = &pixels[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
      colors[static_cast<std::size_t>(y) * width + x] = {p[0], p[1], p[2], p[3]};
    }
  texture->SetPixels32(std::move(colors));
  texture->Apply();
  return texture;
}

}  // namespace

// Returned by reference so that the folder can be changed. Flags already registered stay in use,
// since their names do not contain the folder.
std::filesystem::path& FlagFolder() {
  static std::filesystem::path folder = "/usr/share/flags/countries/16x11";
  return folder;
}

std::string FlagSprite(std::string_view countryCode) {
  const auto code = LowerCode(countryCode);
  if (!code) return {};
  const std::string name = "flag/" + *code;
  if (engine::ui::SpriteRegistry::Contains(name)) return name;
  // A missing picture is looked for once per folder.
  static std::map<std::filesystem::path, std::map<std::string, bool>> missing;
  // A first lookup creates the entry as false. The reference stays valid because map entries do
  // not move.
  bool& absent = missing[FlagFolder()][*code];
  if (absent) return {};
  auto texture = ReadFlag(FlagFolder() / (*code + ".png"), name);
  if (!texture) {
    absent = true;
    return {};
  }
  engine::ui::SpriteRegistry::Register(name, std::move(texture));
  return name;
}

// Codes must match exactly: "en" leads to the flag of "GB", but "en-US" finds nothing and gives an
// empty name. Hebrew is listed under both its codes, "he" and "iw".
std::string LanguageFlagSprite(std::string_view languageCode) {
  static const std::map<std::string, std::string, std::less<>> countries = {
      {"en", "GB"}, {"fr", "FR"}, {"de", "DE"}, {"es", "ES"}, {"it", "IT"}, {"pt", "PT"}, {"nl", "NL"},
      {"ru", "RU"}, {"pl", "PL"}, {"ja", "JP"}, {"zh", "CN"}, {"ko", "KR"}, {"ar", "SA"}, {"sv", "SE"},
      {"da", "DK"}, {"no", "NO"}, {"fi", "FI"}, {"cs", "CZ"}, {"el", "GR"}, {"tr", "TR"}, {"hu", "HU"},
      {"ro", "RO"}, {"uk", "UA"}, {"he", "IL"}, {"iw", "IL"}, {"hi", "IN"}, {"th", "TH"}, {"vi", "VN"},
      {"in", "ID"}, {"ms", "MY"}, {"bg", "BG"}, {"hr", "HR"}, {"sk", "SK"}, {"sl", "SI"}, {"sr", "RS"},
      {"et", "EE"}, {"lv", "LV"}, {"lt", "LT"}, {"is", "IS"}, {"ga", "IE"}, {"fa", "IR"}, {"ka", "GE"}};
  const auto it = countries.find(languageCode);
  return it == countries.end() ? std::string() : FlagSprite(it->second);
}

// Adds the plate with its label inside and hands the label back through `code`, which must not be
// null. ShowCountry later fills both.
engine::ui::Image* AddFlagPlate(engine::GameObject& row, glm::vec2 at, engine::ui::Label** code) {
  auto* plate = build::Add<engine::ui::Image>(row, "imgCountry", at, {44, 28});
  plate->color = kPlateColor;
  plate->preserveAspect = true;
  *code = build::AddLabel(plate->gameObject(), "txtCountry", {0, 2}, {44, 24}, 15);
  (*code)->alignment = engine::ui::TextAlignment::MiddleCenter;
  return plate;
}

// Three cases: a code with a flag shows the picture, one without shows the plain plate with the
// code on it, and an empty code hides both. Either pointer may be null.
void ShowCountry(engine::ui::Image* plate, engine::ui::Label* code, const std::string& countryCode) {
  const std::string sprite = FlagSprite(countryCode);
  if (plate) {
    plate->sprite = sprite;
    // White leaves the flag's own colours unchanged; the plate colour would tint them.
    plate->color = sprite.empty() ? kPlateColor : engine::Color::white();
    plate->SetActive(!countryCode.empty());
  }
  if (code) {
    // The code stays the row's text; it shows where no flag stands for it.
    code->text = countryCode;
    code->SetActive(sprite.empty() && !countryCode.empty());
  }
}

}  // namespace tarnwick::shared::ui
