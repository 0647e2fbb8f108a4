/* The notebook: a container of pages, each a child widget with a tab.
 * The current page is shown inside a frame; the tabs of the pages with
 * visible children run along one side, the current one raised.  Pages
 * are switched by clicking a tab, from the keyboard on the focused tab,
 * through the optional pop-up menu of page names, or by the program. */
#ifndef RUX_NOTEBOOK_H
#define RUX_NOTEBOOK_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <noxlib/nox.h>
#include <ruxlib/core/ruxenums.h>
#include <ruxlib/core/ruxcontainer.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_NOTEBOOK (rux_notebook_get_type())
#define RUX_NOTEBOOK(obj) RUX_CHECK_CAST((obj), RUX_TYPE_NOTEBOOK, RuxNotebook)
#define RUX_NOTEBOOK_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_NOTEBOOK, RuxNotebookClass)
#define RUX_IS_NOTEBOOK(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_NOTEBOOK)
#define RUX_IS_NOTEBOOK_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_NOTEBOOK)

typedef struct _RuxNotebook RuxNotebook;
typedef struct _RuxNotebookClass RuxNotebookClass;
typedef struct _RuxNotebookPage RuxNotebookPage;

struct _RuxNotebook {
  RuxContainer container;

  RuxNotebookPage *current_page;
  /* Of RuxNotebookPage, in list order. */
  IlvoList *pages;
  /* Nodes of pages: the first tab shown when the tabs scroll, and the
   * tab that has (or last had) the keyboard focus. */
  IlvoList *first_shown_tab;
  IlvoList *focused_tab;

  /* The pop-up menu of page names, NULL when disabled. */
  RuxWidget *popup_menu;
  /* The 24 x 12 window of the two scroll arrows, only while scrollable
   * and realized. */
  NoxWindow *arrow_window;

  ilvouint32 repeat_timer;

  ilvouint16 tab_hborder;
  ilvouint16 tab_vborder;

  ilvouint show_tabs : 1;
  ilvouint homogeneous_tabs : 1;
  ilvouint show_border : 1;
  ilvouint tab_pos : 2; /* RuxPositionType */
  ilvouint scrollable : 1;
  /* 0, RUX_ARROW_LEFT or RUX_ARROW_RIGHT. */
  ilvouint arrow_under_pointer : 2;
  ilvouint arrow_pressed : 2;
  /* The mouse button held on an arrow, 0 when none. */
  ilvouint pressed_button : 2;
  ilvouint repeat_pending : 1;
  ilvouint page_has_focus : 1;
  ilvouint had_visible_page : 1;
};

struct _RuxNotebookClass {
  RuxContainerClass parent_class;

  void (*switch_page)(RuxNotebook *notebook, RuxNotebookPage *page, ilvouint page_num);
};

struct _RuxNotebookPage {
  RuxWidget *child;
  RuxWidget *tab_label;
  RuxWidget *menu_label;

  ilvouint default_menu_label : 1;
  ilvouint default_tab_label : 1;
  ilvouint tab_expand : 1;
  ilvouint tab_fill : 1;
  ilvouint tab_pack : 1; /* RuxPackType */

  RuxRequisition tab_requisition;
  RuxAllocation tab_allocation;
};

RuxType rux_notebook_get_type(void);
RuxWidget *rux_notebook_new(void);

void rux_notebook_append_page(RuxNotebook *notebook, RuxWidget *child, RuxWidget *tab_label);
void rux_notebook_append_page_menu(RuxNotebook *notebook, RuxWidget *child,
                                   RuxWidget *tab_label, RuxWidget *menu_label);
void rux_notebook_prepend_page(RuxNotebook *notebook, RuxWidget *child, RuxWidget *tab_label);
void rux_notebook_prepend_page_menu(RuxNotebook *notebook, RuxWidget *child,
                                    RuxWidget *tab_label, RuxWidget *menu_label);
/* A position below 0 or past the end appends. */
void rux_notebook_insert_page(RuxNotebook *notebook, RuxWidget *child, RuxWidget *tab_label,
                              ilvoint position);
void rux_notebook_insert_page_menu(RuxNotebook *notebook, RuxWidget *child,
                                   RuxWidget *tab_label, RuxWidget *menu_label,
                                   ilvoint position);
/* A negative number means the last page. */
void rux_notebook_remove_page(RuxNotebook *notebook, ilvoint page_num);

ilvoint rux_notebook_get_current_page(RuxNotebook *notebook);
RuxWidget *rux_notebook_get_nth_page(RuxNotebook *notebook, ilvoint page_num);
ilvoint rux_notebook_page_num(RuxNotebook *notebook, RuxWidget *child);
void rux_notebook_set_page(RuxNotebook *notebook, ilvoint page_num);
void rux_notebook_next_page(RuxNotebook *notebook);
void rux_notebook_prev_page(RuxNotebook *notebook);

void rux_notebook_set_show_border(RuxNotebook *notebook, ilvoboolean show_border);
void rux_notebook_set_show_tabs(RuxNotebook *notebook, ilvoboolean show_tabs);
void rux_notebook_set_tab_pos(RuxNotebook *notebook, RuxPositionType pos);
void rux_notebook_set_homogeneous_tabs(RuxNotebook *notebook, ilvoboolean homogeneous);
void rux_notebook_set_tab_border(RuxNotebook *notebook, ilvouint border_width);
void rux_notebook_set_tab_hborder(RuxNotebook *notebook, ilvouint tab_hborder);
void rux_notebook_set_tab_vborder(RuxNotebook *notebook, ilvouint tab_vborder);
void rux_notebook_set_scrollable(RuxNotebook *notebook, ilvoboolean scrollable);

void rux_notebook_popup_enable(RuxNotebook *notebook);
void rux_notebook_popup_disable(RuxNotebook *notebook);

RuxWidget *rux_notebook_get_tab_label(RuxNotebook *notebook, RuxWidget *child);
void rux_notebook_set_tab_label(RuxNotebook *notebook, RuxWidget *child, RuxWidget *tab_label);
void rux_notebook_set_tab_label_text(RuxNotebook *notebook, RuxWidget *child,
                                     const ilvochar *tab_text);
RuxWidget *rux_notebook_get_menu_label(RuxNotebook *notebook, RuxWidget *child);
void rux_notebook_set_menu_label(RuxNotebook *notebook, RuxWidget *child,
                                 RuxWidget *menu_label);
void rux_notebook_set_menu_label_text(RuxNotebook *notebook, RuxWidget *child,
                                      const ilvochar *menu_text);
void rux_notebook_query_tab_label_packing(RuxNotebook *notebook, RuxWidget *child,
                                          ilvoboolean *expand, ilvoboolean *fill,
                                          RuxPackType *pack_type);
void rux_notebook_set_tab_label_packing(RuxNotebook *notebook, RuxWidget *child,
                                        ilvoboolean expand, ilvoboolean fill,
                                        RuxPackType pack_type);
void rux_notebook_reorder_child(RuxNotebook *notebook, RuxWidget *child, ilvoint position);

ILVO_END_DECLS

#endif /* RUX_NOTEBOOK_H */
