// tovi-chat: a small desktop chat client.
#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "app/startup.h"
#include "ui/exdui.h"

namespace {

// Says in one line that no window could be made, with the library's reason
// (no display, no video driver), so that a failed start is never silent.
void ReportNoWindow() {
  char16_t reason[512] = {};
  Ex_GetLastErrorText(reason, static_cast<int32_t>(sizeof reason / sizeof reason[0]));
  const Text utf8 = WideToCodePage(Bytes(reason, static_cast<int>(std::char_traits<char16_t>::length(reason) * 2 + 2)), 65001);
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
