// The core's face to the classes and the backends: objects and their
// messages, windows, painting, fonts, the theme and the UTF conversion.
#pragma once

#include "directui/core/font.h"
#include "directui/core/keys.h"
#include "directui/core/object.h"
#include "directui/core/theme.h"
#include "directui/core/utf.h"
#include "directui/core/window.h"
