/*
 * Turns Windows virtual-key codes into the library's key numbers, turns those numbers into its
 * scan codes, and reads which modifier keys are held. A key with a character maps to that
 * character, with letters lowercased. Other keys get kScancodeKey ORed onto a scan code, so
 * LibraryScancode only has to strip the bit. Key states come from GetKeyState, which reports the
 * keyboard as of the thread's current message, not the hardware at this instant.
 */
#include "directui/backend/win32/win32_keys.h"

#include <windows.h>

#include "directui/backend/backend.h"

namespace exdui::win32 {
namespace {

// Keys without a character have numbers with this bit, the scan code below it.
constexpr int32_t kScancodeKey = 0x40000000;

// Keys whose number is their character code.
constexpr int32_t kKeyReturn = '\r', kKeyEscape = 0x1B, kKeyBackspace = '\b', kKeyTab = '\t',
                  kKeySpace = ' ', kKeyDelete = 0x7F;
constexpr int32_t kScanF1 = 58, kScanInsert = 73, kScanHome = 74, kScanPageUp = 75, kScanEnd = 77,
                  kScanPageDown = 78, kScanRight = 79, kScanLeft = 80, kScanDown = 81, kScanUp = 82,
                  kScanKeypadEnter = 88, kScanLeftCtrl = 224, kScanLeftShift = 225,
                  kScanLeftAlt = 226, kScanRightCtrl = 228, kScanRightShift = 229,
                  kScanRightAlt = 230;
constexpr int32_t kScanA = 4, kScan1 = 30, kScan0 = 39, kScanReturn = 40, kScanEscape = 41,
                  kScanBackspace = 42, kScanTab = 43, kScanSpace = 44, kScanDelete = 76;

// For example, ScanKey(kScanHome) is 0x40000000 | 74.
int32_t ScanKey(int32_t scancode) { return kScancodeKey | scancode; }

// GetKeyState sets its high bit while the key is down.
bool Held(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

int32_t LibraryKey(uint32_t vk, bool extended) {
  // Virtual codes for letters equal uppercase ASCII, so 'Q' becomes 'q'.
  if (vk >= 'A' && vk <= 'Z') return int32_t(vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return int32_t(vk);
  // F1 to F12 are consecutive in both numberings, so VK_F5 gives kScanF1 + 4 = 62.
  if (vk >= VK_F1 && vk <= VK_F12) return ScanKey(kScanF1 + int32_t(vk - VK_F1));
  switch (vk) {
    case VK_RETURN: return extended ? ScanKey(kScanKeypadEnter) : kKeyReturn;
    case VK_ESCAPE: return kKeyEscape;
    case VK_BACK: return kKeyBackspace;
    case VK_TAB: return kKeyTab;
    case VK_SPACE: return kKeySpace;
    case VK_DELETE: return kKeyDelete;
    case VK_INSERT: return ScanKey(kScanInsert);
    case VK_HOME: return ScanKey(kScanHome);
    case VK_END: return ScanKey(kScanEnd);
    case VK_PRIOR: return ScanKey(kScanPageUp);
    case VK_NEXT: return ScanKey(kScanPageDown);
    case VK_LEFT: return ScanKey(kScanLeft);
    case VK_RIGHT: return ScanKey(kScanRight);
    case VK_UP: return ScanKey(kScanUp);
    case VK_DOWN: return ScanKey(kScanDown);
    // Shift reports no extended flag for its right key, so the right key's own state decides. Ctrl
    // and Alt use the flag instead.
    case VK_SHIFT: return ScanKey(Held(VK_RSHIFT) ? kScanRightShift : kScanLeftShift);
    case VK_CONTROL: return ScanKey(extended ? kScanRightCtrl : kScanLeftCtrl);
    case VK_MENU: return ScanKey(extended ? kScanRightAlt : kScanLeftAlt);
    default: return 0;
  }
}

int32_t LibraryScancode(int32_t key) {
  // A scan-code key already carries its code below the bit.
  if (key & kScancodeKey) return key & ~kScancodeKey;
  if (key >= 'a' && key <= 'z') return kScanA + (key - 'a');
  // Scan codes run 1 to 9 and then 0, so '5' gives 34 and '0' is handled apart as 39.
  if (key >= '1' && key <= '9') return kScan1 + (key - '1');
  switch (key) {
    case '0': return kScan0;
    case kKeyReturn: return kScanReturn;
    case kKeyEscape: return kScanEscape;
    case kKeyBackspace: return kScanBackspace;
    case kKeyTab: return kScanTab;
    case kKeySpace: return kScanSpace;
    case kKeyDelete: return kScanDelete;
    // Numbers with no scan code give 0.
    default: return 0;
  }
}

uint32_t HeldModifiers() {
  uint32_t mods = 0;
  if (Held(VK_LSHIFT)) mods |= kModLeftShift;
  if (Held(VK_RSHIFT)) mods |= kModRightShift;
  if (Held(VK_LCONTROL)) mods |= kModLeftCtrl;
  if (Held(VK_RCONTROL)) mods |= kModRightCtrl;
  if (Held(VK_LMENU)) mods |= kModLeftAlt;
  if (Held(VK_RMENU)) mods |= kModRightAlt;
  if (Held(VK_LWIN)) mods |= kModLeftGui;
  if (Held(VK_RWIN)) mods |= kModRightGui;
  // Some input paths (synthetic keys among them) set only the side-less
  // state: count such a key as the left one.
  if (!(mods & kModShift) && Held(VK_SHIFT)) mods |= kModLeftShift;
  if (!(mods & kModCtrl) && Held(VK_CONTROL)) mods |= kModLeftCtrl;
  if (!(mods & kModAlt) && Held(VK_MENU)) mods |= kModLeftAlt;
  return mods;
}

}  // namespace exdui::win32
