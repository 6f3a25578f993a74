#pragma once

// The images every app tile shares, rendered once at start-up for the image globals.

#include "write_groups.hpp"

namespace korvo::launcher {

// The glow, the shadow (drawn 1.6 times the tile) and the three materials by role: material_a
// the sheen (gloss), material_c the neutral tile's sheen (highlight), material_b the shade.
ImageGlobals render_image_globals();

}  // namespace korvo::launcher
