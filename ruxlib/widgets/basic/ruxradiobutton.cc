// The radio button: group membership, the click that hands the active
// state from one member to another, and the option mark.
#include "ruxlib/widgets/basic/ruxradiobutton.h"
#include "ruxlib/widgets/basic/ruxbuttonprivate.h"

#include <ilvo/ilvolog.h>

#include "ruxlib/widgets/basic/ruxlabel.h"

namespace {

enum { ARG_0, ARG_GROUP };

RuxObjectClass *parent_class = nullptr;

RuxRadioButton *as_radio(ilvopointer object) { return static_cast<RuxRadioButton *>(object); }
RuxWidget *as_widget(ilvopointer object) { return static_cast<RuxWidget *>(object); }
RuxToggleButton *as_toggle(ilvopointer object) { return static_cast<RuxToggleButton *>(object); }

// Every member holds the list's current head.
void share_head(IlvoSList *group) {
  for (IlvoSList *node = group; node; node = node->next) as_radio(node->data)->group = group;
}

// When the first node is removed the head changes, so the remaining members are rewritten at once.
// With C, B, A in the list, C leaving gives B and A the head B and leaves C with a null group. For
// a sole member the rest is empty and share_head does nothing.
void leave_group(RuxRadioButton *radio) {
  // A button that has already left, as after an earlier destroy, stops here.
  if (!radio->group) return;
  IlvoSList *rest = ilvo_slist_remove(radio->group, radio);
  share_head(rest);
  radio->group = nullptr;
}

// Skipping radio itself lets radio_clicked mark the button active first and still find the member
// that has to give way. The result is null when no other member is active.
RuxToggleButton *other_active_member(RuxRadioButton *radio) {
  for (IlvoSList *node = radio->group; node; node = node->next) {
    auto *member = as_toggle(node->data);
    if (member != as_toggle(radio) && member->active) return member;
  }
  return nullptr;
}

void radio_set_arg(RuxObject *object, RuxArg *arg, ilvouint arg_id) {
  if (arg_id != ARG_GROUP) return;
  // The argument carries a fellow member, not a list. A null one yields a null group, which makes
  // rux_radio_button_set_group start a new group with the button active.
  RuxObject *member = RUX_VALUE_OBJECT(*arg);
  IlvoSList *group = member ? rux_radio_button_group(as_radio(member)) : nullptr;
  rux_radio_button_set_group(as_radio(object), group);
}

void radio_get_arg(RuxObject *, RuxArg *arg, ilvouint) { arg->type = RUX_TYPE_INVALID; }

void radio_destroy(RuxObject *object) {
  ilvo_return_if_fail(object != NULL);
  ilvo_return_if_fail(RUX_IS_RADIO_BUTTON (object));
  // The button leaves before the parent's destroy runs, so that no remaining member's list still
  // names it.
  leave_group(as_radio(object));
  if (parent_class->destroy) parent_class->destroy(object);
}

// A click never switches the group's only active member off; switching an
// inactive one on clicks the member that was active, which then finds this
// one active and switches itself off.
void radio_clicked(RuxButton *button) {
  ilvo_return_if_fail(button != NULL);
  ilvo_return_if_fail(RUX_IS_RADIO_BUTTON (button));
  RuxRadioButton *radio = as_radio(button);
  RuxToggleButton *toggle = as_toggle(button);
  RuxWidget *widget = as_widget(button);
  // Handlers run by the nested click or by toggled may drop other references; this one keeps the
  // widget valid until the redraw is queued.
  rux_widget_ref(widget);
  bool toggled = false;
  RuxStateType state;
  if (toggle->active) {
    // In a hand-over from A to B, B is already active when A is clicked, so A finds it, switches
    // off and emits toggled before B does. With no other active member the flag and toggled stay
    // as they are, and only the visual state is refreshed.
    if (other_active_member(radio)) {
      toggle->active = FALSE;
      toggled = true;
      state = button->pointer_inside ? RUX_STATE_PRELIGHT : RUX_STATE_NORMAL;
    } else {
      state = button->pointer_inside ? RUX_STATE_PRELIGHT : RUX_STATE_ACTIVE;
    }
  } else {
    // The flag has to be set before the nested click: the other member looks for an active button
    // besides itself and would stay on if this one were not yet marked.
    toggle->active = TRUE;
    toggled = true;
    if (RuxToggleButton *was_active = other_active_member(radio))
      rux_button_clicked(reinterpret_cast<RuxButton *>(was_active));
    state = button->pointer_inside ? RUX_STATE_PRELIGHT : RUX_STATE_ACTIVE;
  }
  rux_button_change_state(widget, state);
  if (toggled) rux_toggle_button_toggled(toggle);
  rux_widget_queue_draw(widget);
  rux_widget_unref(widget);
}

void radio_draw_indicator(RuxCheckButton *check_button, NoxRectangle *area) {
  ilvo_return_if_fail(check_button != NULL);
  ilvo_return_if_fail(RUX_IS_RADIO_BUTTON (check_button));
  ilvo_return_if_fail(area != NULL);
  RuxWidget *widget = as_widget(check_button);
  if (!RUX_WIDGET_DRAWABLE(widget)) return;
  auto *klass = reinterpret_cast<RuxCheckButtonClass *>(RUX_OBJECT(widget)->klass);
  RuxStyle *style = widget->style;
  const RuxAllocation &a = widget->allocation;
  ilvoint bw = ilvoint(reinterpret_cast<RuxContainer *>(widget)->border_width);
  if (widget->state == RUX_STATE_PRELIGHT) {
    NoxRectangle inside = {ilvoint16(a.x + bw), ilvoint16(a.y + bw),
                           ilvouint16(ilvoint(a.width) - 2 * bw),
                           ilvouint16(ilvoint(a.height) - 2 * bw)};
    NoxRectangle lit;
    if (nox_rectangle_intersect(area, &inside, &lit))
      rux_paint_flat_box(style, widget->window, RUX_STATE_PRELIGHT, RUX_SHADOW_ETCHED_OUT, area,
                         widget, "radiobutton", lit.x, lit.y, lit.width, lit.height);
  }
  ilvoint extent = klass->indicator_extent;
  ilvoint x = a.x + klass->indicator_margin + bw;
  // The border enters x but not y, since it takes the same from top and bottom and cancels out in
  // the centring. At y 100, with height 24 and extent 10, the mark starts at 100 + 14 / 2 = 107.
  ilvoint y = a.y + (ilvoint(a.height) - extent) / 2;
  RuxShadowType shadow = as_toggle(widget)->active ? RUX_SHADOW_IN : RUX_SHADOW_OUT;
  rux_paint_option(style, widget->window, RuxStateType(widget->state), shadow, area, widget,
                   "radiobutton", x, y, extent, extent);
}

void radio_class_init(ilvopointer klass) {
  auto *object_class = static_cast<RuxObjectClass *>(klass);
  auto *button_class = static_cast<RuxButtonClass *>(klass);
  auto *check_class = static_cast<RuxCheckButtonClass *>(klass);
  parent_class = static_cast<RuxObjectClass *>(rux_type_class(RUX_TYPE_CHECK_BUTTON));
  rux_object_add_arg_type("RuxRadioButton::group", object_class->type, RUX_ARG_WRITABLE,
                          ARG_GROUP);
  object_class->set_arg = radio_set_arg;
  object_class->get_arg = radio_get_arg;
  object_class->destroy = radio_destroy;
  // The handler does not chain to the inherited one, so it must itself change the state, emit
  // toggled and queue the redraw.
  button_class->clicked = radio_clicked;
  check_class->draw_indicator = radio_draw_indicator;
}

void radio_init(ilvopointer object, ilvopointer) {
  RuxRadioButton *radio = as_radio(object);
  RuxWidget *widget = as_widget(object);
  RUX_WIDGET_SET_FLAGS(widget, RUX_NO_WINDOW);
  RUX_WIDGET_UNSET_FLAGS(widget, RUX_RECEIVES_DEFAULT);
  // Setting the flag directly sends no toggled signal; a new button is the active member of a
  // group of one.
  as_toggle(object)->active = TRUE;
  radio->group = ilvo_slist_prepend(nullptr, radio);
  widget->state = RUX_STATE_ACTIVE;
}

RuxWidget *with_label(RuxWidget *button, const ilvochar *label) {
  RuxWidget *label_widget = rux_label_new(label);
  rux_misc_set_alignment(RUX_MISC(label_widget), 0.0f, 0.5f);
  rux_container_add(RUX_CONTAINER(button), label_widget);
  rux_widget_show(label_widget);
  return button;
}

}  // namespace

RuxType rux_radio_button_get_type(void) {
  static RuxType radio_type = 0;
  if (!radio_type) {
    RuxTypeInfo radio_info = {};
    radio_info.type_name = "RuxRadioButton";
    radio_info.object_size = sizeof(RuxRadioButton);
    radio_info.class_size = sizeof(RuxRadioButtonClass);
    radio_info.class_init_func = radio_class_init;
    radio_info.object_init_func = radio_init;
    radio_type = rux_type_unique(RUX_TYPE_CHECK_BUTTON, &radio_info);
  }
  return radio_type;
}

RuxWidget *rux_radio_button_new(IlvoSList *group) {
  auto *radio = static_cast<RuxRadioButton *>(rux_type_new(rux_radio_button_get_type()));
  // radio_init has already made a group of its own with the button active, so a null group needs
  // no further step.
  if (group) rux_radio_button_set_group(radio, group);
  return as_widget(radio);
}

RuxWidget *rux_radio_button_new_from_widget(RuxRadioButton *group) {
  ilvo_return_val_if_fail(group == NULL || RUX_IS_RADIO_BUTTON (group), NULL);
  return rux_radio_button_new(group ? group->group : nullptr);
}

RuxWidget *rux_radio_button_new_with_label(IlvoSList *group, const ilvochar *label) {
  return with_label(rux_radio_button_new(group), label);
}

RuxWidget *rux_radio_button_new_with_label_from_widget(RuxRadioButton *group,
                                                       const ilvochar *label) {
  ilvo_return_val_if_fail(group == NULL || RUX_IS_RADIO_BUTTON (group), NULL);
  return with_label(rux_radio_button_new(group ? group->group : nullptr), label);
}

IlvoSList *rux_radio_button_group(RuxRadioButton *radio_button) {
  ilvo_return_val_if_fail(radio_button != NULL, NULL);
  ilvo_return_val_if_fail(RUX_IS_RADIO_BUTTON (radio_button), NULL);
  return radio_button->group;
}

void rux_radio_button_set_group(RuxRadioButton *radio_button, IlvoSList *group) {
  ilvo_return_if_fail(radio_button != NULL);
  ilvo_return_if_fail(RUX_IS_RADIO_BUTTON (radio_button));
  // The button must not be in the target list already: leave_group would then remove a node from
  // that very list, possibly the one group points to.
  ilvo_return_if_fail(!ilvo_slist_find (group, radio_button));
  leave_group(radio_button);
  // Joining C to the list B, A gives C, B, A, and all three then hold C's node as head. The
  // pointer the caller passed is no longer the head, so the list must be read again before another
  // button joins.
  radio_button->group = ilvo_slist_prepend(group, radio_button);
  share_head(radio_button->group);
  // This tests the argument, as the button's own list is never empty here. The list is joined
  // first because radio_clicked switches an active button off only if it finds another active
  // member there.
  rux_toggle_button_set_active(RUX_TOGGLE_BUTTON(radio_button), group == NULL);
}
