// Colour maps and colour allocation on every visual class.  The 8-bit
// server offers all six classes; the 16- and 24-bit servers give the
// true-colour and 8-bit direct-colour cases their real masks.
//
// The tests look into the layer's per-cell records (use counts, flags) and
// at the X colour map itself, read back from the server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer_child.h"
#include "noxlib/noxinternal.h"
#include "support/xserver.h"

// Colour allocation is checked by comparing three views of one map: the pixel a call hands back,
// the layer's own table and cell records, and the colour XQueryColor reports. Each test does its
// layer work inside noxtest::in_child and calls start_layer there first, because nox_display and
// the system map are used straight after. Whether a call talked to the server is read from
// NextRequest before and after it. A second connection from open_peer plays the other client. Most
// tests use the depth 8 server set up here, and those that need another depth run an XServer of
// their own.
RUX_TEST_X_SERVER(8);

namespace {

std::string display() { return ruxtest::XServerEnvironment::display(); }

// The cast relies on the public struct being the leading part of the private one, so it fits only
// maps the layer handed out, not a NoxColormap built by hand.
NoxColormapPrivate *private_of(NoxColormap *map) {
  return reinterpret_cast<NoxColormapPrivate *>(map);
}

Colormap xid(NoxColormap *map) { return private_of(map)->xcolormap; }

// There is no range or null check: info is null for static visuals, so use this only on maps with
// cell records and with a pixel below map->size. The reference shows the live record, so a later
// call reads the counts as they are then.
const NoxColorInfo &cell(NoxColormap *map, ilvouint32 pixel) {
  return private_of(map)->info[pixel];
}

// The pixel of 0 is a placeholder that an allocation overwrites.
NoxColor grey(ilvouint16 level) { return NoxColor{0, level, level, level}; }

// The colour the X map holds in the cell.
NoxColor server_color(NoxColormap *map, ilvouint32 pixel) {
  // XQueryColor waits for a reply, so requests queued earlier on this connection have been carried
  // out by the time the colour is read.
  XColor x{};
  x.pixel = pixel;
  XQueryColor(nox_display, xid(map), &x);
  return NoxColor{pixel, x.red, x.green, x.blue};
}

// The comparison has to leave the pixel out: the tests expect a colour with pixel 10 to equal a
// grey whose pixel is 0.
bool same_color(const NoxColor &a, const NoxColor &b) { return nox_color_equal(&a, &b); }

// Whether the server can give out every cell of a shared map: no client
// holds any.
bool all_cells_free(NoxColormap *map) {
  // The request is all or nothing, so a single cell held by anyone makes it fail. It fits shared
  // maps only, since a map made whole has its cells allocated from the start.
  std::vector<unsigned long> pixels(size_t(map->size));
  if (!XAllocColorCells(nox_display, xid(map), False, nullptr, 0, pixels.data(),
                        unsigned(map->size)))
    return false;
  // Undoes the probe, without which the next allocation in this map would find no cell left.
  XFreeColors(nox_display, xid(map), pixels.data(), map->size, 0);
  return true;
}

// ASSERT cannot be used in a function that returns a value, so a missing visual is recorded as a
// failure and the null pointer still goes back to the caller.
NoxVisual *visual_of(NoxVisualType type) {
  NoxVisual *visual = nox_visual_get_best_with_type(type);
  EXPECT_NE(visual, nullptr) << "visual type " << type;
  return visual;
}

// The peer has its own request queue, so its requests and the layer's have no fixed order until
// one side syncs. The caller closes it, and closing releases the cells and maps it owns.
Display *open_peer() {
  Display *peer = XOpenDisplay(DisplayString(nox_display));
  EXPECT_NE(peer, nullptr);
  return peer;
}

// Colours the server stores unchanged: 8 significant bits, grey so that a
// grey-scale map keeps them too.
const NoxColor kHeld = grey(0x6666);

// Two uses of one colour share one cell. The count goes 0, 1, 2 on the way up and 2, 1, 0 on the
// way down, and the server gets the cell back only at 0.
TEST(CellMaps, ReadOnlyColourIsSharedWithinTheClient) {
  for (NoxVisualType type : {NOX_VISUAL_PSEUDO_COLOR, NOX_VISUAL_GRAYSCALE}) {
    noxtest::in_child([type] {
      noxtest::start_layer(display());
      // FALSE makes a map whose cells the server hands out one at a time and shares between
      // clients. TRUE, in later tests, makes one whose cells are all the layer's to give out.
      NoxColormap *map = nox_colormap_new(visual_of(type), FALSE);
      NoxColor first = kHeld, second = kHeld;
      ASSERT_TRUE(nox_colormap_alloc_color(map, &first, FALSE, FALSE));
      // NextRequest is the serial number of the next request Xlib will send, so an unchanged value
      // proves that nothing was queued in between.
      unsigned long before = NextRequest(nox_display);
      ASSERT_TRUE(nox_colormap_alloc_color(map, &second, FALSE, FALSE));
      EXPECT_EQ(NextRequest(nox_display), before) << "served without a request";
      EXPECT_EQ(second.pixel, first.pixel);
      EXPECT_EQ(cell(map, first.pixel).ref_count, 2u);
      EXPECT_TRUE(same_color(map->colors[first.pixel], kHeld));

      nox_colormap_free_colors(map, &first, 1);
      EXPECT_FALSE(all_cells_free(map)) << "one use is left";
      nox_colormap_free_colors(map, &second, 1);
      EXPECT_TRUE(all_cells_free(map)) << "the last free gives the cell back";
      EXPECT_EQ(cell(map, first.pixel).ref_count, 0u);

      NoxColor again = kHeld;
      before = NextRequest(nox_display);
      ASSERT_TRUE(nox_colormap_alloc_color(map, &again, FALSE, FALSE));
      EXPECT_NE(NextRequest(nox_display), before) << "a freed colour is asked for anew";
      nox_colormap_unref(map);
    });
  }
}

TEST(CellMaps, WriteableCells) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxColormap *map = nox_colormap_new(visual_of(NOX_VISUAL_PSEUDO_COLOR), FALSE);
    NoxColor colors[3] = {};
    ilvoboolean success[3];
    // A result of 0 means that no colour was left without a cell, which the success flags then
    // confirm one by one.
    EXPECT_EQ(nox_colormap_alloc_colors(map, colors, 3, TRUE, FALSE, success), 0);
    for (int i = 0; i < 3; i++) {
      ASSERT_TRUE(success[i]);
      EXPECT_EQ(cell(map, colors[i].pixel).ref_count, 1u);
      EXPECT_EQ(cell(map, colors[i].pixel).flags, ilvouint(NOX_COLOR_WRITEABLE));
    }
    // A change is addressed by pixel, so the new colour carries the number of a cell allocated
    // writeable above.
    NoxColor red{colors[1].pixel, 0xffff, 0, 0};
    EXPECT_TRUE(nox_color_change(map, &red));
    EXPECT_TRUE(same_color(server_color(map, colors[1].pixel), red));

    // The copy brings the pixel of the writeable cell along, and that cell now shows exactly this
    // red. The allocation must still replace the pixel with that of another cell, because the
    // owner may recolour the first at any time.
    NoxColor shared = red;
    ASSERT_TRUE(nox_colormap_alloc_color(map, &shared, FALSE, FALSE));
    EXPECT_NE(shared.pixel, red.pixel) << "a writeable cell is never shared";

    nox_colormap_free_colors(map, colors, 3);
    nox_colormap_free_colors(map, &shared, 1);
    // The flag has to go with the last use, or the record would still call the cell writeable when
    // it is next handed out read-only.
    EXPECT_EQ(cell(map, colors[1].pixel).flags, 0u);
    EXPECT_TRUE(all_cells_free(map));

    // This call returns bare pixel numbers instead of colours, but must keep the same records, so
    // its cells are flagged writeable and can be given back in full.
    ilvoulong pixels[2];
    EXPECT_TRUE(nox_colors_alloc(map, FALSE, nullptr, 0, pixels, 2));
    EXPECT_EQ(cell(map, ilvouint32(pixels[0])).flags, ilvouint(NOX_COLOR_WRITEABLE));
    nox_colors_free(map, pixels, 2, 0);
    EXPECT_TRUE(all_cells_free(map));
    nox_colormap_unref(map);
  });
}

TEST(CellMaps, PrivateMapStartsAsACopyOfTheDefault) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxColormap *system = nox_colormap_get_system();
    NoxColormap *map = nox_colormap_new(visual_of(NOX_VISUAL_PSEUDO_COLOR), TRUE);
    ASSERT_EQ(map->size, 256);
    for (ilvouint32 pixel : {0u, 1u, 77u, 255u}) {
      // The expected colour is read from the server and not from system->colors, so the test does
      // not depend on how fresh that table is.
      NoxColor expected = server_color(system, pixel);
      EXPECT_TRUE(same_color(map->colors[pixel], expected)) << pixel;
      // same_color does not look at the pixel, so the table entry's own number is checked
      // separately.
      EXPECT_EQ(map->colors[pixel].pixel, pixel);
      EXPECT_TRUE(same_color(server_color(map, pixel), expected)) << pixel;
    }

    // The copied colours do not count as uses. Every cell is still free although it shows a
    // colour, so the first two writeable cells are 0 and 1.
    NoxColor writeable[2] = {};
    ilvoboolean success[2];
    nox_colormap_alloc_colors(map, writeable, 2, TRUE, FALSE, success);
    EXPECT_EQ(writeable[0].pixel, 0u) << "free cells go out in order";
    EXPECT_EQ(writeable[1].pixel, 1u);
    nox_colormap_free_colors(map, writeable, 2);
    nox_colormap_unref(map);
  });
}

// All 256 cells in use: a new colour fails, or with best match takes the
// nearest colour in use.  Freeing a private map's cells asks nothing of the
// server, which refuses to free cells of a map that was made whole.
TEST(CellMaps, FullPrivateMap) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxColormap *map = nox_colormap_new(visual_of(NOX_VISUAL_PSEUDO_COLOR), TRUE);
    std::vector<NoxColor> ramp;
    // Multiplying by 257 repeats the byte in both halves: 10 gives 2570 (0x0a0a) and 255 gives
    // 65535. The 256 levels are all different, so each needs a cell of its own, and level i lands
    // in cell i.
    for (int i = 0; i < 256; i++) ramp.push_back(grey(ilvouint16(i * 257)));
    std::vector<ilvoboolean> success(256);
    EXPECT_EQ(nox_colormap_alloc_colors(map, ramp.data(), 256, FALSE, FALSE, success.data()), 0);
    EXPECT_EQ(ramp[10].pixel, 10u);
    EXPECT_TRUE(same_color(server_color(map, 10), grey(10 * 257)));
    EXPECT_TRUE(same_color(map->colors[10], grey(10 * 257)));

    // A full map can still serve a colour it already holds: this only raises the count of cell 20.
    NoxColor held = grey(20 * 257);
    unsigned long before = NextRequest(nox_display);
    ASSERT_TRUE(nox_colormap_alloc_color(map, &held, FALSE, FALSE));
    EXPECT_EQ(held.pixel, 20u);
    EXPECT_EQ(NextRequest(nox_display), before);

    // The level 2620 is 50 away from cell 10 (2570) and 207 away from cell 11 (2827), so cell 10
    // is the nearest. Without best match there is neither an exact cell nor a free one.
    NoxColor near_ten = grey(10 * 257 + 50);
    EXPECT_FALSE(nox_colormap_alloc_color(map, &near_ten, FALSE, FALSE));
    ASSERT_TRUE(nox_colormap_alloc_color(map, &near_ten, FALSE, TRUE));
    EXPECT_EQ(near_ten.pixel, 10u);
    // Best match writes back the colour really held, 2570, in place of the 2620 asked for.
    EXPECT_TRUE(same_color(near_ten, grey(10 * 257)));
    EXPECT_EQ(cell(map, 10).ref_count, 2u);

    // Cells 10 and 20 have two uses each, so this leaves one on both, and the two single frees
    // below bring them to 0.
    nox_colormap_free_colors(map, ramp.data(), 256);
    nox_colormap_free_colors(map, &held, 1);
    nox_colormap_free_colors(map, &near_ten, 1);
    // Sends whatever the frees may have queued, so that a request the server refuses would not
    // stay hidden in the buffer.
    nox_flush();
    NoxColor fresh = {0, 0x1212, 0x5656, 0x9a9a};
    ASSERT_TRUE(nox_colormap_alloc_color(map, &fresh, FALSE, FALSE));
    EXPECT_EQ(fresh.pixel, 0u);
    EXPECT_TRUE(same_color(server_color(map, 0), fresh));
    nox_colormap_unref(map);
  });
}

// A shared map whose other cells all belong, writeable, to another client:
// best match passes over the cells the server will not share and ends at
// one this client holds.
TEST(CellMaps, BestMatchOnASharedMap) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxColormap *map = nox_colormap_new(visual_of(NOX_VISUAL_PSEUDO_COLOR), FALSE);
    // This one cell plus the 255 taken by the peer below make up all 256, so the server has
    // nothing left to give.
    NoxColor black = grey(0);
    ASSERT_TRUE(nox_colormap_alloc_color(map, &black, FALSE, FALSE));
    // The peer names this map by its id on another connection, so the server must know the map
    // first.
    nox_flush();

    Display *peer = open_peer();
    std::vector<unsigned long> theirs(255);
    ASSERT_TRUE(XAllocColorCells(peer, xid(map), False, nullptr, 0, theirs.data(), 255));
    std::vector<XColor> stores;
    for (unsigned long pixel : theirs) {
      XColor x{};
      x.pixel = pixel;
      // These colours lie right beside the wanted grey, far nearer than black. Each of them is
      // therefore a better match that has to be passed over before black is reached.
      x.red = x.green = 0x7000;
      x.blue = 0x7001;
      x.flags = DoRed | DoGreen | DoBlue;
      stores.push_back(x);
    }
    XStoreColors(peer, xid(map), stores.data(), int(stores.size()));
    // Waits until the stores are done, so the layer cannot read the cells half changed.
    XSync(peer, False);

    NoxColor wanted = grey(0x7000);
    EXPECT_FALSE(nox_colormap_alloc_color(map, &wanted, FALSE, FALSE));
    ASSERT_TRUE(nox_colormap_alloc_color(map, &wanted, FALSE, TRUE));
    EXPECT_EQ(wanted.pixel, black.pixel);
    EXPECT_TRUE(same_color(wanted, black));
    EXPECT_EQ(cell(map, black.pixel).ref_count, 2u);
    EXPECT_TRUE(same_color(map->colors[theirs[0]], server_color(map, ilvouint32(theirs[0]))))
        << "the table knows the other client's cells";
    // The peer has to stay open until here, because closing it would give its 255 cells back to
    // the server.
    XCloseDisplay(peer);
    nox_colormap_unref(map);
  });
}

// The peer recolours a cell without the layer knowing, and the table shows whether the map was
// read again: red after the first sync, still red after the second, blue after the forced one. The
// first two syncs must fall within the two seconds.
TEST(CellMaps, SyncAtMostEveryTwoSeconds) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxColormap *map = nox_colormap_new(visual_of(NOX_VISUAL_PSEUDO_COLOR), FALSE);
    nox_flush();
    Display *peer = open_peer();
    unsigned long pixel;
    ASSERT_TRUE(XAllocColorCells(peer, xid(map), False, nullptr, 0, &pixel, 1));
    // Green stays 0 and is stored too, since all three flags are set. The XSync makes sure that a
    // sync of the layer that follows could see the new colour.
    auto peer_store = [&](ilvouint16 red, ilvouint16 blue) {
      XColor x{};
      x.pixel = pixel;
      x.red = red;
      x.blue = blue;
      x.flags = DoRed | DoGreen | DoBlue;
      XStoreColor(peer, xid(map), &x);
      XSync(peer, False);
    };
    const NoxColor red{0, 0xffff, 0, 0}, blue{0, 0, 0, 0xffff};
    peer_store(0xffff, 0);
    nox_colormap_sync(map, FALSE);
    EXPECT_TRUE(same_color(map->colors[pixel], red)) << "a new map has never been read";
    peer_store(0, 0xffff);
    nox_colormap_sync(map, FALSE);
    EXPECT_TRUE(same_color(map->colors[pixel], red)) << "too soon";
    nox_colormap_sync(map, TRUE);
    EXPECT_TRUE(same_color(map->colors[pixel], blue)) << "forced";
    XCloseDisplay(peer);
    nox_colormap_unref(map);
  });
}

TEST(CellMaps, SystemMapWhiteAndBlack) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxColormap *system = nox_colormap_get_system();
    EXPECT_EQ(nox_colormap_get_visual(system), nox_visual_get_system());
    EXPECT_EQ(system->size, 256);
    EXPECT_EQ(nox_colormap_get_system_size(), 256);
    EXPECT_EQ(xid(system), DefaultColormap(nox_display, nox_screen));
    EXPECT_FALSE(private_of(system)->private_val);
    NoxColor white{}, black{};
    // White and black already have cells in the default map, so the allocation must end at the
    // server's own pixels. It also counts as a use, which is why white has a count of 1 below.
    ASSERT_TRUE(nox_color_white(system, &white));
    ASSERT_TRUE(nox_color_black(system, &black));
    EXPECT_EQ(white.pixel, WhitePixel(nox_display, nox_screen));
    EXPECT_EQ(black.pixel, BlackPixel(nox_display, nox_screen));
    EXPECT_TRUE(same_color(white, grey(0xffff)));
    EXPECT_TRUE(same_color(black, grey(0)));
    EXPECT_EQ(cell(system, white.pixel).ref_count, 1u);
  });
}

// Static visuals leave the pixel to the server, and the layer keeps no
// per-cell records for them.
TEST(OtherClasses, StaticVisualsAskTheServer) {
  for (NoxVisualType type : {NOX_VISUAL_STATIC_COLOR, NOX_VISUAL_STATIC_GRAY}) {
    noxtest::in_child([type] {
      noxtest::start_layer(display());
      NoxColormap *map = nox_colormap_new(visual_of(type), FALSE);
      NoxColor white = grey(0xffff);
      ASSERT_TRUE(nox_color_alloc(map, &white));
      XColor x{};
      x.red = x.green = x.blue = 0xffff;
      // A plain Xlib request for the same colour gives the reference answer: the cells of a static
      // map are fixed, so equal colours get equal pixels.
      ASSERT_TRUE(XAllocColor(nox_display, xid(map), &x));
      EXPECT_EQ(white.pixel, x.pixel);
      EXPECT_EQ(private_of(map)->info, nullptr);
      nox_colormap_free_colors(map, &white, 1);
      nox_colormap_sync(map, TRUE);
      // Storing into a read-only cell raises an X error that arrives later, so the trap goes up
      // before the change and is read only after the flush.
      nox_error_trap_push();
      nox_colormap_change(map, 256);
      nox_flush();
      EXPECT_EQ(nox_error_trap_pop(), 0) << "nothing stored into a static map";
      nox_colormap_unref(map);
    });
  }
}

// The colour goes in with pixel 0, and pixel is the value the allocation has to put there.
struct TrueColorCase {
  int depth;
  NoxColor color;
  ilvouint32 pixel;
};

TEST(OtherClasses, TrueColourPixelsComeFromTheMasks) {
  // A channel keeps its top bits and moves to its mask's place. At depth 16, red 65535 gives
  // 0xf800 and green 32768 gives 32 shifted left by 5, or 0x0400, together 0xfc00. At depth 8,
  // blue 0x8000 keeps its top two bits, 2, and shifted left by 6 that is 0x80.
  const TrueColorCase cases[] = {
      {16, {0, 65535, 32768, 0}, 0xfc00},
      {24, {0, 0x1234, 0xabcd, 0xff00}, 0x12abff},
      {8, {0, 65535, 65535, 65535}, 0xff},  // masks 0x7, 0x38, 0xc0
      {8, {0, 0, 0, 0x8000}, 0x80},
  };
  for (const TrueColorCase &c : cases) {
    // The depth is fixed when a server starts, so each case gets its own, which lives until the
    // end of the loop body.
    ruxtest::XServer server(c.depth);
    ASSERT_TRUE(server.running());
    noxtest::in_child([&] {
      noxtest::start_layer(server.display());
      NoxVisual *visual = nox_visual_get_best_with_both(c.depth, NOX_VISUAL_TRUE_COLOR);
      ASSERT_NE(visual, nullptr);
      // The system map serves when its visual is the one under test. On the 8-bit server the
      // default map has cells, so the true-colour visual needs a map of its own.
      NoxColormap *map = visual == nox_visual_get_system() ? nox_colormap_get_system()
                                                           : nox_colormap_new(visual, FALSE);
      NoxColor color = c.color;
      unsigned long before = NextRequest(nox_display);
      ASSERT_TRUE(nox_color_alloc(map, &color));
      EXPECT_EQ(color.pixel, c.pixel) << "depth " << c.depth;
      EXPECT_EQ(NextRequest(nox_display), before);
    });
  }
}

TEST(OtherClasses, DirectColourRamps) {
  ruxtest::XServer server(24);
  ASSERT_TRUE(server.running());
  noxtest::in_child([&] {
    noxtest::start_layer(server.display());
    NoxColormap *map = nox_colormap_new(visual_of(NOX_VISUAL_DIRECT_COLOR), FALSE);
    // The map is private although FALSE was passed, as the layer fills in its ramps itself.
    EXPECT_TRUE(private_of(map)->private_val);
    ASSERT_EQ(map->size, 256);
    EXPECT_EQ(map->colors[255].red, 65535);
    EXPECT_EQ(map->colors[1].red, 257);
    EXPECT_EQ(map->colors[1].blue, 257);
    XColor x{};
    // Each byte of the pixel picks an entry in its own channel's ramp: red 1, green 2 and blue 3.
    // With steps of 65535 / 255 = 257 they read back as 257, 514 and 771.
    x.pixel = 0x010203;
    XQueryColor(nox_display, xid(map), &x);
    EXPECT_EQ(x.red, 257);
    EXPECT_EQ(x.green, 2 * 257);
    EXPECT_EQ(x.blue, 3 * 257);
    // The way back keeps the top 8 bits of each channel: 0x0100 gives 1, 0x0200 gives 2 and 0x0300
    // gives 3.
    NoxColor color{0, 0x0100, 0x0200, 0x0300};
    ASSERT_TRUE(nox_color_alloc(map, &color));
    EXPECT_EQ(color.pixel, 0x010203u);
    nox_colormap_unref(map);
  });
  // Three bits of red and green, two of blue: ramps of 8 and 4 entries.
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxColormap *map = nox_colormap_new(visual_of(NOX_VISUAL_DIRECT_COLOR), FALSE);
    // The table is as long as the longest ramp. The red step is 9362, yet entry 7 must be 65535
    // and not 7 * 9362 = 65534, so rounded steps cannot simply be added up. Blue ends at entry 3,
    // and its later entries stay 0.
    ASSERT_EQ(map->size, 8);
    EXPECT_EQ(map->colors[1].red, 65535 / 7);
    EXPECT_EQ(map->colors[7].green, 65535);
    EXPECT_EQ(map->colors[3].blue, 65535);
    EXPECT_EQ(map->colors[4].blue, 0);
    nox_colormap_unref(map);
  });
}

TEST(Colours, Parse) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    // The odd starting values show what parsing touches: the channels are replaced and the pixel
    // stays 42.
    NoxColor color{42, 1, 2, 3};
    ASSERT_TRUE(nox_color_parse("red", &color));
    EXPECT_EQ(color.pixel, 42u);
    EXPECT_TRUE(same_color(color, {0, 65535, 0, 0}));
    ASSERT_TRUE(nox_color_parse("#102030", &color));
    // Two digits fill the high byte only, so 10 becomes 0x1000 and not 0x1010.
    EXPECT_TRUE(same_color(color, {0, 0x1000, 0x2000, 0x3000}));
    EXPECT_FALSE(nox_color_parse("no such colour", &color));
    // A name that is not known leaves the last good colour in place.
    EXPECT_TRUE(same_color(color, {0, 0x1000, 0x2000, 0x3000}));
  });
}

TEST(Colours, MapRegistry) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxColormap *system = nox_colormap_get_system();
    EXPECT_EQ(nox_colormap_get_system(), system);
    EXPECT_EQ(noxx_colormap_get(DefaultColormap(nox_display, nox_screen)), system);
    NoxColormap *map = nox_colormap_new(visual_of(NOX_VISUAL_PSEUDO_COLOR), FALSE);
    Colormap id = xid(map);
    EXPECT_EQ(nox_colormap_lookup(id), map);
    // Neither lookup adds a reference. The count is 1 from nox_colormap_new and 2 after the ref
    // below, so the second unref is the one that destroys the map.
    EXPECT_EQ(noxx_colormap_get(id), map);
    EXPECT_EQ(nox_colormap_ref(map), map);
    nox_colormap_unref(map);
    EXPECT_EQ(nox_colormap_lookup(id), map) << "one reference is left";
    nox_colormap_unref(map);
    // The id must leave the registry with the map, or a lookup would return a dead pointer.
    EXPECT_EQ(nox_colormap_lookup(id), nullptr);
    nox_error_trap_push();
    XColor x{};
    XQueryColor(nox_display, id, &x);
    nox_flush();
    EXPECT_EQ(nox_error_trap_pop(), -1) << "the X map is gone";
  });
}

// A colour map of another client is only wrapped: no per-cell records, no
// allocations, and the map stays its owner's.
TEST(Colours, ForeignMap) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    Display *peer = open_peer();
    Colormap theirs =
        XCreateColormap(peer, DefaultRootWindow(peer), DefaultVisual(peer, 0), AllocNone);
    // The map has to exist on the server before the layer asks about it over its own connection.
    XSync(peer, False);
    NoxColormap *map = noxx_colormap_get(theirs);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->size, 0);
    EXPECT_EQ(map->colors, nullptr);
    EXPECT_EQ(nox_colormap_get_visual(map), nullptr);
    EXPECT_EQ(nox_colormap_lookup(theirs), map);

    // With no colour table and no visual, each of these calls has to notice that there is nothing
    // to work on and return.
    NoxColor color = kHeld;
    EXPECT_FALSE(nox_color_alloc(map, &color));
    nox_colormap_free_colors(map, &color, 1);
    nox_colors_store(map, &color, 1);
    nox_colormap_change(map, 5);
    nox_colormap_sync(map, TRUE);
    // This drops the only reference, so the wrapper leaves the registry while the X map must not
    // be freed with it.
    nox_colormap_unref(map);
    EXPECT_EQ(nox_colormap_lookup(theirs), nullptr);

    nox_error_trap_push();
    XColor x{};
    XQueryColor(nox_display, theirs, &x);
    nox_flush();
    EXPECT_EQ(nox_error_trap_pop(), 0) << "the other client's map is still there";
    // Closing the peer destroys its map, so this comes after the query.
    XCloseDisplay(peer);
  });
}

// Counts and pixels beyond a map's size never reach past its records, and
// maps without per-cell colours are left alone.
TEST(Colours, BoundsOfTheCellRecords) {
  noxtest::in_child([] {
    noxtest::start_layer(display());
    NoxColormap *map = nox_colormap_new(visual_of(NOX_VISUAL_PSEUDO_COLOR), TRUE);
    std::vector<NoxColor> many(300);
    // Only the count of 300 is out of range. The pixels wrap, so entries 256 to 299 name cells 0
    // to 43 again with the same greys.
    for (size_t i = 0; i < many.size(); i++) {
      many[i] = grey(ilvouint16(i % 256 * 257));
      many[i].pixel = ilvouint32(i % 256);
    }
    nox_colors_store(map, many.data(), 300);
    nox_colormap_change(map, 1000);
    // The first value is just past the last cell, 255, and the others are far beyond it.
    ilvoulong outside[] = {256, 1000, 0xffffffff};
    nox_colors_free(map, outside, 3, 0);
    nox_flush();
    // The last cell got its colour, so the long count was cut to the map's size and not refused.
    EXPECT_TRUE(same_color(server_color(map, 255), grey(0xffff)));
    nox_colormap_unref(map);
  });
  ruxtest::XServer server(24);
  ASSERT_TRUE(server.running());
  noxtest::in_child([&] {
    noxtest::start_layer(server.display());
    NoxColormap *system = nox_colormap_get_system();
    EXPECT_EQ(system->colors, nullptr);
    // The default map of this server has no colour table, so the calls below must leave it alone,
    // and an allocation must still work afterwards.
    NoxColor color = kHeld;
    ilvoulong pixel = 5;
    nox_colors_store(system, &color, 1);
    nox_colormap_change(system, 10);
    nox_colormap_sync(system, TRUE);
    nox_colors_free(system, &pixel, 1, 0);
    nox_colormap_free_colors(system, &color, 1);
    EXPECT_TRUE(nox_color_alloc(system, &color));
  });
}

}  // namespace
