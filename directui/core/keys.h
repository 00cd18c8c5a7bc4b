// Key codes and modifier bits as the key messages carry them (wParam and the
// low 16 bits of lParam of 0x100 / 0x101). The numbering is the library's
// own; a backend maps its platform's keys to it.
#pragma once

#include <cstdint>

#include "directui/backend/backend.h"

namespace exdui {

// Keys named by a character use that character's code.
constexpr int32_t EXVK_BACKSPACE = 0x08;
constexpr int32_t EXVK_RETURN = 0x0D;
constexpr int32_t EXVK_A = 'a';
constexpr int32_t EXVK_C = 'c';
constexpr int32_t EXVK_M = 'm';
constexpr int32_t EXVK_V = 'v';
constexpr int32_t EXVK_X = 'x';
constexpr int32_t EXVK_DELETE = 0x7F;
// Keys without a character: bit 30 and the key's scancode.
constexpr int32_t EXVK_INSERT = 0x40000049;
constexpr int32_t EXVK_HOME = 0x4000004A;
constexpr int32_t EXVK_END = 0x4000004D;
constexpr int32_t EXVK_RIGHT = 0x4000004F;
constexpr int32_t EXVK_LEFT = 0x40000050;
constexpr int32_t EXVK_KP_ENTER = 0x40000058;
constexpr int32_t EXVK_RETURN2 = 0x4000009E;

}  // namespace exdui
