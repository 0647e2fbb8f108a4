// The column list workload on FLTK's Fl_Browser, whose lines hold three
// tab-separated columns.  Fl_Browser has no freeze: the rows are added
// before the window is drawn again.
#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include <string>

#include "workload.h"

namespace {

void settle() {
  Fl::flush();
  XSync(fl_display, False);
  while (Fl::check() && Fl::ready()) {
  }
}

}  // namespace

int main(int argc, char **argv) {
  int rows = workload::rows_from(argc, argv);
  Fl_Double_Window window(400, 300);
  Fl_Browser browser(0, 0, 400, 300);
  static int widths[] = {150, 80, 0};
  browser.column_widths(widths);
  browser.column_char('\t');
  window.end();
  window.show();
  settle();

  workload::Steps steps("fltk", rows);
  steps.start();
  char name[32], number[32];
  for (int i = 0; i < rows; i++) {
    workload::cells(i, name, number, sizeof name);
    browser.add((std::string(name) + '\t' + number + "\tfile").c_str());
  }
  steps.lap("append");
  browser.sort(FL_SORT_ASCENDING);
  steps.lap("sort");
  browser.redraw();
  steps.lap("thaw");
  settle();
  steps.lap("draw");
  int page = std::max(1, browser.h() / browser.textsize());
  for (int line = 1; line <= rows; line += page) {
    browser.topline(line);
    settle();
  }
  steps.lap("scroll");
  return 0;
}
