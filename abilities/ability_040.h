// Ability 40: a glow with rays and a spreading ring at the caster, then a stat change of the
// single target. Its anchor rule is also the star flare's (abilities 26 and 42).
#pragma once

// Projects the current task and, for a party target, moves the point to the member's sprite
// anchor by its character or dragon form and the task's facing.
void abl_effect_060_anchor();
