// The tick count and the thread's message pump.
#pragma once

#include "platform/windows_types.h"

#ifndef _WIN32
// Milliseconds since an arbitrary start, wrapping like the Windows tick count.
DWORD GetTickCount();
#endif

// The window system plugs its dispatcher in here; it dispatches pending
// messages until none is left and returns how many it dispatched.
using MessageDispatcher = int (*)();
void SetMessageDispatcher(MessageDispatcher dispatcher);
// Dispatches the thread's pending window messages through the plugged-in
// dispatcher. Without one, Windows runs its own message pump
// (PeekMessage, TranslateMessage, DispatchMessage) and other systems do
// nothing. Returns the number dispatched.
int DispatchPendingMessages();
