#include "directui/backend/win32/win32_session.h"

#include <mutex>
#include <unordered_set>

#include "directui/backend/win32/win32_objects.h"

namespace exdui::win32 {
namespace {

// Pictures may be let go on another thread than the one drawing.
struct LiveObjects {
  std::mutex lock;
  std::unordered_set<BackendSurface*> surfaces;
  std::unordered_set<BackendFont*> fonts;
  std::unordered_set<BackendPicture*> pictures;
  std::unordered_set<BackendLine*> lines;
};

// Never destroyed: the library's own state, destroyed when the process ends,
// still lets go of its fonts through here.
LiveObjects& Live() {
  static LiveObjects* live = new LiveObjects;
  return *live;
}

template <class T>
void Add(std::unordered_set<T*>& set, T* object) {
  std::lock_guard<std::mutex> hold(Live().lock);
  set.insert(object);
}

template <class T>
void Remove(std::unordered_set<T*>& set, T* object) {
  std::lock_guard<std::mutex> hold(Live().lock);
  set.erase(object);
}

// The surface's pixels stay in memory; its bitmap, target and brush go.
void ParkSurface(BackendSurface* surface) {
  if (surface->parked || !surface->d2d.target) return;
  SurfaceFlush(surface);
  ReadSurfacePixels(surface->d2d, &surface->copy);
  surface->parkedWidth = surface->d2d.width;
  surface->parkedHeight = surface->d2d.height;
  surface->parked = true;
  DestroySurface(&surface->d2d);
}

}  // namespace

void TrackSurface(BackendSurface* surface) { Add(Live().surfaces, surface); }
void ForgetSurface(BackendSurface* surface) { Remove(Live().surfaces, surface); }
void TrackFont(BackendFont* font) { Add(Live().fonts, font); }
void ForgetFont(BackendFont* font) { Remove(Live().fonts, font); }
void TrackPicture(BackendPicture* picture) { Add(Live().pictures, picture); }
void ForgetPicture(BackendPicture* picture) { Remove(Live().pictures, picture); }
void TrackLine(BackendLine* line) { Add(Live().lines, line); }
void ForgetLine(BackendLine* line) { Remove(Live().lines, line); }

void EndSession() {
  LiveObjects& live = Live();
  {
    std::lock_guard<std::mutex> hold(live.lock);
    // Layouts first: they hold the fonts' formats.
    ReleaseDWriteTextCaches();
    for (BackendLine* line : live.lines) {
      line->layout.Reset();
      line->mask.bitmap.Reset();  // a bitmap of a surface's target
      line->mask.bitmapFor = 0;
    }
    for (BackendFont* font : live.fonts) font->font.format.Reset();
    // A picture's bitmap belongs to a surface's target: it goes before them.
    for (BackendPicture* picture : live.pictures) {
      picture->picture.drawn.Reset();
      picture->picture.drawnFor = 0;
    }
    for (BackendSurface* surface : live.surfaces) ParkSurface(surface);
  }
  ReleaseFactories();
}

}  // namespace exdui::win32
