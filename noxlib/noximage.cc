// Client-side images in ordinary memory or in System V shared memory.
//
// A shared image is an X image whose data lives in a segment that the
// server attaches too, so drawing it sends no pixels over the connection.
// The segment is private to this user (mode 0600) and is marked for removal
// as soon as the server has attached it: the system then removes it when
// the last side detaches, even if the program dies.  Any failure on the way
// frees what was made, and a failure that shows the server cannot share
// memory with us switches shared images off for the rest of the process.
//
// Normal images hold their data in a malloc block, since XDestroyImage
// releases it with free.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <list>

#include "noxlib/noxinternal.h"

namespace {

// 0 none, 1 shared images, 2 shared images and shared pixmaps.
int shm_support = 0;

std::list<NoxImagePrivate *> live_shared_images;

int query_shm_support() {
  int opcode, event, error;
  if (!XQueryExtension(nox_display, "MIT-SHM", &opcode, &event, &error)) return 0;
  int major, minor;
  Bool pixmaps;
  if (XShmQueryVersion(nox_display, &major, &minor, &pixmaps) != True) return 0;
  return pixmaps ? 2 : 1;
}

void put_normal(NoxDrawable *drawable, NoxGC *gc, NoxImage *image, ilvoint xsrc, ilvoint ysrc,
                ilvoint xdest, ilvoint ydest, ilvoint width, ilvoint height) {
  ilvo_return_if_fail(image->type == NOX_IMAGE_NORMAL);
  if (nox_window_destroyed(drawable)) return;
  NoxWindowPrivate *d = nox_window_private(drawable);
  XPutImage(d->xdisplay, d->xwindow, nox_gc_private(gc)->xgc, nox_image_private(image)->ximage,
            xsrc, ysrc, xdest, ydest, unsigned(width), unsigned(height));
}

void put_shared(NoxDrawable *drawable, NoxGC *gc, NoxImage *image, ilvoint xsrc, ilvoint ysrc,
                ilvoint xdest, ilvoint ydest, ilvoint width, ilvoint height) {
  ilvo_return_if_fail(image->type == NOX_IMAGE_SHARED);
  if (nox_window_destroyed(drawable)) return;
  NoxWindowPrivate *d = nox_window_private(drawable);
  XShmPutImage(d->xdisplay, d->xwindow, nox_gc_private(gc)->xgc,
               nox_image_private(image)->ximage, xsrc, ysrc, xdest, ydest, unsigned(width),
               unsigned(height), False);
}

// The bytes of an X image's rows, computed in the width of size_t: rows of
// up to 65535 pixels of 4 bytes, 65535 of them, fit.
size_t data_size(const XImage *ximage) {
  return size_t(ximage->bytes_per_line) * size_t(ximage->height);
}

NoxImagePrivate *new_record(NoxImageType type, NoxVisual *visual, ilvoint width,
                            ilvoint height) {
  auto *p = ilvo_new0(NoxImagePrivate, 1);
  p->xdisplay = nox_display;
  p->image.type = type;
  p->image.visual = visual;
  p->image.width = ilvouint16(width);
  p->image.height = ilvouint16(height);
  p->image.depth = ilvouint16(visual->depth);
  return p;
}

// The fields every image takes from its X image.
void take_layout(NoxImagePrivate *p) {
  XImage *x = p->ximage;
  p->image.byte_order = x->byte_order == MSBFirst ? NOX_MSB_FIRST : NOX_LSB_FIRST;
  p->image.mem = x->data;
  p->image.bpl = ilvouint16(x->bytes_per_line);
  p->image.bpp = ilvouint16((x->bits_per_pixel + 7) / 8);
}

void give_up_shm() { nox_use_xshm = FALSE; }

// The server attaches the segment; an error means it cannot reach it.  The
// trap keeps the error to itself, so an application's own trap around the
// call sees nothing of it and stays in force.
bool server_attached(XShmSegmentInfo *info) {
  nox_error_trap_push();
  XShmAttach(nox_display, info);
  XSync(nox_display, False);
  return nox_error_trap_pop() == 0;
}

NoxImagePrivate *new_shared(NoxImagePrivate *p) {
  NoxVisual *visual = p->image.visual;
  auto *info = new XShmSegmentInfo{};
  p->image_put = put_shared;
  XImage *x = XShmCreateImage(nox_display, visual->xvisual, unsigned(visual->depth), ZPixmap,
                              nullptr, info, p->image.width, p->image.height);
  if (!x) {
    ilvo_warning("XShmCreateImage failed");
    give_up_shm();
    delete info;
    return nullptr;
  }
  info->shmid = shmget(IPC_PRIVATE, data_size(x), IPC_CREAT | 0600);
  if (info->shmid == -1) {
    ilvo_warning("shmget failed!");
    XDestroyImage(x);
    give_up_shm();
    delete info;
    return nullptr;
  }
  void *address = shmat(info->shmid, nullptr, 0);
  if (address == reinterpret_cast<void *>(-1)) {
    ilvo_warning("shmat failed!");
    XDestroyImage(x);
    shmctl(info->shmid, IPC_RMID, nullptr);
    delete info;
    return nullptr;
  }
  info->shmaddr = x->data = static_cast<char *>(address);
  info->readOnly = False;
  if (!server_attached(info)) {
    XDestroyImage(x);
    shmdt(address);
    shmctl(info->shmid, IPC_RMID, nullptr);
    give_up_shm();
    delete info;
    return nullptr;
  }
  shmctl(info->shmid, IPC_RMID, nullptr);
  p->ximage = x;
  p->x_shm_info = info;
  live_shared_images.push_back(p);
  return p;
}

NoxImagePrivate *new_normal(NoxImagePrivate *p) {
  NoxVisual *visual = p->image.visual;
  p->image_put = put_normal;
  XImage *x = XCreateImage(nox_display, visual->xvisual, unsigned(visual->depth), ZPixmap, 0,
                           nullptr, p->image.width, p->image.height, 32, 0);
  if (!x) return nullptr;
  x->data = static_cast<char *>(std::malloc(data_size(x)));
  if (!x->data) {
    XDestroyImage(x);
    return nullptr;
  }
  p->ximage = x;
  return p;
}

// A SHARED request is honoured only while shared memory is allowed and the
// server offers it; switching nox_use_xshm on after start-up does not make
// the extension appear.
NoxImage *make_image(NoxImageType type, NoxVisual *visual, ilvoint width, ilvoint height) {
  if (type == NOX_IMAGE_SHARED && (!nox_use_xshm || shm_support == 0)) return nullptr;
  NoxImagePrivate *p = new_record(type, visual, width, height);
  NoxImagePrivate *made = type == NOX_IMAGE_SHARED ? new_shared(p) : new_normal(p);
  if (!made) {
    ilvo_free(p);
    return nullptr;
  }
  take_layout(made);
  return &made->image;
}

void destroy_shared(NoxImagePrivate *p) {
  // The server may still be reading the segment for an earlier put.
  nox_flush();
  XShmDetach(p->xdisplay, p->x_shm_info);
  XDestroyImage(p->ximage);
  shmdt(p->x_shm_info->shmaddr);
  delete p->x_shm_info;
  live_shared_images.remove(p);
}

// The record keeps sizes in 16 bits.
bool size_fits(ilvoint width, ilvoint height) {
  return width > 0 && height > 0 && width <= 0xffff && height <= 0xffff;
}

}  // namespace

void nox_image_init() {
  shm_support = query_shm_support();
  if (nox_use_xshm && shm_support == 0) nox_use_xshm = FALSE;
}

void nox_image_exit() {
  while (!live_shared_images.empty()) nox_image_destroy(&live_shared_images.front()->image);
}

NoxImage *nox_image_new(NoxImageType type, NoxVisual *visual, ilvoint width, ilvoint height) {
  ilvo_return_val_if_fail(visual != NULL, NULL);
  if (!size_fits(width, height)) return nullptr;
  if (type == NOX_IMAGE_FASTEST) {
    if (NoxImage *shared = make_image(NOX_IMAGE_SHARED, visual, width, height)) return shared;
    type = NOX_IMAGE_NORMAL;
  }
  return make_image(type, visual, width, height);
}

NoxImage *nox_image_new_bitmap(NoxVisual *visual, ilvopointer data, ilvoint width,
                               ilvoint height) {
  ilvo_return_val_if_fail(visual != NULL, NULL);
  if (!size_fits(width, height)) return nullptr;
  XImage *x = XCreateImage(nox_display, visual->xvisual, 1, XYBitmap, 0,
                           static_cast<char *>(data), unsigned(width), unsigned(height), 8, 0);
  if (!x) return nullptr;
  x->bitmap_bit_order = MSBFirst;
  x->byte_order = MSBFirst;
  NoxImagePrivate *p = new_record(NOX_IMAGE_NORMAL, visual, width, height);
  p->image.depth = 1;
  p->ximage = x;
  p->image_put = put_normal;
  p->image.byte_order = NOX_MSB_FIRST;
  p->image.mem = data;
  p->image.bpl = ilvouint16(x->bytes_per_line);
  p->image.bpp = 1;
  return &p->image;
}

NoxImage *nox_image_get(NoxWindow *window, ilvoint x, ilvoint y, ilvoint width, ilvoint height) {
  ilvo_return_val_if_fail(window != NULL, NULL);
  if (nox_window_destroyed(window)) return nullptr;
  NoxWindowPrivate *w = nox_window_private(window);
  // An area off the window, or a window that is not viewable, is an error
  // of the request: it gives NULL, not the end of the program.
  nox_error_trap_push();
  XImage *ximage = XGetImage(w->xdisplay, w->xwindow, x, y, unsigned(width), unsigned(height),
                             AllPlanes, ZPixmap);
  ilvoint failed = nox_error_trap_pop();
  if (!ximage) return nullptr;
  if (failed) {
    XDestroyImage(ximage);
    return nullptr;
  }
  auto *p = ilvo_new0(NoxImagePrivate, 1);
  p->xdisplay = w->xdisplay;
  p->ximage = ximage;
  p->image_put = put_normal;
  p->image.type = NOX_IMAGE_NORMAL;
  p->image.visual = nox_window_get_visual(window);
  p->image.width = ilvouint16(ximage->width);
  p->image.height = ilvouint16(ximage->height);
  p->image.depth = ilvouint16(ximage->depth);
  take_layout(p);
  return &p->image;
}

void nox_image_put_pixel(NoxImage *image, ilvoint x, ilvoint y, ilvouint32 pixel) {
  ilvo_return_if_fail(image != NULL);
  XPutPixel(nox_image_private(image)->ximage, x, y, pixel);
}

ilvouint32 nox_image_get_pixel(NoxImage *image, ilvoint x, ilvoint y) {
  ilvo_return_val_if_fail(image != NULL, 0);
  return ilvouint32(XGetPixel(nox_image_private(image)->ximage, x, y));
}

void nox_image_destroy(NoxImage *image) {
  ilvo_return_if_fail(image != NULL);
  NoxImagePrivate *p = nox_image_private(image);
  switch (image->type) {
    case NOX_IMAGE_SHARED:
      destroy_shared(p);
      break;
    case NOX_IMAGE_NORMAL:
      XDestroyImage(p->ximage);
      break;
    default:
      ilvo_assert_not_reached();
  }
  ilvo_free(p);
}
