// Where the screen-space beams, ribbons and bolts start: the caster's hand on the screen, and the
// heading from there toward the middle of the present targets. Also the colours of row 26 that
// these modules take from their data files.
#pragma once

#include <cstdint>

struct ObjectHead;

// The hand offset a beam starts from: the form's (abl_set_velocity_by_form, by dragon form and
// facing) for every caster, or the form's for a party caster and four fixed offsets by facing for
// an enemy caster.
enum class AblHand : uint8_t { form, enemy_fixed };

struct AblScreenPoint {
    int16_t x, y;
};

// The current task takes the facing, x, z and height of `from` (the caster, or a launcher standing
// on it), is projected, and its screen point moves by the hand offset (left in vel_x, vel_z).
void abl_beam_start_point(const ObjectHead* from, AblHand hand);
// The screen point of the middle of the present targets: the current task stands on `from`, is
// centred on the targets (a code naming both sides centres on nobody and it stays there) and
// projected.
AblScreenPoint abl_beam_target_point(const ObjectHead* from);
// Both in turn: the target point T, then the start point S as the task's screen point, with the
// heading from S toward T (4096 a turn) in vel_h; answers the heading.
int32_t abl_beam_aim(const ObjectHead* from, AblHand hand);

// Row 26 from the data file's colours: 1..15 and 33..47 translucent, 17..31 as they are, colours
// 0, 16 and 32 cleared; marked dirty.
void abl_beam_clut_copy();
