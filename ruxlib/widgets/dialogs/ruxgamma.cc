// The gamma curve: the curve and its button column, the pictures the
// buttons show, the handlers that keep the type buttons and the curve in
// step, and the small dialog that asks for a gamma value.
#include "ruxlib/widgets/dialogs/ruxgamma.h"

#include <libintl.h>

#include <cstdio>
#include <cstdlib>

#include <ilvo/ilvolog.h>

#include "ruxlib/core/ruxbin.h"
#include "ruxlib/widgets/basic/ruxbutton.h"
#include "ruxlib/widgets/basic/ruxhbox.h"
#include "ruxlib/widgets/basic/ruxlabel.h"
#include "ruxlib/widgets/basic/ruxpixmap.h"
#include "ruxlib/widgets/basic/ruxtable.h"
#include "ruxlib/widgets/basic/ruxtogglebutton.h"
#include "ruxlib/widgets/dialogs/ruxcurve.h"
#include "ruxlib/widgets/dialogs/ruxdialog.h"
#include "ruxlib/widgets/text/ruxentry.h"

namespace {

// Each button carries its index under this key, stored as the pointer value itself, so there is
// nothing to allocate or free. The setup loop writes it and index_of reads it back.
const char *const INDEX_KEY = "_RuxGammaCurveIndex";

// The order is shared by the pictures, the buttons array and button_types. The three toggle
// buttons must come first: the loops over types stop at 3, and the setup loop makes a toggle of
// each index below BUTTON_GAMMA.
enum { BUTTON_SPLINE, BUTTON_LINEAR, BUTTON_FREE, BUTTON_GAMMA, BUTTON_RESET, BUTTON_COUNT };

// Set once in the class setup; gamma_curve_destroy needs it to pass the destruction on to the box.
RuxObjectClass *parent_class = nullptr;

// 16 x 16 pictures, one character a pixel.
const char *spline_xpm[] = {
    "16 16 4 1",        ". c None",         "# c #000000",      "a c #BC2D2D",
    "b c #FF0000",      "..............##", "..............##", "............abb.",
    "..........abb...", ".........ab.....", "........ab......", ".......##.......",
    ".......##.......", "......ab........", ".....ab.........", "....ab..........",
    "...ab...........", ".abb............", "bb..............", "##..............",
    "##.............."};

// The first string gives width, height, number of colours and characters per pixel. Here 5 colours
// mean that the next five strings are colour lines and the 16 after them are rows, so adding a
// colour means changing the count as well. The colour None marks transparent pixels.
const char *linear_xpm[] = {
    "16 16 5 1",        ". c None",         "# c #000000",      "a c #7F7F7F",
    "b c #824141",      "c c #FF0000",      "..............##", "..............##",
    ".............bc.", "............cb..", "...........cb...", "..........##....",
    ".........bcc....", "........bc.cb...", ".......ca...cb..", "......##.....a..",
    ".....cb.........", "....cb..........", "...cb...........", "..cb............",
    "##..............", "##.............."};

const char *free_xpm[] = {
    "16 16 2 1",        ". c None",         "b c #FF0000",      "................",
    "..............b.", ".............b..", "............bb..", "......bb...b....",
    ".....b..b..b....", "....b....bb.....", "....b...........", ".....b..........",
    "......bb........", "........b.......", ".......b........", "......b.........",
    "....bb..........", "..bb............", "................"};

const char *gamma_xpm[] = {
    "16 16 10 1",       ". c None",         "# c #000000",      "a c #171717",
    "b c #2E2E2E",      "c c #464646",      "d c #5D5D5D",      "e c #757575",
    "f c #8C8C8C",      "g c #A4A4A4",      "h c #BBBBBB",      "................",
    "................", "..hfc......ceh..", ".gb#bf....fa#g..", ".e...cg..gb.h...",
    "......da.ah.....", ".......ba#......", "........#c......", "........#g......",
    ".......g#h......", ".......d#.......", ".......b#.......", ".......#a.......",
    ".......hf.......", "................", "................"};

const char *reset_xpm[] = {
    "16 16 4 1",        ". c None",         "# c #000000",      "a c #824141",
    "b c #FF0000",      "..............##", "..............##", ".............ab.",
    "............ab..", "...........ab...", "..........ab....", ".........ab.....",
    "........ab......", ".......ab.......", "......ab........", ".....ab.........",
    "....ab..........", "...ab...........", "..ab............", "##..............",
    "##.............."};

// Indexed by the button enum, so a new button needs its picture at the same position.
const char **pictures[BUTTON_COUNT] = {spline_xpm, linear_xpm, free_xpm, gamma_xpm,
                                       reset_xpm};

// Button index to curve type, and back.
const RuxCurveType button_types[3] = {RUX_CURVE_TYPE_SPLINE, RUX_CURVE_TYPE_LINEAR,
                                      RUX_CURVE_TYPE_FREE};

// Gives -1 for a type that has no button, which callers must check before using the result as an
// index.
int button_of_type(ilvoint32 type) {
  for (int i = 0; i < 3; i++)
    if (button_types[i] == type) return i;
  return -1;
}

int index_of(RuxWidget *button) {
  return int(reinterpret_cast<intptr_t>(rux_object_get_data(RUX_OBJECT(button), INDEX_KEY)));
}

// Pictures need the button's window and style, so they are made when the
// button is realized; a button realized again keeps its first picture.
void load_picture(RuxWidget *button, ilvopointer) {
  if (RUX_BIN(button)->child) return;
  NoxBitmap *mask = nullptr;
  NoxPixmap *pixmap = nox_pixmap_create_from_xpm_d(
      button->window, &mask, &button->style->bg[RUX_STATE_NORMAL],
      const_cast<ilvochar **>(pictures[index_of(button)]));
  // Without a pixmap the button stays empty, and since it still has no child, the next realize
  // tries again.
  if (!pixmap) return;
  RuxWidget *picture = rux_pixmap_new(pixmap, mask);
  rux_container_add(RUX_CONTAINER(button), picture);
  rux_widget_show(picture);
  // The references from the creation call are given up only after the picture widget has been
  // handed both; the mask may be null.
  nox_pixmap_unref(pixmap);
  if (mask) nox_pixmap_unref(mask);
}

// One type button on at a time; the one turned on sets the curve's type.
void button_toggled(RuxWidget *widget, RuxGammaCurve *gamma_curve) {
  // Turning a button off emits the signal too. Returning here keeps the call to
  // rux_toggle_button_set_active below from setting the curve to the type being left.
  if (!RUX_TOGGLE_BUTTON(widget)->active) return;
  int active = index_of(widget);
  // Example: with the spline button on, pressing linear gives active 1. The loop finds button 0 on
  // and turns it off, whose own handler call returns at once, and the curve then becomes linear.
  for (int i = 0; i < 3; i++) {
    RuxToggleButton *other = RUX_TOGGLE_BUTTON(gamma_curve->buttons[i]);
    if (i != active && other->active) {
      rux_toggle_button_set_active(other, FALSE);
      break;
    }
  }
  // If the curve reports this change, curve_type_changed finds the button already on and stops, so
  // the two handlers do not call each other endlessly.
  rux_curve_set_curve_type(RUX_CURVE(gamma_curve->curve), button_types[active]);
}

// The gamma-value dialog.  It is forgotten when it goes, whichever way:
// by its buttons, by the window manager closing it, or with the gamma
// curve.
void value_dialog_gone(RuxWidget *, RuxGammaCurve *gamma_curve) {
  // The entry lives inside the dialog, so both pointers are cleared together. A null value_dialog
  // is also what lets the gamma button open a new one.
  gamma_curve->value_dialog = nullptr;
  gamma_curve->value_entry = nullptr;
}

// Does not clear the pointers itself: destroying the dialog runs value_dialog_gone, which does.
// With no dialog open it does nothing.
void close_value_dialog(RuxGammaCurve *gamma_curve) {
  if (gamma_curve->value_dialog) rux_widget_destroy(gamma_curve->value_dialog);
}

// Text that does not start with a number, and values of 0 or below, keep
// the gamma that was there; either way the gamma is applied again.
void value_accepted(RuxWidget *, RuxGammaCurve *gamma_curve) {
  const ilvochar *text = rux_entry_get_text(RUX_ENTRY(gamma_curve->value_entry));
  char *end = nullptr;
  double value = std::strtod(text, &end);
  // strtod leaves end at the start of the text when it finds no number. So "2.5x" gives 2.5, while
  // "abc", an empty entry and "-1" leave the gamma unchanged.
  if (end != text && value > 0) gamma_curve->gamma = ilvofloat(value);
  rux_curve_set_gamma(RUX_CURVE(gamma_curve->curve), gamma_curve->gamma);
  // Must come last, because the entry read above goes with the dialog.
  close_value_dialog(gamma_curve);
}

void value_cancelled(RuxWidget *, RuxGammaCurve *gamma_curve) { close_value_dialog(gamma_curve); }

// The button is returned unshown, so that the caller can still set it up, as is done to make "OK"
// the default. The label is the untranslated text, looked up here.
RuxWidget *action_button(RuxDialog *dialog, const char *label, RuxSignalFunc handler,
                         RuxGammaCurve *gamma_curve) {
  RuxWidget *button = rux_button_new_with_label(dgettext("rux+", label));
  rux_signal_connect(RUX_OBJECT(button), "clicked", handler, gamma_curve);
  rux_box_pack_start(RUX_BOX(dialog->action_area), button, TRUE, TRUE, 0);
  return button;
}

// Call only while value_dialog is null; otherwise the pointer to the dialog already open would be
// overwritten.
void open_value_dialog(RuxGammaCurve *gamma_curve) {
  RuxWidget *widget = rux_dialog_new();
  RuxDialog *dialog = RUX_DIALOG(widget);
  gamma_curve->value_dialog = widget;
  rux_window_set_title(RUX_WINDOW(widget), dgettext("rux+", "Gamma"));
  rux_signal_connect(RUX_OBJECT(widget), "destroy", RUX_SIGNAL_FUNC(value_dialog_gone),
                     gamma_curve);

  RuxWidget *row = rux_hbox_new(FALSE, 0);
  rux_box_pack_start(RUX_BOX(dialog->vbox), row, TRUE, TRUE, 2);
  rux_widget_show(row);
  RuxWidget *label = rux_label_new(dgettext("rux+", "Gamma value"));
  rux_box_pack_start(RUX_BOX(row), label, FALSE, FALSE, 2);
  rux_widget_show(label);
  char text[64];
  // %g writes up to six significant digits, so a float gamma of 2.2 appears as 2.2 and not with
  // its rounding tail. It uses the same locale's decimal point as the strtod that reads the text
  // back.
  std::snprintf(text, sizeof text, "%g", double(gamma_curve->gamma));
  gamma_curve->value_entry = rux_entry_new();
  rux_entry_set_text(RUX_ENTRY(gamma_curve->value_entry), text);
  rux_box_pack_start(RUX_BOX(row), gamma_curve->value_entry, TRUE, TRUE, 2);
  rux_widget_show(gamma_curve->value_entry);

  RuxWidget *ok = action_button(dialog, "OK", RUX_SIGNAL_FUNC(value_accepted), gamma_curve);
  // The flag is set first, as it marks the button as one that may take the default.
  RUX_WIDGET_SET_FLAGS(ok, RUX_CAN_DEFAULT);
  rux_widget_grab_default(ok);
  rux_widget_show(ok);
  rux_widget_show(action_button(dialog, "Cancel", RUX_SIGNAL_FUNC(value_cancelled), gamma_curve));
  rux_widget_show(widget);
}

void button_clicked(RuxWidget *widget, RuxGammaCurve *gamma_curve) {
  switch (index_of(widget)) {
    case BUTTON_RESET: rux_curve_reset(RUX_CURVE(gamma_curve->curve)); break;
    case BUTTON_GAMMA:
      // A further click while the dialog is open leaves it and any text typed in it alone.
      if (!gamma_curve->value_dialog) open_value_dialog(gamma_curve);
      break;
    default: break;
  }
}

// The way back from curve to buttons, for a type set by other means than a button. If the type
// becomes free while spline is on, button 2 is turned on, and button_toggled then turns button 0
// off and sets the same type again.
void curve_type_changed(RuxWidget *curve, RuxGammaCurve *gamma_curve) {
  int active = button_of_type(RUX_CURVE(curve)->curve_type);
  if (active < 0) return;
  RuxToggleButton *button = RUX_TOGGLE_BUTTON(gamma_curve->buttons[active]);
  if (!button->active) rux_toggle_button_set_active(button, TRUE);
}

void gamma_curve_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_GAMMA_CURVE (object));
  // The dialog is a window of its own, not a child of this box, and its handlers hold a pointer to
  // the gamma curve, so it has to go first. Should destroy run again, the pointer is already null.
  close_value_dialog(RUX_GAMMA_CURVE(object));
  if (parent_class->destroy) parent_class->destroy(object);
}

void gamma_curve_class_init(ilvopointer klass) {
  parent_class = static_cast<RuxObjectClass *>(rux_type_class(rux_vbox_get_type()));
  static_cast<RuxObjectClass *>(klass)->destroy = gamma_curve_destroy;
}

void gamma_curve_init(ilvopointer object, ilvopointer) {
  RuxGammaCurve *gamma_curve = static_cast<RuxGammaCurve *>(object);
  gamma_curve->gamma = 1.0f;
  // Both must start null, since the click handler and the destroy handler test value_dialog.
  gamma_curve->value_dialog = nullptr;
  gamma_curve->value_entry = nullptr;

  gamma_curve->table = rux_table_new(1, 2, FALSE);
  rux_table_set_col_spacings(RUX_TABLE(gamma_curve->table), 3);
  rux_container_add(RUX_CONTAINER(gamma_curve), gamma_curve->table);

  gamma_curve->curve = rux_curve_new();
  // The handler looks into the buttons array, which is filled further down, so the curve's type
  // must not be changed between here and the end of the loop.
  rux_signal_connect(RUX_OBJECT(gamma_curve->curve), "curve_type_changed",
                     RUX_SIGNAL_FUNC(curve_type_changed), gamma_curve);
  rux_table_attach_defaults(RUX_TABLE(gamma_curve->table), gamma_curve->curve, 0, 1, 0, 1);

  RuxWidget *column = rux_vbox_new(FALSE, 3);
  // Zero options keep the button column from expanding or filling its cell.
  rux_table_attach(RUX_TABLE(gamma_curve->table), column, 1, 2, 0, 1, RuxAttachOptions(0),
                   RuxAttachOptions(0), 0, 0);

  for (int i = 0; i < BUTTON_COUNT; i++) {
    // Indices 0 to 2 become toggles that choose a type; 3 and 4 become plain buttons that act when
    // clicked.
    bool toggle = i < BUTTON_GAMMA;
    RuxWidget *button = toggle ? rux_toggle_button_new() : rux_button_new();
    gamma_curve->buttons[i] = button;
    // Stored before any handler is connected, because load_picture, button_toggled and
    // button_clicked all find out through it which button they serve.
    rux_object_set_data(RUX_OBJECT(button), INDEX_KEY, reinterpret_cast<ilvopointer>(intptr_t(i)));
    rux_container_add(RUX_CONTAINER(column), button);
    rux_signal_connect(RUX_OBJECT(button), "realize", RUX_SIGNAL_FUNC(load_picture), nullptr);
    rux_widget_show(button);
    if (toggle)
      rux_signal_connect(RUX_OBJECT(button), "toggled", RUX_SIGNAL_FUNC(button_toggled),
                         gamma_curve);
    else
      rux_signal_connect(RUX_OBJECT(button), "clicked", RUX_SIGNAL_FUNC(button_clicked),
                         gamma_curve);
  }
  rux_widget_show(column);
  rux_widget_show(gamma_curve->table);
  rux_widget_show(gamma_curve->curve);
}

}  // namespace

RuxType rux_gamma_curve_get_type(void) {
  static RuxType gamma_curve_type = 0;
  // Zero means not registered yet, so the type is registered on the first call and later calls
  // return the stored value.
  if (!gamma_curve_type) {
    RuxTypeInfo gamma_curve_info = {};
    gamma_curve_info.type_name = "RuxGammaCurve";
    gamma_curve_info.object_size = sizeof(RuxGammaCurve);
    gamma_curve_info.class_size = sizeof(RuxGammaCurveClass);
    gamma_curve_info.class_init_func = gamma_curve_class_init;
    gamma_curve_info.object_init_func = gamma_curve_init;
    gamma_curve_type = rux_type_unique(rux_vbox_get_type(), &gamma_curve_info);
  }
  return gamma_curve_type;
}

// The object setup has already built and shown the contents; the gamma curve itself is left for
// the caller to show.
RuxWidget *rux_gamma_curve_new(void) {
  return static_cast<RuxWidget *>(rux_type_new(rux_gamma_curve_get_type()));
}
