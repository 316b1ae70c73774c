/*
 * Checks a message's element tree in one depth-first pass and stops at the first fault. A walk
 * over the parsed tree opens and closes each element on a checker, which picks a rule from the
 * root's name and keeps a stack of open elements beside one flat list of the names met so far. The
 * checker stores views, not copies, so the names fed to it must stay alive until the root has
 * closed.
 */
#include "net/RecordShape.h"

#include <algorithm>
#include <initializer_list>

namespace tarnwick::shared::net {

namespace {

using namespace std::string_view_literals;

constexpr std::array kLists = {"List"sv,      "Players"sv, "ConstructionQueue"sv, "Trades"sv,  "Resources"sv,
                               "Technologies"sv, "Units"sv, "Cities"sv,           "ResourcesRarity"sv, "Maps"sv};

// Takes at most eight names; the slots left over stay empty and fieldCount keeps them from being
// compared.
constexpr std::array<std::string_view, 8> F(std::initializer_list<std::string_view> names) {
  std::array<std::string_view, 8> out{};
  std::size_t i = 0;
  for (std::string_view n : names) out[i++] = n;
  return out;
}

// After a fault Open pushes nothing, yet Close still runs for that element; Close tolerates the
// surplus calls by returning on an empty stack.
void Walk(const pugi::xml_node& node, RecordShape& shape) {
  shape.Open(node.name());
  for (pugi::xml_node child = node.first_child(); child && shape.Fault().empty(); child = child.next_sibling())
    if (child.type() == pugi::node_element) Walk(child, shape);
  shape.Close();
}

}  // namespace

bool IsRecordList(std::string_view name) {
  for (std::string_view list : kLists)
    if (SameName(list, name)) return true;
  return false;
}

const RecordRule* RecordRuleOf(std::string_view code) {
  if (code.size() != 3 || (code[0] != 'C' && code[0] != 'S') || code[1] < '0' || code[1] > '9' ||
      code[2] < '0' || code[2] > '9')
    return nullptr;
  // Built once, on first use, and indexed by the two digits: "C12" and "S12" both give 1 * 10 + 2
  // = 12, the "Unit" record. Entries not filled in below come back as null.
  static const std::array<RecordRule, 100> rules = [] {
    std::array<RecordRule, 100> r{};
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
  const RecordRule& rule = rules[static_cast<std::size_t>((code[1] - '0') * 10 + (code[2] - '0'))];
  return rule.record.empty() && rule.fieldCount == 0 ? nullptr : &rule;
}

void RecordShape::Reset() {
  frames_.clear();
  seen_.clear();
  rule_ = nullptr;
  recordSeen_ = false;
  fault_ = {};
}

void RecordShape::Open(std::string_view name) {
  if (!fault_.empty()) return;
  if (frames_.empty()) {
    Reset();
    rule_ = RecordRuleOf(name);
    frames_.push_back({name, 0, false});
    return;
  }
  // An unchecked root's elements are still counted, so that its own end is found where it is.
  if (!rule_) {
    frames_.push_back({name, 0, true});
    return;
  }
  Frame& parent = frames_.back();
  if (!parent.list) {
    // Only names from parent.seen onward are siblings; earlier ones belong to enclosing elements.
    // Items of a list skip this and are not remembered.
    for (std::size_t i = parent.seen; i < seen_.size(); ++i)
      if (seen_[i] == name) {
        fault_ = shape_faults::kTwice;
        return;
      }
    seen_.push_back(name);
  }
  if (frames_.size() == 1) {
    if (!rule_->Holds(name)) {
      fault_ = rule_->record.empty() ? shape_faults::kUnnamedField : shape_faults::kOtherRecord;
      return;
    }
    recordSeen_ = true;
  }
  // The start is taken after the element's own name was added, so Close drops its children's names
  // but keeps its own for later siblings.
  frames_.push_back({name, seen_.size(), IsRecordList(name)});
}

void RecordShape::Close() {
  if (frames_.empty()) return;
  seen_.resize(std::min(seen_.size(), frames_.back().seen));
  frames_.pop_back();
  if (frames_.empty() && fault_.empty() && rule_ && !rule_->record.empty() && !recordSeen_)
    fault_ = shape_faults::kNoRecord;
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
