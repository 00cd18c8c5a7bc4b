// The library's classes: their records, which the core's class registry
// looks up by name.
#pragma once

#include "directui/core/object.h"

namespace exdui {

const ClassRecord* StaticClass();  // static.cpp
const ClassRecord* EditClass();    // edit.cpp

}  // namespace exdui
