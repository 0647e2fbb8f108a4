/* The gallery: one window with the basic widgets, each wired so that using
 * it shows something in the status line at the bottom.
 *
 *   gallery [--quit-after-draw]
 *
 * With --quit-after-draw (or RUX_GALLERY_QUIT_AFTER_DRAW set and not
 * empty) the gallery prints "drawn" on its standard output once the window
 * is fully drawn, and ends when its standard input closes, so that a
 * script can take a screenshot first. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <ruxlib/rux.h>

static RuxWidget *status;
static int clicks;
static RuxWidget *style_checks[3];
static const char *const style_names[3] = {"bold", "italic", "underlined"};
static RuxWidget *toggle;
static RuxWidget *first_size;

static void show_status(const char *text) { rux_label_set_text(RUX_LABEL(status), text); }

static void on_click(RuxButton *button, ilvopointer data) {
  char text[64];
  (void)button;
  (void)data;
  clicks++;
  snprintf(text, sizeof text, "Clicked %d time%s", clicks, clicks == 1 ? "" : "s");
  show_status(text);
}

static void on_flat(RuxButton *button, ilvopointer data) {
  (void)button;
  (void)data;
  show_status("The flat button shows its bevel only under the pointer");
}

static void on_toggle(RuxToggleButton *button, ilvopointer data) {
  (void)data;
  show_status(rux_toggle_button_get_active(button) ? "The toggle is on" : "The toggle is off");
}

static void on_style(RuxToggleButton *button, ilvopointer data) {
  char text[96] = "Text style:";
  int any = 0, i;
  (void)button;
  (void)data;
  for (i = 0; i < 3; i++) {
    if (!rux_toggle_button_get_active(RUX_TOGGLE_BUTTON(style_checks[i]))) continue;
    strcat(text, any ? ", " : " ");
    strcat(text, style_names[i]);
    any = 1;
  }
  if (!any) strcat(text, " plain");
  show_status(text);
}

/* Each member of the group announces both losing and gaining the active
 * state; only the member that became active speaks. */
static void on_size(RuxToggleButton *button, ilvopointer data) {
  char text[64];
  if (!rux_toggle_button_get_active(button)) return;
  snprintf(text, sizeof text, "Size: %s", (const char *)data);
  show_status(text);
}

static void on_reset(RuxButton *button, ilvopointer data) {
  int i;
  (void)button;
  (void)data;
  clicks = 0;
  rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(toggle), FALSE);
  for (i = 0; i < 3; i++) rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(style_checks[i]), FALSE);
  rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(first_size), TRUE);
  show_status("Everything is back as it was");
}

static void on_quit(RuxButton *button, RuxWidget *window) {
  (void)button;
  rux_widget_destroy(window);
}

static void on_destroy(RuxWidget *window, ilvopointer data) {
  (void)window;
  (void)data;
  rux_main_quit();
}

static RuxWidget *heading(const char *text) {
  RuxWidget *label = rux_label_new(text);
  rux_misc_set_alignment(RUX_MISC(label), 0.0f, 0.5f);
  return label;
}

static RuxWidget *labels_section(void) {
  RuxWidget *box = rux_vbox_new(FALSE, 4);
  RuxWidget *wrapped, *underlined, *lines;
  rux_box_pack_start(RUX_BOX(box), heading("Labels"), FALSE, FALSE, 0);
  rux_box_pack_start(RUX_BOX(box), rux_label_new("A plain label, centred in its space"), FALSE,
                     FALSE, 0);

  wrapped = rux_label_new(
      "A wrapping label breaks a long paragraph into lines of a balanced width. This one is "
      "filled: every line but the last reaches from the left edge to the right.");
  rux_label_set_line_wrap(RUX_LABEL(wrapped), TRUE);
  rux_label_set_justify(RUX_LABEL(wrapped), RUX_JUSTIFY_FILL);
  rux_box_pack_start(RUX_BOX(box), wrapped, FALSE, FALSE, 0);

  underlined = rux_label_new("");
  rux_label_parse_uline(RUX_LABEL(underlined), "Labels _underline mnemonics: _File, _Edit");
  rux_box_pack_start(RUX_BOX(box), underlined, FALSE, FALSE, 0);

  lines = rux_label_new("Several lines,\njustified to the left,\nin one label");
  rux_label_set_justify(RUX_LABEL(lines), RUX_JUSTIFY_LEFT);
  rux_misc_set_alignment(RUX_MISC(lines), 0.0f, 0.5f);
  rux_box_pack_start(RUX_BOX(box), lines, FALSE, FALSE, 0);
  return box;
}

static RuxWidget *buttons_section(RuxWidget *window) {
  RuxWidget *box = rux_vbox_new(FALSE, 4);
  RuxWidget *row = rux_hbox_new(FALSE, 6);
  RuxWidget *click = rux_button_new_with_label("Click me");
  RuxWidget *flat = rux_button_new_with_label("Flat button");
  RuxWidget *reset = rux_button_new_with_label("Reset");
  RuxWidget *quit = rux_button_new_with_label("Quit");

  rux_box_pack_start(RUX_BOX(box), heading("Buttons"), FALSE, FALSE, 0);
  rux_button_set_relief(RUX_BUTTON(flat), RUX_RELIEF_NONE);
  rux_signal_connect(RUX_OBJECT(click), "clicked", RUX_SIGNAL_FUNC(on_click), NULL);
  rux_signal_connect(RUX_OBJECT(flat), "clicked", RUX_SIGNAL_FUNC(on_flat), NULL);
  rux_signal_connect(RUX_OBJECT(reset), "clicked", RUX_SIGNAL_FUNC(on_reset), NULL);
  rux_signal_connect(RUX_OBJECT(quit), "clicked", RUX_SIGNAL_FUNC(on_quit), window);
  rux_box_pack_start(RUX_BOX(row), click, TRUE, TRUE, 0);
  rux_box_pack_start(RUX_BOX(row), flat, TRUE, TRUE, 0);
  rux_box_pack_start(RUX_BOX(row), reset, TRUE, TRUE, 0);
  rux_box_pack_end(RUX_BOX(row), quit, FALSE, FALSE, 0);
  rux_box_pack_start(RUX_BOX(box), row, FALSE, FALSE, 0);
  return box;
}

static RuxWidget *toggles_section(void) {
  static const char *const sizes[3] = {"small", "medium", "large"};
  static const char *const size_labels[3] = {"Small", "Medium", "Large"};
  static const char *const style_labels[3] = {"Bold", "Italic", "Underlined"};
  RuxWidget *box = rux_vbox_new(FALSE, 4);
  RuxWidget *checks = rux_hbox_new(TRUE, 6);
  RuxWidget *radios = rux_hbox_new(TRUE, 6);
  RuxWidget *previous = NULL;
  int i;

  rux_box_pack_start(RUX_BOX(box), heading("Toggle, check and radio buttons"), FALSE, FALSE, 0);
  toggle = rux_toggle_button_new_with_label("A toggle button stays pressed in");
  rux_signal_connect(RUX_OBJECT(toggle), "toggled", RUX_SIGNAL_FUNC(on_toggle), NULL);
  rux_box_pack_start(RUX_BOX(box), toggle, FALSE, FALSE, 0);

  for (i = 0; i < 3; i++) {
    style_checks[i] = rux_check_button_new_with_label(style_labels[i]);
    rux_signal_connect(RUX_OBJECT(style_checks[i]), "toggled", RUX_SIGNAL_FUNC(on_style), NULL);
    rux_box_pack_start_defaults(RUX_BOX(checks), style_checks[i]);
  }
  rux_box_pack_start(RUX_BOX(box), checks, FALSE, FALSE, 0);

  for (i = 0; i < 3; i++) {
    RuxWidget *radio = rux_radio_button_new_with_label_from_widget(
        previous ? RUX_RADIO_BUTTON(previous) : NULL, size_labels[i]);
    rux_signal_connect(RUX_OBJECT(radio), "toggled", RUX_SIGNAL_FUNC(on_size),
                       (ilvopointer)sizes[i]);
    rux_box_pack_start_defaults(RUX_BOX(radios), radio);
    if (!previous) first_size = radio;
    previous = radio;
  }
  rux_box_pack_start(RUX_BOX(box), radios, FALSE, FALSE, 0);
  return box;
}

/* Quitting after the first full draw: once the window is mapped, an idle
 * below the toolkit's own redraw and resize idles waits until the server
 * has nothing more for us, then says so and waits for standard input to
 * close. */
static void on_input(ilvopointer data, ilvoint source, NoxInputCondition condition) {
  char buffer[64];
  (void)data;
  (void)condition;
  if (read(source, buffer, sizeof buffer) <= 0) rux_main_quit();
}

static ilvoint when_drawn(ilvopointer data) {
  (void)data;
  nox_flush();
  if (nox_events_pending()) return TRUE;
  printf("drawn\n");
  fflush(stdout);
  rux_input_add_full(0, NOX_INPUT_READ, on_input, NULL, NULL, NULL);
  return FALSE;
}

static ilvoint on_map(RuxWidget *window, NoxEvent *event, ilvopointer data) {
  (void)window;
  (void)event;
  (void)data;
  rux_idle_add_priority(300, when_drawn, NULL);
  return FALSE;
}

int main(int argc, char **argv) {
  RuxWidget *window, *content;
  const char *quit_env;
  int quit_after_draw = 0, i;

  rux_set_locale();
  rux_init(&argc, &argv);
  quit_env = getenv("RUX_GALLERY_QUIT_AFTER_DRAW");
  if (quit_env && *quit_env) quit_after_draw = 1;
  for (i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--quit-after-draw") == 0) {
      quit_after_draw = 1;
    } else {
      fprintf(stderr, "usage: %s [--quit-after-draw]\n", argv[0]);
      return 2;
    }
  }

  window = rux_window_new(RUX_WINDOW_TOPLEVEL);
  rux_window_set_title(RUX_WINDOW(window), "Rux+ gallery");
  rux_container_set_border_width(RUX_CONTAINER(window), 10);
  rux_signal_connect(RUX_OBJECT(window), "destroy", RUX_SIGNAL_FUNC(on_destroy), NULL);
  if (quit_after_draw)
    rux_signal_connect_after(RUX_OBJECT(window), "map_event", RUX_SIGNAL_FUNC(on_map), NULL);

  content = rux_vbox_new(FALSE, 12);
  rux_container_add(RUX_CONTAINER(window), content);
  rux_box_pack_start(RUX_BOX(content), labels_section(), FALSE, FALSE, 0);
  rux_box_pack_start(RUX_BOX(content), buttons_section(window), FALSE, FALSE, 0);
  rux_box_pack_start(RUX_BOX(content), toggles_section(), FALSE, FALSE, 0);
  status = rux_label_new("Use any of the widgets above");
  rux_misc_set_alignment(RUX_MISC(status), 0.0f, 0.5f);
  rux_box_pack_end(RUX_BOX(content), status, FALSE, FALSE, 0);

  rux_widget_show_all(window);
  rux_main();
  return 0;
}
