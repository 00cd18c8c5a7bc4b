// JPEG pictures for the drawing tests, encoded by SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include "tests/directui/drawing_support.h"

namespace drawing_test {

std::vector<uint8_t> SolidJpeg(int width, int height, uint32_t argb) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  // The alpha byte is forced to 0xFF, so the picture is opaque whatever alpha the caller passes.
  SDL_FillRect(surface, nullptr, argb | 0xFF000000u);
  // SDL_RWFromMem gives a fixed-size stream of four bytes per pixel plus 4096. The stream position
  // after saving is the JPEG's length, and a failed save leaves the returned vector empty.
  std::vector<uint8_t> buffer(size_t(width) * height * 4 + 4096);
  SDL_RWops* stream = SDL_RWFromMem(buffer.data(), int(buffer.size()));
  std::vector<uint8_t> jpeg;
  if (IMG_SaveJPG_RW(surface, stream, 0, 95) == 0) {
    jpeg.assign(buffer.begin(), buffer.begin() + SDL_RWtell(stream));
  }
  SDL_RWclose(stream);
  SDL_FreeSurface(surface);
  return jpeg;
}

}  // namespace drawing_test
