// The library's life: Ex_Init to Ex_UnInit.
#pragma once

namespace exdui {

bool LibraryInitialised();
// Keeps "what: SDL's error" as the reason Ex_GetLastErrorText gives.
void NoteFailure(const char* what);

}  // namespace exdui
