/*
 * Finds a class by name among the built-in Static and Edit records, in that order, returning the
 * first whose name matches.
 */
#include "directui/core/class_registry.h"

#include "directui/classes/classes.h"

namespace exdui {
namespace {

// Only A to Z are folded to lower case, so "STATIC" matches "Static" but letters outside ASCII
// must match exactly.
bool SameClassName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

const ClassRecord* FindClass(std::u16string_view name) {
  for (const ClassRecord* cls : {StaticClass(), EditClass()})
    if (cls != nullptr && SameClassName(name, cls->name)) return cls;
  return nullptr;
}

}  // namespace exdui
