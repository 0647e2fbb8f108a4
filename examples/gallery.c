/* The gallery: a tour of the toolkit's widgets.  A menu bar and a tool bar
 * sit above a notebook with one page for each family of widgets, and a
 * status bar at the bottom reports whatever is done with them; tooltips
 * explain the controls.
 *
 *   gallery [--page NAME] [--quit-after-draw | --tour]
 *
 * --page NAME opens on that page (the names are in the pages table).
 * For scripts that take screenshots:
 * --quit-after-draw (or RUX_GALLERY_QUIT_AFTER_DRAW set and not empty)
 *   prints "drawn" on standard output once the window is fully drawn, and
 *   ends when standard input closes;
 * --tour shows every page in turn from the first (whatever --page says),
 *   then the Options menu pulled down;
 *   it prints "drawn NAME" (NAME being "menu" for the menu) once each is
 *   drawn, goes on at each line read from standard input, and ends after
 *   the last or when standard input closes.
 *
 * A page is one function that builds it, and one line in the table of
 * pages below. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <ruxlib/rux.h>

/* Builds one main window whose controls report through a shared status bar, then runs the event
   loop until that window is destroyed. main makes the tooltips and the status bar first, then the
   menu bar, the tool bar and the notebook, whose pages come from builder functions listed in a
   table. Callbacks reach widgets through file-level pointers that the builders set, so a builder
   must have run before a callback that uses its widget. For scripts, an idle and an input callback
   take turns: one prints that drawing is done, the other waits for a line and moves on. */
static RuxWidget *window;
static RuxWidget *notebook;
static RuxWidget *statusbar;
/* Names this program's messages within the status bar. main fetches it right after creating the
   bar, and show_status needs both. */
static ilvouint status_context;
/* Shared by everything that calls tip. It belongs to no widget, so main holds a reference to it
   until the event loop has ended. */
static RuxTooltips *tips;

/* Replaces the status bar's message. */
static void show_status(const char *text) {
  /* Popping before pushing keeps one message under this context; pushing alone would pile up a
     message for each report. */
  rux_statusbar_pop(RUX_STATUSBAR(statusbar), status_context);
  rux_statusbar_push(RUX_STATUSBAR(statusbar), status_context, text);
}

/* Needs tips to exist already, which is why main creates it before it runs any of the builders. */
static void tip(RuxWidget *widget, const char *text) {
  rux_tooltips_set_tip(tips, widget, text, NULL);
}

/* Puts a widget in a titled frame with a 6 pixel margin. The margin is set on the child, and only
   containers have a border width, so a plain label such as the font sample is first wrapped in a
   vbox. */
static RuxWidget *framed(const char *title, RuxWidget *child) {
  RuxWidget *frame = rux_frame_new(title);
  if (!RUX_IS_CONTAINER(child)) {
    RuxWidget *box = rux_vbox_new(FALSE, 0);
    rux_box_pack_start(RUX_BOX(box), child, TRUE, TRUE, 0);
    child = box;
  }
  rux_container_set_border_width(RUX_CONTAINER(child), 6);
  rux_container_add(RUX_CONTAINER(frame), child);
  return frame;
}

/* A status message made of a format and one string. */
static void show_status_with(const char *format, const char *text) {
  char message[160];
  /* The format must hold exactly one %s. A result longer than 159 characters, such as one with a
     long file name, is cut to fit rather than overrunning the buffer. */
  snprintf(message, sizeof message, format, text);
  show_status(message);
}

/* Connected with the text to show as data. */
static void on_says(RuxWidget *widget, ilvopointer text) {
  (void)widget;
  /* The signal keeps just the pointer, so the text must live as long as the widget; the callers
     here pass string literals. */
  show_status((const char *)text);
}

/* Does not stop the event loop directly: destroying the window emits "destroy", and on_destroy
   then ends rux_main. The menu, the tool bar, the Quit button and the end of the tour all leave
   this way. */
static void quit(void) { rux_widget_destroy(window); }

/* ------------------------------------------------------------------------
 * Basic widgets and containers */

static int clicks;
/* toggles_section stores these widgets here so that reset and on_style can reach them later. */
static RuxWidget *toggle;
static RuxWidget *style_checks[3];
/* Entry i names the style of style_checks[i], and toggles_section labels the buttons in the same
   order; the three arrays must stay in step. */
static const char *const style_names[3] = {"bold", "italic", "underlined"};
/* The first member of the radio group. Making it active again is how reset undoes a choice of
   size, since a radio group has no "none" state to return to. */
static RuxWidget *first_size;

static void on_click(RuxButton *button, ilvopointer data) {
  char text[64];
  (void)button;
  (void)data;
  /* Runs until reset sets it back to 0. The plural follows the number: "Clicked 1 time", then
     "Clicked 2 times". */
  clicks++;
  snprintf(text, sizeof text, "Clicked %d time%s", clicks, clicks == 1 ? "" : "s");
  show_status(text);
}

static void on_toggle(RuxToggleButton *button, ilvopointer data) {
  (void)data;
  show_status(rux_toggle_button_get_active(button) ? "The toggle is on" : "The toggle is off");
}

/* Serves the three check buttons alike: it ignores which one changed and reads them all, so the
   message gives the whole state. With the first and third on it reads "Text style: bold,
   underlined". All three entries of style_checks must be filled before one of them can toggle. */
static void on_style(RuxToggleButton *button, ilvopointer data) {
  char text[96] = "Text style:";
  int any = 0, i;
  (void)button;
  (void)data;
  for (i = 0; i < 3; i++) {
    if (!rux_toggle_button_get_active(RUX_TOGGLE_BUTTON(style_checks[i]))) continue;
    /* The first name follows a space and later ones a comma. The longest result, with three names,
       is 36 characters, well within the buffer; new or longer names must still fit it. */
    strcat(text, any ? ", " : " ");
    strcat(text, style_names[i]);
    any = 1;
  }
  if (!any) strcat(text, " plain");
  show_status(text);
}

/* Each member of a radio group announces both losing and gaining the
 * active state; only the member that became active speaks. */
static void on_size(RuxToggleButton *button, ilvopointer data) {
  /* The data is the size's own name, given when toggles_section connected this radio button. */
  if (rux_toggle_button_get_active(button)) show_status_with("Size: %s", (const char *)data);
}

/* Puts the count, the toggle, the styles and the size back to their starting state. It needs
   toggles_section to have run; the menu and the tool bar are built earlier, but they can call it
   only once the event loop is running. */
static void reset(void) {
  int i;
  clicks = 0;
  rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(toggle), FALSE);
  for (i = 0; i < 3; i++) rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(style_checks[i]), FALSE);
  rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(first_size), TRUE);
  /* Comes last on purpose: the changes above may run on_toggle, on_style and on_size, whose
     messages this one replaces. */
  show_status("Everything is back as it was");
}

/* Fits reset to the signature of a widget signal, for the Reset button and the tool bar. The menu
   item gets there through on_file instead. */
static void on_reset(RuxWidget *widget, ilvopointer data) {
  (void)widget;
  (void)data;
  reset();
}

/* The same kind of adapter for quit, used by the Quit button and the tool bar. */
static void on_quit(RuxWidget *widget, ilvopointer data) {
  (void)widget;
  (void)data;
  quit();
}

/* Shows four uses of a label: plain, wrapped and filled, with underlined mnemonics, and with
   several lines of its own. */
static RuxWidget *labels_section(void) {
  RuxWidget *box = rux_vbox_new(FALSE, 4);
  RuxWidget *wrapped, *underlined, *lines;
  rux_box_pack_start(RUX_BOX(box), rux_label_new("A plain label, centred in its space"), FALSE,
                     FALSE, 0);

  wrapped = rux_label_new(
      "A wrapping label breaks a long paragraph into lines of a balanced width. This one is "
      "filled: every line but the last reaches from the left edge to the right.");
  rux_label_set_line_wrap(RUX_LABEL(wrapped), TRUE);
  rux_label_set_justify(RUX_LABEL(wrapped), RUX_JUSTIFY_FILL);
  rux_box_pack_start(RUX_BOX(box), wrapped, FALSE, FALSE, 0);

  /* Starts empty because the next call supplies the text, turning each underscore into an
     underline beneath the letter after it. */
  underlined = rux_label_new("");
  rux_label_parse_uline(RUX_LABEL(underlined), "Labels _underline mnemonics: _File, _Edit");
  rux_box_pack_start(RUX_BOX(box), underlined, FALSE, FALSE, 0);

  lines = rux_label_new("Several lines,\njustified to the left,\nin one label");
  rux_label_set_justify(RUX_LABEL(lines), RUX_JUSTIFY_LEFT);
  /* Justification only lines the rows up with each other. The alignment places the whole block in
     its space: 0.0 is the left edge, 0.5 half way down. */
  rux_misc_set_alignment(RUX_MISC(lines), 0.0f, 0.5f);
  rux_box_pack_start(RUX_BOX(box), lines, FALSE, FALSE, 0);
  return framed("Labels", box);
}

/* One row of four buttons. Click me counts, the flat one shows a fixed text, and the other two
   lead to reset and quit. */
static RuxWidget *buttons_section(void) {
  RuxWidget *box = rux_vbox_new(FALSE, 0);
  RuxWidget *row = rux_hbox_new(FALSE, 6);
  RuxWidget *click = rux_button_new_with_label("Click me");
  RuxWidget *flat = rux_button_new_with_label("Flat button");
  RuxWidget *again = rux_button_new_with_label("Reset");
  RuxWidget *leave = rux_button_new_with_label("Quit");

  rux_button_set_relief(RUX_BUTTON(flat), RUX_RELIEF_NONE);
  rux_signal_connect(RUX_OBJECT(click), "clicked", RUX_SIGNAL_FUNC(on_click), NULL);
  rux_signal_connect(RUX_OBJECT(flat), "clicked", RUX_SIGNAL_FUNC(on_says),
                     "The flat button shows its bevel only under the pointer");
  rux_signal_connect(RUX_OBJECT(again), "clicked", RUX_SIGNAL_FUNC(on_reset), NULL);
  rux_signal_connect(RUX_OBJECT(leave), "clicked", RUX_SIGNAL_FUNC(on_quit), NULL);
  tip(click, "Counts its clicks in the status bar");
  tip(flat, "A button without relief");
  tip(again, "Puts the toggles and the count back");
  tip(leave, "Ends the gallery");
  rux_box_pack_start(RUX_BOX(row), click, TRUE, TRUE, 0);
  rux_box_pack_start(RUX_BOX(row), flat, TRUE, TRUE, 0);
  rux_box_pack_start(RUX_BOX(row), again, TRUE, TRUE, 0);
  /* Packed from the other end and without expanding, so Quit keeps its own width at the right
     while the other three share what is left. */
  rux_box_pack_end(RUX_BOX(row), leave, FALSE, FALSE, 0);
  rux_box_pack_start(RUX_BOX(box), row, FALSE, FALSE, 0);
  return framed("Buttons", box);
}

/* Builds the toggle, the three checks and the three radio buttons, and records in file-level
   variables the ones that on_style and reset need. */
static RuxWidget *toggles_section(void) {
  static const char *const sizes[3] = {"small", "medium", "large"};
  static const char *const size_labels[3] = {"Small", "Medium", "Large"};
  static const char *const style_labels[3] = {"Bold", "Italic", "Underlined"};
  RuxWidget *box = rux_vbox_new(FALSE, 4);
  /* The TRUE makes the cells equal in width, here and in the radio row below, so the two rows line
     up in three columns. */
  RuxWidget *checks = rux_hbox_new(TRUE, 6);
  RuxWidget *radios = rux_hbox_new(TRUE, 6);
  RuxWidget *previous = NULL;
  int i;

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
    /* Each radio button joins the group of the one before it. The first has none to join, gets
       NULL and so starts the group. */
    RuxWidget *radio = rux_radio_button_new_with_label_from_widget(
        previous ? RUX_RADIO_BUTTON(previous) : NULL, size_labels[i]);
    /* What is passed is the pointer to a string literal, which stays valid after this function
       returns; on_size prints it. */
    rux_signal_connect(RUX_OBJECT(radio), "toggled", RUX_SIGNAL_FUNC(on_size),
                       (ilvopointer)sizes[i]);
    rux_box_pack_start_defaults(RUX_BOX(radios), radio);
    /* True on the first pass alone, since previous is set just below. */
    if (!previous) first_size = radio;
    previous = radio;
  }
  rux_box_pack_start(RUX_BOX(box), radios, FALSE, FALSE, 0);
  return framed("Toggle, check and radio buttons", box);
}

/* A button with an arrow in place of a label. The text goes to on_says as signal data, so it must
   outlive the button. */
static RuxWidget *arrow_button(RuxArrowType type, const char *says) {
  RuxWidget *button = rux_button_new();
  rux_container_add(RUX_CONTAINER(button), rux_arrow_new(type, RUX_SHADOW_OUT));
  rux_signal_connect(RUX_OBJECT(button), "clicked", RUX_SIGNAL_FUNC(on_says), (ilvopointer)says);
  return button;
}

/* Stacks a button box, a separator, a handle box and an aspect frame around a table of cells. */
static RuxWidget *containers_section(void) {
  RuxWidget *box = rux_vbox_new(FALSE, 6);
  RuxWidget *arrows = rux_hbutton_box_new();
  RuxWidget *handle = rux_handle_box_new();
  /* The 2.0 is the 2:1 of the title, width to height. */
  RuxWidget *aspect = rux_aspect_frame_new("Aspect frame, 2:1", 0.5f, 0.5f, 2.0f, FALSE);
  RuxWidget *table = rux_table_new(2, 3, TRUE);
  int i;

  rux_button_box_set_layout(RUX_BUTTON_BOX(arrows), RUX_BUTTONBOX_SPREAD);
  rux_container_add(RUX_CONTAINER(arrows), arrow_button(RUX_ARROW_LEFT, "Arrow: left"));
  rux_container_add(RUX_CONTAINER(arrows), arrow_button(RUX_ARROW_UP, "Arrow: up"));
  rux_container_add(RUX_CONTAINER(arrows), arrow_button(RUX_ARROW_DOWN, "Arrow: down"));
  rux_container_add(RUX_CONTAINER(arrows), arrow_button(RUX_ARROW_RIGHT, "Arrow: right"));
  rux_box_pack_start(RUX_BOX(box), arrows, FALSE, FALSE, 0);
  rux_box_pack_start(RUX_BOX(box), rux_hseparator_new(), FALSE, FALSE, 0);

  rux_container_add(RUX_CONTAINER(handle),
                    rux_label_new("A handle box: drag it off by its handle"));
  rux_box_pack_start(RUX_BOX(box), handle, FALSE, FALSE, 0);

  /* Six cells fill two rows of three. For i = 4, "Cell 5", the column is 4 % 3 = 1 and the row 4 /
     3 = 1, so it spans columns 1 to 2 and rows 1 to 2. */
  for (i = 0; i < 6; i++) {
    char text[16];
    snprintf(text, sizeof text, "Cell %d", i + 1);
    rux_table_attach_defaults(RUX_TABLE(table), rux_label_new(text), (ilvouint)i % 3,
                              (ilvouint)i % 3 + 1, (ilvouint)i / 3, (ilvouint)i / 3 + 1);
  }
  rux_container_add(RUX_CONTAINER(aspect), table);
  /* The one child here that expands, so spare height goes to the aspect frame and the rows above
     keep their own. */
  rux_box_pack_start(RUX_BOX(box), aspect, TRUE, TRUE, 0);
  return framed("Containers", box);
}

/* Lays the four sections out two by two, labels and containers above, buttons and toggles below.
   The four numbers are the left, right, top and bottom edges of a cell. */
static RuxWidget *basic_page(void) {
  RuxWidget *table = rux_table_new(2, 2, FALSE);
  rux_table_set_row_spacings(RUX_TABLE(table), 8);
  rux_table_set_col_spacings(RUX_TABLE(table), 8);
  rux_table_attach_defaults(RUX_TABLE(table), labels_section(), 0, 1, 0, 1);
  rux_table_attach_defaults(RUX_TABLE(table), containers_section(), 1, 2, 0, 1);
  rux_table_attach_defaults(RUX_TABLE(table), buttons_section(), 0, 1, 1, 2);
  rux_table_attach_defaults(RUX_TABLE(table), toggles_section(), 1, 2, 1, 2);
  return table;
}

/* ------------------------------------------------------------------------
 * Menus and option menus */

static void on_menu_item(RuxMenuItem *item, ilvopointer text) {
  (void)item;
  /* The text is the item's own label, handed over as signal data by menu_of or by the radio items
     of hand_made_menu. */
  show_status_with("Chosen from a menu: %s", (const char *)text);
}

/* A menu of plain items, each reporting its text when chosen. */
static RuxWidget *menu_of(const char *const *texts, int count) {
  RuxWidget *menu = rux_menu_new();
  int i;
  for (i = 0; i < count; i++) {
    RuxWidget *item = rux_menu_item_new_with_label(texts[i]);
    /* The pointer itself is stored as the signal data, so the strings in texts must live as long
       as the menu. The callers use static arrays of literals. */
    rux_signal_connect(RUX_OBJECT(item), "activate", RUX_SIGNAL_FUNC(on_menu_item),
                       (ilvopointer)texts[i]);
    rux_menu_append(RUX_MENU(menu), item);
  }
  return menu;
}

/* Wraps a menu from menu_of in an option menu. Choosing an item therefore reports through
   on_menu_item, as it does in the pop-up menu. */
static RuxWidget *option_menu(const char *const *texts, int count, const char *help) {
  RuxWidget *option = rux_option_menu_new();
  rux_option_menu_set_menu(RUX_OPTION_MENU(option), menu_of(texts, count));
  tip(option, help);
  return option;
}

/* Set by menus_page. The menu is packed into no container, so destroying the window does not take
   it along, and main destroys it after the event loop. */
static RuxWidget *popup_menu;

static void on_popup(RuxButton *button, ilvopointer data) {
  (void)button;
  (void)data;
  /* A "clicked" handler is given no event, so there is no mouse button or time to pass on; the
     nulls and zeros leave placing the menu to the toolkit. */
  rux_menu_popup(RUX_MENU(popup_menu), NULL, NULL, NULL, NULL, 0, 0);
}

static void on_popup_check(RuxCheckMenuItem *item, ilvopointer data) {
  (void)data;
  /* The item has already changed when "toggled" arrives, so active is the new state. */
  show_status(item->active ? "Pop-up menu: the check item is on"
                           : "Pop-up menu: the check item is off");
}

/* A menu made by hand: plain items, a check item, a radio group and a
 * submenu. */
static RuxWidget *hand_made_menu(void) {
  static const char *const plain[] = {"Cut", "Copy", "Paste"};
  static const char *const deeper[] = {"First", "Second", "Third"};
  static const char *const radios[] = {"Left", "Centre", "Right"};
  /* The three plain items come first, through menu_of; what follows is appended below them. */
  RuxWidget *menu = menu_of(plain, 3);
  RuxWidget *check = rux_check_menu_item_new_with_label("Check item");
  RuxWidget *more = rux_menu_item_new_with_label("Submenu");
  IlvoSList *group = NULL;
  int i;

  /* An item without a label serves as a separator line, here and after the radio items. */
  rux_menu_append(RUX_MENU(menu), rux_menu_item_new());
  rux_check_menu_item_set_show_toggle(RUX_CHECK_MENU_ITEM(check), TRUE);
  rux_signal_connect(RUX_OBJECT(check), "toggled", RUX_SIGNAL_FUNC(on_popup_check), NULL);
  rux_menu_append(RUX_MENU(menu), check);
  for (i = 0; i < 3; i++) {
    /* The group starts as NULL, so the first item founds it. The group is read back from each new
       item before the next one is made, since joining changes the list. */
    RuxWidget *radio = rux_radio_menu_item_new_with_label(group, radios[i]);
    group = rux_radio_menu_item_group(RUX_RADIO_MENU_ITEM(radio));
    rux_signal_connect(RUX_OBJECT(radio), "activate", RUX_SIGNAL_FUNC(on_menu_item),
                       (ilvopointer)radios[i]);
    rux_menu_append(RUX_MENU(menu), radio);
  }
  rux_menu_append(RUX_MENU(menu), rux_menu_item_new());
  rux_menu_item_set_submenu(RUX_MENU_ITEM(more), menu_of(deeper, 3));
  rux_menu_append(RUX_MENU(menu), more);
  /* The menu is outside the window's widget tree, so the rux_widget_show_all in main does not
     reach its items; they are shown here. */
  rux_widget_show_all(menu);
  return menu;
}

/* Stacks three framed parts: a note on the menu bar, two option menus and the button for the
   pop-up menu. */
static RuxWidget *menus_page(void) {
  static const char *const shapes[] = {"Circle", "Square", "Triangle", "Hexagon"};
  static const char *const colours[] = {"Red", "Green", "Blue"};
  RuxWidget *box = rux_vbox_new(FALSE, 8);
  RuxWidget *options = rux_table_new(2, 2, FALSE);
  RuxWidget *popup_box = rux_vbox_new(FALSE, 6);
  RuxWidget *button = rux_button_new_with_label("Pop up a menu");
  RuxWidget *about = rux_label_new(
      "The menu bar comes from an item factory: File holds Quit (Control+Q), Options holds "
      "check and radio items; both menus tear off at their dashed line.");

  rux_label_set_line_wrap(RUX_LABEL(about), TRUE);
  rux_label_set_justify(RUX_LABEL(about), RUX_JUSTIFY_LEFT);
  rux_misc_set_alignment(RUX_MISC(about), 0.0f, 0.5f);
  rux_box_pack_start(RUX_BOX(box), framed("The menu bar", about), FALSE, FALSE, 0);

  rux_table_set_col_spacings(RUX_TABLE(options), 8);
  rux_table_set_row_spacings(RUX_TABLE(options), 6);
  /* The caption fills its cell without asking to expand, so the spare width goes to the option
     menu beside it. */
  rux_table_attach(RUX_TABLE(options), rux_label_new("Shape:"), 0, 1, 0, 1, RUX_FILL, RUX_FILL, 0,
                   0);
  rux_table_attach_defaults(RUX_TABLE(options),
                            option_menu(shapes, 4, "An option menu shows its choice"), 1, 2, 0, 1);
  rux_table_attach(RUX_TABLE(options), rux_label_new("Colour:"), 0, 1, 1, 2, RUX_FILL, RUX_FILL,
                   0, 0);
  rux_table_attach_defaults(RUX_TABLE(options),
                            option_menu(colours, 3, "Press it for the other choices"), 1, 2, 1,
                            2);
  rux_box_pack_start(RUX_BOX(box), framed("Option menus", options), FALSE, FALSE, 0);

  /* Stored before the button is connected, as on_popup reads popup_menu and is given nothing else
     to find the menu by. */
  popup_menu = hand_made_menu();
  rux_signal_connect(RUX_OBJECT(button), "clicked", RUX_SIGNAL_FUNC(on_popup), NULL);
  tip(button, "A menu made by hand: check and radio items and a submenu");
  rux_box_pack_start(RUX_BOX(popup_box), button, FALSE, FALSE, 0);
  rux_box_pack_start(RUX_BOX(box), framed("A pop-up menu", popup_box), FALSE, FALSE, 0);
  return box;
}

/* ------------------------------------------------------------------------
 * Values and scrolling */

static RuxWidget *progress;

/* Runs for a change from any of the four range widgets, because they share one adjustment. It
   copies the value to the progress bar, which has no link to that adjustment of its own, and
   reports it without decimals. */
static void on_value(RuxAdjustment *adjustment, ilvopointer data) {
  char text[64];
  (void)data;
  rux_progress_set_value(RUX_PROGRESS(progress), adjustment->value);
  snprintf(text, sizeof text, "Value: %.0f", adjustment->value);
  show_status(text);
}

/* Shows one value through two scales and two scroll bars, with a progress bar that follows by way
   of on_value. */
static RuxWidget *ranges_section(void) {
  /* One value for all: the page size lets the scroll bars reach 100. */
  RuxAdjustment *value = RUX_ADJUSTMENT(rux_adjustment_new(30, 0, 110, 1, 10, 10));
  RuxWidget *table = rux_table_new(3, 3, FALSE);
  /* The four widgets take the same adjustment, so moving one moves the rest without a handler. The
     highest value is the upper bound less the page size: 110 - 10 = 100. */
  RuxWidget *hscale = rux_hscale_new(value);
  RuxWidget *vscale = rux_vscale_new(value);
  RuxWidget *hscroll = rux_hscrollbar_new(value);
  RuxWidget *vscroll = rux_vscrollbar_new(value);

  rux_scale_set_digits(RUX_SCALE(hscale), 0);
  rux_scale_set_digits(RUX_SCALE(vscale), 0);
  /* The vertical scale hands over its value when the button is released, so the other controls do
     not follow it during the drag. */
  rux_range_set_update_policy(RUX_RANGE(vscale), RUX_UPDATE_DISCONTINUOUS);
  tip(hscale, "Drag the slider; every control here shares its value");
  tip(vscale, "This scale reports when the button is released");

  progress = rux_progress_bar_new();
  /* Starts at the adjustment's 30. The range ends at 100, the highest value that can be reached,
     not at the adjustment's upper bound of 110. */
  rux_progress_configure(RUX_PROGRESS(progress), value->value, 0, 100);
  rux_progress_set_show_text(RUX_PROGRESS(progress), TRUE);
  /* The %p is the progress bar's own placeholder, not the pointer conversion of printf; %% gives a
     plain percent sign. */
  rux_progress_set_format_string(RUX_PROGRESS(progress), "%p%%");
  /* Connected once progress exists, because on_value writes to it. */
  rux_signal_connect(RUX_OBJECT(value), "value_changed", RUX_SIGNAL_FUNC(on_value), NULL);

  rux_table_set_row_spacings(RUX_TABLE(table), 6);
  rux_table_set_col_spacings(RUX_TABLE(table), 6);
  /* The vertical controls span the three rows at the left; the horizontal ones and the progress
     bar take one row each in the third column. */
  rux_table_attach(RUX_TABLE(table), vscale, 0, 1, 0, 3, RUX_FILL, RUX_EXPAND | RUX_FILL, 0, 0);
  rux_table_attach(RUX_TABLE(table), vscroll, 1, 2, 0, 3, RUX_FILL, RUX_EXPAND | RUX_FILL, 0, 0);
  rux_table_attach(RUX_TABLE(table), hscale, 2, 3, 0, 1, RUX_EXPAND | RUX_FILL, RUX_FILL, 0, 0);
  rux_table_attach(RUX_TABLE(table), hscroll, 2, 3, 1, 2, RUX_EXPAND | RUX_FILL, RUX_FILL, 0, 0);
  rux_table_attach(RUX_TABLE(table), progress, 2, 3, 2, 3, RUX_EXPAND | RUX_FILL, RUX_FILL, 0, 0);
  return framed("Scales, scroll bars and a progress bar", table);
}

/* Sets a horizontal and a vertical ruler along the edges of an empty framed area. */
static RuxWidget *rulers_section(void) {
  RuxWidget *table = rux_table_new(2, 2, FALSE);
  RuxWidget *hruler = rux_hruler_new();
  RuxWidget *vruler = rux_vruler_new();
  RuxWidget *area = rux_frame_new(NULL);

  rux_frame_set_shadow_type(RUX_FRAME(area), RUX_SHADOW_IN);
  rux_container_add(RUX_CONTAINER(area), rux_label_new("Rulers measure in pixels"));
  /* The ruler ranges below use the same 220 and 90, which makes one ruler unit one pixel at this
     size. Change them together. */
  rux_widget_set_usize(area, 220, 90);
  rux_ruler_set_range(RUX_RULER(hruler), 0, 220, 60, 220);
  rux_ruler_set_range(RUX_RULER(vruler), 0, 90, 30, 90);
  rux_table_attach(RUX_TABLE(table), hruler, 1, 2, 0, 1, RUX_EXPAND | RUX_FILL, RUX_FILL, 0, 0);
  rux_table_attach(RUX_TABLE(table), vruler, 0, 1, 1, 2, RUX_FILL, RUX_EXPAND | RUX_FILL, 0, 0);
  rux_table_attach_defaults(RUX_TABLE(table), area, 1, 2, 1, 2);
  return framed("Rulers", table);
}

/* A grid of buttons larger than its place, seen through a viewport. */
static RuxWidget *scrolled_grid(void) {
  /* The scrolled window gets no adjustments, hence the nulls, and makes its own. */
  RuxWidget *scrolled = rux_scrolled_window_new(NULL, NULL);
  RuxWidget *grid = rux_table_new(8, 8, TRUE);
  int row, column;
  for (row = 0; row < 8; row++) {
    for (column = 0; column < 8; column++) {
      char text[16];
      /* The column gives the letter and the row the number: column 2 of row 0 is "C1", and the
         last button is "H8". */
      snprintf(text, sizeof text, "%c%d", 'A' + column, row + 1);
      rux_table_attach_defaults(RUX_TABLE(grid), rux_button_new_with_label(text),
                                (ilvouint)column, (ilvouint)column + 1, (ilvouint)row,
                                (ilvouint)row + 1);
    }
  }
  rux_scrolled_window_set_policy(RUX_SCROLLED_WINDOW(scrolled), RUX_POLICY_AUTOMATIC,
                                 RUX_POLICY_AUTOMATIC);
  /* A table cannot scroll by itself, so it goes in through a viewport. The layout, the text and
     the column lists scroll on their own and are added directly instead. */
  rux_scrolled_window_add_with_viewport(RUX_SCROLLED_WINDOW(scrolled), grid);
  return scrolled;
}

/* A layout of a thousand labels spread down 100,000 pixels, in a scrolled
 * window: a label whose place is beyond the 16-bit reach of an X window
 * waits unmapped until the bars or the wheel bring it near. */
static RuxWidget *layout_demo(void) {
  RuxWidget *scrolled = rux_scrolled_window_new(NULL, NULL);
  RuxWidget *layout = rux_layout_new(NULL, NULL);
  int i;
  rux_scrolled_window_set_policy(RUX_SCROLLED_WINDOW(scrolled), RUX_POLICY_AUTOMATIC,
                                 RUX_POLICY_AUTOMATIC);
  /* Presses on the layout itself let the wheel scroll it. */
  rux_widget_add_events(layout, NOX_BUTTON_PRESS_MASK);
  /* Tall enough for the last label, which is put at 999 * 100 = 99,900. */
  rux_layout_set_size(RUX_LAYOUT(layout), 600, 100000);
  for (i = 0; i < 1000; i++) {
    char text[32];
    RuxWidget *label;
    snprintf(text, sizeof text, "Label %d at y %d", i + 1, i * 100);
    label = rux_label_new(text);
    /* The labels step across in threes, at x 0, 80 and 160, and go down 100 pixels at a time;
       label 5 (i = 4) is at 80, 400. */
    rux_layout_put(RUX_LAYOUT(layout), label, (i % 3) * 80, i * 100);
    rux_widget_show(label);
  }
  rux_container_add(RUX_CONTAINER(scrolled), layout);
  /* Asks for a small size, so that the tall layout is seen through the scroll bars and does not
     stretch the page. */
  rux_widget_set_usize(scrolled, 300, 200);
  rux_widget_show_all(scrolled);
  return scrolled;
}

/* Puts the paned window with the button grid beside the tall layout. The first takes the spare
   width, the second keeps the size it asked for. */
static RuxWidget *scrolling_section(void) {
  RuxWidget *row = rux_hbox_new(FALSE, 8);
  RuxWidget *paned = rux_hpaned_new();
  RuxWidget *left = rux_label_new("Drag the\nhandle to\nshare the\nwidth");
  /* The label keeps its width; the grid gets the rest. */
  rux_paned_pack1(RUX_PANED(paned), left, FALSE, FALSE);
  rux_paned_pack2(RUX_PANED(paned), scrolled_grid(), TRUE, TRUE);
  /* The -1 leaves the width alone. The fixed height makes the grid scroll. */
  rux_widget_set_usize(paned, -1, 150);
  rux_box_pack_start(RUX_BOX(row),
                     framed("A paned window and a scrolled window with a viewport", paned), TRUE,
                     TRUE, 0);
  rux_box_pack_start(RUX_BOX(row), framed("A layout 100,000 pixels tall", layout_demo()), FALSE,
                     FALSE, 0);
  return row;
}

/* The ranges and rulers above keep their own height; the scrolling section below takes what is
   left of the page. */
static RuxWidget *values_page(void) {
  RuxWidget *box = rux_vbox_new(FALSE, 8);
  RuxWidget *row = rux_hbox_new(FALSE, 8);
  rux_box_pack_start(RUX_BOX(row), ranges_section(), TRUE, TRUE, 0);
  rux_box_pack_start(RUX_BOX(row), rulers_section(), FALSE, FALSE, 0);
  rux_box_pack_start(RUX_BOX(box), row, FALSE, FALSE, 0);
  rux_box_pack_start(RUX_BOX(box), scrolling_section(), TRUE, TRUE, 0);
  return box;
}

/* ------------------------------------------------------------------------
 * Lists and trees */

static const char *item_name(RuxWidget *item) {
  /* list_section and add_tree_item store this key on the items they make. An item added in another
     way needs it too, since show_selection measures the name with strlen. */
  return (const char *)rux_object_get_data(RUX_OBJECT(item), "gallery-name");
}

/* "Selected: A, B and C" from a list of selected items. */
static void show_selection(IlvoList *selection) {
  char text[160] = "Selected:";
  IlvoList *link;
  /* An empty selection is a NULL list, which would otherwise leave the bare word "Selected:" on
     show. */
  if (!selection) {
    show_status("Nothing selected");
    return;
  }
  for (link = selection; link; link = link->next) {
    const char *name = item_name((RuxWidget *)link->data);
    /* The first name follows a space, the last "and", those between a comma. Three items give
       "Selected: Figs, Grapes and Lemons"; a single one is first, so it never gets "and". */
    const char *glue = link == selection ? " " : link->next ? ", " : " and ";
    /* The 1 counts the closing NUL. The first name that does not fit ends the message, so a long
       selection is shown in part and the buffer is not overrun. */
    if (strlen(text) + strlen(glue) + strlen(name) + 1 > sizeof text) break;
    strcat(text, glue);
    strcat(text, name);
  }
  show_status(text);
}

static void on_list_selection(RuxList *list, ilvopointer data) {
  (void)data;
  /* Reads the whole selection afresh instead of following which row changed; on_tree_selection
     does the same for the tree. */
  show_selection(list->selection);
}

static void on_tree_selection(RuxTree *tree, ilvopointer data) {
  (void)data;
  show_selection(tree->selection);
}

/* Makes a list of twelve fruits with two rows already selected. The items are gathered in a linked
   list and given to the widget in one call. */
static RuxWidget *list_section(void) {
  static const char *const fruit[] = {"Apples",  "Apricots", "Bananas", "Cherries",
                                      "Damsons", "Figs",     "Grapes",  "Lemons",
                                      "Mangoes", "Oranges",  "Pears",   "Plums"};
  RuxWidget *scrolled = rux_scrolled_window_new(NULL, NULL);
  RuxWidget *list = rux_list_new();
  IlvoList *items = NULL;
  int i;

  for (i = 0; i < 12; i++) {
    RuxWidget *item = rux_list_item_new_with_label(fruit[i]);
    /* The name is kept on the item for item_name, which saves digging it out of the item's label. */
    rux_object_set_data(RUX_OBJECT(item), "gallery-name", (ilvopointer)fruit[i]);
    items = ilvo_list_append(items, item);
  }
  rux_list_append_items(RUX_LIST(list), items);
  /* Set before the two rows are selected, as it takes this mode for both to stay selected. Rows
     count from 0: 2 is Bananas and 6 is Grapes. */
  rux_list_set_selection_mode(RUX_LIST(list), RUX_SELECTION_MULTIPLE);
  rux_list_select_item(RUX_LIST(list), 2);
  rux_list_select_item(RUX_LIST(list), 6);
  /* Connected after those selections, so building the page does not report them. */
  rux_signal_connect(RUX_OBJECT(list), "selection_changed", RUX_SIGNAL_FUNC(on_list_selection),
                     NULL);
  rux_scrolled_window_set_policy(RUX_SCROLLED_WINDOW(scrolled), RUX_POLICY_NEVER,
                                 RUX_POLICY_AUTOMATIC);
  rux_scrolled_window_add_with_viewport(RUX_SCROLLED_WINDOW(scrolled), list);
  tip(scrolled, "Click rows to select several");
  return framed("A list, several rows at a time", scrolled);
}

/* Appends an item to the tree; with children, it owns a subtree of them.
 * An item takes a subtree once it is in a tree itself, and showing the
 * window does not reach into subtrees: their items are shown here. */
static RuxWidget *add_tree_item(RuxWidget *tree, const char *name, const char *const *children,
                                int count) {
  RuxWidget *item = rux_tree_item_new_with_label(name);
  rux_object_set_data(RUX_OBJECT(item), "gallery-name", (ilvopointer)name);
  rux_tree_append(RUX_TREE(tree), item);
  rux_widget_show(item);
  /* With a count of 0 the children are not looked at, so NULL will do. The items added below are
     made that way, so the recursion goes one level down and no further. */
  if (count > 0) {
    RuxWidget *subtree = rux_tree_new();
    int i;
    rux_tree_item_set_subtree(RUX_TREE_ITEM(item), subtree);
    for (i = 0; i < count; i++) add_tree_item(subtree, children[i], NULL, 0);
  }
  /* Returned so that the caller can expand the item or give it a subtree of its own, as
     tree_section does. */
  return item;
}

/* Builds two branches. Citrus fruit has plain leaves, which add_tree_item makes by itself;
   Vegetables has branches within it, so its subtree is built by hand. */
static RuxWidget *tree_section(void) {
  static const char *const citrus[] = {"Lemons", "Limes", "Oranges"};
  static const char *const roots[] = {"Beetroot", "Carrots", "Parsnips", "Turnips"};
  static const char *const leaves[] = {"Cabbage", "Lettuce", "Spinach"};
  RuxWidget *scrolled = rux_scrolled_window_new(NULL, NULL);
  RuxWidget *tree = rux_tree_new();
  RuxWidget *fruit = add_tree_item(tree, "Citrus fruit", citrus, 3);
  RuxWidget *vegetables = add_tree_item(tree, "Vegetables", NULL, 0);
  RuxWidget *kinds = rux_tree_new();

  /* The subtree is attached while still empty and filled afterwards, because the items added to it
     take subtrees themselves and must be in a tree by then. */
  rux_tree_item_set_subtree(RUX_TREE_ITEM(vegetables), kinds);
  add_tree_item(kinds, "Roots", roots, 4);
  add_tree_item(kinds, "Leaves", leaves, 3);
  /* Expanded only now, when both items have their subtrees. */
  rux_tree_item_expand(RUX_TREE_ITEM(fruit));
  rux_tree_item_expand(RUX_TREE_ITEM(vegetables));
  rux_tree_set_selection_mode(RUX_TREE(tree), RUX_SELECTION_BROWSE);
  rux_signal_connect(RUX_OBJECT(tree), "selection_changed", RUX_SIGNAL_FUNC(on_tree_selection),
                     NULL);
  rux_scrolled_window_set_policy(RUX_SCROLLED_WINDOW(scrolled), RUX_POLICY_AUTOMATIC,
                                 RUX_POLICY_AUTOMATIC);
  rux_scrolled_window_add_with_viewport(RUX_SCROLLED_WINDOW(scrolled), tree);
  tip(scrolled, "Open and close branches with the boxes at their left");
  return framed("A tree, one item at a time", scrolled);
}

/* Sorts on the clicked column; clicking the same title again reverses
 * the order. */
static void on_clist_title(RuxCList *clist, ilvoint column, ilvopointer data) {
  /* Remembers the last column between clicks. No column is -1, so the first click takes the
     ascending branch. */
  static ilvoint sorted_by = -1;
  static const char *const names[] = {"name", "size", "kind"};
  (void)data;
  /* Clicking Size, Size and then Name sorts by size ascending, by size descending and by name
     ascending. The comparison must come before sorted_by is updated, and the type and column must
     be set before the sort runs. */
  if (column == sorted_by)
    rux_clist_set_sort_type(clist, clist->sort_type == RUX_SORT_ASCENDING ? RUX_SORT_DESCENDING
                                                                          : RUX_SORT_ASCENDING);
  else
    rux_clist_set_sort_type(clist, RUX_SORT_ASCENDING);
  sorted_by = column;
  rux_clist_set_sort_column(clist, column);
  rux_clist_sort(clist);
  show_status_with("Column list sorted by %s", names[column % 3]);
}

/* A column list of 5,000 rows in a scrolled window; clicking a title sorts
 * by that column. */
static RuxWidget *clist_section(void) {
  static ilvochar *titles[] = {"Name", "Size", "Kind"};
  static const char *const kinds[] = {"text", "image", "folder", "archive"};
  RuxWidget *scrolled = rux_scrolled_window_new(NULL, NULL);
  RuxWidget *widget = rux_clist_new_with_titles(3, titles);
  RuxCList *clist = RUX_CLIST(widget);
  char name[32], size[16];
  ilvochar *text[3];
  int i;

  rux_scrolled_window_set_policy(RUX_SCROLLED_WINDOW(scrolled), RUX_POLICY_AUTOMATIC,
                                 RUX_POLICY_AUTOMATIC);
  rux_clist_set_selection_mode(clist, RUX_SELECTION_EXTENDED);
  rux_clist_set_column_width(clist, 0, 140);
  rux_clist_set_column_width(clist, 1, 60);
  rux_clist_set_column_justification(clist, 1, RUX_JUSTIFY_RIGHT);
  /* Frozen while filling, so the list is brought up to date once at the thaw and not after each of
     the 5,000 rows. */
  rux_clist_freeze(clist);
  for (i = 0; i < 5000; i++) {
    /* Scatters the names so that sorting has work to do: i = 1 gives 7919, and i = 2 gives 15838 %
       10000 = 5838. As 7919 shares no factor with 10000, the 5,000 names are all different. */
    snprintf(name, sizeof name, "file-%04u", (unsigned)(i * 7919) % 10000);
    /* Row 1 gives "104729". The zeros in front make all sizes six digits long, so comparing them
       as text gives the same order as comparing them as numbers. The largest product, about 524
       million, fits in 32 bits. */
    snprintf(size, sizeof size, "%06d", (i * 104729) % 1000000);
    text[0] = name;
    text[1] = size;
    text[2] = (ilvochar *)kinds[i % 4];
    rux_clist_append(clist, text);
  }
  rux_clist_thaw(clist);
  /* Connected to the list itself; the handler is told which column was clicked. */
  rux_signal_connect(RUX_OBJECT(widget), "click_column", RUX_SIGNAL_FUNC(on_clist_title), NULL);
  tip(widget, "Click a title to sort by its column");
  rux_container_add(RUX_CONTAINER(scrolled), widget);
  rux_widget_set_usize(scrolled, -1, 200);
  return framed("A column list of 5,000 rows", scrolled);
}

/* A column tree: a directory-like tree with three levels, folders open or
 * closed, files as leaves; rows may be dragged to another place. */
static RuxWidget *column_tree_section(void) {
  /* Listed parent first, with its children right after it. An entry may be at most one level
     deeper than the one before, or the loop below would hang it under the wrong parent. */
  static const struct {
    int level; /* 1 to 3 */
    const char *name, *size;
    /* folder is inverted below to say whether the row is a leaf; open says whether a folder starts
       expanded. */
    int folder, open;
  } entries[] = {
      {1, "home", "", 1, 1},          {2, "ada", "", 1, 1},
      {3, "notes.txt", "2 KB", 0, 0}, {3, "plan.doc", "14 KB", 0, 0},
      {2, "bob", "", 1, 0},           {3, "photo.png", "310 KB", 0, 0},
      {1, "usr", "", 1, 0},           {2, "bin", "", 1, 0},
      {3, "rux-demo", "88 KB", 0, 0}, {2, "share", "", 1, 0},
      {3, "README", "1 KB", 0, 0},    {1, "todo.txt", "1 KB", 0, 0},
  };
  static ilvochar *titles[] = {"Name", "Size"};
  RuxWidget *scrolled = rux_scrolled_window_new(NULL, NULL);
  RuxWidget *tree = rux_ctree_new_with_titles(2, 0, titles);
  RuxCTree *ctree = RUX_CTREE(tree);
  /* The latest node seen at each level. Slot 0 stays NULL, which makes the parent of a level 1
     entry the root; the levels go up to 3, hence four slots. */
  RuxCTreeNode *parents[4] = {NULL, NULL, NULL, NULL};
  unsigned i;

  rux_scrolled_window_set_policy(RUX_SCROLLED_WINDOW(scrolled), RUX_POLICY_AUTOMATIC,
                                 RUX_POLICY_AUTOMATIC);
  rux_clist_set_column_width(RUX_CLIST(tree), 0, 160);
  rux_clist_set_selection_mode(RUX_CLIST(tree), RUX_SELECTION_BROWSE);
  rux_clist_set_reorderable(RUX_CLIST(tree), TRUE);
  rux_ctree_set_line_style(ctree, RUX_CTREE_LINES_DOTTED);
  rux_ctree_set_expander_style(ctree, RUX_CTREE_EXPANDER_TRIANGLE);
  rux_clist_freeze(RUX_CLIST(tree));
  for (i = 0; i < sizeof entries / sizeof entries[0]; i++) {
    ilvochar *text[2];
    text[0] = (ilvochar *)entries[i].name;
    text[1] = (ilvochar *)entries[i].size;
    /* Each entry goes under the latest node one level up and then becomes the latest at its own.
       "ada" goes under "home" and fills slot 2; "notes.txt" lands under it; "bob" then replaces
       "ada", so "photo.png" goes under "bob". */
    parents[entries[i].level] =
        rux_ctree_insert_node(ctree, parents[entries[i].level - 1], NULL, text, 4, NULL, NULL,
                              NULL, NULL, !entries[i].folder, entries[i].open);
  }
  rux_clist_thaw(RUX_CLIST(tree));
  tip(tree, "Click a triangle to open or close a folder; drag a row to move it");
  rux_container_add(RUX_CONTAINER(scrolled), tree);
  return framed("A column tree", scrolled);
}

/* Two rows that share the height: the list and the tree in equal widths, then the two column
   widgets. */
static RuxWidget *lists_page(void) {
  RuxWidget *box = rux_vbox_new(FALSE, 8);
  RuxWidget *row = rux_hbox_new(TRUE, 8);
  rux_box_pack_start_defaults(RUX_BOX(row), list_section());
  rux_box_pack_start_defaults(RUX_BOX(row), tree_section());
  rux_box_pack_start(RUX_BOX(box), row, TRUE, TRUE, 0);
  /* The variable is used again for the second row; the first belongs to box by now. */
  row = rux_hbox_new(FALSE, 8);
  rux_box_pack_start(RUX_BOX(row), clist_section(), TRUE, TRUE, 0);
  rux_box_pack_start(RUX_BOX(row), column_tree_section(), TRUE, TRUE, 0);
  rux_box_pack_start(RUX_BOX(box), row, TRUE, TRUE, 0);
  return box;
}

/* ------------------------------------------------------------------------
 * Entry */

static RuxWidget *password;

static void on_entry_activate(RuxEntry *entry, ilvopointer label) {
  char text[160];
  /* Return in the password field shows "(hidden)" in the status bar, even while the check button
     makes the password readable in the field itself. */
  snprintf(text, sizeof text, "%s: \"%s\"", (const char *)label,
           entry == RUX_ENTRY(password) ? "(hidden)" : rux_entry_get_text(entry));
  show_status(text);
}

static void on_show_password(RuxToggleButton *button, ilvopointer data) {
  (void)data;
  /* The field follows the state of the check button. It starts hidden, which matches a check
     button that starts off. */
  rux_entry_set_visibility(RUX_ENTRY(password), rux_toggle_button_get_active(button));
}

static void on_spin_value(RuxAdjustment *adjustment, ilvopointer data) {
  char text[64];
  (void)data;
  /* One decimal is enough, as the spin button shows one and moves by 0.5. */
  snprintf(text, sizeof text, "Spin button: %.1f", adjustment->value);
  show_status(text);
}

static void on_combo_changed(RuxEditable *editable, ilvopointer data) {
  char text[96];
  (void)data;
  /* The signal comes from the combo box's entry, so typing there is reported as well as picking
     from the list. */
  snprintf(text, sizeof text, "Combo box: %s", rux_entry_get_text(RUX_ENTRY(editable)));
  show_status(text);
}

/* A spin button (0 to 100 by 0.5, wrapping, numeric) and a combo box of
 * fruit, packed into the entry page's box. */
static void add_spin_and_combo(RuxBox *page) {
  static const char *const fruit[] = {"Apple", "Apricot", "Banana", "Cherry", "Damson"};
  /* The page size is 0, so the value can reach the upper bound of 100 itself; the shared value in
     ranges_section needs 110 to do that. */
  RuxAdjustment *adjustment = RUX_ADJUSTMENT(rux_adjustment_new(50, 0, 100, 0.5f, 10, 0));
  RuxWidget *spin = rux_spin_button_new(adjustment, 0.5f, 1);
  RuxWidget *combo = rux_combo_new();
  IlvoList *strings = NULL;
  size_t i;
  /* Going up from 100 starts again at 0, and down from 0 at 100. */
  rux_spin_button_set_wrap(RUX_SPIN_BUTTON(spin), TRUE);
  rux_spin_button_set_numeric(RUX_SPIN_BUTTON(spin), TRUE);
  rux_signal_connect(RUX_OBJECT(adjustment), "value_changed", RUX_SIGNAL_FUNC(on_spin_value),
                     NULL);
  for (i = 0; i < sizeof fruit / sizeof fruit[0]; i++)
    strings = ilvo_list_append(strings, (ilvopointer)fruit[i]);
  rux_combo_set_popdown_strings(RUX_COMBO(combo), strings);
  /* Frees the list's cells alone. The strings are literals and stay in place. */
  ilvo_list_free(strings);
  rux_combo_set_use_arrows_always(RUX_COMBO(combo), TRUE);
  /* Connected after the list is filled, so a change to the entry made by the filling is not
     reported. */
  rux_signal_connect(RUX_OBJECT(RUX_COMBO(combo)->entry), "changed",
                     RUX_SIGNAL_FUNC(on_combo_changed), NULL);
  rux_box_pack_start(page, spin, FALSE, FALSE, 0);
  rux_box_pack_start(page, combo, FALSE, FALSE, 0);
  rux_widget_show(spin);
  rux_widget_show(combo);
}

static RuxWidget *entry_page(void) {
  static const char *const labels[] = {"Plain", "Password", "At most 8 characters", "Read only"};
  RuxWidget *box = rux_vbox_new(FALSE, 8);
  RuxWidget *table = rux_table_new(4, 2, FALSE);
  /* Entry i belongs with labels[i]; the loop below pairs them up in row i of the table. */
  RuxWidget *entries[4];
  RuxWidget *show = rux_check_button_new_with_label("Show the password");
  RuxWidget *spin_and_combo;
  int i;

  entries[0] = rux_entry_new();
  rux_entry_set_text(RUX_ENTRY(entries[0]), "Edit me, then press Return");
  /* Also kept at file level, where on_entry_activate and on_show_password look for it. */
  password = entries[1] = rux_entry_new();
  rux_entry_set_visibility(RUX_ENTRY(password), FALSE);
  rux_entry_set_text(RUX_ENTRY(password), "secret");
  entries[2] = rux_entry_new_with_max_length(8);
  /* Fills the entry to its limit of 8, so the next character typed is refused at once. */
  rux_entry_set_text(RUX_ENTRY(entries[2]), "12345678");
  entries[3] = rux_entry_new();
  rux_entry_set_text(RUX_ENTRY(entries[3]), "Select and copy, but not change");
  rux_entry_set_editable(RUX_ENTRY(entries[3]), FALSE);
  tip(entries[0], "Emacs-style keys edit too: Control+A, Control+E, Control+K");
  tip(entries[2], "Refuses a ninth character");

  rux_table_set_row_spacings(RUX_TABLE(table), 6);
  rux_table_set_col_spacings(RUX_TABLE(table), 8);
  for (i = 0; i < 4; i++) {
    RuxWidget *label = rux_label_new(labels[i]);
    /* Places the caption at the right edge of its cell, next to the entry it names. */
    rux_misc_set_alignment(RUX_MISC(label), 1.0f, 0.5f);
    /* The caption doubles as the signal data and starts the message that on_entry_activate shows. */
    rux_signal_connect(RUX_OBJECT(entries[i]), "activate", RUX_SIGNAL_FUNC(on_entry_activate),
                       (ilvopointer)labels[i]);
    rux_table_attach(RUX_TABLE(table), label, 0, 1, (ilvouint)i, (ilvouint)i + 1, RUX_FILL,
                     RUX_FILL, 0, 0);
    rux_table_attach(RUX_TABLE(table), entries[i], 1, 2, (ilvouint)i, (ilvouint)i + 1,
                     RUX_EXPAND | RUX_FILL, RUX_FILL, 0, 0);
  }
  rux_signal_connect(RUX_OBJECT(show), "toggled", RUX_SIGNAL_FUNC(on_show_password), NULL);
  rux_box_pack_start(RUX_BOX(box), framed("Entries", table), FALSE, FALSE, 0);
  rux_box_pack_start(RUX_BOX(box), show, FALSE, FALSE, 0);
  spin_and_combo = rux_hbox_new(FALSE, 8);
  rux_container_set_border_width(RUX_CONTAINER(spin_and_combo), 4);
  add_spin_and_combo(RUX_BOX(spin_and_combo));
  rux_box_pack_start(RUX_BOX(box), framed("A spin button and a combo box", spin_and_combo), FALSE,
                     FALSE, 0);
  return box;
}

/* ------------------------------------------------------------------------
 * Multi-line text */

/* An editable, word-wrapping text in a scrolled window, with a coloured
 * run, tabs and enough lines to scroll. */
static RuxWidget *text_page(void) {
  RuxWidget *scrolled = rux_scrolled_window_new(NULL, NULL);
  RuxWidget *widget = rux_text_new(NULL, NULL);
  RuxText *text = RUX_TEXT(widget);
  /* The channels have 16 bits: 0xc000 is three quarters of full red, with a little green and blue. */
  NoxColor red = {0, 0xc000, 0x1000, 0x1000};
  char line[64];
  int i;

  rux_container_set_border_width(RUX_CONTAINER(scrolled), 8);
  /* Lines wrap, so there is nothing to scroll sideways to; the vertical bar is always there. */
  rux_scrolled_window_set_policy(RUX_SCROLLED_WINDOW(scrolled), RUX_POLICY_NEVER,
                                 RUX_POLICY_ALWAYS);
  rux_container_add(RUX_CONTAINER(scrolled), widget);
  rux_text_set_editable(text, TRUE);
  rux_text_set_word_wrap(text, TRUE);
  /* Holds back updates during the 43 inserts that follow, until the matching thaw. */
  rux_text_freeze(text);
  rux_text_insert(text, NULL, NULL, NULL,
                  "This text is editable: type into it, select with the mouse (double "
                  "click for a word, triple click for a line) and paste with the middle "
                  "button.\n",
                  -1);
  /* The colour is given for this one insert; the next passes NULL again and returns to the
     default. The length of -1 means up to the closing NUL. */
  rux_text_insert(text, NULL, &red, NULL, "A run keeps its own colour;", -1);
  rux_text_insert(text, NULL, NULL, NULL,
                  " long lines wrap at the spaces.\nTabs\tstop\tat\tcolumns 8, 16, 20.\n", -1);
  for (i = 1; i <= 40; i++) {
    snprintf(line, sizeof line, "Line %d of the sample text.\n", i);
    rux_text_insert(text, NULL, NULL, NULL, line, -1);
  }
  rux_text_thaw(text);
  return scrolled;
}

/* ------------------------------------------------------------------------
 * Dialogs and pickers */

static void on_day(RuxCalendar *calendar, ilvopointer data) {
  static const char *const months[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
  ilvouint year, month, day;
  char text[64];
  (void)data;
  rux_calendar_get_date(calendar, &year, &month, &day);
  /* Months count from 0, so the 11 set in dialogs_page is December and the message reads "Date: 24
     December 2026". The remainder keeps the index within the table. */
  snprintf(text, sizeof text, "Date: %u %s %u", day, months[month % 12], year);
  show_status(text);
}

/* The dialog comes as the signal data, since the signal itself brings only the button. */
static void on_dialog_close(RuxWidget *button, RuxWidget *dialog) {
  (void)button;
  rux_widget_destroy(dialog);
  show_status("The dialog is closed");
}

/* Makes a new dialog at each call, so several can be open at once, unlike the colour and input
   device dialogs. The tool bar and the dialogs page both come here through on_open_dialog. */
static void open_dialog(void) {
  RuxWidget *dialog = rux_dialog_new();
  RuxWidget *text = rux_label_new("A dialog: its content above, its buttons below.");
  RuxWidget *ok = rux_button_new_with_label("OK");

  rux_window_set_title(RUX_WINDOW(dialog), "Rux+ gallery: a dialog");
  /* Tells the window manager that the dialog belongs to the gallery's window, so that it stays
     above it. */
  rux_window_set_transient_for(RUX_WINDOW(dialog), RUX_WINDOW(window));
  rux_misc_set_padding(RUX_MISC(text), 16, 16);
  rux_box_pack_start(RUX_BOX(RUX_DIALOG(dialog)->vbox), text, TRUE, TRUE, 0);
  rux_signal_connect(RUX_OBJECT(ok), "clicked", RUX_SIGNAL_FUNC(on_dialog_close), dialog);
  rux_box_pack_start(RUX_BOX(RUX_DIALOG(dialog)->action_area), ok, TRUE, TRUE, 0);
  rux_widget_show_all(dialog);
  show_status("A dialog is open");
}

static void on_open_dialog(RuxWidget *widget, ilvopointer data) {
  (void)widget;
  (void)data;
  open_dialog();
}

/* The dialogs page: a swatch and the buttons that open the colour
 * selection dialog, whose "OK" paints the swatch in the colour chosen, and
 * the input device dialog.  One of each is open at a time. */
static RuxWidget *swatch;
/* Holds the red, green and blue asked for and, once allocated, the pixel that on_swatch_expose
   draws with. */
static NoxColor swatch_colour;
/* Nonzero while swatch_colour holds a colour cell that must be given back. */
static int swatch_allocated;
/* The current colour, from 0 to 1 in each channel. It is what the dialog opens with and what it
   writes back to; paint_swatch uses the first three. */
static ilvodouble swatch_rgb[4] = {0.2, 0.4, 0.6, 1.0};
/* Not NULL exactly while its dialog is open. The "destroy" handler clears it, however the dialog
   was closed; input_dialog works the same way. */
static RuxWidget *colour_dialog;
static RuxWidget *input_dialog;

/* Fills just the exposed rectangle with the swatch's colour, using a graphics context made for
   this one call. Returning TRUE says that the event is dealt with. */
static ilvoint on_swatch_expose(RuxWidget *area, NoxEventExpose *event, ilvopointer data) {
  NoxGC *gc = nox_gc_new(area->window);
  (void)data;
  nox_gc_set_foreground(gc, &swatch_colour);
  nox_draw_rectangle(area->window, gc, TRUE, event->area.x, event->area.y, event->area.width,
                     event->area.height);
  nox_gc_unref(gc);
  return TRUE;
}

/* The swatch's colour cell is given back before the next one is taken. */
static void paint_swatch(void) {
  NoxColormap *colormap = rux_widget_get_colormap(swatch);
  if (swatch_allocated) nox_colormap_free_colors(colormap, &swatch_colour, 1);
  /* Scales 0 to 1 up to 16 bits: 0.2 becomes 13107 and 1.0 becomes 65535. */
  swatch_colour.red = (ilvouint16)(swatch_rgb[0] * 65535);
  swatch_colour.green = (ilvouint16)(swatch_rgb[1] * 65535);
  swatch_colour.blue = (ilvouint16)(swatch_rgb[2] * 65535);
  /* Remembers whether the allocation worked, so that the next call frees a cell only if there is
     one. */
  swatch_allocated = nox_color_alloc(colormap, &swatch_colour);
  /* The new colour appears through on_swatch_expose, once the queued redraw is handled. */
  rux_widget_queue_draw(swatch);
}

static void on_swatch_realize(RuxWidget *area, ilvopointer data) {
  (void)area;
  (void)data;
  /* The first colour is taken when the area gets its window, before an expose event can need the
     pixel. */
  paint_swatch();
}

/* Runs on the dialog's OK. The colour is read before the dialog is destroyed, as the selection
   widget goes with it, and stays in swatch_rgb for the next time the dialog opens. */
static void on_colour_chosen(RuxButton *button, RuxColorSelectionDialog *dialog) {
  (void)button;
  rux_color_selection_get_color(RUX_COLOR_SELECTION(dialog->colorsel), swatch_rgb);
  paint_swatch();
  show_status("colour applied");
  rux_widget_destroy(RUX_WIDGET(dialog));
}

static void on_pick_colour(RuxButton *button, ilvopointer data) {
  RuxColorSelectionDialog *dialog;
  (void)button;
  (void)data;
  /* A second press while the dialog is open does nothing. */
  if (colour_dialog) return;
  colour_dialog = rux_color_selection_dialog_new("Swatch colour");
  dialog = RUX_COLOR_SELECTION_DIALOG(colour_dialog);
  rux_color_selection_set_color(RUX_COLOR_SELECTION(dialog->colorsel), swatch_rgb);
  /* rux_widget_destroyed sets the pointer it is given to NULL. Without it colour_dialog would keep
     pointing at a dead dialog, and the test above would stop another from opening. */
  rux_signal_connect(RUX_OBJECT(colour_dialog), "destroy", RUX_SIGNAL_FUNC(rux_widget_destroyed),
                     &colour_dialog);
  rux_signal_connect(RUX_OBJECT(dialog->ok_button), "clicked", RUX_SIGNAL_FUNC(on_colour_chosen),
                     dialog);
  /* Connected with the dialog as the object, so it is the dialog that rux_widget_destroy gets, not
     the Cancel button. */
  rux_signal_connect_object(RUX_OBJECT(dialog->cancel_button), "clicked",
                            RUX_SIGNAL_FUNC(rux_widget_destroy), RUX_OBJECT(colour_dialog));
  rux_widget_show(colour_dialog);
}

/* Follows the pattern of on_pick_colour: one dialog at a time, with the pointer cleared when it is
   destroyed. It has nothing to read back, so closing it is all there is to handle. */
static void on_input_devices(RuxButton *button, ilvopointer data) {
  RuxInputDialog *dialog;
  (void)button;
  (void)data;
  if (input_dialog) return;
  input_dialog = rux_input_dialog_new();
  dialog = RUX_INPUT_DIALOG(input_dialog);
  rux_signal_connect(RUX_OBJECT(input_dialog), "destroy", RUX_SIGNAL_FUNC(rux_widget_destroyed),
                     &input_dialog);
  rux_signal_connect_object(RUX_OBJECT(dialog->close_button), "clicked",
                            RUX_SIGNAL_FUNC(rux_widget_destroy), RUX_OBJECT(input_dialog));
  rux_widget_show(input_dialog);
}

static RuxWidget *chosen_file;

static void on_file_chosen(RuxWidget *button, RuxFileSelection *selection) {
  (void)button;
  /* The name is used twice while the selection dialog still exists; the dialog is destroyed last. */
  rux_label_set_text(RUX_LABEL(chosen_file), rux_file_selection_get_filename(selection));
  show_status_with("Chosen: %s", rux_file_selection_get_filename(selection));
  rux_widget_destroy(RUX_WIDGET(selection));
}

/* Each press makes a new file dialog. OK hands it to on_file_chosen, while Cancel destroys it and
   leaves the label as it was. */
static void on_choose_file(RuxWidget *button, ilvopointer data) {
  RuxWidget *selection = rux_file_selection_new("Choose a file");
  (void)button;
  (void)data;
  rux_signal_connect(RUX_OBJECT(RUX_FILE_SELECTION(selection)->ok_button), "clicked",
                     RUX_SIGNAL_FUNC(on_file_chosen), selection);
  rux_signal_connect_object(RUX_OBJECT(RUX_FILE_SELECTION(selection)->cancel_button), "clicked",
                            RUX_SIGNAL_FUNC(rux_widget_destroy), RUX_OBJECT(selection));
  rux_widget_show(selection);
}

/* Font selection: a button opens the dialog; "OK" and "Apply" set the
 * chosen font on the sample label. */
static RuxWidget *font_sample;

static void apply_font(RuxButton *button, RuxFontSelectionDialog *fsd) {
  NoxFont *font = rux_font_selection_dialog_get_font(fsd);
  RuxStyle *style;
  (void)button;
  /* Without a usable font the sample keeps the one it has. */
  if (!font) return;
  /* The label may share its style with other widgets, so the font is changed in a copy; changing
     the style in place would alter them too. */
  style = rux_style_copy(font_sample->style);
  /* The copy holds a reference to the old font, which is released before the new font is put in
     with a reference of its own. */
  if (style->font) nox_font_unref(style->font);
  style->font = nox_font_ref(font);
  rux_widget_set_style(font_sample, style);
  /* Drops this function's hold on the copy, now that the label uses it. */
  rux_style_unref(style);
  show_status("Font applied to the sample");
}

/* Applies first, since the font is read from the dialog, then closes it. The dialog closes even if
   there was no font to apply. */
static void font_ok(RuxButton *button, RuxFontSelectionDialog *fsd) {
  apply_font(button, fsd);
  rux_widget_destroy(RUX_WIDGET(fsd));
}

static void open_font_dialog(RuxButton *button, ilvopointer data) {
  RuxWidget *dialog = rux_font_selection_dialog_new("Choose a font");
  RuxFontSelectionDialog *fsd = RUX_FONT_SELECTION_DIALOG(dialog);
  (void)button;
  (void)data;
  /* The Apply button needs a show of its own, as showing the dialog alone does not bring it up. */
  rux_widget_show(fsd->apply_button);
  rux_signal_connect(RUX_OBJECT(fsd->ok_button), "clicked", RUX_SIGNAL_FUNC(font_ok), fsd);
  rux_signal_connect(RUX_OBJECT(fsd->apply_button), "clicked", RUX_SIGNAL_FUNC(apply_font), fsd);
  rux_signal_connect_object(RUX_OBJECT(fsd->cancel_button), "clicked",
                            RUX_SIGNAL_FUNC(rux_widget_destroy), RUX_OBJECT(dialog));
  rux_widget_show(dialog);
}

/* Puts the calendar and the curves in the top row, the buttons that open dialogs in the middle,
   and below them the widgets that show what the dialogs chose: swatch, file name and font sample. */
static RuxWidget *dialogs_page(void) {
  RuxWidget *box = rux_vbox_new(FALSE, 8);
  RuxWidget *row = rux_hbox_new(FALSE, 8);
  RuxWidget *calendar = rux_calendar_new();
  RuxWidget *curve = rux_curve_new();
  RuxWidget *gamma = rux_gamma_curve_new();
  RuxWidget *button = rux_button_new_with_label("Open a dialog");
  RuxWidget *buttons = rux_hbutton_box_new();

  rux_calendar_display_options(RUX_CALENDAR(calendar),
                               RUX_CALENDAR_SHOW_HEADING | RUX_CALENDAR_SHOW_DAY_NAMES |
                                   RUX_CALENDAR_WEEK_START_MONDAY);
  /* Months count from 0, so 11 is December. The signal is connected further down, after the day is
     set, so the starting date is not reported. */
  rux_calendar_select_month(RUX_CALENDAR(calendar), 11, 2026);
  rux_calendar_select_day(RUX_CALENDAR(calendar), 24);
  rux_calendar_mark_day(RUX_CALENDAR(calendar), 25);
  rux_signal_connect(RUX_OBJECT(calendar), "day_selected", RUX_SIGNAL_FUNC(on_day), NULL);
  rux_box_pack_start(RUX_BOX(row), framed("Calendar", calendar), FALSE, FALSE, 0);

  rux_curve_set_range(RUX_CURVE(curve), 0, 1, 0, 1);
  rux_widget_set_usize(curve, 150, 150);
  tip(curve, "Drag the control points");
  rux_box_pack_start(RUX_BOX(row), framed("Curve", curve), TRUE, TRUE, 0);
  /* The size is set on the curve inside, as the gamma widget holds more than the curve. */
  rux_widget_set_usize(RUX_GAMMA_CURVE(gamma)->curve, 150, 150);
  rux_box_pack_start(RUX_BOX(row), framed("Gamma curve", gamma), TRUE, TRUE, 0);
  rux_box_pack_start(RUX_BOX(box), row, FALSE, FALSE, 0);

  rux_signal_connect(RUX_OBJECT(button), "clicked", RUX_SIGNAL_FUNC(on_open_dialog), NULL);
  tip(button, "A window with a content area and an action area");
  rux_button_box_set_layout(RUX_BUTTON_BOX(buttons), RUX_BUTTONBOX_START);
  rux_container_add(RUX_CONTAINER(buttons), button);
  /* From here on the same variable serves for each further button; the ones before are already in
     the box. */
  button = rux_button_new_with_label("Colour selection...");
  rux_signal_connect(RUX_OBJECT(button), "clicked", RUX_SIGNAL_FUNC(on_pick_colour), NULL);
  tip(button, "Choose the swatch's colour");
  rux_container_add(RUX_CONTAINER(buttons), button);
  button = rux_button_new_with_label("Input devices...");
  rux_signal_connect(RUX_OBJECT(button), "clicked", RUX_SIGNAL_FUNC(on_input_devices), NULL);
  rux_container_add(RUX_CONTAINER(buttons), button);
  button = rux_button_new_with_label("Choose a file...");
  rux_signal_connect(RUX_OBJECT(button), "clicked", RUX_SIGNAL_FUNC(on_choose_file), NULL);
  rux_container_add(RUX_CONTAINER(buttons), button);
  button = rux_button_new_with_label("Font...");
  rux_signal_connect(RUX_OBJECT(button), "clicked", RUX_SIGNAL_FUNC(open_font_dialog), NULL);
  rux_container_add(RUX_CONTAINER(buttons), button);
  rux_box_pack_start(RUX_BOX(box), buttons, FALSE, FALSE, 0);
  swatch = rux_drawing_area_new();
  rux_drawing_area_size(RUX_DRAWING_AREA(swatch), 120, 40);
  rux_signal_connect(RUX_OBJECT(swatch), "expose_event", RUX_SIGNAL_FUNC(on_swatch_expose), NULL);
  /* Both handlers are in place before the window is shown, so neither the first realize nor the
     first expose goes by without them. */
  rux_signal_connect(RUX_OBJECT(swatch), "realize", RUX_SIGNAL_FUNC(on_swatch_realize), NULL);
  chosen_file = rux_label_new("(no file chosen)");
  row = rux_hbox_new(FALSE, 8);
  rux_box_pack_start(RUX_BOX(row), framed("Swatch", swatch), FALSE, FALSE, 0);
  rux_box_pack_start(RUX_BOX(row), framed("Chosen file", chosen_file), TRUE, TRUE, 0);
  font_sample = rux_label_new("The quick brown fox");
  rux_box_pack_start(RUX_BOX(row), framed("Font sample", font_sample), TRUE, TRUE, 0);
  rux_box_pack_start(RUX_BOX(box), row, FALSE, FALSE, 0);
  return box;
}

/* ------------------------------------------------------------------------
 * The pages, in the notebook's order */

typedef struct {
  const char *name;  /* for --page, and the screenshots' file names */
  const char *title; /* on the tab */
  /* Called once, by build_notebook. It must return a container, because a border width is set on
     the result. */
  RuxWidget *(*build)(void);
} GalleryPage;

/* The position in this table is the page's number in the notebook, and --page, on_switch_page and
   the tour all count by it, so adding or moving a line keeps them in step. */
static const GalleryPage pages[] = {
    {"basic", "Basic widgets", basic_page},
    {"menus", "Menus", menus_page},
    {"values", "Values and scrolling", values_page},
    {"lists", "Lists and trees", lists_page},
    {"entry", "Entry", entry_page},
    {"text", "Text", text_page},
    {"dialogs", "Dialogs and pickers", dialogs_page},
};
/* Follows the table, 7 at present; the tour also uses this number for its step after the last
   page. */
enum { N_PAGES = sizeof pages / sizeof pages[0] };

static void on_switch_page(RuxNotebook *book, RuxNotebookPage *page, ilvouint number,
                           ilvopointer data) {
  (void)book;
  (void)page;
  (void)data;
  /* The notebook's page number serves directly as an index into the table, so the pages must have
     been added in table order. */
  if (number < N_PAGES) show_status_with("Page: %s", pages[number].title);
}

/* Runs the builders of all the pages at once, before the window is shown. This is what sets
   widgets such as toggle, progress and popup_menu, whichever page is opened first. */
static RuxWidget *build_notebook(void) {
  RuxWidget *book = rux_notebook_new();
  int i;
  for (i = 0; i < N_PAGES; i++) {
    RuxWidget *page = pages[i].build();
    rux_container_set_border_width(RUX_CONTAINER(page), 8);
    rux_notebook_append_page(RUX_NOTEBOOK(book), page, rux_label_new(pages[i].title));
  }
  rux_notebook_popup_enable(RUX_NOTEBOOK(book));
  return book;
}

/* ------------------------------------------------------------------------
 * The menu bar and the tool bar */

static RuxItemFactory *menu_factory;
/* The Options item on the menu bar, kept so that tour_next can pull its menu down. */
static RuxWidget *options_item;

static void on_file(ilvopointer data, ilvouint action, RuxWidget *item) {
  (void)data;
  (void)item;
  /* The action numbers come from menu_entries: 1 is Reset and 2 is Quit. */
  if (action == 1) reset();
  else quit();
}

static void on_tooltips(ilvopointer data, ilvouint action, RuxWidget *item) {
  (void)data;
  (void)action;
  /* The item has changed state by now. This also runs while the menu bar is being built, when
     build_menu_bar switches the item on, so tips and the status bar must exist by then. */
  if (RUX_CHECK_MENU_ITEM(item)->active) {
    rux_tooltips_enable(tips);
    show_status("Tooltips are on");
  } else {
    rux_tooltips_disable(tips);
    show_status("Tooltips are off");
  }
}

static void on_tab_side(ilvopointer data, ilvouint action, RuxWidget *item) {
  /* Indexed by the action, which is the position constant itself; the words must stay in the order
     of those constants. */
  static const char *const sides[] = {"left", "right", "top", "bottom"};
  (void)data;
  /* Choosing one radio item also reports the one that was switched off; that call is ignored, so
     the tabs move once. */
  if (!RUX_CHECK_MENU_ITEM(item)->active) return;
  rux_notebook_set_tab_pos(RUX_NOTEBOOK(notebook), (RuxPositionType)action);
  show_status_with("The tabs are at the %s", sides[action % 4]);
}

/* An underscore marks the mnemonic and is left out wherever a path is looked up:
   "/Options/_Tooltips" is found as "/Options/Tooltips". A branch comes before its items, and the
   later radio items name the first one's path to join its group, so the first must stay above
   them. */
static RuxItemFactoryEntry menu_entries[] = {
    {"/_File", NULL, NULL, 0, "<Branch>"},
    {"/File/tearoff", NULL, NULL, 0, "<Tearoff>"},
    {"/File/_Reset", "<control>R", (RuxItemFactoryCallback)on_file, 1, NULL},
    {"/File/separator", NULL, NULL, 0, "<Separator>"},
    {"/File/_Quit", "<control>Q", (RuxItemFactoryCallback)on_file, 2, NULL},
    {"/_Options", NULL, NULL, 0, "<Branch>"},
    {"/Options/tearoff", NULL, NULL, 0, "<Tearoff>"},
    {"/Options/_Tooltips", "<control>T", (RuxItemFactoryCallback)on_tooltips, 0, "<CheckItem>"},
    {"/Options/separator", NULL, NULL, 0, "<Separator>"},
    {"/Options/Tabs at the _top", NULL, (RuxItemFactoryCallback)on_tab_side, RUX_POS_TOP,
     "<RadioItem>"},
    {"/Options/Tabs at the _left", NULL, (RuxItemFactoryCallback)on_tab_side, RUX_POS_LEFT,
     "/Options/Tabs at the top"},
    {"/Options/Tabs at the _bottom", NULL, (RuxItemFactoryCallback)on_tab_side, RUX_POS_BOTTOM,
     "/Options/Tabs at the top"},
};

static RuxWidget *build_menu_bar(RuxAccelGroup *accel_group) {
  /* The factory is ours until the end; the menu bar goes with the window. */
  menu_factory = rux_item_factory_new(RUX_TYPE_MENU_BAR, "<gallery>", accel_group);
  rux_item_factory_create_items(menu_factory, sizeof menu_entries / sizeof menu_entries[0],
                                menu_entries, NULL);
  /* Ticks the item to match the tooltips, which start enabled. The change runs on_tooltips. */
  rux_check_menu_item_set_active(
      RUX_CHECK_MENU_ITEM(rux_item_factory_get_widget(menu_factory, "<gallery>/Options/Tooltips")),
      TRUE);
  /* Fetches the item on the bar, not the menu beneath it; tour_next needs the item to activate it
     and goes on to its submenu from there. */
  options_item = rux_item_factory_get_item(menu_factory, "<gallery>/Options");
  return rux_item_factory_get_widget(menu_factory, "<gallery>");
}

static void on_previous(RuxWidget *widget, ilvopointer data) {
  (void)widget;
  (void)data;
  /* The change of page comes back through on_switch_page, which reports it; on_next works the same
     way. */
  rux_notebook_prev_page(RUX_NOTEBOOK(notebook));
}

static void on_next(RuxWidget *widget, ilvopointer data) {
  (void)widget;
  (void)data;
  rux_notebook_next_page(RUX_NOTEBOOK(notebook));
}

/* The items use the same callbacks as the buttons on the pages, so Reset, Dialog and Quit behave
   alike in both places. The second string of each item is its tooltip. */
static RuxWidget *build_tool_bar(void) {
  RuxWidget *bar = rux_toolbar_new(RUX_ORIENTATION_HORIZONTAL, RUX_TOOLBAR_TEXT);
  RuxToolbar *toolbar = RUX_TOOLBAR(bar);
  rux_toolbar_append_item(toolbar, "Previous", "The page before this one", NULL, NULL,
                          RUX_SIGNAL_FUNC(on_previous), NULL);
  rux_toolbar_append_item(toolbar, "Next", "The page after this one", NULL, NULL,
                          RUX_SIGNAL_FUNC(on_next), NULL);
  rux_toolbar_append_space(toolbar);
  rux_toolbar_append_item(toolbar, "Reset", "Puts the basic widgets back", NULL, NULL,
                          RUX_SIGNAL_FUNC(on_reset), NULL);
  rux_toolbar_append_item(toolbar, "Dialog", "Opens a dialog", NULL, NULL,
                          RUX_SIGNAL_FUNC(on_open_dialog), NULL);
  rux_toolbar_append_space(toolbar);
  rux_toolbar_append_item(toolbar, "Quit", "Ends the gallery (Control+Q)", NULL, NULL,
                          RUX_SIGNAL_FUNC(on_quit), NULL);
  rux_toolbar_set_button_relief(toolbar, RUX_RELIEF_NONE);
  return bar;
}

/* ------------------------------------------------------------------------
 * Screenshots: telling a script when the window is drawn.
 *
 * Once the window is mapped, and after each step of the tour, an idle below
 * the toolkit's own redraw and resize idles waits until the server has
 * nothing more for us, then says so.  The script answers on standard
 * input. */

static int tour;
/* The page on show during the tour. N_PAGES stands for the menu, and anything above it for the
   end. */
static int tour_step;

/* Declared here because await_drawing needs it before its definition. */
static ilvoint when_drawn(ilvopointer data);

/* Adds a new idle for each step, as when_drawn takes itself off once it has reported. */
static void await_drawing(void) { rux_idle_add_priority(300, when_drawn, NULL); }

static void on_menu_map(RuxWidget *menu, ilvopointer data) {
  (void)menu;
  (void)data;
  /* The handler stays connected, so the test keeps the menu from being announced at any other
     step. */
  if (tour_step == N_PAGES) await_drawing();
}

/* The next step of the tour: the next page, then the Options menu pulled
 * down as its mnemonic would, then the end. */
static void tour_next(void) {
  /* With 7 pages and a start at 0, the first six lines read show pages 1 to 6, the seventh gives
     the menu (7) and the eighth ends the tour (8). */
  tour_step++;
  if (tour_step < N_PAGES) {
    rux_notebook_set_page(RUX_NOTEBOOK(notebook), tour_step);
  } else if (tour_step == N_PAGES) {
    /* The menu comes after the menu bar's submenu delay; it is drawn
     * once mapped. */
    rux_signal_connect_after(RUX_OBJECT(RUX_MENU_ITEM(options_item)->submenu), "map",
                             RUX_SIGNAL_FUNC(on_menu_map), NULL);
    /* Returns without waiting for the drawing, since the menu is not there yet; on_menu_map starts
       the wait when it appears. */
    rux_signal_emit_by_name(RUX_OBJECT(options_item), "activate_item");
    return;
  } else {
    /* Closes the menu before the window that it hangs from is destroyed. */
    rux_menu_shell_deactivate(RUX_MENU_SHELL(options_item->parent));
    quit();
    return;
  }
  await_drawing();
}

static void on_input(ilvopointer data, ilvoint source, NoxInputCondition condition) {
  char buffer[64];
  (void)data;
  (void)condition;
  /* Zero is the end of the input and a negative result an error; both end the gallery. Otherwise
     one read counts as one step whatever it holds, so a script should send a line and wait for the
     next "drawn" before sending another. */
  if (read(source, buffer, sizeof buffer) <= 0) {
    quit();
    return;
  }
  /* Without the tour, lines are read and dropped, and only the end of the input matters. */
  if (tour) tour_next();
}

static ilvoint when_drawn(ilvopointer data) {
  (void)data;
  nox_flush();
  /* Returning TRUE keeps the idle, so it is tried again after the waiting events are handled;
     FALSE at the end removes it. */
  if (nox_events_pending()) return TRUE;
  if (!tour) printf("drawn\n");
  else printf("drawn %s\n", tour_step < N_PAGES ? pages[tour_step].name : "menu");
  /* Output to a pipe is held in a buffer, so without the flush a script could wait for a line that
     had not been sent. */
  fflush(stdout);
  return FALSE;
}

static ilvoint on_map(RuxWidget *widget, NoxEvent *event, ilvopointer data) {
  (void)widget;
  (void)event;
  (void)data;
  /* Descriptor 0 is standard input. Listening starts with the mapping, so an early line waits
     there until the window is up. */
  rux_input_add_full(0, NOX_INPUT_READ, on_input, NULL, NULL, NULL);
  await_drawing();
  return FALSE;
}

/* ------------------------------------------------------------------------ */

static void on_destroy(RuxWidget *widget, ilvopointer data) {
  (void)widget;
  (void)data;
  /* The one place that ends rux_main; main then releases what did not belong to the window. */
  rux_main_quit();
}

/* Returns 2 so that main can pass it straight on as the exit status. The page names are taken from
   the table and need no upkeep here. */
static int usage(const char *program) {
  int i;
  fprintf(stderr, "usage: %s [--page NAME] [--quit-after-draw | --tour]\npages:", program);
  for (i = 0; i < N_PAGES; i++) fprintf(stderr, " %s", pages[i].name);
  fprintf(stderr, "\n");
  return 2;
}

/* Takes the short name, which must match in full and in case; -1 for an unknown one makes main
   show the usage. */
static int page_number(const char *name) {
  int i;
  for (i = 0; i < N_PAGES; i++)
    if (strcmp(pages[i].name, name) == 0) return i;
  return -1;
}

int main(int argc, char **argv) {
  RuxWidget *content;
  RuxAccelGroup *accel_group;
  const char *quit_env;
  int quit_after_draw = 0, first_page = 0, i;

  rux_set_locale();
  /* Gets the addresses of argc and argv so that it can take out the toolkit's own options; what
     remains is checked strictly below. */
  rux_init(&argc, &argv);
  quit_env = getenv("RUX_GALLERY_QUIT_AFTER_DRAW");
  /* A variable that is set but empty counts as not set. */
  if (quit_env && *quit_env) quit_after_draw = 1;
  for (i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--quit-after-draw") == 0) {
      quit_after_draw = 1;
    } else if (strcmp(argv[i], "--tour") == 0) {
      tour = 1;
    } else if (strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
      /* Steps over the name as well. When --page is the last argument there is no name to take, so
         the usage is shown instead. */
      first_page = page_number(argv[++i]);
      if (first_page < 0) return usage(argv[0]);
    } else {
      return usage(argv[0]);
    }
  }
  /* tour_next counts upwards from the starting page, so any other start would leave pages out. */
  if (tour) first_page = 0;

  tips = rux_tooltips_new();
  /* Nothing else owns the tooltips. Taking a reference and then sinking the initial floating one
     makes it main's own, to be released after the event loop. */
  rux_object_ref(RUX_OBJECT(tips));
  rux_object_sink(RUX_OBJECT(tips));

  window = rux_window_new(RUX_WINDOW_TOPLEVEL);
  rux_window_set_title(RUX_WINDOW(window), "Rux+ gallery");
  rux_signal_connect(RUX_OBJECT(window), "destroy", RUX_SIGNAL_FUNC(on_destroy), NULL);
  /* Connected only for scripts; in normal use standard input is not watched and nothing is
     printed. */
  if (quit_after_draw || tour)
    rux_signal_connect_after(RUX_OBJECT(window), "map_event", RUX_SIGNAL_FUNC(on_map), NULL);
  accel_group = rux_accel_group_new();
  rux_window_add_accel_group(RUX_WINDOW(window), accel_group);

  /* The status bar first: building the others already reports. */
  statusbar = rux_statusbar_new();
  /* Must be ready before build_menu_bar, whose ticking of the Tooltips item already shows a
     message. */
  status_context = rux_statusbar_get_context_id(RUX_STATUSBAR(statusbar), "gallery");
  content = rux_vbox_new(FALSE, 0);
  rux_container_add(RUX_CONTAINER(window), content);
  rux_box_pack_start(RUX_BOX(content), build_menu_bar(accel_group), FALSE, FALSE, 0);
  /* The window took the group above, so the reference from its creation is no longer needed here. */
  rux_accel_group_unref(accel_group);
  rux_box_pack_start(RUX_BOX(content), build_tool_bar(), FALSE, FALSE, 0);
  notebook = build_notebook();
  rux_container_set_border_width(RUX_CONTAINER(notebook), 6);
  rux_box_pack_start(RUX_BOX(content), notebook, TRUE, TRUE, 0);
  /* Packed from the end, which puts it at the bottom; it was only created early, not placed early. */
  rux_box_pack_end(RUX_BOX(content), statusbar, FALSE, FALSE, 0);
  /* Connected after the pages are added, so adding them is not reported. */
  rux_signal_connect(RUX_OBJECT(notebook), "switch_page", RUX_SIGNAL_FUNC(on_switch_page), NULL);

  rux_widget_show_all(window);
  /* Only a shown page can become the current one. */
  rux_notebook_set_page(RUX_NOTEBOOK(notebook), first_page);
  tour_step = first_page;
  /* Shown last, to replace the page message that choosing the first page may have left. */
  show_status("Use any of the widgets; this bar reports what they do");
  rux_main();

  /* By now the window and its children are gone. The pop-up menu was never inside it, so it is
     destroyed here. */
  rux_widget_destroy(popup_menu);
  rux_object_unref(RUX_OBJECT(menu_factory));
  /* Destroyed after the widgets that had tips; the unref that follows releases the reference taken
     at the start of main. */
  rux_object_destroy(RUX_OBJECT(tips));
  rux_object_unref(RUX_OBJECT(tips));
  return 0;
}
