#pragma once

#include <QRect>
#include <QString>

#include <concepts>
#include <functional>
#include <initializer_list>
#include <map>
#include <type_traits>
#include <utility>

#include "platform/system/exception.h"
#include "platform/widgets/description.h"
#include "platform/widgets/graphics.h"

namespace platform {

// The readers of a stored description's property values that are more than a number
// or a string. Each throws Exception, naming the line, for a name it does not know.
TColor ReadColor(const PropertyValue& value);              // clNavy
Qt::CursorShape ReadCursor(const PropertyValue& value);    // crHelp
TFontStyle ReadFontStyle(const PropertyValue& value);      // [bold, underline]

// One property that objects of class `Target` take: its name, how its value is read
// and what the value sets, a data member or a function of the target:
//   {"Left", &PropertyValue::AsInteger, &QRect::moveLeft}
template <typename Target>
struct PropertyRow {
  using Setter = std::function<void(Target& target, const PropertyValue& value)>;

  template <typename Read, typename Set>
  PropertyRow(QString row_name, Read read, Set set)
      : name(std::move(row_name)), apply([read, set](Target& target, const PropertyValue& value) {
          if constexpr (std::is_member_object_pointer_v<Set>) {
            target.*set = std::invoke(read, value);
          } else {
            std::invoke(set, target, std::invoke(read, value));
          }
        }) {}
  PropertyRow(QString row_name, Setter setter) : name(std::move(row_name)), apply(std::move(setter)) {}

  QString name;
  Setter apply;
};

// Every property that a class takes from a stored description, by name. A class's
// table holds its own rows and those it shares: a control's, the bounds, the font's.
// A table that would name a property twice is refused as it is built (Exception,
// naming the property), since one of the two rows would otherwise be lost unseen.
template <typename Target>
class PropertyTable {
 public:
  PropertyTable(std::initializer_list<PropertyRow<Target>> rows) {
    for (const PropertyRow<Target>& row : rows) Add(row.name, row.apply);
  }

  // Adds the rows of `shared`, which set the part of a target that `part` gives,
  // each named with `prefix` before its own name: the font's Height as Font.Height.
  template <typename Part, typename GetPart>
  PropertyTable With(const PropertyTable<Part>& shared, GetPart part, const QString& prefix = {}) && {
    for (const auto& [name, set] : shared.setters_) {
      Add(prefix + name, [part, set](Target& target, const PropertyValue& value) {
        set(std::invoke(part, target), value);
      });
    }
    return std::move(*this);
  }

  // Adds the rows of a base class's table.
  template <typename Base>
    requires std::derived_from<Target, Base>
  PropertyTable With(const PropertyTable<Base>& base) && {
    return std::move(*this).With(base, [](Target& target) -> Base& { return target; });
  }

  // Sets each property of `component` on `target`, in the order they stand. Throws
  // Exception naming the line of a property that the table lacks.
  void SetAll(Target& target, const ComponentDescription& component) const {
    for (const Property& property : component.properties) {
      const auto found = setters_.find(property.name);
      if (found == setters_.end()) {
        FailAtLine(property.value.line, component.class_name + " has no property " + property.name);
      }
      found->second(target, property.value);
    }
  }

 private:
  template <typename>
  friend class PropertyTable;

  void Add(const QString& name, typename PropertyRow<Target>::Setter setter) {
    if (!setters_.emplace(name, std::move(setter)).second) {
      throw Exception("a property table names the property " + name.toStdString() + " twice");
    }
  }

  std::map<QString, typename PropertyRow<Target>::Setter> setters_;
};

// The designed position and size: Left, Top, Width, Height.
const PropertyTable<QRect>& BoundsProperties();

// A font's Name, Height, Color and Style; a class takes them as Font.Name and so on.
const PropertyTable<TFont>& FontProperties();

}  // namespace platform
