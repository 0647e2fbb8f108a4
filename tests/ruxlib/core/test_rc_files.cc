// Resource files on disk: the default files and their locale variants,
// relative names and the pixmap path, includes that come back to a file
// being read, files that are not regular files, re-reading changed files,
// the installation directories, the image loader, and the background
// pixmaps a style's realisation loads and its last detach gives back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <X11/keysym.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "noxlib/noxinternal.h"
#include "support/logcapture.h"
#include "toolkit_child.h"

// Exercises the resource file reader end to end: small files are written to a temporary directory,
// parsed, and judged by the styles, key bindings and logged warnings that result. Each test runs
// its body through in_child and sets RUX_RC_FILES, or clears it, before start_toolkit, because the
// default files are settled and read during the start. The two image tests install record_load as
// loader; it notes each call in loads and keeps a reference of its own in made. held_pixmaps then
// reads the reference counts to tell whether a style still owns what was loaded.
RUX_TEST_X_SERVER();

namespace {

// A fresh directory for the child's files.
std::string make_dir() {
  // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
  // pointer to a literal. The result points into the array and is copied into the returned string
  // before the array goes away.
  char pattern[] = "/tmp/ruxrc-XXXXXX";
  const char *dir = mkdtemp(pattern);
  return dir ? dir : "/tmp";
}

// Mode "w" truncates, so writing to an existing path replaces its content. A failed ASSERT leaves
// only this helper; the calling test runs on.
void write_file(const std::string &path, const std::string &text) {
  FILE *file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr) << path;
  std::fputs(text.c_str(), file);
  std::fclose(file);
}

// Moves the file's modification time a minute ahead.
void touch_later(const std::string &path) {
  struct timeval times[2];
  gettimeofday(&times[0], nullptr);
  // A file rewritten moments after it was read could carry the same time in whole seconds. Sixty
  // seconds ahead makes the difference certain.
  times[0].tv_sec += 60;
  times[1] = times[0];
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// The name given here is what the "widget" lines in the resource text are matched against.
RuxWidget *named_widget(const char *name) {
  RuxWidget *widget = rux_widget_new(RUX_TYPE_WIDGET, NULL);
  rux_widget_set_name(widget, name);
  return widget;
}

// The sink comes last because it may give up the last reference; callers must not use the widget
// afterwards.
void discard(RuxWidget *widget) {
  rux_widget_destroy(widget);
  rux_object_sink(RUX_OBJECT(widget));
}

// Colour components run from 0 to 65535, so -1 for a missing style cannot be mistaken for black.
int fg_red(RuxWidget *widget) {
  RuxStyle *style = rux_rc_get_style(widget);
  return style ? style->fg[RUX_STATE_NORMAL].red : -1;
}

// The keys a binding set has entries for, newest first.
std::vector<ilvouint> bound_keys(const char *set_name) {
  std::vector<ilvouint> keys;
  // An unknown set name gives an empty vector, so a comparison fails instead of following a null
  // pointer.
  RuxBindingSet *set = rux_binding_set_find(set_name);
  for (RuxBindingEntry *entry = set ? set->entries : nullptr; entry; entry = entry->set_next)
    keys.push_back(entry->keyval);
  return keys;
}

TEST(RcFiles, DefaultFilesComeFromTheEnvironment) {
  ruxtest::in_child([] {
    // The variable is split at ";", so "a;b" becomes two entries followed by a terminating null.
    setenv("RUX_RC_FILES", "a;b", 1);
    ruxtest::start_toolkit();
    ilvochar **files = rux_rc_get_default_files();
    ASSERT_STREQ(files[0], "a");
    ASSERT_STREQ(files[1], "b");
    EXPECT_EQ(files[2], nullptr);

    // At most 127 files; the 128th is ignored.
    std::vector<std::string> names;
    for (int i = 0; i < 130; i++) names.push_back("f" + std::to_string(i));
    std::vector<ilvochar *> list;
    // The pointers are taken only after names has its final size. A later push_back could
    // reallocate the vector and move the short strings, leaving these pointers dangling.
    for (std::string &name : names) list.push_back(name.data());
    // No count is passed along, so the null entry is what ends the list.
    list.push_back(nullptr);
    rux_rc_set_default_files(list.data());
    files = rux_rc_get_default_files();
    int count = 0;
    while (files[count]) count++;
    // Of f0 to f129 the first 127 are kept, which puts f126 at index 126 and drops f127, f128 and
    // f129.
    EXPECT_EQ(count, 127);
    EXPECT_STREQ(files[126], "f126");
    // The list is already full, so the added name is dropped and index 127 still holds the
    // terminating null.
    rux_rc_add_default_file("more");
    EXPECT_EQ(files[127], nullptr);
  });
}

TEST(RcFiles, DefaultFilesWithoutTheEnvironment) {
  ruxtest::in_child([] {
    // Without the variable the list is the system-wide file followed by .ruxrc in HOME, so HOME
    // must also be set before the start.
    unsetenv("RUX_RC_FILES");
    setenv("HOME", "/tmp/ruxrc-home", 1);
    ruxtest::start_toolkit();
    ilvochar **files = rux_rc_get_default_files();
    ASSERT_STREQ(files[0], "/XFree86/lib/X11/rux/ruxrc");
    ASSERT_STREQ(files[1], "/tmp/ruxrc-home/.ruxrc");
    EXPECT_EQ(files[2], nullptr);

    // The prefix is changed after the start and still takes effect, so it is looked up when the
    // directory is asked for. Only the theme directory follows it; the module directory keeps its
    // built-in prefix while RUX_EXE_PREFIX is unset.
    setenv("RUX_DATA_PREFIX", "/opt/rux", 1);
    unsetenv("RUX_EXE_PREFIX");
    ilvochar *theme_dir = rux_rc_get_theme_dir();
    ilvochar *module_dir = rux_rc_get_module_dir();
    EXPECT_STREQ(theme_dir, "/opt/rux/share/themes");
    EXPECT_STREQ(module_dir, "/XFree86/lib/rux/themes/engines");
    // Both directory names are allocated for the caller, who frees them.
    ilvo_free(theme_dir);
    ilvo_free(module_dir);
  });
}

// Each variant binds its own key in one set, so the set's entries, newest
// first, tell the order in which the files were read.
TEST(RcFiles, LocaleVariantsAreReadShortestFirst) {
  ruxtest::in_child([] {
    std::string dir = make_dir();
    std::string base = dir + "/rc";
    write_file(base + ".C", "binding \"order\" { bind \"a\" { } }");
    write_file(base + ".C.UTF-8", "binding \"order\" { bind \"b\" { } }");
    write_file(base, "binding \"order\" { bind \"c\" { } }");
    setenv("RUX_RC_FILES", base.c_str(), 1);
    // The locale must be in place before the toolkit starts, since that is when the variants are
    // chosen. "C.UTF-8" yields two suffixes, ".C" and ".C.UTF-8".
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    ruxtest::start_toolkit();
    // Read from the back, the list says that ".C" bound a first, ".C.UTF-8" bound b next, and the
    // plain file bound c last.
    EXPECT_EQ(bound_keys("order"), (std::vector<ilvouint>{XK_c, XK_b, XK_a}));
  });
}

TEST(RcFiles, RelativeNamesAndThePixmapPath) {
  ruxtest::in_child([] {
    // Naming a file that does not exist keeps the machine's own resource files out of the test.
    setenv("RUX_RC_FILES", "/nonexistent/ruxrc", 1);
    ruxtest::start_toolkit();
    std::string dir = make_dir();
    write_file(dir + "/pic.xpm", "/* XPM */\n");
    write_file(dir + "/rel.rc",
               "style \"p\" { bg_pixmap[NORMAL] = \"pic.xpm\" bg_pixmap[ACTIVE] = \"nope.xpm\" }\n"
               "widget \"p\" style \"p\"\n");
    // "rel.rc" is given without a directory and its text sets no pixmap_path, so the test depends
    // on the working directory being the one just filled.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ruxtest::LogCapture log;
    rux_rc_parse("rel.rc");
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        "Unable to locate image file in pixmap_path: \"nope.xpm\" line 1"))
        << log.dump();
    RuxWidget *widget = named_widget("p");
    RuxStyle *style = rux_rc_get_style(widget);
    ASSERT_NE(style, nullptr);
    // The rc style holds the path that was found, not the bare name from the file. realpath brings
    // it to one spelling before it is compared.
    const char *found = style->rc_style->bg_pixmap_name[RUX_STATE_NORMAL];
    ASSERT_NE(found, nullptr);
    char *real = realpath(found, nullptr);
    EXPECT_EQ(std::string(real ? real : ""), dir + "/pic.xpm");
    free(real);
    // A picture that is not found costs a warning and leaves its state without a name; the rest of
    // the style stays in force.
    EXPECT_EQ(style->rc_style->bg_pixmap_name[RUX_STATE_ACTIVE], nullptr);

    // The search can also be made outside a parse, with NULL as first argument. A hit is an
    // allocated string that the caller frees, a miss is null.
    char *path = rux_rc_find_pixmap_in_path(NULL, "pic.xpm");
    EXPECT_NE(path, nullptr);
    ilvo_free(path);
    EXPECT_EQ(rux_rc_find_pixmap_in_path(NULL, "nope.xpm"), nullptr);
    EXPECT_TRUE(
        log.has(ILVO_LOG_LEVEL_WARNING, "Unable to locate image file in pixmap_path: \"nope.xpm\""));
    discard(widget);
  });
}

TEST(RcFiles, IncludesThatComeBackAreSkipped) {
  ruxtest::in_child([] {
    setenv("RUX_RC_FILES", "/nonexistent/ruxrc", 1);
    ruxtest::start_toolkit();
    std::string dir = make_dir();
    write_file(dir + "/self.rc", "include \"" + dir + "/self.rc\"\nstyle \"self\" { }\n");
    write_file(dir + "/a.rc", "include \"" + dir + "/b.rc\"\nstyle \"a\" { }\n");
    // The "/./" spells the path to a.rc differently, so comparing the names as written would not
    // notice that the file is already being read.
    write_file(dir + "/b.rc", "include \"" + dir + "/./a.rc\"\nstyle \"b\" { }\n");
    ruxtest::LogCapture log;
    rux_rc_parse((dir + "/self.rc").c_str());
    rux_rc_parse((dir + "/a.rc").c_str());
    // One warning comes from self.rc including itself. The other comes from b.rc, read from within
    // a.rc, asking for a.rc again; the first include of b.rc gives none.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 2u) << log.dump();
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "includes itself")) << log.dump();
    // Everything but the repeated include was read.
    rux_rc_parse_string(
        "widget \"s\" style \"self\" widget \"s\" style \"a\" widget \"s\" style \"b\"");
    // The count staying at 2 shows that all three style names were known, so each file was read on
    // past its include.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_WARNING), 2u) << log.dump();
  });
}

// A FIFO would block the reader and a device would never end: only
// regular files are read, and the rest of the input goes on.
TEST(RcFiles, OnlyRegularFilesAreRead) {
  ruxtest::in_child([] {
    std::string dir = make_dir();
    std::string fifo = dir + "/fifo.rc";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir + "/fifo.xpm").c_str(), 0600), 0);
    // The FIFO is also the default file, so the start itself has to get past it. Opening a FIFO
    // for reading normally waits for a writer, and none ever comes here.
    setenv("RUX_RC_FILES", fifo.c_str(), 1);
    ruxtest::start_toolkit();
    ruxtest::LogCapture log;
    rux_rc_parse(fifo.c_str());
    rux_rc_parse("/dev/zero");
    std::string text = "pixmap_path \"" + dir +
                       "\"\n"
                       "include \"/dev/zero\"\n"
                       "include \"" + fifo +
                       "\"\n"
                       "style \"after\" { fg[NORMAL] = \"#fff\" bg_pixmap[NORMAL] = \"fifo.xpm\" }\n"
                       "widget \"after\" style \"after\"\n";
    rux_rc_parse_string(text.c_str());
    // The style stands on the fourth line of the text, after pixmap_path and the two includes. A
    // FIFO found on the pixmap path counts as not found.
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "\"fifo.xpm\" line 4")) << log.dump();
    RuxWidget *widget = named_widget("after");
    EXPECT_EQ(fg_red(widget), 65535);
    discard(widget);
  });
}

TEST(RcFiles, ReparseReadsChangedFilesAgain) {
  ruxtest::in_child([] {
    std::string dir = make_dir();
    std::string default_file = dir + "/default.rc";
    write_file(default_file, "style \"d\" { fg[NORMAL] = \"#100\" }\nwidget \"d\" style \"d\"\n");
    write_file(dir + "/given.rc", "style \"g\" { fg[NORMAL] = \"#200\" }\nwidget \"g\" style \"g\"\n");
    setenv("RUX_RC_FILES", default_file.c_str(), 1);
    ruxtest::start_toolkit();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    rux_rc_parse("given.rc");
    RuxWidget *d = named_widget("d");
    RuxWidget *g = named_widget("g");
    RuxStyle *before = rux_rc_get_style(d);
    ASSERT_NE(before, nullptr);
    // The extra reference keeps the old style alive, so its address cannot be reused for a new
    // style and the pointer comparisons below stay meaningful.
    rux_style_ref(before);
    // A single hex digit is repeated to fill 16 bits: the 2 of "#200" becomes 0x2222.
    EXPECT_EQ(fg_red(g), 0x2222);

    // With no file changed nothing is re-read, and the widget keeps the very same style object.
    EXPECT_FALSE(rux_rc_reparse_all());
    EXPECT_EQ(rux_rc_get_style(d), before);

    // A change of directory does not hide the relative file's changes.
    ASSERT_EQ(chdir("/"), 0);
    // The rewrite uses the absolute path, while the parser was given only "given.rc" and the
    // working directory is now "/".
    write_file(dir + "/given.rc", "style \"g\" { fg[NORMAL] = \"#300\" }\nwidget \"g\" style \"g\"\n");
    touch_later(dir + "/given.rc");
    EXPECT_TRUE(rux_rc_reparse_all());
    EXPECT_EQ(fg_red(g), 0x3333);
    EXPECT_EQ(fg_red(d), 0x1111);
    // One changed file causes all of them to be read again. default.rc did not change, so the
    // colour of d is still 0x1111, but its style is a new object.
    EXPECT_NE(rux_rc_get_style(d), before);
    // The new modification time was recorded by the re-read, so a second call finds nothing to do.
    EXPECT_FALSE(rux_rc_reparse_all());
    rux_style_unref(before);
    discard(d);
    discard(g);
  });
}

TEST(RcFiles, SyntaxErrorsNameTheFileAndLine) {
  ruxtest::in_child([] {
    setenv("RUX_RC_FILES", "/nonexistent/ruxrc", 1);
    ruxtest::start_toolkit();
    std::string dir = make_dir();
    write_file(dir + "/bad.rc", "style \"ok\" { }\n\nstyle \"bad\" { fg[NORMAL] = red }\n");
    ruxtest::LogCapture log;
    rux_rc_parse((dir + "/bad.rc").c_str());
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING,
                        dir + "/bad.rc:3: error: unexpected identifier `red', expected string "
                              "constant"))
        << log.dump();
    // A syntax error in a file is reported as a warning and nothing more severe.
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL) + log.count(ILVO_LOG_LEVEL_ERROR), 0u);
  });
}

// One entry for each loader call. The recorder is a plain function with no data argument, so what
// it records lives at namespace scope.
std::vector<std::string> loads;
// Every pixmap the loader made, each with a reference of the test's own,
// so that a pixmap above one reference is still held by someone else.
std::vector<NoxPixmap *> made;

NoxPixmap *record_load(NoxWindow *window, NoxColormap *colormap, NoxBitmap **mask,
                       NoxColor *transparent, const ilvochar *filename) {
  // The entry is the bare file name only when a colormap and a transparent colour came in and
  // neither window nor mask did. Any other combination adds a suffix beginning with a space.
  loads.push_back(std::string(filename) + (window || mask ? " window/mask" : "") +
                  (colormap && transparent ? "" : " no colormap"));
  NoxPixmap *pixmap = nox_pixmap_new(NULL, 2, 2, nox_visual_get_system()->depth);
  // The reference from nox_pixmap_new goes to the caller and the added one stays in made. It is
  // never dropped, so no recorded address is reused and pointers can be compared between loads.
  made.push_back(nox_pixmap_ref(pixmap));
  return pixmap;
}

// The count is read from the library's private record, which pixmaps share with windows.
int refs(NoxPixmap *pixmap) { return nox_window_private(pixmap)->ref_count; }

// The loader's pixmaps that something besides the test still holds.
size_t held_pixmaps() {
  size_t held = 0;
  for (NoxPixmap *pixmap : made) held += refs(pixmap) > 1;
  return held;
}

// The mask bit goes with the colormap; without one the field is null and is not announced as set.
NoxWindow *plain_window(NoxColormap *colormap = nullptr) {
  NoxWindowAttr attributes{};
  attributes.width = 10;
  attributes.height = 10;
  attributes.wclass = NOX_INPUT_OUTPUT;
  attributes.window_type = NOX_WINDOW_TOPLEVEL;
  attributes.colormap = colormap;
  return nox_window_new(NULL, &attributes, colormap ? NOX_WA_COLORMAP : 0);
}

TEST(RcFiles, ImagesGoThroughTheLoader) {
  ruxtest::in_child([] {
    setenv("RUX_RC_FILES", "/nonexistent/ruxrc", 1);
    ruxtest::start_toolkit();
    NoxColormap *colormap = nox_colormap_get_system();
    NoxColor transparent{0, 1, 2, 3};
    rux_rc_set_image_loader(record_load);
    // The "<parent>" name is answered with the marker without asking the loader, which is why
    // loads holds just one entry below.
    EXPECT_EQ(rux_rc_load_image(colormap, &transparent, "<parent>"), RUX_PARENT_RELATIVE_BG);
    NoxPixmap *direct = rux_rc_load_image(colormap, &transparent, "/some/pic.xpm");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(direct, made[0]);
    EXPECT_EQ(loads, std::vector<std::string>{"/some/pic.xpm"});
    // This gives back the caller's reference; the one in made remains.
    nox_pixmap_unref(direct);

    // Realising a style loads the pixmaps its rc style names, with the
    // state's background as the transparent colour.
    std::string dir = make_dir();
    // The recorder never opens the file, but the file must exist for the search along pixmap_path
    // to find it.
    write_file(dir + "/bg.xpm", "/* XPM */\n");
    std::string text = "pixmap_path \"" + dir +
                       "\"\n"
                       "style \"pics\" { bg_pixmap[NORMAL] = \"<parent>\" "
                       "bg_pixmap[ACTIVE] = \"bg.xpm\" }\n"
                       "widget \"pics\" style \"pics\"\n";
    rux_rc_parse_string(text.c_str());
    RuxWidget *widget = named_widget("pics");
    RuxStyle *style = rux_rc_get_style(widget);
    ASSERT_NE(style, nullptr);
    NoxWindow *window = plain_window();
    RuxStyle *attached = rux_style_attach(style, window);
    EXPECT_EQ(attached->bg_pixmap[RUX_STATE_NORMAL], RUX_PARENT_RELATIVE_BG);
    // One pixmap came from the direct call above and the second from this attach. The "<parent>"
    // state added none.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(attached->bg_pixmap[RUX_STATE_ACTIVE], made[1]);
    EXPECT_EQ(attached->bg_pixmap[RUX_STATE_PRELIGHT], nullptr);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_NE(loads[1].find("/bg.xpm"), std::string::npos) << loads[1];
    // No space means no suffix, so the style passed a colormap and a transparent colour but no
    // window or mask.
    EXPECT_EQ(loads[1].find(" "), std::string::npos) << loads[1];
    rux_style_detach(attached);
    nox_window_destroy(window);
    discard(widget);

    // NULL takes the recorder out again: the next call returns null and loads stays at 2.
    rux_rc_set_image_loader(NULL);
    EXPECT_EQ(rux_rc_load_image(colormap, &transparent, "/nonexistent.xpm"), nullptr);
    EXPECT_EQ(loads.size(), 2u);
  });
}

// Each realisation loads the rc style's pixmaps anew; the last detach of
// that record gives them back, whichever record of the family it is, and
// leaves the parent-relative marker and an application's own pixmap alone.
TEST(RcFiles, UnrealisingGivesBackTheLoadedPixmaps) {
  ruxtest::in_child([] {
    setenv("RUX_RC_FILES", "/nonexistent/ruxrc", 1);
    ruxtest::start_toolkit();
    rux_rc_set_image_loader(record_load);
    std::string dir = make_dir();
    write_file(dir + "/bg.xpm", "/* XPM */\n");
    std::string text = "pixmap_path \"" + dir +
                       "\"\n"
                       "style \"pics\" { bg_pixmap[NORMAL] = \"<parent>\" "
                       "bg_pixmap[ACTIVE] = \"bg.xpm\" }\n"
                       "widget \"pics\" style \"pics\"\n";
    rux_rc_parse_string(text.c_str());
    RuxWidget *widget = named_widget("pics");
    RuxStyle *style = rux_rc_get_style(widget);
    ASSERT_NE(style, nullptr);
    NoxWindow *window = plain_window();

    for (int cycle = 0; cycle < 3; cycle++) {
      SCOPED_TRACE(cycle);
      RuxStyle *attached = rux_style_attach(style, window);
      // A style that is not realised is attached in place, without a copy, so each turn runs on
      // the same record.
      ASSERT_EQ(attached, style);
      ASSERT_EQ(made.size(), size_t(cycle + 1));
      EXPECT_EQ(attached->bg_pixmap[RUX_STATE_ACTIVE], made.back());
      // After the third attach made has 3 entries, yet only the newest is above one reference,
      // because the earlier detaches released theirs.
      EXPECT_EQ(held_pixmaps(), 1u);
      rux_style_detach(attached);
      EXPECT_EQ(held_pixmaps(), 0u);
      EXPECT_EQ(style->bg_pixmap[RUX_STATE_ACTIVE], nullptr);
      // The marker is not a real pixmap and has no count to lower, so it stays while the loaded
      // pixmap's slot is cleared.
      EXPECT_EQ(style->bg_pixmap[RUX_STATE_NORMAL], RUX_PARENT_RELATIVE_BG);
    }

    // A window of another colour map gets a copy, which loads and gives
    // back its own pixmap.
    NoxColormap *own = nox_colormap_new(nox_visual_get_system(), FALSE);
    NoxWindow *other = plain_window(own);
    RuxStyle *first = rux_style_attach(style, window);
    // The style is still attached to the first window here, so the other colormap cannot take over
    // the same record.
    RuxStyle *copy = rux_style_attach(style, other);
    ASSERT_NE(copy, first);
    EXPECT_NE(copy->bg_pixmap[RUX_STATE_ACTIVE], first->bg_pixmap[RUX_STATE_ACTIVE]);
    EXPECT_EQ(held_pixmaps(), 2u);
    NoxPixmap *own_pixmap = nox_pixmap_new(NULL, 2, 2, nox_visual_get_system()->depth);
    // The pixmap is stored without an extra reference, in a state for which the rc style names no
    // picture. A detach that released every slot would free it.
    first->bg_pixmap[RUX_STATE_PRELIGHT] = own_pixmap;
    rux_style_detach(first);
    // Detaching the first record gives back its own pixmap only. The copy's pixmap keeps two
    // references, one in made and one held by the copy.
    EXPECT_EQ(held_pixmaps(), 1u);
    EXPECT_EQ(refs(copy->bg_pixmap[RUX_STATE_ACTIVE]), 2);
    EXPECT_EQ(first->bg_pixmap[RUX_STATE_PRELIGHT], own_pixmap);
    EXPECT_EQ(refs(own_pixmap), 1);
    // The slot is emptied before the last reference goes, so the style is not left pointing at a
    // freed pixmap.
    first->bg_pixmap[RUX_STATE_PRELIGHT] = nullptr;
    nox_pixmap_unref(own_pixmap);
    rux_style_detach(copy);
    EXPECT_EQ(held_pixmaps(), 0u);

    // The window goes before the colormap it was created with, and both go after the detach.
    nox_window_destroy(other);
    nox_colormap_unref(own);
    nox_window_destroy(window);
    discard(widget);
    rux_rc_set_image_loader(NULL);
  });
}

}  // namespace
