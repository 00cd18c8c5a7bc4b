// The client's binding alone: binds and calls the first operations the
// client calls at start, as tovi-chat.exe does, so that the Windows tests can
// put a missing, damaged or incomplete library beside it.
#include "ui/exdui.h"

int main() {
  Ex_Init(0, 0, 0, nullptr, nullptr, 0, nullptr, 0);
  Ex_WndCreate(0, nullptr, u"probe", 0, 0, 600, 500, 0, 0);
  Ex_UnInit();
  return 0;
}
