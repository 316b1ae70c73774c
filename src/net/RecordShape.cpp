#include "net/RecordShape.h"

#include <array>

namespace tarnwick::shared::net {

namespace {

using namespace std::string_view_literals;

// Elements whose children are the items of a list.
constexpr std::array kLists = {"List"sv,      "Players"sv, "ConstructionQueue"sv, "Trades"sv,  "Resources"sv,
                               "Technologies"sv, "Units"sv, "Cities"sv,           "ResourcesRarity"sv, "Maps"sv};

bool IsList(std::string_view name) {
  for (std::string_view list : kLists)
    if (list == name) return true;
  return false;
}

// What the root of each game message holds, by the two digits of its code (a command and the
// server message it becomes read alike): one record, or single fields of these names.
struct Rule {
  std::string_view record;
  std::array<std::string_view, 8> fields;
  std::size_t fieldCount;
};

constexpr std::array<std::string_view, 8> F(std::initializer_list<std::string_view> names) {
  std::array<std::string_view, 8> out{};
  std::size_t i = 0;
  for (std::string_view n : names) out[i++] = n;
  return out;
}

const Rule* RuleOf(std::string_view code) {
  if (code.size() != 3 || (code[0] != 'C' && code[0] != 'S') || code[1] < '0' || code[1] > '9' ||
      code[2] < '0' || code[2] > '9')
    return nullptr;
  static const std::array<Rule, 100> rules = [] {
    std::array<Rule, 100> r{};
    const auto record = [&](int n, std::string_view name) { r[n] = {name, {}, 0}; };
    const auto fields = [&](int n, std::initializer_list<std::string_view> names) {
      r[n] = {{}, F(names), names.size()};
    };
    fields(10, {"Id", "Owner", "List"});
    record(12, "Unit");
    record(13, "City");
    record(14, "HexData");
    record(15, "City");
    record(16, "Unit");
    fields(17, {"Id", "Owner"});
    fields(18, {"Id", "Owner"});
    fields(25, {"Player"});
    fields(26, {"From", "To", "Diplomacy"});
    fields(27, {"FromPlayer", "ToPlayer"});
    fields(28, {"FromPlayer", "ToPlayer"});
    fields(29, {"FromUnit", "ToUnit", "ToCity", "Action"});
    record(30, "Player");
    record(31, "Trade");
    record(32, "Trade");
    fields(35, {"From", "To", "Type", "FromObjId", "ToObjId", "Pt", "ObjId"});
    fields(43, {"CityOwner", "City", "SpiesOwner", "NbSpies", "Action", "NbTurns"});
    record(44, "SpyResult");
    return r;
  }();
  const Rule& rule = rules[static_cast<std::size_t>((code[1] - '0') * 10 + (code[2] - '0'))];
  return rule.record.empty() && rule.fieldCount == 0 ? nullptr : &rule;
}

void Walk(const pugi::xml_node& node, RecordShape& shape) {
  shape.Open(node.name());
  for (pugi::xml_node child = node.first_child(); child && shape.Fault().empty(); child = child.next_sibling())
    if (child.type() == pugi::node_element) Walk(child, shape);
  shape.Close();
}

}  // namespace

void RecordShape::Reset() {
  frames_.clear();
  seen_.clear();
  record_ = {};
  fields_ = nullptr;
  fieldCount_ = 0;
  checked_ = false;
  recordSeen_ = false;
  fault_ = {};
}

void RecordShape::Open(std::string_view name) {
  if (!fault_.empty()) return;
  if (frames_.empty()) {
    // The root: its code says what it holds; a code without a rule is not checked.
    Reset();
    if (const Rule* rule = RuleOf(name)) {
      checked_ = true;
      record_ = rule->record;
      fields_ = rule->fields.data();
      fieldCount_ = rule->fieldCount;
    }
    frames_.push_back({name, 0, false});
    return;
  }
  if (!checked_) return;
  Frame& parent = frames_.back();
  if (!parent.list) {
    for (std::size_t i = parent.seen; i < seen_.size(); ++i)
      if (seen_[i].size() == name.size() && seen_[i] == name) {
        fault_ = "a field given twice";
        return;
      }
    seen_.push_back(name);
  }
  if (frames_.size() == 1) {
    bool named = false;
    if (!record_.empty()) {
      named = name == record_;
      recordSeen_ = recordSeen_ || named;
    } else {
      for (std::size_t i = 0; i < fieldCount_ && !named; ++i) named = fields_[i] == name;
    }
    if (!named) {
      fault_ = record_.empty() ? "a field its code does not name" : "another record than its code names";
      return;
    }
  }
  frames_.push_back({name, seen_.size(), IsList(name)});
}

void RecordShape::Close() {
  if (frames_.empty()) return;
  seen_.resize(frames_.back().seen);
  frames_.pop_back();
  if (frames_.empty() && fault_.empty() && checked_ && !record_.empty() && !recordSeen_)
    fault_ = "no record where its code names one";
}

std::string_view RecordShape::Fault() const { return fault_; }

std::string_view RecordFault(const pugi::xml_node& root, RecordShape& shape) {
  shape.Reset();
  Walk(root, shape);
  return shape.Fault();
}

std::string_view RecordFault(const pugi::xml_node& root) {
  RecordShape shape;
  return RecordFault(root, shape);
}

}  // namespace tarnwick::shared::net
