/* Theme engines: loadable modules that parse, merge, realise and draw
 * styles their own way.
 *
 * A resource-file style names its engine with an "engine" item; the
 * engine is looked up in the module path under "_" + the first seven
 * characters of its name + ".dll", then without the "_", loaded once,
 * shared by name and reference counted.  The module's "theme_init" fills
 * the hooks below; "theme_exit" must exist but is never called.  Hooks
 * one to eight are called without a test; set_background may be NULL. */
#ifndef RUX_THEMES_H
#define RUX_THEMES_H

#include <ilvo/ilvomodule.h>
#include <ilvo/ilvoscanner.h>
#include <noxlib/nox.h>
#include <ruxlib/core/ruxrc.h>
#include <ruxlib/core/ruxstyle.h>

ILVO_BEGIN_DECLS

struct _RuxThemeEngine {
  /* Parses the engine block after its "{" up to and including the
   * matching "}"; ILVO_TOKEN_NONE on success, else the token expected. */
  ilvouint (*parse_rc_style)(IlvoScanner *scanner, RuxRcStyle *rc_style);
  /* Merges engine data while the rc styles of a widget are combined. */
  void (*merge_rc_style)(RuxRcStyle *dest, RuxRcStyle *src);
  /* Sets up a new style from the combined rc style. */
  void (*rc_style_to_style)(RuxStyle *style, RuxRcStyle *rc_style);
  /* Completes rux_style_copy. */
  void (*duplicate_style)(RuxStyle *dest, RuxStyle *src);
  /* After the style is realised for a colour map. */
  void (*realize_style)(RuxStyle *style);
  /* Before the last detachment releases the style's graphics contexts. */
  void (*unrealize_style)(RuxStyle *style);
  void (*destroy_rc_style)(RuxRcStyle *rc_style);
  void (*destroy_style)(RuxStyle *style);
  /* Replaces rux_style_set_background's own work; may be NULL. */
  void (*set_background)(RuxStyle *style, NoxWindow *window, RuxStateType state_type);

  IlvoModule *module;
  ilvochar *name;
  void (*init)(RuxThemeEngine *engine);
  void (*exit)(RuxThemeEngine *engine);
  ilvouint ref_count;
};

/* The engine of that name with one more reference, loaded on first use;
 * NULL with a warning when it cannot be found or loaded. */
RuxThemeEngine *rux_theme_engine_get(const ilvochar *name);
void rux_theme_engine_ref(RuxThemeEngine *engine);
/* The last reference closes the module and frees the record. */
void rux_theme_engine_unref(RuxThemeEngine *engine);

ILVO_END_DECLS

#endif /* RUX_THEMES_H */
