// Text benchmark, FLTK side: the same steps on an Fl_Text_Editor of the same
// size (see text_rux.c).
#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include "text_lines.h"

namespace {

// Fl::check handles events and flushes redraws; XSync then waits for the server, whose answers may
// bring more work, so the loop repeats until nothing is ready.
void settle() {
  do {
    Fl::check();
    XSync(fl_display, False);
  } while (Fl::ready());
}

}  // namespace

int main(int argc, char **argv) {
  long lines = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  if (lines < 1) return 2;
  size_t bytes = 0;
  char *chars = bench_text_lines(lines, &bytes);

  Fl_Window window(BENCH_TEXT_WIDTH, BENCH_TEXT_HEIGHT, "text");
  Fl_Text_Buffer buffer;
  Fl_Text_Editor editor(0, 0, BENCH_TEXT_WIDTH, BENCH_TEXT_HEIGHT);
  editor.buffer(&buffer);
  window.end();
  window.show();
  settle();

  double start = bench_now();
  buffer.insert(0, chars);
  settle();
  bench_report("fltk", lines, bytes, "insert", start);

  // fl_height measures the font set last, so the editor's font comes first.
  fl_font(editor.textfont(), editor.textsize());
  // One line less than fits, so that pages overlap: at 16 pixels a line, 400 / 16 - 1 = 24. The
  // minimum of 1 keeps the scroll loop advancing.
  int page = std::max(1, BENCH_TEXT_HEIGHT / fl_height() - 1);
  start = bench_now();
  for (long top = 1; top <= lines; top += page) {
    editor.scroll(int(top), 0);
    settle();
  }
  bench_report("fltk", lines, bytes, "scroll", start);

  editor.insert_position(buffer.length() / 2);
  settle();
  start = bench_now();
  for (int i = 0; i < BENCH_TYPED; i++) {
    editor.insert("x");
    settle();
  }
  bench_report("fltk", lines, bytes, "type", start);
  free(chars);
  return 0;
}
