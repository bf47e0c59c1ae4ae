// Ability 121: a broad beam of light shoots across the screen from the caster's hand toward the
// targets, widens, throws jagged bolts off both sides, holds and fades. One effect task (type 90)
// draws it all in screen space on layer 3.
//
// The beam task's bytes: screen_x, screen_y its start point; vel_h its heading; vel_x the hold
// counter; counter the length in 12-pixel segments; param the width step (0..8); timer the beam's
// brightness (16 down to 0); substep the bolts' brightness (0..16); colour_r, colour_g, colour_b
// three random station choices (0..1, 0..3, 0..3).
#pragma once

// One jagged bolt off the beam of the current task, from segment `station`; side +1 leaves on the
// heading's + quarter turn, -1 on the - quarter turn.
void abl_launch_121_draw_bolt(int station, int side);
