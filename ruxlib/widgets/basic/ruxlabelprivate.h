// The label's layout records, for the label and for tests that check
// where words and underlines went.
#pragma once

#include "ruxlib/widgets/basic/ruxlabel.h"

// Relative to the text origin, like the words.
struct RuxLabelUnderline {
  ilvoint32 x1;
  ilvoint32 x2;
  ilvoint32 y;
  RuxLabelUnderline *next;
};

struct _RuxLabelWord {
  NoxWChar *start;
  ilvoint32 length;
  // 0 for a word that starts a paragraph.
  ilvoint32 space_before;
  ilvoint32 width;
  // Relative to the text origin; y is the baseline.
  ilvoint32 x;
  ilvoint32 y;
  RuxLabelWord *next;
  RuxLabelUnderline *underlines;
  // Made by the first paint and kept with the layout: the word as a
  // multibyte string (NULL when the locale cannot write it) and the box
  // its ink covers in the font it was measured in, relative to the word's
  // origin.
  bool painted_before;
  ilvochar *text;
  NoxFont *ink_font;
  ilvoint32 ink_left, ink_top, ink_right, ink_bottom;
};
