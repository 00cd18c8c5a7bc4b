// Key codes and modifier bits as the key messages carry them (wParam and the
// low 16 bits of lParam of 0x100 / 0x101). The numbering is the library's
// own; a backend maps its platform's keys to it.
#pragma once

#include <cstdint>

#include "directui/backend/backend.h"

namespace exdui {

// Keys named by a character use that character's code.
enum : int32_t {
  EXVK_BACKSPACE = 0x08,
  EXVK_RETURN = 0x0D,
  EXVK_A = 'a',
  EXVK_C = 'c',
  EXVK_M = 'm',
  EXVK_V = 'v',
  EXVK_X = 'x',
  EXVK_DELETE = 0x7F,
  // Keys without a character: bit 30 and the key's scancode.
  EXVK_INSERT = 0x40000049,
  EXVK_HOME = 0x4000004A,
  EXVK_END = 0x4000004D,
  EXVK_RIGHT = 0x4000004F,
  EXVK_LEFT = 0x40000050,
  EXVK_RETURN2 = 0x4000009E,
  EXVK_KP_ENTER = 0x40000058,
};

}  // namespace exdui
