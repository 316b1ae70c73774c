#pragma once
// What every field list of a record says of a field, and the walks that copy a record's values
// from and onto the game object (see rules/UnitFields.h, rules/CityFields.h).
#include <string_view>
#include <type_traits>

namespace tarnwick::shared::game {

struct RecordField {
  enum Use : unsigned {
    kSaved = 0,
    kUpdated = 1,  // an update from the device that plays the object takes it as it comes
    // The saved line holds it where the version decides its column: the line's reader and
    // writer place it themselves.
    kLineTail = 2,
    kNotOnLine = 4,  // the saved line does not hold it
    kCData = 8,      // its element holds free text
  };
  constexpr RecordField(std::string_view what_, std::string_view element_ = {}, int rank_ = -1,
                        unsigned use_ = kSaved)
      : what(what_), element(element_), rank(rank_), use(use_) {}
  bool update() const { return (use & kUpdated) != 0; }
  bool lineTail() const { return (use & kLineTail) != 0; }
  bool onLine() const { return (use & (kLineTail | kNotOnLine)) == 0; }
  bool cdata() const { return (use & kCData) != 0; }

  std::string_view what;     // names the field in a message about a bad value
  std::string_view element;  // in a network record; empty: it does not travel
  int rank;                  // place among the network record's elements
  unsigned use;
};

// Stands for the setter of a field the object takes otherwise: its constructor or a look-up.
struct NoSetter {};

// The object's values as its list gives them.
template <class Values, class Object>
Values ValuesOf(const Object& object) {
  Values r;
  VisitFields(r, [&](const RecordField&, auto& value, auto get, auto) { value = get(object); });
  return r;
}

// Sets every field of `object` that has a setter and that `take` accepts.
template <class Object, class Values, class Take>
void ApplyValues(Object& object, const Values& values, Take take) {
  VisitFields(values, [&](const RecordField& field, const auto& value, auto, auto set) {
    if constexpr (!std::is_same_v<decltype(set), NoSetter>)
      if (take(field)) set(object, value);
  });
}

}  // namespace tarnwick::shared::game
