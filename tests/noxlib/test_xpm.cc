// The XPM reader, from arrays and from files: pixels and masks read back
// from the server, the colour notations of the c key, short rows,
// and tables of malformed, truncated and oversized input that must give
// NULL with a warning and leave nothing behind.  On a pseudo-colour
// server the colour cells a picture holds go back with its pixmap.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "layer_child.h"
#include "support/logcapture.h"
#include "support/xserver.h"
#include "test_draw_pixels.h"

// Checks the XPM reader by giving it small pictures whose every pixel is known and comparing what
// the server holds with literal values. Each test runs its reads in a body passed to in_child, and
// that body starts the layer on a display before it calls the reader. Array and file reads come
// back as a Read, which holds the pixmap and mask until release drops them. Rejected input is
// judged by a NULL result and by the text caught in a LogCapture. The last test starts a server of
// its own, because it compares the use counts of colour cells before and after a read.
RUX_TEST_X_SERVER();

using namespace drawtest;
using noxtest::in_child;

namespace {

std::string display() { return ruxtest::XServerEnvironment::display(); }

// Without RUX_TEST_DATA the name is looked up in the current directory, so comments.xpm becomes
// ./comments.xpm. Nothing here checks that the file exists, which the missing-file check in Files
// relies on.
std::string data_file(const char *name) {
  const char *dir = std::getenv("RUX_TEST_DATA");
  return std::string(dir ? dir : ".") + "/" + name;
}

// A directory of its own for files a test writes.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/noxxpm-XXXXXX";
    // An empty path records that no directory was made; the destructor then removes nothing, and a
    // test can assert on it before writing.
    path_ = mkdtemp(pattern) ? pattern : "";
  }
  ~TempDir() {
    // Removes everything below the directory, so files from write and a FIFO made by hand need no
    // cleanup of their own.
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  std::string write(const std::string &name, const std::string &contents) const {
    std::string file = path_ + "/" + name;
    // Binary mode keeps bytes such as NUL as given. The temporary stream closes at the end of this
    // statement, so the contents are flushed before the path is returned.
    std::ofstream(file, std::ios::binary) << contents;
    return file;
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

// Takes the size from the drawable's private record and returns width times height values, row
// after row. It serves masks too, where each value is 0 or 1.
std::vector<ilvouint32> pixels_of(NoxPixmap *pixmap) {
  NoxWindowPrivate *p = nox_window_private(pixmap);
  return read_pixels(pixmap, p->width, p->height);
}

// An XPM picture in memory; the array ends with a NULL entry.
class XpmArray {
 public:
  XpmArray(std::initializer_list<std::string> strings) : strings_(strings) {
    // The pointers lead into strings_, so all strings must be in place before the first is taken.
    // A copied XpmArray would still point into the original's strings, which is why read_array
    // takes it by reference.
    for (std::string &s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  char **data() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char *> pointers_;
};

// Pixel values as 0xRRGGBB, the form the true-colour tests read back. Green doubles as the
// transparent colour, so a green pixel alone does not prove transparency; the mask has to settle
// it.
constexpr ilvouint32 kGreen = 0x00ff00, kRed = 0xff0000, kBlue = 0x0000ff, kWhite = 0xffffff;
// The pixel is filled in by hand instead of being allocated, which works only where a pixel value
// is the colour itself. The pseudo-colour test must allocate its transparent colour.
NoxColor green_transparent() { return NoxColor{kGreen, 0, 65535, 0}; }

// The reader's result, and what it handed back through the mask pointer.
struct Read {
  NoxPixmap *pixmap = nullptr;
  NoxBitmap *mask = nullptr;

  std::vector<ilvouint32> pixels() const { return pixels_of(pixmap); }
  std::vector<ilvouint32> mask_bits() const { return pixels_of(mask); }
  // Drops both references and clears the pointers, so a second call does nothing. Call it before
  // assigning a new result to the same Read, or the old pixmap and mask are lost while still
  // referenced.
  void release() {
    if (pixmap) nox_pixmap_unref(pixmap);
    if (mask) nox_bitmap_unref(mask);
    pixmap = mask = nullptr;
  }
};

// A stand-in that shows whether the mask pointer was written.
NoxBitmap *const kUntouched = reinterpret_cast<NoxBitmap *>(0x1);

// A null transparent means green here, not the absence of a transparent colour; a test that wants
// none calls the reader directly. The root serves as the window, because a call with neither
// window nor colormap logs a warning.
Read read_array(XpmArray &xpm, NoxColor *transparent = nullptr) {
  Read r;
  NoxColor colour = green_transparent();
  r.pixmap = nox_pixmap_create_from_xpm_d(nox_window_handle(&nox_root_parent), &r.mask,
                                          transparent ? transparent : &colour, xpm.data());
  return r;
}

// Both members start out null, so after a failed read a null mask shows that the reader stored no
// bitmap there.
Read read_file(const std::string &file) {
  Read r;
  NoxColor colour = green_transparent();
  r.pixmap =
      nox_pixmap_create_from_xpm(nox_window_handle(&nox_root_parent), &r.mask, &colour, file.c_str());
  return r;
}

TEST(Xpm, TransparencyAndMask) {
  in_child([] {
    noxtest::start_layer(display());
    // The header reads width 2, height 1, 2 colours, 1 character a pixel. The colour strings
    // follow, then the rows: in ".#" the first pixel is None and the second red.
    XpmArray xpm{"2 1 2 1", ". c None", "# c #FF0000", ".#"};
    Read r = read_array(xpm);
    ASSERT_NE(r.pixmap, nullptr);
    ASSERT_NE(r.mask, nullptr);
    EXPECT_EQ(nox_window_private(r.pixmap)->width, 2);
    EXPECT_EQ(nox_window_private(r.pixmap)->window_type, NOX_WINDOW_PIXMAP);
    EXPECT_EQ(r.pixels(), (std::vector<ilvouint32>{kGreen, kRed}));
    // A mask bit is 0 where the picture is transparent and 1 where it is drawn.
    EXPECT_EQ(r.mask_bits(), (std::vector<ilvouint32>{0, 1}));
    r.release();

    // Without a transparent colour, white; without a mask pointer, no mask.
    ruxtest::LogCapture log;
    NoxPixmap *plain = nox_pixmap_create_from_xpm_d(NULL, NULL, NULL, xpm.data());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(pixels_of(plain), (std::vector<ilvouint32>{kWhite, kRed}));
    nox_pixmap_unref(plain);
  });
}

struct SpecCase {
  const char *line;      // the colour string, its first character naming it
  ilvouint32 expected;   // kGreen (the transparent colour) when transparent
};

// All notations share one picture of a single row, so pixel i is the result of case i. Every case
// needs a first character of its own, since a repeated one would override the earlier colour.
TEST(Xpm, ColourNotations) {
  const std::string long_word(200, 'x');
  const SpecCase cases[] = {
      {"a c #00ff00 s green", kGreen},
      {"b c light grey m white", 0xd3d3d3},
      {"c c red", kRed},
      {"d m white c blue", kBlue},
      // The key is a word of its own: the c ending "magic" is not it.
      {"e s magic c yellow", 0xffff00},
      {"f c #0000ffzz", kBlue},
      {"g c", kGreen},
      {"h\tc\tnavy", 0x000080},
      {"i c gray50 g4 white", 0x7f7f7f},
      {"j c No Such Colour", kGreen},
      {"k c None", kGreen},
      {"l", kGreen},
      {"m cyan", kGreen},
      {"n c dark slate gray", 0x2f4f4f},
      {"o   c   dark   slate   gray   m   black", 0x2f4f4f},
  };
  const size_t n = sizeof cases / sizeof cases[0];
  // The one extra colour and pixel are for the overlong name added below: 15 cases give the header
  // "16 1 16 1".
  std::vector<std::string> strings = {std::to_string(n + 1) + " 1 " + std::to_string(n + 1) + " 1"};
  std::string row;
  for (const SpecCase &c : cases) {
    strings.push_back(c.line);
    row += c.line[0];
  }
  // A name too long for any colour is cut, and then unknown.
  strings.push_back("p c " + long_word);
  row += 'p';
  strings.push_back(row);
  in_child([&] {
    noxtest::start_layer(display());
    std::vector<char *> data;
    // Pointers are taken only now that strings has stopped growing; a later push_back could move
    // the strings and leave them dangling.
    for (std::string &s : strings) data.push_back(s.data());
    data.push_back(nullptr);
    NoxColor transparent = green_transparent();
    NoxBitmap *mask = nullptr;
    NoxPixmap *pixmap = nox_pixmap_create_from_xpm_d(NULL, &mask, &transparent, data.data());
    ASSERT_NE(pixmap, nullptr);
    std::vector<ilvouint32> pixels = pixels_of(pixmap), bits = pixels_of(mask);
    for (size_t i = 0; i < n; i++) {
      EXPECT_EQ(pixels[i], cases[i].expected) << cases[i].line;
      // Case a is truly green and the failed names are green by substitution, so their pixels are
      // equal. Only the mask tells them apart: 1 for a, 0 for a case like "g c".
      bool transparent_expected = cases[i].expected == kGreen && cases[i].line[0] != 'a';
      EXPECT_EQ(bits[i], transparent_expected ? 0u : 1u) << cases[i].line;
    }
    EXPECT_EQ(pixels[n], kGreen);
    EXPECT_EQ(bits[n], 0u);
    nox_pixmap_unref(pixmap);
    nox_bitmap_unref(mask);
  });
}

TEST(Xpm, PixelLookup) {
  in_child([] {
    noxtest::start_layer(display());
    // Characters that name no colour take colour 0.
    XpmArray unknown{"3 1 2 1", "a c #ff0000", "b c #00ff00", "azb"};
    Read r = read_array(unknown);
    EXPECT_EQ(r.pixels(), (std::vector<ilvouint32>{kRed, kRed, kGreen}));
    // The unknown z borrows colour 0 in the mask as well, so it counts as drawn, not transparent.
    EXPECT_EQ(r.mask_bits(), (std::vector<ilvouint32>{1, 1, 1}));
    r.release();

    // A later colour of the same characters wins; colour 0 stays the
    // fallback.
    XpmArray twice{"2 1 2 1", "a c #ff0000", "a c #0000ff", "az"};
    r = read_array(twice);
    EXPECT_EQ(r.pixels(), (std::vector<ilvouint32>{kBlue, kRed}));
    r.release();

    // Two characters a pixel; a row longer than needed is fine.
    XpmArray pairs{"3 1 2 2", "ab c #ff0000", "ba c #0000ff", "abbaabextra"};
    r = read_array(pairs);
    EXPECT_EQ(r.pixels(), (std::vector<ilvouint32>{kRed, kBlue, kRed}));
    r.release();

    // 31 characters a pixel is the most; a colour string shorter than
    // that is named by what it has.
    std::string name(31, 'q');
    // The row is 62 characters: 31 q, which match the first colour, then 31 z, which match none
    // and fall back to colour 0, so both pixels are blue. If the short "q" were taken for the full
    // name, the first pixel would be transparent, as that string gives no colour.
    XpmArray widest{"2 1 2 31", name + " c #0000ff", "q", name + std::string(31, 'z')};
    r = read_array(widest);
    ASSERT_NE(r.pixmap, nullptr);
    EXPECT_EQ(r.pixels(), (std::vector<ilvouint32>{kBlue, kBlue}));
    r.release();

    // Without colours every pixel is transparent.
    XpmArray colourless{"2 1 0 1", "ab"};
    // With no colour 0 to fall back on, the mask is 0 here, where an unknown character in a
    // picture with colours gave 1.
    r = read_array(colourless);
    ASSERT_NE(r.pixmap, nullptr);
    EXPECT_EQ(r.pixels(), (std::vector<ilvouint32>{kGreen, kGreen}));
    EXPECT_EQ(r.mask_bits(), (std::vector<ilvouint32>{0, 0}));
    r.release();
  });
}

TEST(Xpm, ShortAndMissingRowsAreTransparent) {
  in_child([] {
    noxtest::start_layer(display());
    const ilvouint32 Y = 0xffff00, G = kGreen, B = kBlue;
    XpmArray xpm{"2 3 2 1", "x c #0000ff", "o c #ffff00", "xo", "x", "ox"};
    Read r = read_array(xpm);
    ASSERT_NE(r.pixmap, nullptr);
    // The middle row "x" has one of its two pixels and is dropped whole: the result is G, G and
    // not B, G.
    EXPECT_EQ(r.pixels(), (std::vector<ilvouint32>{B, Y, G, G, Y, B}));
    EXPECT_EQ(r.mask_bits(), (std::vector<ilvouint32>{1, 1, 0, 0, 1, 1}));
    r.release();

    // The header wants two characters a pixel, the rows have one.
    XpmArray narrow{"2 1 1 2", "xx c #0000ff", "xx"};
    r = read_array(narrow);
    ASSERT_NE(r.pixmap, nullptr);
    EXPECT_EQ(r.pixels(), (std::vector<ilvouint32>{G, G}));
    EXPECT_EQ(r.mask_bits(), (std::vector<ilvouint32>{0, 0}));
    r.release();

    // Rows missing at the end of the array.
    XpmArray cut{"1 3 1 1", "x c #0000ff", "x"};
    // The NULL entry ends the picture after one row of three. Missing rows are tolerated, while
    // missing colours make the reader refuse the picture, as the malformed arrays show.
    r = read_array(cut);
    ASSERT_NE(r.pixmap, nullptr);
    EXPECT_EQ(r.pixels(), (std::vector<ilvouint32>{B, G, G}));
    r.release();
  });
}

struct BadCase {
  std::vector<std::string> strings;
  const char *warning;
};

// Each entry fails at a different point. "2 1" lacks two of the four numbers; 99999999999 does not
// fit a 32-bit integer, so it counts as malformed and not as out of range; 32767 x 32767 is
// refused although 32768 is the smallest oversized side tried, so the two sides also matter
// together.
TEST(Xpm, MalformedArraysAreRejected) {
  const BadCase cases[] = {
      {{}, "XPM data has no header"},
      {{"2 1"}, "XPM header is malformed"},
      {{"two one 1 1", "a c red", "aa"}, "XPM header is malformed"},
      {{"2 1 -1 1", "aa"}, "XPM header is malformed"},
      {{"2 1 1 0", "a c red", "aa"}, "XPM header is malformed"},
      {{"99999999999 1 1 1", "a c red", "a"}, "XPM header is malformed"},
      {{"1 1 1 32", "a c red", "a"}, "Pixmap has more than 31 characters per color\n"},
      {{"0 1 1 1", "a c red", ""}, "XPM picture size 0 x 1 is out of range"},
      {{"-5 1 1 1", "a c red", "a"}, "is out of range"},
      {{"40000 1 1 1", "a c red", "a"}, "is out of range"},
      {{"1 32768 1 1", "a c red", "a"}, "is out of range"},
      {{"32767 32767 1 1", "a c red", "a"}, "XPM picture size 32767 x 32767 is out of range"},
      {{"2 2 3 1", "a c red", "b c blue"}, "XPM data ends before its 3 colours"},
      {{"2 2 2147483647 1", "a c red"}, "XPM data ends before its 2147483647 colours"},
  };
  in_child([&] {
    noxtest::start_layer(display());
    for (const BadCase &c : cases) {
      // The table is const and the reader takes char **, so each case works on its own copy.
      std::vector<std::string> strings = c.strings;
      std::vector<char *> data;
      for (std::string &s : strings) data.push_back(s.data());
      data.push_back(nullptr);
      // A fresh capture for each case keeps one case's warning from satisfying the next.
      ruxtest::LogCapture log;
      // Starting from a non-null marker catches a reader that stores NULL on failure; the caller's
      // variable must stay as it was.
      NoxBitmap *mask = kUntouched;
      EXPECT_EQ(nox_pixmap_create_from_xpm_d(NULL, &mask, NULL, data.data()), nullptr)
          << c.warning;
      EXPECT_EQ(mask, kUntouched) << c.warning;
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, c.warning)) << log.dump();
    }
  });
}

TEST(Xpm, Files) {
  in_child([] {
    noxtest::start_layer(display());
    const ilvouint32 R = kRed, B = kBlue, G = kGreen;
    Read r = read_file(data_file("comments.xpm"));
    ASSERT_NE(r.pixmap, nullptr);
    EXPECT_EQ(r.pixels(), (std::vector<ilvouint32>{R, B, G, G, B, R}));
    EXPECT_EQ(r.mask_bits(), (std::vector<ilvouint32>{1, 1, 0, 0, 1, 1}));
    r.release();

    // Lime has the same value as the transparent G, so in the list below only the mask separates
    // them: the second pixel has bit 1, the fourth and fifth have 0.
    const ilvouint32 Grey = 0xd3d3d3, Lime = 0x00ff00, Navy = 0x000080;
    r = read_file(data_file("two_chars.xpm"));
    ASSERT_NE(r.pixmap, nullptr);
    EXPECT_EQ(r.pixels(), (std::vector<ilvouint32>{Grey, Lime, Navy, G, G, Navy, Lime, Grey,
                                                   Grey, Grey, Grey, Grey}));
    EXPECT_EQ(r.mask_bits(), (std::vector<ilvouint32>{1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1}));
    r.release();

    r = read_file(data_file("short_rows.xpm"));
    ASSERT_NE(r.pixmap, nullptr);
    // The same pixels as the 2 by 3 picture in ShortAndMissingRowsAreTransparent, so files and
    // arrays treat a short row alike.
    EXPECT_EQ(r.pixels(), (std::vector<ilvouint32>{B, 0xffff00, G, G, 0xffff00, B}));
    r.release();

    ruxtest::LogCapture log;
    NoxColor transparent = green_transparent();
    // A path that does not exist gives NULL silently, unlike one that exists but is not a regular
    // file, which is warned about.
    EXPECT_EQ(nox_pixmap_create_from_xpm(NULL, NULL, &transparent,
                                         data_file("no-such-file.xpm").c_str()),
              nullptr);
    EXPECT_EQ(log.entries().size(), 0u) << "a missing file is no message: " << log.dump();
  });
}

TEST(Xpm, MalformedFilesAreRejected) {
  // Declared outside the child's body, so the directory and its files outlast every read made
  // there.
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // The last string has 1048577 characters, one more than the limit named in the expected warning.
  const std::string overlong =
      "/* XPM */ static char *x[] = {\n\"1 1 1 1\",\n\"a c red\",\n\"" +
      std::string((1 << 20) + 1, 'a') + "\"};\n";
  struct FileCase {
    std::string file;
    const char *warning;
  };
  // The binary entry passes its length of 9 explicitly, because the NUL inside the literal would
  // otherwise end the string early. The last entry hands the reader the directory itself.
  const FileCase cases[] = {
      {data_file("truncated_colours.xpm"), "XPM data ends before its 3 colours"},
      {data_file("no_marker.xpm"), "XPM data has no header"},
      {data_file("unterminated_comment.xpm"), "XPM data ends before its 1 colours"},
      {data_file("unterminated_string.xpm"), "XPM data has no header"},
      {data_file("huge_header.xpm"), "is out of range"},
      {dir.write("overlong.xpm", overlong), "XPM data has a string longer than 1048576"},
      {dir.write("empty.xpm", ""), "XPM data has no header"},
      {dir.write("binary.xpm", std::string("XPM {\"\0\1\2", 9)), "XPM data has no header"},
      {dir.path(), "is not a regular file"},
  };
  std::string fifo = dir.path() + "/fifo.xpm";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  in_child([&] {
    noxtest::start_layer(display());
    for (const FileCase &c : cases) {
      ruxtest::LogCapture log;
      Read r = read_file(c.file);
      EXPECT_EQ(r.pixmap, nullptr) << c.file;
      EXPECT_EQ(r.mask, nullptr) << c.file;
      EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, c.warning)) << c.file << "\n" << log.dump();
    }
    // A FIFO with no writer would block a plain open: it is refused.
    ruxtest::LogCapture log;
    EXPECT_EQ(read_file(fifo).pixmap, nullptr);
    EXPECT_TRUE(log.has(ILVO_LOG_LEVEL_WARNING, "is not a regular file")) << log.dump();
  });
}

TEST(Xpm, WindowAndColourMap) {
  in_child([] {
    noxtest::start_layer(display());
    XpmArray xpm{"1 1 1 1", "a c #0000ff", "a"};
    {
      ruxtest::LogCapture log;
      // With neither window nor colormap the reader warns but still makes the pixmap.
      NoxPixmap *p = nox_pixmap_create_from_xpm_d(NULL, NULL, NULL, xpm.data());
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(
          log.has(ILVO_LOG_LEVEL_WARNING, "Creating pixmap from xpm with NULL window and colormap"));
      nox_pixmap_unref(p);
    }
    {
      ruxtest::LogCapture log;
      // A colormap alone is enough: the window may be NULL and nothing is logged.
      NoxPixmap *p = nox_pixmap_colormap_create_from_xpm_d(NULL, nox_colormap_get_system(), NULL,
                                                           NULL, xpm.data());
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(pixels_of(p), (std::vector<ilvouint32>{kBlue}));
      EXPECT_EQ(log.entries().size(), 0u) << log.dump();
      // True-colour pictures keep no colour record.
      EXPECT_EQ(ilvo_dataset_get_data(nox_window_private(p), "nox-xpm"), nullptr);
      nox_pixmap_unref(p);
    }
    NoxWindow *window = new_window(3, 3);
    NoxPixmap *p = nox_pixmap_create_from_xpm_d(window, NULL, NULL, xpm.data());
    ASSERT_NE(p, nullptr);
    nox_pixmap_unref(p);
    nox_window_destroy(window);
    // The same call succeeded while the window lived; once it is destroyed the reader returns
    // NULL.
    EXPECT_EQ(nox_pixmap_create_from_xpm_d(window, NULL, NULL, xpm.data()), nullptr);
    // Capture starts after the destroyed-window call, so the two critical messages counted below
    // come from the NULL data and the NULL file name alone.
    ruxtest::LogCapture log;
    EXPECT_EQ(nox_pixmap_create_from_xpm_d(NULL, NULL, NULL, NULL), nullptr);
    EXPECT_EQ(nox_pixmap_create_from_xpm(NULL, NULL, NULL, NULL), nullptr);
    EXPECT_EQ(log.count(ILVO_LOG_LEVEL_CRITICAL), 2u) << log.dump();
  });
}

// Reads the count straight from the private record. The pixel is used as an index into info, so
// this suits only colormaps where a pixel is a cell number.
ilvouint cell_uses(NoxColormap *colormap, ilvouint32 pixel) {
  return reinterpret_cast<NoxColormapPrivate *>(colormap)->info[pixel].ref_count;
}

TEST(Xpm, PseudoColourCellsGoBackWithThePixmap) {
  ruxtest::XServer server(8);
  ASSERT_TRUE(server.running());
  in_child([&] {
    noxtest::start_layer(server.display());
    NoxColormap *colormap = nox_colormap_get_system();
    // The checks below depend on pixels being cell numbers, so the test stops here if the server
    // offers another kind of visual.
    ASSERT_EQ(nox_colormap_get_visual(colormap)->type, NOX_VISUAL_PSEUDO_COLOR);
    // Red twice, under two names: two uses of one cell.
    XpmArray xpm{"3 1 3 1", "r c #ff0000", "s c red", ". c None", "rs."};
    NoxColor transparent{0, 0, 0, 0};
    // This allocation and the one for red hold their cells for the whole test. The counts taken
    // next therefore include the test's own use, and the picture must return them to that level,
    // not to zero.
    ASSERT_TRUE(nox_color_alloc(colormap, &transparent));
    NoxColor red{0, 65535, 0, 0};
    ASSERT_TRUE(nox_color_alloc(colormap, &red));
    ilvouint red_before = cell_uses(colormap, red.pixel);
    ilvouint transparent_before = cell_uses(colormap, transparent.pixel);

    NoxPixmap *pixmap = nox_pixmap_colormap_create_from_xpm_d(NULL, colormap, NULL, &transparent,
                                                              xpm.data());
    ASSERT_NE(pixmap, nullptr);
    auto *record = static_cast<NoxXpmPixels *>(
        ilvo_dataset_get_data(nox_window_private(pixmap), "nox-xpm"));
    ASSERT_NE(record, nullptr);
    // Counts colour strings, not distinct cells: red under two names and None make 3.
    EXPECT_EQ(record->ncolors, 3);
    EXPECT_EQ(record->colormap, colormap);
    EXPECT_EQ(cell_uses(colormap, red.pixel), red_before + 2);
    // The None entry takes a use of the transparent colour's cell for the picture itself, besides
    // the one the test holds.
    EXPECT_EQ(cell_uses(colormap, transparent.pixel), transparent_before + 1);
    EXPECT_EQ(pixels_of(pixmap), (std::vector<ilvouint32>{red.pixel, red.pixel, transparent.pixel}));

    nox_pixmap_unref(pixmap);
    EXPECT_EQ(cell_uses(colormap, red.pixel), red_before);
    EXPECT_EQ(cell_uses(colormap, transparent.pixel), transparent_before);

    // A picture that cannot be read gives back what it took at once.
    ruxtest::LogCapture log;
    // The header promises three colours and two follow. Both are red, so a reader that kept them
    // would leave the count at red_before + 2.
    XpmArray cut{"2 1 3 1", "r c #ff0000", "s c red"};
    EXPECT_EQ(nox_pixmap_colormap_create_from_xpm_d(NULL, colormap, NULL, &transparent, cut.data()),
              nullptr);
    EXPECT_EQ(cell_uses(colormap, red.pixel), red_before);
  });
}

}  // namespace
