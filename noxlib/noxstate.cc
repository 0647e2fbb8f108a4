// The layer's exported global variables and their initial values.
#include "noxlib/noxinternal.h"

// Holds the storage for the windowing layer's process-wide state, which the layer's code reads and
// sets directly, without accessor functions. Before start-up the pointers are null and the atoms
// and X ids are 0, meaning none. Both warning switches begin as TRUE.
Display *nox_display = nullptr;
ilvochar *nox_display_name = nullptr;
ilvoint nox_screen = 0;
ilvouint32 nox_root_window = 0;
NoxWindowPrivate nox_root_parent{};
ilvouint32 nox_leader_window = 0;
ilvochar *nox_progclass = nullptr;

NoxAtom nox_wm_delete_window = 0;
NoxAtom nox_wm_take_focus = 0;
NoxAtom nox_wm_protocols = 0;
NoxAtom nox_wm_window_protocols[2] = {0, 0};
NoxAtom nox_selection_property = 0;

ilvoint nox_error_code = 0;
ilvoint nox_error_warnings = TRUE;
ilvoint nox_null_window_warnings = TRUE;

ilvoint nox_use_xshm = FALSE;
ilvouint nox_debug_flags = 0;

IlvoMutex *nox_threads_mutex = nullptr;

IlvoList *nox_default_filters = nullptr;
NoxWindow *nox_xgrab_window = nullptr;

NoxIC *nox_xim_ic = nullptr;
NoxWindow *nox_xim_window = nullptr;
ilvoint nox_xim_using = FALSE;

ilvoint nox_input_ignore_core = FALSE;
ilvochar *nox_input_auxd_host = nullptr;
ilvoint nox_input_auxd_port = 0;
