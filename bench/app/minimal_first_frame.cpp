// The floor for start to first frame: a minimal SDL2 + Pango program that
// opens a 600 x 500 window, draws one line of text with the client's font
// through Cairo into the window surface, hands that frame to the screen and
// waits to be closed. The start-up benchmark starts it the way it starts the
// client.
#include <SDL2/SDL.h>
#include <pango/pangocairo.h>

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("Tovi", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        600, 500, SDL_WINDOW_BORDERLESS);
  if (window == nullptr) return 1;
  SDL_Surface* screen = SDL_GetWindowSurface(window);
  if (screen == nullptr) return 1;
  cairo_surface_t* target = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(screen->pixels), CAIRO_FORMAT_RGB24, screen->w, screen->h,
      screen->pitch);
  cairo_t* cr = cairo_create(target);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Microsoft YaHei 18px");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "Tovi \xE4\xBD\xA0\xE5\xA5\xBD", -1);  // with two Chinese characters
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, 10, 10);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(target);
  SDL_UpdateWindowSurface(window);

  SDL_Event event;
  while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
  }
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
