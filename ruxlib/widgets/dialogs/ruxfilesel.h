/* The file selection: a ready-made top-level window for choosing a file
 * name.  Two lists show the subdirectories and the files of the current
 * directory, an option menu holds that directory and its ancestors, and an
 * entry takes the name, with Tab completing it.  Optional buttons create a
 * directory, delete or rename a file through small dialogs.  The window
 * does nothing itself when "OK" or "Cancel" is pressed: the application
 * connects to the two buttons and reads the chosen name. */
#ifndef RUX_FILESEL_H
#define RUX_FILESEL_H

#include <ilvo/ilvolist.h>
#include <ilvo/ilvotypes.h>
#include <ruxlib/core/ruxwindow.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_FILE_SELECTION (rux_file_selection_get_type())
#define RUX_FILE_SELECTION(obj) RUX_CHECK_CAST((obj), RUX_TYPE_FILE_SELECTION, RuxFileSelection)
#define RUX_FILE_SELECTION_CLASS(klass) \
  RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_FILE_SELECTION, RuxFileSelectionClass)
#define RUX_IS_FILE_SELECTION(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_FILE_SELECTION)
#define RUX_IS_FILE_SELECTION_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_FILE_SELECTION)

typedef struct _RuxFileSelection RuxFileSelection;
typedef struct _RuxFileSelectionClass RuxFileSelectionClass;
/* The file-name completion state: private to the file selection. */
typedef struct _CmplState CmplState;

struct _RuxFileSelection {
  RuxWindow window;

  RuxWidget *dir_list;        /* "Directories", a column list */
  RuxWidget *file_list;       /* "Files", a column list */
  RuxWidget *selection_entry; /* the name being typed */
  RuxWidget *selection_label; /* "Selection: " and the directory, or an error */
  RuxWidget *main_vbox;       /* the window's only child */
  RuxWidget *ok_button;       /* the window's default button */
  RuxWidget *cancel_button;
  RuxWidget *extra_button; /* for the application; never touched here */
  RuxWidget *history_option_menu;
  RuxWidget *history_menu; /* the menu inside it, or NULL */
  /* One owned record a menu item: the directory text it shows again. */
  IlvoList *history_list;
  RuxWidget *fileop_dialog; /* the open file-operation dialog, or NULL */
  RuxWidget *fileop_entry;  /* the name entry of the create or rename dialog */
  ilvochar *fileop_file;    /* owned: the file the delete or rename dialog acts on */
  CmplState *cmpl_state;
  RuxWidget *create_dir_button; /* "Create Dir", or NULL */
  RuxWidget *delete_file_button;
  RuxWidget *rename_file_button;
  RuxWidget *button_area; /* holds the three file-operation buttons */
  RuxWidget *action_area; /* an empty box for the application's own widgets */
};

struct _RuxFileSelectionClass {
  RuxWindowClass parent_class;
};

RuxType rux_file_selection_get_type(void);
RuxWidget *rux_file_selection_new(const ilvochar *title);
void rux_file_selection_set_filename(RuxFileSelection *filesel, const ilvochar *filename);
/* The absolute name for the entry's text; owned by the window and valid
 * until its next operation. */
ilvochar *rux_file_selection_get_filename(RuxFileSelection *filesel);
void rux_file_selection_complete(RuxFileSelection *filesel, const ilvochar *pattern);
void rux_file_selection_show_fileop_buttons(RuxFileSelection *filesel);
void rux_file_selection_hide_fileop_buttons(RuxFileSelection *filesel);

ILVO_END_DECLS

#endif /* RUX_FILESEL_H */
