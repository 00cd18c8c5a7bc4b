// The "Static" class: a plain object that shows its title, if it has one,
// and otherwise only its background and children.
#include "directui/classes/classes.h"

#include "directui/core/font.h"

namespace exdui {
namespace {

// A title longer than this is cut: a static shows a label, not a document.
constexpr size_t kMaxTitleUnits = 4096;

void StaticPaint(Object* obj, const PaintContext& pc) {
  std::u16string_view text = ObjectText(obj);
  if (text.empty() || pc.target == nullptr) return;
  if (text.size() > kMaxTitleUnits) text = text.substr(0, kMaxTitleUnits);
  BackendTextFormat format;
  format.format = obj->textFormat;
  // A single line too long for the object ends in an ellipsis.
  format.ellipsize = (obj->textFormat & EXDT_SINGLELINE) != 0;
  Backend().DrawText(pc.target, DefaultFont(), text.data(), static_cast<int32_t>(text.size()),
                     obj->textColor, format, 0, 0, obj->width, obj->height);
}

}  // namespace

const ClassRecord* StaticClass() {
  static const ClassRecord record = [] {
    ClassRecord r;
    r.name = u"Static";
    r.defaultStyle = EXOS_VISIBLE;
    r.paint = StaticPaint;
    return r;
  }();
  return &record;
}

}  // namespace exdui
