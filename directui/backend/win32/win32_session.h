// The end of the backend's use of COM, in order.
//
// Direct2D, DirectWrite and WIC objects must all be released before the
// factories that made them, and the factories before COM ends: released any
// later (from a static destructor, at library unload) they run when the
// system's own libraries may already be torn down, which can hang a process
// on its way out. So every backend object holding such objects is known here
// from its creation to its destruction, and the backend's Quit lets go of
// what they hold while everything is still up. The objects themselves stay
// valid: fonts, pictures and surfaces make their COM objects again when they
// are next used; an edit line draws nothing more.
#pragma once

#include "directui/backend/backend.h"

namespace exdui::win32 {

void TrackSurface(BackendSurface* surface);
void ForgetSurface(BackendSurface* surface);
void TrackFont(BackendFont* font);
void ForgetFont(BackendFont* font);
void TrackPicture(BackendPicture* picture);
void ForgetPicture(BackendPicture* picture);
void TrackLine(BackendLine* line);
void ForgetLine(BackendLine* line);

// Releases every COM object the backend holds: text layouts and their
// masks' bitmaps, edit lines and theirs, fonts, the pictures' bitmaps, the
// surfaces' targets and bitmaps (their pixels kept), then the factories and
// COM itself.
void EndSession();

}  // namespace exdui::win32
