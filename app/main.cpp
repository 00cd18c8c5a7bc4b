// tovi-chat: a small desktop chat client.
#include <algorithm>
#include <cstdio>

#include "app/main_window.h"
#include "app/startup.h"
#include "ui/exdui.h"

namespace {

// Says in one line that no window could be made, with the library's reason
// (no display, no video driver), so that a failed start is never silent.
void ReportNoWindow() {
  char16_t reason[512] = {};
  constexpr int32_t kCapacity = sizeof reason / sizeof reason[0];
  // A library that claims more than fits is not believed.
  const int32_t units = std::clamp(Ex_GetLastErrorText(reason, kCapacity), 0, kCapacity - 1);
  reason[units] = 0;
  // The units with their zero terminator, as UTF-16 bytes.
  const Text utf8 = WideToCodePage(Bytes(reason, (units + 1) * 2), 65001);
  std::fprintf(stderr, "tovi-chat: cannot make the window: %s\n",
               utf8.empty() ? "the DirectUI library gave no reason" : utf8.c_str());
}

}  // namespace

int main() {
  // While the transcript waits for a repaint it pumps the window's messages.
  ConnectDirectUiMessagePump();
  StartProgram();
  // A window that could not be made or bound is a failed start, not a
  // conversation that ended: say so, and in the exit code.
  if (gMainWindow.window != 0 && gMainWindow.directUi != 0) return 0;
  ReportNoWindow();
  return 1;
}
