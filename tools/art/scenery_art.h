// tools/art/scenery_art.h — the level's pictures: the sky and ground tiles (seamless both ways) and
// the three object sprite sheets of 40 x 40 cells in one row.
#pragma once

#include "tools/art/canvas.h"

namespace art {

// SKY.PNG, 512 x 512. At the starting zoom the screen shows rows 40 to 440 of it, fixed on the
// screen, so the gradient runs from deep blue at row 40 to pale at row 440 and turns back over
// the rows the screen does not show, which keeps the tile seamless.
canvas sky_canvas();

// GROUND.PNG, 256 x 256: warm earth with grain and scattered pebbles.
canvas ground_canvas();

// QFOOD1.PNG: an apple bobbing gently, with a sparkle passing over it once a cycle.
canvas food_sheet();

// QEXIT.PNG: a flower of eight petals turning one petal per cycle, in a pulsing glow.
canvas exit_sheet();

// QKILLER.PNG: a dark spiked ball turning one spike per cycle, its red core pulsing.
canvas killer_sheet();

}
