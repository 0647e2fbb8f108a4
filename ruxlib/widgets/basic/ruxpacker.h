/* The packer: a container that lays its children out by cutting parcels
 * from the sides of a shrinking cavity.
 *
 * The packer's inner area starts as the cavity.  Each visible child in
 * packing order takes a parcel from the top, bottom, left or right of what
 * is left, as deep as the child needs (or more when it expands); inside
 * its parcel the child may fill either direction and is placed by an
 * anchor.  Each child has a border width and outer and inner padding,
 * given explicitly or following the packer's defaults.  The packer has no
 * window of its own. */
#ifndef RUX_PACKER_H
#define RUX_PACKER_H

#include <ilvo/ilvotypes.h>
#include <ilvo/ilvolist.h>
#include <ruxlib/core/ruxcontainer.h>

ILVO_BEGIN_DECLS

#define RUX_TYPE_PACKER (rux_packer_get_type())
#define RUX_PACKER(obj) RUX_CHECK_CAST((obj), RUX_TYPE_PACKER, RuxPacker)
#define RUX_PACKER_CLASS(klass) RUX_CHECK_CLASS_CAST((klass), RUX_TYPE_PACKER, RuxPackerClass)
#define RUX_IS_PACKER(obj) RUX_CHECK_TYPE((obj), RUX_TYPE_PACKER)
#define RUX_IS_PACKER_CLASS(klass) RUX_CHECK_CLASS_TYPE((klass), RUX_TYPE_PACKER)

/* Where a child sits in its parcel. */
typedef enum {
  RUX_ANCHOR_CENTER = 0,
  RUX_ANCHOR_NORTH = 1,
  RUX_ANCHOR_NORTH_WEST = 2,
  RUX_ANCHOR_NORTH_EAST = 3,
  RUX_ANCHOR_SOUTH = 4,
  RUX_ANCHOR_SOUTH_WEST = 5,
  RUX_ANCHOR_SOUTH_EAST = 6,
  RUX_ANCHOR_WEST = 7,
  RUX_ANCHOR_EAST = 8,
  RUX_ANCHOR_N = RUX_ANCHOR_NORTH,
  RUX_ANCHOR_NW = RUX_ANCHOR_NORTH_WEST,
  RUX_ANCHOR_NE = RUX_ANCHOR_NORTH_EAST,
  RUX_ANCHOR_S = RUX_ANCHOR_SOUTH,
  RUX_ANCHOR_SW = RUX_ANCHOR_SOUTH_WEST,
  RUX_ANCHOR_SE = RUX_ANCHOR_SOUTH_EAST,
  RUX_ANCHOR_W = RUX_ANCHOR_WEST,
  RUX_ANCHOR_E = RUX_ANCHOR_EAST
} RuxAnchorType;

/* The side of the cavity a child's parcel is cut from. */
typedef enum {
  RUX_SIDE_TOP = 0,
  RUX_SIDE_BOTTOM = 1,
  RUX_SIDE_LEFT = 2,
  RUX_SIDE_RIGHT = 3
} RuxSideType;

typedef enum {
  RUX_PACK_EXPAND = 1 << 0, /* the parcel takes a share of the spare room */
  RUX_FILL_X = 1 << 1,      /* the child covers its parcel's width */
  RUX_FILL_Y = 1 << 2       /* and its height */
} RuxPackerOptions;

typedef struct _RuxPacker RuxPacker;
typedef struct _RuxPackerClass RuxPackerClass;
typedef struct _RuxPackerChild RuxPackerChild;

struct _RuxPacker {
  RuxContainer container;

  /* RuxPackerChild records in packing order. */
  IlvoList *children;
  /* Kept and reported; the layout does not use it. */
  ilvouint spacing;
  /* What children packed with the defaults use. */
  ilvouint16 default_border_width;
  ilvouint16 default_pad_x;
  ilvouint16 default_pad_y;
  ilvouint16 default_ipad_x;
  ilvouint16 default_ipad_y;
};

struct _RuxPackerClass {
  RuxContainerClass parent_class;
};

struct _RuxPackerChild {
  RuxWidget *widget;
  RuxAnchorType anchor;
  RuxSideType side;
  RuxPackerOptions options;
  /* The five sizes below follow the packer's defaults. */
  ilvouint use_default : 1;
  ilvouint16 border_width;
  ilvouint16 pad_x;
  ilvouint16 pad_y;
  ilvouint16 ipad_x;
  ilvouint16 ipad_y;
};

RuxType rux_packer_get_type(void);
RuxWidget *rux_packer_new(void);
/* Appends the child with the packer's current default sizes; the child
 * follows later changes of the defaults. */
void rux_packer_add_defaults(RuxPacker *packer, RuxWidget *child, RuxSideType side,
                             RuxAnchorType anchor, RuxPackerOptions options);
void rux_packer_add(RuxPacker *packer, RuxWidget *child, RuxSideType side, RuxAnchorType anchor,
                    RuxPackerOptions options, ilvouint border_width, ilvouint pad_x,
                    ilvouint pad_y, ilvouint ipad_x, ilvouint ipad_y);
/* The child no longer follows the defaults afterwards. */
void rux_packer_set_child_packing(RuxPacker *packer, RuxWidget *child, RuxSideType side,
                                  RuxAnchorType anchor, RuxPackerOptions options,
                                  ilvouint border_width, ilvouint pad_x, ilvouint pad_y,
                                  ilvouint ipad_x, ilvouint ipad_y);
/* A position below 0 or past the last child moves it to the end. */
void rux_packer_reorder_child(RuxPacker *packer, RuxWidget *child, ilvoint position);
void rux_packer_set_spacing(RuxPacker *packer, ilvouint spacing);
void rux_packer_set_default_border_width(RuxPacker *packer, ilvouint border);
void rux_packer_set_default_pad(RuxPacker *packer, ilvouint pad_x, ilvouint pad_y);
void rux_packer_set_default_ipad(RuxPacker *packer, ilvouint ipad_x, ilvouint ipad_y);

ILVO_END_DECLS

#endif /* RUX_PACKER_H */
