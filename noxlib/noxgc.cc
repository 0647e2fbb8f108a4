// Graphics contexts: the layer's values record and mask translated into
// X's, reading a context back, and one setter per attribute.
//
// The layer's raster-operation numbers differ from X's, so they go through
// a table both ways; the other enumerations have X's numbers and are only
// checked against their range.  Fonts, tiles and stipples travel as X ids
// and come back as the records the id table holds for those ids.
#include <array>

#include "noxlib/noxinternal.h"

namespace {

// The X raster operation of each NoxFunction, in enumeration order.
constexpr std::array<int, 15> x_functions = {
    GXcopy, GXinvert, GXxor,    GXclear,        GXand,       GXandReverse, GXandInverted,
    GXnoop, GXor,     GXequiv,  GXorReverse,    GXcopyInverted, GXorInverted, GXnand,
    GXset};

// The sign is tested before the cast because a negative number would turn into a huge size_t.
// Numbers 0 to 14 pass; the callers rely on this before indexing x_functions.
bool function_known(int function) { return function >= 0 && size_t(function) < x_functions.size(); }

// GXnor has no counterpart: -1.
int nox_function_of(int x_function) {
  // The table is searched backwards, from X's number to its index, which is the layer's number:
  // GXxor sits at index 2, so it gives NOX_XOR. No X operation appears twice, so the first match
  // is the only one.
  for (size_t i = 0; i < x_functions.size(); i++)
    if (x_functions[i] == x_function) return int(i);
  return -1;
}

// The upper bound is inclusive: callers pass the last enumerator itself, not a count.
bool in_range(int value, int last) { return value >= 0 && value <= last; }

// Styles outside their enumeration become the first one (X's 0).
int or_zero(int value, int last) { return in_range(value, last) ? value : 0; }

// NULL becomes None. That is meaningful for a clip mask, where X reads it as no clipping, but not
// for a tile or stipple, so those go through usable_pixmap first.
XID xid_of(NoxDrawable *drawable) { return drawable ? nox_window_private(drawable)->xwindow : None; }

// X has no "no tile" or "no stipple": None would be an error.  Only real
// pixmaps are passed on.
bool usable_pixmap(NoxPixmap *pixmap) { return pixmap && !nox_window_destroyed(pixmap); }

// The values and mask nox_gc_new_with_values gives X: a few fixed
// defaults, then every field whose bit is set.
unsigned long x_values_of(const NoxGCValues *values, NoxGCValuesMask mask, XGCValues *x) {
  // Of these defaults only graphics_exposures departs from what X itself would choose; a fresh X
  // context has it on.
  x->function = GXcopy;
  x->fill_style = FillSolid;
  x->arc_mode = ArcPieSlice;
  x->subwindow_mode = ClipByChildren;
  x->graphics_exposures = False;
  // These five bits are sent whatever the caller's mask says. That is why the function, fill,
  // subwindow and exposures branches below only overwrite a value and add no bit.
  unsigned long x_mask = GCFunction | GCFillStyle | GCSubwindowMode | GCGraphicsExposures |
                         GCArcMode;
  if (!values) return x_mask;

  if (mask & NOX_GC_FOREGROUND) {
    x->foreground = values->foreground.pixel;
    x_mask |= GCForeground;
  }
  if (mask & NOX_GC_BACKGROUND) {
    x->background = values->background.pixel;
    x_mask |= GCBackground;
  }
  // The type is tested before the X font is fetched, since a font set has no single font id to
  // give. When the field is skipped, its bit stays clear and X keeps its default font.
  if ((mask & NOX_GC_FONT) && values->font && nox_font_type(values->font) == NOX_FONT_FONT) {
    x->font = nox_font_xfont(values->font)->fid;
    x_mask |= GCFont;
  }
  // NOX_INVERT, number 1, picks x_functions[1], which is GXinvert. A number outside the table
  // leaves the GXcopy set above.
  const int function = nox_enum_value(values->function);
  if ((mask & NOX_GC_FUNCTION) && function_known(function))
    x->function = x_functions[size_t(function)];
  const int fill = nox_enum_value(values->fill);
  if ((mask & NOX_GC_FILL) && in_range(fill, NOX_OPAQUE_STIPPLED)) x->fill_style = fill;
  // The bit is added only together with a real pixmap. With the bit clear, X uses its own default
  // tile and never looks at x->tile.
  if ((mask & NOX_GC_TILE) && usable_pixmap(values->tile)) {
    x->tile = xid_of(values->tile);
    x_mask |= GCTile;
  }
  if ((mask & NOX_GC_STIPPLE) && usable_pixmap(values->stipple)) {
    x->stipple = xid_of(values->stipple);
    x_mask |= GCStipple;
  }
  // A NULL mask still sets the bit, because None is a valid value here and asks for no clipping.
  if (mask & NOX_GC_CLIP_MASK) {
    x->clip_mask = xid_of(values->clip_mask);
    x_mask |= GCClipMask;
  }
  if (mask & NOX_GC_SUBWINDOW) x->subwindow_mode = nox_enum_value(values->subwindow_mode);
  if (mask & NOX_GC_TS_X_ORIGIN) {
    x->ts_x_origin = values->ts_x_origin;
    x_mask |= GCTileStipXOrigin;
  }
  if (mask & NOX_GC_TS_Y_ORIGIN) {
    x->ts_y_origin = values->ts_y_origin;
    x_mask |= GCTileStipYOrigin;
  }
  if (mask & NOX_GC_CLIP_X_ORIGIN) {
    x->clip_x_origin = values->clip_x_origin;
    x_mask |= GCClipXOrigin;
  }
  if (mask & NOX_GC_CLIP_Y_ORIGIN) {
    x->clip_y_origin = values->clip_y_origin;
    x_mask |= GCClipYOrigin;
  }
  if (mask & NOX_GC_EXPOSURES) x->graphics_exposures = values->graphics_exposures;
  if (mask & NOX_GC_LINE_WIDTH) {
    x->line_width = values->line_width;
    x_mask |= GCLineWidth;
  }
  // An unknown style is replaced, not skipped: line style 7 becomes 0, a solid line, and the bit
  // is set all the same. Cap and join styles work alike.
  if (mask & NOX_GC_LINE_STYLE) {
    x->line_style = or_zero(nox_enum_value(values->line_style), NOX_LINE_DOUBLE_DASH);
    x_mask |= GCLineStyle;
  }
  if (mask & NOX_GC_CAP_STYLE) {
    x->cap_style = or_zero(nox_enum_value(values->cap_style), NOX_CAP_PROJECTING);
    x_mask |= GCCapStyle;
  }
  if (mask & NOX_GC_JOIN_STYLE) {
    x->join_style = or_zero(nox_enum_value(values->join_style), NOX_JOIN_BEVEL);
    x_mask |= GCJoinStyle;
  }
  return x_mask;
}

template <typename Record>
Record *registered(XID xid, NoxXidKind kind) {
  // The cast is right only if kind matches Record, so each caller must pair them: NOX_XID_FONT
  // with NoxFont, NOX_XID_DRAWABLE with pixmaps and bitmaps.
  return static_cast<Record *>(nox_xid_table_lookup_kind(ilvouint32(xid), kind));
}

}  // namespace

NoxGC *nox_gc_new(NoxDrawable *drawable) {
  // With no values record, x_values_of returns just its fixed defaults.
  return nox_gc_new_with_values(drawable, NULL, NoxGCValuesMask(0));
}

NoxGC *nox_gc_new_with_values(NoxDrawable *drawable, NoxGCValues *values,
                              NoxGCValuesMask values_mask) {
  ilvo_return_val_if_fail(drawable != NULL, NULL);
  // This comes before any X request, since creating a context on a dead window id would be an X
  // error.
  if (nox_window_destroyed(drawable)) return nullptr;
  NoxWindowPrivate *d = nox_window_private(drawable);
  XGCValues x{};
  unsigned long x_mask = x_values_of(values, values_mask, &x);
  auto *gc = ilvo_new0(NoxGCPrivate, 1);
  // X ties the context to the root and depth of this drawable; drawing with it on a drawable of
  // another depth is an error.
  gc->xgc = XCreateGC(d->xdisplay, d->xwindow, x_mask, &x);
  // The setters receive only the context, so the display has to be kept with it.
  gc->xdisplay = d->xdisplay;
  gc->ref_count = 1;
  // The caller gets the address of the public part inside the private record. nox_gc_private leads
  // back to the whole record, which nox_gc_unref releases.
  return &gc->gc;
}

NoxGC *nox_gc_ref(NoxGC *gc) {
  ilvo_return_val_if_fail(gc != NULL, NULL);
  nox_gc_private(gc)->ref_count++;
  return gc;
}

void nox_gc_unref(NoxGC *gc) {
  ilvo_return_if_fail(gc != NULL);
  NoxGCPrivate *p = nox_gc_private(gc);
  // A count of 2 drops to 1 and the context lives on; a count of 1 means this is the last
  // reference, and everything below runs.
  if (p->ref_count > 1) {
    p->ref_count--;
    return;
  }
  // The X context must be freed while the record still holds its display and handle, before the
  // record is cleared.
  XFreeGC(p->xdisplay, p->xgc);
  *p = NoxGCPrivate{};
  ilvo_free(p);
}

void nox_gc_destroy(NoxGC *gc) { nox_gc_unref(gc); }

void nox_gc_get_values(NoxGC *gc, NoxGCValues *values) {
  ilvo_return_if_fail(gc != NULL);
  ilvo_return_if_fail(values != NULL);
  NoxGCPrivate *p = nox_gc_private(gc);
  XGCValues x;
  // The clip mask and the dash list are left out on purpose: XGetGCValues cannot report them, and
  // asking for either makes the whole call fail.
  const unsigned long asked = GCFunction | GCForeground | GCBackground | GCLineWidth |
                              GCLineStyle | GCCapStyle | GCJoinStyle | GCFillStyle | GCTile |
                              GCStipple | GCTileStipXOrigin | GCTileStipYOrigin | GCFont |
                              GCSubwindowMode | GCGraphicsExposures | GCClipXOrigin |
                              GCClipYOrigin;
  // On failure the caller gets an all-zero record instead of the indeterminate contents of x.
  if (!XGetGCValues(p->xdisplay, p->xgc, asked, &x)) {
    *values = NoxGCValues{};
    return;
  }
  values->foreground.pixel = ilvouint32(x.foreground);
  values->background.pixel = ilvouint32(x.background);
  values->font = registered<NoxFont>(x.font, NOX_XID_FONT);
  int function = nox_function_of(x.function);
  if (function >= 0) values->function = NoxFunction(function);
  // A plain cast is enough here and for the subwindow, line, cap and join fields, because those
  // enumerations share X's numbers. Only the raster operation needs the table.
  values->fill = NoxFill(x.fill_style);
  values->tile = registered<NoxPixmap>(x.tile, NOX_XID_DRAWABLE);
  values->stipple = registered<NoxBitmap>(x.stipple, NOX_XID_DRAWABLE);
  // NULL here does not prove that the context is unclipped. Feeding this record back with
  // NOX_GC_CLIP_MASK set would create a context without clipping.
  values->clip_mask = nullptr;
  values->subwindow_mode = NoxSubwindowMode(x.subwindow_mode);
  values->ts_x_origin = x.ts_x_origin;
  values->ts_y_origin = x.ts_y_origin;
  values->clip_x_origin = x.clip_x_origin;
  values->clip_y_origin = x.clip_y_origin;
  values->graphics_exposures = x.graphics_exposures;
  values->line_width = x.line_width;
  values->line_style = NoxLineStyle(x.line_style);
  values->cap_style = NoxCapStyle(x.cap_style);
  values->join_style = NoxJoinStyle(x.join_style);
}

void nox_gc_set_foreground(NoxGC *gc, NoxColor *color) {
  ilvo_return_if_fail(gc != NULL);
  ilvo_return_if_fail(color != NULL);
  NoxGCPrivate *p = nox_gc_private(gc);
  // Only the pixel goes to X, so the caller must have filled it in; nothing here works it out from
  // other parts of the colour.
  XSetForeground(p->xdisplay, p->xgc, color->pixel);
}

void nox_gc_set_background(NoxGC *gc, NoxColor *color) {
  ilvo_return_if_fail(gc != NULL);
  ilvo_return_if_fail(color != NULL);
  NoxGCPrivate *p = nox_gc_private(gc);
  XSetBackground(p->xdisplay, p->xgc, color->pixel);
}

void nox_gc_set_font(NoxGC *gc, NoxFont *font) {
  ilvo_return_if_fail(gc != NULL);
  ilvo_return_if_fail(font != NULL);
  if (nox_font_type(font) != NOX_FONT_FONT) return;
  NoxGCPrivate *p = nox_gc_private(gc);
  XSetFont(p->xdisplay, p->xgc, nox_font_xfont(font)->fid);
}

void nox_gc_set_function(NoxGC *gc, NoxFunction function) {
  ilvo_return_if_fail(gc != NULL);
  const int value = nox_enum_value(function);
  // An unknown operation leaves the current one in force, whereas at creation it falls back to
  // GXcopy.
  if (!function_known(value)) return;
  NoxGCPrivate *p = nox_gc_private(gc);
  XSetFunction(p->xdisplay, p->xgc, x_functions[size_t(value)]);
}

void nox_gc_set_fill(NoxGC *gc, NoxFill fill) {
  ilvo_return_if_fail(gc != NULL);
  const int value = nox_enum_value(fill);
  // An unknown fill is ignored and the present one stays, unlike the line styles, which fall back
  // to the first.
  if (!in_range(value, NOX_OPAQUE_STIPPLED)) return;
  NoxGCPrivate *p = nox_gc_private(gc);
  XSetFillStyle(p->xdisplay, p->xgc, value);
}

void nox_gc_set_tile(NoxGC *gc, NoxPixmap *tile) {
  ilvo_return_if_fail(gc != NULL);
  // NULL or a destroyed pixmap leaves the previous tile in place, so a tile can be replaced but
  // not removed.
  if (!usable_pixmap(tile)) return;
  NoxGCPrivate *p = nox_gc_private(gc);
  XSetTile(p->xdisplay, p->xgc, xid_of(tile));
}

void nox_gc_set_stipple(NoxGC *gc, NoxBitmap *stipple) {
  ilvo_return_if_fail(gc != NULL);
  // The same rule as for tiles. X wants a stipple of depth one, and it shows only while the fill
  // is one of the stippled styles.
  if (!usable_pixmap(stipple)) return;
  NoxGCPrivate *p = nox_gc_private(gc);
  XSetStipple(p->xdisplay, p->xgc, xid_of(stipple));
}

void nox_gc_set_ts_origin(NoxGC *gc, ilvoint x, ilvoint y) {
  ilvo_return_if_fail(gc != NULL);
  NoxGCPrivate *p = nox_gc_private(gc);
  // Tile and stipple share this one origin, which is counted from the origin of the drawable being
  // drawn on.
  XSetTSOrigin(p->xdisplay, p->xgc, x, y);
}

void nox_gc_set_clip_origin(NoxGC *gc, ilvoint x, ilvoint y) {
  ilvo_return_if_fail(gc != NULL);
  NoxGCPrivate *p = nox_gc_private(gc);
  XSetClipOrigin(p->xdisplay, p->xgc, x, y);
}

void nox_gc_set_clip_mask(NoxGC *gc, NoxBitmap *mask) {
  ilvo_return_if_fail(gc != NULL);
  // A destroyed mask is ignored and the old clipping stays, while NULL passes on to become None
  // and lifts it.
  if (mask && nox_window_destroyed(mask)) return;
  NoxGCPrivate *p = nox_gc_private(gc);
  XSetClipMask(p->xdisplay, p->xgc, xid_of(mask));
}

void nox_gc_set_clip_rectangle(NoxGC *gc, NoxRectangle *rectangle) {
  ilvo_return_if_fail(gc != NULL);
  NoxGCPrivate *p = nox_gc_private(gc);
  if (!rectangle) {
    XSetClipMask(p->xdisplay, p->xgc, None);
    return;
  }
  XRectangle x = {rectangle->x, rectangle->y, rectangle->width, rectangle->height};
  // The two zeros also reset the clip origin, so an origin set earlier is lost and must be set
  // again after this call. A rectangle of zero width or height clips away all drawing, the
  // opposite of passing NULL.
  XSetClipRectangles(p->xdisplay, p->xgc, 0, 0, &x, 1, Unsorted);
}

void nox_gc_set_clip_region(NoxGC *gc, NoxRegion *region) {
  ilvo_return_if_fail(gc != NULL);
  NoxGCPrivate *p = nox_gc_private(gc);
  if (!region) {
    XSetClipMask(p->xdisplay, p->xgc, None);
    return;
  }
  // X copies the region's rectangles into the context, so the caller may destroy the region
  // afterwards. An empty region stops all drawing; only NULL removes the clip.
  XSetRegion(p->xdisplay, p->xgc, reinterpret_cast<NoxRegionPrivate *>(region)->xregion);
}

void nox_gc_set_subwindow(NoxGC *gc, NoxSubwindowMode mode) {
  ilvo_return_if_fail(gc != NULL);
  NoxGCPrivate *p = nox_gc_private(gc);
  // NOX_INCLUDE_INFERIORS lets drawing on a window run over its children; the default clips it at
  // them.
  XSetSubwindowMode(p->xdisplay, p->xgc, nox_enum_value(mode));
}

void nox_gc_set_exposures(NoxGC *gc, ilvoint exposures) {
  ilvo_return_if_fail(gc != NULL);
  NoxGCPrivate *p = nox_gc_private(gc);
  // While this is on, copying areas with the context brings events back: GraphicsExpose for parts
  // the source could not supply, or NoExpose when nothing was lacking.
  XSetGraphicsExposures(p->xdisplay, p->xgc, exposures);
}

void nox_gc_set_line_attributes(NoxGC *gc, ilvoint line_width, NoxLineStyle line_style,
                                NoxCapStyle cap_style, NoxJoinStyle join_style) {
  ilvo_return_if_fail(gc != NULL);
  NoxGCPrivate *p = nox_gc_private(gc);
  // All four attributes are replaced together, so a caller changing one must pass the other three
  // again. Width 0 asks X for its thin line, not for an invisible one.
  XSetLineAttributes(p->xdisplay, p->xgc, unsigned(line_width),
                     or_zero(nox_enum_value(line_style), NOX_LINE_DOUBLE_DASH),
                     or_zero(nox_enum_value(cap_style), NOX_CAP_PROJECTING),
                     or_zero(nox_enum_value(join_style), NOX_JOIN_BEVEL));
}

void nox_gc_set_dashes(NoxGC *gc, ilvoint dash_offset, ilvochar dash_list[], ilvoint n) {
  ilvo_return_if_fail(gc != NULL);
  ilvo_return_if_fail(dash_list != NULL);
  NoxGCPrivate *p = nox_gc_private(gc);
  // X rejects an empty list and any dash of length zero. The dashes show only with one of the two
  // dashed line styles.
  XSetDashes(p->xdisplay, p->xgc, dash_offset, dash_list, n);
}

void nox_gc_copy(NoxGC *dst_gc, NoxGC *src_gc) {
  ilvo_return_if_fail(dst_gc != NULL);
  ilvo_return_if_fail(src_gc != NULL);
  NoxGCPrivate *dst = nox_gc_private(dst_gc), *src = nox_gc_private(src_gc);
  // The mask has its low 23 bits set, GCFunction (bit 0) through GCArcMode (bit 22), so the clip
  // mask and dashes are copied too, though nox_gc_get_values cannot report them. XCopyGC takes the
  // source first, the reverse of this function, and both contexts must share the same root and
  // depth.
  XCopyGC(src->xdisplay, src->xgc, 0x7fffff, dst->xgc);
}
