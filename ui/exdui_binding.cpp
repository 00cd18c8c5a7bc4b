// Binds each DirectUI operation by name on its first call.
#include "ui/exdui.h"

#include "platform/pump.h"
#include "ui/library_loader.h"

namespace {

// Handed to the platform pump as its dispatcher; Ex_WndDispatchPending is itself a bound
// operation, so the first dispatch loads the library if nothing has loaded it yet.
int DispatchLibraryMessages() {
  return Ex_WndDispatchPending();
}

}  // namespace

// Each expansion defines the operation with a function-local static, which the language
// initialises once, binding on the first call; a missing operation ends the process inside
// BindOperation.
#define EXDUI_BIND(ret, name, params, args)                                                    \
  ret name params {                                                                            \
    static const auto bound = reinterpret_cast<ret(EXDUI_CALL*) params>(BindOperation(#name)); \
    return bound args;                                                                         \
  }
EXDUI_OPERATIONS(EXDUI_BIND)
#undef EXDUI_BIND

void ConnectDirectUiMessagePump() {
  SetMessageDispatcher(&DispatchLibraryMessages);
}
