// Pixmaps and bitmaps, and the XPM reader.
//
// A pixmap is a window record of the pixmap type entered in the id table
// under its X id, so every drawing call takes it.  Pixmaps are never
// destroyed on their own: the last unref frees the X pixmap and the data
// attached to the record.
//
// The XPM reader pulls its strings from a source (an array in memory, or a
// file), in the order the format keeps them: the header with width,
// height, number of colours and characters per pixel, one string per
// colour, then one string per row.  Each colour is parsed from its c key
// and allocated in the colour map; a colour without a usable c key is the
// transparent one.  The pixels go into a client image, which is copied
// into the new pixmap; the mask, when asked for, is drawn as lines over
// the opaque runs of each row.
//
// Everything read is outside data: the header's numbers are bounded before
// any of them sizes anything, colours are kept as they arrive (never for
// the count the header claims), strings from a file are capped, and no
// string is read past its end.  A picture that cannot be read leaves no
// pixmap, no mask and no colour cells behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "noxlib/noxinternal.h"

namespace {

// ---------------------------------------------------------------------------
// Pixmap records

NoxPixmap *new_pixmap_record(Display *display, Pixmap xpixmap, ilvouint width,
                             ilvouint height) {
  auto *p = ilvo_new0(NoxWindowPrivate, 1);
  p->window_type = NOX_WINDOW_PIXMAP;
  p->xwindow = ilvouint32(xpixmap);
  p->xdisplay = display;
  p->width = ilvouint16(width);
  p->height = ilvouint16(height);
  p->ref_count = 1;
  nox_xid_table_insert(&p->xwindow, p);
  return nox_window_handle(p);
}

NoxWindow *window_or_root(NoxWindow *window) {
  return window ? window : nox_window_handle(&nox_root_parent);
}

// -1 is the depth of the window's visual; 0 when it has none.
ilvoint depth_for(NoxWindow *window, ilvoint depth) {
  if (depth != -1) return depth;
  NoxVisual *visual = nox_window_get_visual(window);
  return visual ? visual->depth : 0;
}

// The window a new pixmap goes with (the root for NULL), and the pixmap's
// depth; NULL when the window is destroyed or no depth fits.
NoxWindowPrivate *pixmap_home(NoxWindow *window, ilvoint *depth) {
  window = window_or_root(window);
  if (nox_window_destroyed(window)) return nullptr;
  *depth = depth_for(window, *depth);
  if (*depth <= 0) return nullptr;
  return nox_window_private(window);
}

// ---------------------------------------------------------------------------
// Colour records of pictures on grey-scale and pseudo-colour visuals

void free_xpm_pixels(ilvopointer data) {
  auto *record = static_cast<NoxXpmPixels *>(data);
  for (ilvoint i = 0; i < record->ncolors; i++) {
    NoxColor color{record->pixels[i], 0, 0, 0};
    nox_colormap_free_colors(record->colormap, &color, 1);
  }
  nox_colormap_unref(record->colormap);
  ilvo_free(record->pixels);
  ilvo_free(record);
}

NoxXpmPixels *new_xpm_pixels(NoxColormap *colormap, const std::vector<ilvouint32> &pixels) {
  auto *record = ilvo_new0(NoxXpmPixels, 1);
  record->ncolors = ilvoint(pixels.size());
  record->colormap = nox_colormap_ref(colormap);
  record->pixels = ilvo_new(ilvouint32, std::max<size_t>(pixels.size(), 1));
  std::copy(pixels.begin(), pixels.end(), record->pixels);
  return record;
}

// ---------------------------------------------------------------------------
// Sources of XPM strings

class XpmSource {
 public:
  enum Kind { HEADER = 0, COLOR = 1, ROW = 2 };
  virtual ~XpmSource() = default;
  // The next string of the kind, valid until the next call; NULL when
  // there is none.
  virtual const char *next(Kind kind) = 0;
  // Whether the source met data it refused to read on (an overlong
  // string); it then gives no more strings.
  virtual bool refused() const { return false; }
};

// The strings of an array in order; a NULL entry ends it.
class ArraySource : public XpmSource {
 public:
  explicit ArraySource(char **data) : data_(data) {}
  const char *next(Kind) override {
    const char *s = data_[index_];
    if (s) index_++;
    return s;
  }

 private:
  char **data_;
  size_t index_ = 0;
};

// The quoted strings of an XPM file: after the word XPM and the opening
// brace, each string between double quotes in turn.  Comments are passed
// over between the header and the colours; rows are taken as they come.
class FileSource : public XpmSource {
 public:
  // No row, colour or header of a picture within bounds comes near this.
  static constexpr size_t max_string = size_t(1) << 20;

  explicit FileSource(std::FILE *file) : file_(file) {}

  const char *next(Kind kind) override {
    if (refused_) return nullptr;
    switch (kind) {
      case HEADER:
        if (!find_word("XPM") || !skip_to('{') || !skip_to('"')) return nullptr;
        std::ungetc('"', file_);
        return quoted();
      case COLOR:
        if (!skip_to('"')) return nullptr;
        std::ungetc('"', file_);
        return quoted();
      case ROW:
        return quoted();
    }
    return nullptr;
  }

  bool refused() const override { return refused_; }

 private:
  // Whitespace-separated words until one is the word.
  bool find_word(std::string_view word) {
    std::string current;
    for (int c; (c = std::getc(file_)) != EOF;) {
      if (!std::isspace(c)) {
        if (current.size() <= word.size()) current += char(c);
        continue;
      }
      if (current == word) return true;
      current.clear();
    }
    return current == word;
  }

  // Characters up to and including the wanted one, whatever they are.
  bool pass_over_to(char wanted) {
    for (int c; (c = std::getc(file_)) != EOF;)
      if (c == wanted) return true;
    return false;
  }

  // Characters up to and including the wanted one, comments passed over.
  bool skip_to(char wanted) {
    for (int c; (c = std::getc(file_)) != EOF;) {
      if (c == wanted) return true;
      if (c == '/' && !skip_comment()) return false;
    }
    return false;
  }

  // After a '/': when a comment opens, everything up to its "*/".
  bool skip_comment() {
    int c = std::getc(file_);
    if (c != '*') {
      if (c != EOF) std::ungetc(c, file_);
      return true;
    }
    for (int previous = 0; (c = std::getc(file_)) != EOF; previous = c)
      if (previous == '*' && c == '/') return true;
    return false;
  }

  // Everything up to the next double quote is passed over; the string runs
  // to the following one.  There are no escapes.
  const char *quoted() {
    if (!pass_over_to('"')) return nullptr;
    buffer_.clear();
    int c;
    while ((c = std::getc(file_)) != EOF && c != '"') {
      if (buffer_.size() == max_string) {
        refused_ = true;
        return nullptr;
      }
      buffer_ += char(c);
    }
    return c == EOF ? nullptr : buffer_.c_str();
  }

  std::FILE *file_;
  std::string buffer_;
  bool refused_ = false;
};

// ---------------------------------------------------------------------------
// The reader

constexpr int max_chars_per_pixel = 31;
constexpr int max_side = 32767;
// 64 MiB of 32-bit pixels: the client image and the server's pixmap of a
// picture stay within reason whatever the header claims.
constexpr long max_pixels = 4096L * 4096L;
// The longest colour name the c key yields.
constexpr size_t max_spec = 119;

struct XpmHeader {
  int width, height, ncolors, chars_per_pixel;
};

// Four decimal integers, separated by whitespace; what follows them (a hot
// spot, an extension marker) does not count.
bool parse_numbers(const char *s, int (&numbers)[4]) {
  for (int &n : numbers) {
    char *end;
    errno = 0;
    long value = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    n = int(value);
    s = end;
  }
  return true;
}

bool read_header(XpmSource &source, XpmHeader *header) {
  const char *s = source.next(XpmSource::HEADER);
  if (!s) {
    ilvo_warning("XPM data has no header");
    return false;
  }
  int n[4];
  if (!parse_numbers(s, n) || n[2] < 0 || n[3] < 1) {
    ilvo_warning("XPM header is malformed");
    return false;
  }
  *header = {n[0], n[1], n[2], n[3]};
  if (header->chars_per_pixel > max_chars_per_pixel) {
    ilvo_warning("Pixmap has more than 31 characters per color\n");
    return false;
  }
  if (header->width < 1 || header->width > max_side || header->height < 1 ||
      header->height > max_side || long(header->width) * header->height > max_pixels) {
    ilvo_warning("XPM picture size %d x %d is out of range", header->width, header->height);
    return false;
  }
  return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The colour named by the c key of a colour string's colour part, or ""
// when there is none.  The key is a word of its own: the letter c between
// blanks (or at the start).  Its value is a "#" with the hexadecimal
// digits behind it, or the words up to the next key, joined with single
// spaces and cut to max_spec characters, so that multi-word names stay
// whole.
std::string color_spec(const char *part) {
  const char *p = part;
  while (*p && !(*p == 'c' && is_blank(p[1]) && (p == part || is_blank(p[-1])))) p++;
  if (!*p) return {};
  p++;
  while (is_blank(*p)) p++;
  if (*p == '#') {
    const char *end = p + 1;
    while (std::isxdigit(static_cast<unsigned char>(*end))) end++;
    return std::string(p, end);
  }
  std::string spec;
  while (*p && spec.size() < max_spec) {
    const char *end = p;
    while (*end && !is_blank(*end)) end++;
    std::string_view word(p, size_t(end - p));
    if (word == "s" || word == "m" || word == "g" || word == "g4") break;
    if (!spec.empty()) spec += ' ';
    spec.append(word.substr(0, max_spec - std::min(spec.size(), max_spec)));
    p = end;
    while (is_blank(*p)) p++;
  }
  spec.resize(std::min(spec.size(), max_spec));
  return spec;
}

struct NoxXpmEntry {
  std::string chars;
  NoxColor color;
  bool transparent;
};

// The colours of a picture, as they were read.
class XpmPalette {
 public:
  XpmPalette(NoxColormap *colormap, const NoxColor &transparent, bool keeps_cells)
      : colormap_(colormap), transparent_(transparent), keeps_cells_(keeps_cells) {}

  // A colour string: its first characters-per-pixel characters (fewer in
  // a shorter string) name it, the rest describes it.  A later colour of
  // the same characters replaces an earlier one.
  void add(const char *line, int chars_per_pixel) {
    size_t n = strnlen(line, size_t(chars_per_pixel));
    NoxXpmEntry entry{std::string(line, n), transparent_, true};
    std::string spec = color_spec(line + n);
    if (!spec.empty() && nox_color_parse(spec.c_str(), &entry.color))
      entry.transparent = false;
    else
      entry.color = transparent_;
    allocate(&entry.color);
    entries_.push_back(entry);
    by_chars_[entries_.back().chars] = entries_.size() - 1;
  }

  // The colour of a pixel's characters; unknown characters take the first
  // colour, and a picture without colours is transparent throughout.
  const NoxXpmEntry &lookup(const std::string &chars) {
    auto found = by_chars_.find(chars);
    if (found != by_chars_.end()) return entries_[found->second];
    if (entries_.empty()) {
      NoxXpmEntry none{std::string(), transparent_, true};
      allocate(&none.color);
      entries_.push_back(none);
    }
    return entries_.front();
  }

  // The cells this picture holds in a grey-scale or pseudo-colour map, as
  // a record to attach to its pixmap; NULL on other visuals.
  NoxXpmPixels *take_cells() {
    if (!keeps_cells_) return nullptr;
    NoxXpmPixels *record = new_xpm_pixels(colormap_, cells_);
    cells_.clear();
    return record;
  }

  // Gives the cells back at once.
  void release_cells() {
    if (NoxXpmPixels *record = take_cells()) free_xpm_pixels(record);
  }

 private:
  void allocate(NoxColor *color) {
    if (nox_color_alloc(colormap_, color) && keeps_cells_) cells_.push_back(color->pixel);
  }

  NoxColormap *colormap_;
  NoxColor transparent_;
  bool keeps_cells_;
  std::vector<NoxXpmEntry> entries_;
  std::unordered_map<std::string, size_t> by_chars_;
  std::vector<ilvouint32> cells_;
};

// The mask starts all 0 (transparent); opaque runs are drawn in 1.
struct MaskPainter {
  NoxBitmap *mask = nullptr;
  NoxGC *gc = nullptr;

  MaskPainter(NoxWindow *window, int width, int height, bool wanted) {
    if (!wanted) return;
    mask = nox_pixmap_new(window, width, height, 1);
    if (!mask) return;
    gc = nox_gc_new(mask);
    NoxColor pixel{0, 0, 0, 0};
    nox_gc_set_foreground(gc, &pixel);
    nox_draw_rectangle(mask, gc, TRUE, 0, 0, -1, -1);
    pixel.pixel = 1;
    nox_gc_set_foreground(gc, &pixel);
  }
  ~MaskPainter() {
    if (gc) nox_gc_unref(gc);
  }
  void opaque_run(int from, int to, int y) {
    if (gc && from <= to) nox_draw_line(mask, gc, from, y, to, y);
  }
  NoxBitmap *release() { return std::exchange(mask, nullptr); }
  void discard() {
    if (mask) nox_pixmap_unref(release());
  }
};

// The rows into the image and the mask.  A missing row, or one shorter
// than the picture is wide, is transparent in the mask and takes the
// transparent colour, as transparent pixels do (the image's memory would
// otherwise go to the server as it was found).
void read_rows(XpmSource &source, const XpmHeader &h, XpmPalette &palette,
               const NoxColor &transparent, NoxImage *image, MaskPainter &mask) {
  const size_t row_length = size_t(h.width) * size_t(h.chars_per_pixel);
  std::string chars;
  for (int y = 0; y < h.height; y++) {
    const char *row = source.next(XpmSource::ROW);
    if (!row || strnlen(row, row_length) < row_length) {
      for (int x = 0; x < h.width; x++) nox_image_put_pixel(image, x, y, transparent.pixel);
      continue;
    }
    int run_start = 0;
    for (int x = 0; x < h.width; x++) {
      chars.assign(row + size_t(x) * size_t(h.chars_per_pixel), size_t(h.chars_per_pixel));
      const NoxXpmEntry &entry = palette.lookup(chars);
      nox_image_put_pixel(image, x, y, entry.color.pixel);
      if (entry.transparent) {
        mask.opaque_run(run_start, x - 1, y);
        run_start = x + 1;
      }
    }
    mask.opaque_run(run_start, h.width - 1, y);
  }
}

NoxPixmap *read_xpm(NoxWindow *window, NoxColormap *colormap, NoxBitmap **mask_out,
                    NoxColor *transparent_color, XpmSource &source) {
  if (!window && !colormap)
    ilvo_warning("Creating pixmap from xpm with NULL window and colormap");
  window = window_or_root(window);
  if (nox_window_destroyed(window)) return nullptr;
  NoxVisual *visual;
  if (!colormap) {
    colormap = nox_window_get_colormap(window);
    visual = nox_window_get_visual(window);
    // The screen's own map has no record until someone asks for it.
    if (!colormap && visual == nox_visual_get_system()) colormap = nox_colormap_get_system();
  } else {
    visual = nox_colormap_get_visual(colormap);
  }
  if (!colormap || !visual) return nullptr;

  XpmHeader h;
  if (!read_header(source, &h)) return nullptr;

  NoxColor transparent;
  if (transparent_color)
    transparent = *transparent_color;
  else
    nox_color_white(colormap, &transparent);

  XpmPalette palette(colormap, transparent,
                     visual->type == NOX_VISUAL_GRAYSCALE ||
                         visual->type == NOX_VISUAL_PSEUDO_COLOR);
  bool colors_complete = true;
  for (int i = 0; i < h.ncolors && colors_complete; i++) {
    const char *line = source.next(XpmSource::COLOR);
    if (line)
      palette.add(line, h.chars_per_pixel);
    else
      colors_complete = false;
  }
  if (!colors_complete && !source.refused())
    ilvo_warning("XPM data ends before its %d colours", h.ncolors);

  NoxImage *image = nullptr;
  if (colors_complete) image = nox_image_new(NOX_IMAGE_FASTEST, visual, h.width, h.height);
  MaskPainter mask(window, h.width, h.height, image && mask_out);
  if (image) read_rows(source, h, palette, transparent, image, mask);
  if (source.refused()) ilvo_warning("XPM data has a string longer than %zu characters",
                                      FileSource::max_string);

  NoxPixmap *pixmap = nullptr;
  if (image && !source.refused())
    pixmap = nox_pixmap_new(window, h.width, h.height, visual->depth);
  if (!pixmap) {
    mask.discard();
    if (image) nox_image_destroy(image);
    palette.release_cells();
    return nullptr;
  }
  if (NoxXpmPixels *cells = palette.take_cells())
    nox_drawable_set_data(pixmap, "nox-xpm", cells, free_xpm_pixels);
  NoxGC *gc = nox_gc_new(pixmap);
  nox_gc_set_foreground(gc, &transparent);
  nox_draw_image(pixmap, gc, image, 0, 0, 0, 0, image->width, image->height);
  nox_gc_unref(gc);
  nox_image_destroy(image);
  if (mask_out) *mask_out = mask.release();
  return pixmap;
}

// Only regular files: a FIFO or a device could block or never end.
std::FILE *open_regular(const char *filename) {
  int fd = open(filename, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular) {
    ilvo_warning("%s is not a regular file", filename);
    close(fd);
    return nullptr;
  }
  std::FILE *file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

}  // namespace

NoxPixmap *nox_pixmap_new(NoxWindow *window, ilvoint width, ilvoint height, ilvoint depth) {
  ilvo_return_val_if_fail((window != NULL) || (depth != -1), NULL);
  ilvo_return_val_if_fail((width != 0) && (height != 0), NULL);
  NoxWindowPrivate *w = pixmap_home(window, &depth);
  if (!w) return nullptr;
  Pixmap xpixmap = XCreatePixmap(w->xdisplay, w->xwindow, unsigned(width), unsigned(height),
                                 unsigned(depth));
  return new_pixmap_record(w->xdisplay, xpixmap, unsigned(width), unsigned(height));
}

NoxBitmap *nox_bitmap_create_from_data(NoxWindow *window, const ilvochar *data, ilvoint width,
                                       ilvoint height) {
  ilvo_return_val_if_fail(data != NULL, NULL);
  ilvo_return_val_if_fail((width != 0) && (height != 0), NULL);
  window = window_or_root(window);
  if (nox_window_destroyed(window)) return nullptr;
  NoxWindowPrivate *w = nox_window_private(window);
  Pixmap xpixmap =
      XCreateBitmapFromData(w->xdisplay, w->xwindow, data, unsigned(width), unsigned(height));
  return new_pixmap_record(w->xdisplay, xpixmap, unsigned(width), unsigned(height));
}

NoxPixmap *nox_pixmap_create_from_data(NoxWindow *window, const ilvochar *data, ilvoint width,
                                       ilvoint height, ilvoint depth, NoxColor *fg,
                                       NoxColor *bg) {
  ilvo_return_val_if_fail(data != NULL, NULL);
  ilvo_return_val_if_fail(fg != NULL, NULL);
  ilvo_return_val_if_fail(bg != NULL, NULL);
  ilvo_return_val_if_fail((window != NULL) || (depth != -1), NULL);
  ilvo_return_val_if_fail((width != 0) && (height != 0), NULL);
  NoxWindowPrivate *w = pixmap_home(window, &depth);
  if (!w) return nullptr;
  Pixmap xpixmap = XCreatePixmapFromBitmapData(w->xdisplay, w->xwindow, const_cast<char *>(data),
                                               unsigned(width), unsigned(height), fg->pixel,
                                               bg->pixel, unsigned(depth));
  return new_pixmap_record(w->xdisplay, xpixmap, unsigned(width), unsigned(height));
}

NoxPixmap *nox_pixmap_colormap_create_from_xpm(NoxWindow *window, NoxColormap *colormap,
                                               NoxBitmap **mask, NoxColor *transparent_color,
                                               const ilvochar *filename) {
  ilvo_return_val_if_fail(filename != NULL, NULL);
  std::FILE *file = open_regular(filename);
  if (!file) return nullptr;
  FileSource source(file);
  NoxPixmap *pixmap = read_xpm(window, colormap, mask, transparent_color, source);
  std::fclose(file);
  return pixmap;
}

NoxPixmap *nox_pixmap_create_from_xpm(NoxWindow *window, NoxBitmap **mask,
                                      NoxColor *transparent_color, const ilvochar *filename) {
  return nox_pixmap_colormap_create_from_xpm(window, NULL, mask, transparent_color, filename);
}

NoxPixmap *nox_pixmap_colormap_create_from_xpm_d(NoxWindow *window, NoxColormap *colormap,
                                                 NoxBitmap **mask,
                                                 NoxColor *transparent_color, ilvochar **data) {
  ilvo_return_val_if_fail(data != NULL, NULL);
  ArraySource source(data);
  return read_xpm(window, colormap, mask, transparent_color, source);
}

NoxPixmap *nox_pixmap_create_from_xpm_d(NoxWindow *window, NoxBitmap **mask,
                                        NoxColor *transparent_color, ilvochar **data) {
  return nox_pixmap_colormap_create_from_xpm_d(window, NULL, mask, transparent_color, data);
}

NoxPixmap *nox_pixmap_foreign_new(ilvouint32 anid) {
  ilvo_return_val_if_fail((anid != 0), NULL);
  Window root;
  int x, y;
  unsigned width, height, border, depth;
  // The id comes from another client and may name nothing, or no longer.
  nox_error_trap_push();
  Status found = XGetGeometry(nox_display, anid, &root, &x, &y, &width, &height, &border, &depth);
  if (nox_error_trap_pop() != 0 || !found) return nullptr;
  return new_pixmap_record(nox_display, anid, width, height);
}

NoxPixmap *nox_pixmap_ref(NoxPixmap *pixmap) {
  ilvo_return_val_if_fail(pixmap != NULL, NULL);
  nox_window_private(pixmap)->ref_count++;
  return pixmap;
}

void nox_pixmap_unref(NoxPixmap *pixmap) {
  ilvo_return_if_fail(pixmap != NULL);
  NoxWindowPrivate *p = nox_window_private(pixmap);
  if (--p->ref_count > 0) return;
  XFreePixmap(p->xdisplay, p->xwindow);
  // A later wrapping of the same id may have taken the entry over.
  if (nox_xid_table_lookup(p->xwindow) == p) nox_xid_table_remove(p->xwindow);
  ilvo_dataset_destroy(p);
  ilvo_free(p);
}

NoxBitmap *nox_bitmap_ref(NoxBitmap *pixmap) { return nox_pixmap_ref(pixmap); }

void nox_bitmap_unref(NoxBitmap *pixmap) { nox_pixmap_unref(pixmap); }
