// The class registry: class records by name, for Ex_ObjCreateEx.
#pragma once

#include <string_view>

#include "directui/core/object.h"

namespace exdui {

// The class of that name, compared without regard to ASCII case like window
// class names; null when there is none.
const ClassRecord* FindClass(std::u16string_view name);

}  // namespace exdui
