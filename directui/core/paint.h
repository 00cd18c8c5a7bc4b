// The painting pipeline's entry points for the rest of the library.
#pragma once

#include <cstddef>
#include <vector>

#include "directui/core/object.h"
#include "directui/core/region.h"

namespace exdui {

// An object to which a pass is delivering the paint message.
struct PassVisit {
  Object* obj;
  BackendCanvas* canvas;
  RECT dirty;  // object coordinates
};

// A paint begun with Ex_ObjBeginPaint (or by the default paint) and not ended.
struct OpenPaint {
  Object* obj;
  HEXHANDLE canvas;
  BackendCanvas* target;
  bool immediate;  // its own canvas on the back buffer, composed at its end
  size_t frame;    // the dispatch frame it was begun in
  Region area;     // immediate: the window area it covers
};

// What the painting pipeline keeps between calls (part of the library's state).
struct PaintState {
  std::vector<PassVisit> visits;
  std::vector<OpenPaint> openPaints;
  int passDepth = 0;
};

// The default handling of the paint message: the class's paint hook on a
// prepared canvas, unless the handler painted during this very message.
void PaintObjectDefault(Object* obj);
// Ends the paints begun while dispatch frame `frameIndex` (or one inside it)
// ran and that its handler left open.
void EndPaintsOfFrame(size_t frameIndex);

}  // namespace exdui
