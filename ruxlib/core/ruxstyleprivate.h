// What the style's sources share and do not export.
#pragma once

#include "ruxlib/core/ruxstyle.h"

// The class every new style starts with: thicknesses 2 and 2 and the
// default drawing operations.
extern RuxStyleClass rux_default_style_class;
