// The plug for the window system's message dispatcher, with the thread's
// own Windows message pump when nothing is plugged in.
#include "platform/pump.h"

namespace {

MessageDispatcher gDispatcher = nullptr;

int PumpThreadMessages() {
  int dispatched = 0;
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The quit request belongs to the message loop that is waiting
      // outside: hand it back and stop here.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    ++dispatched;
  }
  return dispatched;
}

}  // namespace

void SetMessageDispatcher(MessageDispatcher dispatcher) {
  gDispatcher = dispatcher;
}

int DispatchPendingMessages() {
  return gDispatcher != nullptr ? gDispatcher() : PumpThreadMessages();
}
