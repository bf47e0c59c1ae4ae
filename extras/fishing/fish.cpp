// The fish: spawning with the size and weight rolls, the fish pass and its states (start, swim,
// idle leap, approach and bite, escaped, caught), their drawing and the fishing points.
#include "extras/fishing/fish.h"

#include <cstdlib>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "extras/extras.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_hud.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/objects/object_queries.h"
#include "platform/dispatch.h"
#include "platform/random.h"

// Fills the actor pool with fish and runs each one as a small state machine. The pass sets the
// current-object globals that the state functions read, calls the fish's state, then shades it by
// depth. A fish swims in short steps and picks a new course when a step ends; noticing the lure
// turns that into an approach, and a bite hands the angler, lure and fish over to the fight.
// Escaped fish return to swimming, while caught ones leave the pool after the results. Drawing and
// the points for the largest catches are separate entry points.
constexpr int32_t CELL = 0x10000;
constexpr uint16_t SOUND_SPLASH = 518;
constexpr uint8_t FISH_LAYER = 5;
constexpr uint8_t SCALE_BY_WORDS = 2;  // scale mode 2: the scale words set here

void fish_set_height(FieldActor& a, int16_t h) {
    // Puts the whole height units in the upper 16 bits and clears the fraction. Going through
    // unsigned types avoids shifting a negative value; -32 becomes 0xFFE00000.
    a.head.height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(h)) << 16);
}

static FieldActor& fish() { return *g_current_field_actor; }
static const FishKind& kind_of(const FieldActor& a) { return g_fish_kinds[a.head.kind % FISH_KIND_COUNT]; }
static EffectObject& lure() { return g_effect_objects[FISHING_SLOT_LURE]; }
static uint8_t angler_state() { return mini_angler_head().state; }

// ---------------------------------------------------------------------------------------------
// Spawning

// A size between max / 2 and max: a roll of 0..255 brought down in steps of max / 2.
static uint16_t roll_size(uint8_t max) {
    int s = plat_rand() & 255;
    const int half = max / 2;
    // With a half of 0 the loop below would never end. For a maximum of 100, a roll of 230 drops
    // by 50 to 180, 130 and 80, while a roll of 30 is lifted to 50.
    if (half > 0)
        while (s > max) s -= half;
    if (s < half) s = half;
    return static_cast<uint16_t>(s);
}

static void spawn_one(FieldActor& a, uint8_t slot, uint8_t k) {
    ObjectHead& h = a.head;
    h.flags = OBJ_ACTIVE | OBJ_SEMI_TRANSPARENT;
    h.slot = slot;
    h.kind = k;
    // State 0 sends the fish through fish_start on its first pass; position, height and sprite are
    // set there, not here.
    h.mode = h.state = h.sub_state = h.sub_sub_state = 0;
    h.blend_mode = 0;
    const FishKind& f = g_fish_kinds[k];
    uint16_t s = roll_size(f.max_size);
    // The size counts in whole tenths of the maximum. Size 87 of 100 with weight_factor 200 gives
    // 8 * 200 / 10 = 160, the same as size 80.
    const uint16_t weight = static_cast<uint16_t>((s * 10 / f.max_size) * f.weight_factor / 10);
    fish_weight(a) = weight;
    fish_stamina(a) = weight;
    // A fish at the maximum may grow past it; the weight stays the one rolled.
    if (k != FISH_KIND_NO_GROWTH && s == f.max_size) {
        // Growth goes on while a coin toss succeeds, one unit at a time. A maximum of 100 allows
        // up to 11 units, each half as likely as the one before.
        for (int i = 0; i < f.max_size / 10 + 1; ++i) {
            if (!(plat_rand() & 1)) break;
            ++s;
        }
    }
    fish_size(a) = s;
}

void mini_spawn_fish() {
    // The entry byte of the area change picks the row; one past the rows is no spot of ours,
    // and no row may fill more than the pool.
    if (g_area_entry_index >= FISHING_SPOT_COUNT) return;
    const FishingSpotCounts& row = g_fishing_spot_counts[g_area_entry_index];
    // Runs on across all kinds, so the slot stored in a fish equals its index in the pool;
    // g_hooked_fish relies on that later.
    uint8_t slot = 0;
    for (uint8_t k = 0; k < FISH_KIND_COUNT; ++k)
        for (uint8_t n = 0; n < row.count[k]; ++n) {
            if (slot >= FIELD_ACTOR_COUNT) return;
            spawn_one(g_field_actors[slot], slot, k);
            ++slot;
        }
}

// ---------------------------------------------------------------------------------------------
// Movement helpers

void mini_fish_step() {
    FieldActor& a = fish();
    if (a.head.step_frames == 0) return;
    a.head.step_frames--;
    a.head.x = fx_wrap_add(a.head.x, a.head.velocity_x);
    a.head.z = fx_wrap_add(a.head.z, a.head.velocity_z);
    fish_set_height(a, static_cast<int16_t>(fish_height(a) + a.head.vertical_velocity));
}

// By facing: (x speed, z speed); facings 2 and 6 move half as fast on each axis and are doubled.
static const int32_t k_facing_velocity[8][2] = {
    {-0x800, -0x800}, {0, -0x800}, {0x400, -0x400}, {0x800, 0},
    {0x800, 0x800},   {0, 0x800},  {-0x400, 0x400}, {-0x800, 0},
};

// Brings the diagonal 0x400 entries up to 0x800, so each moving axis covers 1/32 cell a frame and
// a step of 16 frames covers half a cell.
static int32_t full_axis(int32_t v) { return (v != 0 && std::abs(v) <= 0x400) ? 2 * v : v; }

static int32_t clamp_cells(int v, int lo, int hi) { return (v < lo ? lo : v > hi ? hi : v) * CELL; }

// Derives the speed from the facing, turns it back at the borders and then corrects the facing to
// match. The fish may therefore end up facing another way than the caller chose, which is why the
// animation is set after this call.
void mini_set_fish_velocity() {
    FieldActor& a = fish();
    ObjectHead& h = a.head;
    const uint8_t f = h.facing & 7;
    int32_t vx = full_axis(k_facing_velocity[f][0]);
    int32_t vz = full_axis(k_facing_velocity[f][1]);
    if (h.x <= 8 * CELL && vx < 0) vx = -vx;
    if (h.x >= 20 * CELL && vx > 0) vx = -vx;
    const FishKind& k = kind_of(a);
    const int c = fish_depth_class(a);
    // The allowed strip of water follows the depth class, widened by 15 cells each way per unit of
    // range. Class 1 with range 0 keeps to z 38 to 50; class 3 works out at 14 to 26 and is
    // limited to 17 to 26.
    const int32_t far = clamp_cells(50 - 12 * c - 15 * k.range, 17, 50);
    const int32_t near = clamp_cells(62 - 12 * c + 15 * k.range, 26, 62);
    if (h.z >= near && vz > 0) vz = -vz;
    if (h.z <= far && vz < 0) vz = -vz;
    h.velocity_x = vx;
    h.velocity_z = vz;
    // Reversing an axis leads to another entry of the table, so a match is found. Facing 7 at the
    // left border, for example, becomes facing 3.
    for (uint8_t d = 0; d < 8; ++d)
        if (full_axis(k_facing_velocity[d][0]) == vx && full_axis(k_facing_velocity[d][1]) == vz) {
            h.facing = d;
            break;
        }
}

// By facing: the swim animation and the mirror byte.
static const uint8_t k_facing_animation[8][2] = {{4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 1}};

void mini_fish_face_animation() {
    ObjectHead& h = fish().head;
    const uint8_t* p = k_facing_animation[h.facing & 7];
    fld_set_animation_if_new(p[0]);
    h.variant = p[1];
}

// The ground 16 frames ahead on the current velocity.
static int16_t ground_ahead(const ObjectHead& h) {
    return fld_ground_height(h.x + 16 * h.velocity_x, h.z + 16 * h.velocity_z);
}

static void turn(FieldActor& a, int steps, bool up) {
    // The mask wraps the facing both ways: one step down from 0 gives 7.
    a.head.facing = static_cast<uint8_t>((a.head.facing + (up ? steps : -steps)) & 7);
}

// ---------------------------------------------------------------------------------------------
// Noticing and biting

bool mini_fish_notices_lure() {
    FieldActor& a = fish();
    const EffectObject& l = lure();
    if (l.mode == LURE_IN_WATER && g_hooked_fish == FISH_NONE && angler_state() == ANGLER_LURE_IN_WATER) {
        // This pairing of kind and lure class skips the distance test, so the fish notices the
        // lure from anywhere.
        if (a.head.kind == FISH_KIND_TRADE && (g_lure_record->lure_class & LURE_CLASS_MASK) == 4) return true;
        // The reach of the lure grows with its level: at its base level the margin is 3, two
        // levels higher it is 5.
        const int margin = lure_level(l) - g_lure_record->base_level + 3;
        if (fld_point_in_actor_box(a.head.x, a.head.z, fish_height(a), static_cast<uint8_t>(margin), l)) return true;
    }
    fish_state(a) = FISH_SWIM;
    return false;
}

bool mini_fish_at_lure() {
    const FieldActor& a = fish();
    const EffectObject& l = lure();
    if (l.mode != LURE_IN_WATER || g_hooked_fish != FISH_NONE) return false;
    if (g_effect_objects[FISHING_SLOT_RESULT].mode != RESULT_IDLE || angler_state() != ANGLER_LURE_IN_WATER) return false;
    // Within half a cell on both axes and less than 1024 height units apart. The differences are
    // taken in 64 bits so that distant coordinates cannot overflow.
    return std::llabs(static_cast<int64_t>(a.head.x) - l.x) < 0x8000 &&
           std::llabs(static_cast<int64_t>(a.head.z) - l.z) < 0x8000 &&
           std::abs(fish_height(a) - lure_height(l)) < 1024;
}

// ---------------------------------------------------------------------------------------------
// States

static void fish_start() {
    FieldActor& a = fish();
    ObjectHead& h = a.head;
    const FishKind& k = kind_of(a);
    fld_set_sprite_sheet(k.swim_sprite);
    h.draw_flags = 0;
    h.model_flag = SCALE_BY_WORDS;
    h.layer = FISH_LAYER;
    h.step_frames = 0;
    fish_out_of_window(a) = 0;
    // The kind's depth acts as a lower limit on the roll. The class then sets the distance from
    // shore: class 0 spawns at z 47 to 62, class 3 at 11 to 26.
    int c = plat_rand() & 3;
    if (c < k.depth) c = k.depth;
    c %= 4;
    fish_depth_class(a) = static_cast<uint8_t>(c);
    h.x = (20 - (plat_rand() & 15)) * CELL;
    h.z = (62 - 12 * c - (plat_rand() & 15)) * CELL;
    int height = -256 * k.depth - (plat_rand() & 7) * 32;
    // Height 0 is the surface, where fish_swim may start an idle leap, so a fish rolled there is
    // put a little below. The ground check comes last and lifts a fish that would lie under the
    // bottom.
    if (height == 0) height = -32;
    const int16_t ground = fld_ground_height(h.x, h.z);
    if (height < ground) height = ground;
    fish_set_height(a, static_cast<int16_t>(height));
    h.facing = 4;
    h.vertical_velocity = 0;
    fld_set_animation(0);
    h.variant = 0;
    fish_state(a) = FISH_SWIM;
}

// A step under way goes on, animated; the next choice waits for its end.
static bool still_stepping(const ObjectHead& h) {
    if (!h.step_frames) return false;
    mini_fish_step();
    fld_advance_animation();
    return true;
}

static void fish_swim() {
    FieldActor& a = fish();
    ObjectHead& h = a.head;
    if (still_stepping(h)) return;
    if (mini_fish_notices_lure()) {
        fish_state(a) = FISH_APPROACH;
        mini_fish_step();
        return;
    }
    // One random number serves the whole choice, with separate bits for the leap, the turn and its
    // direction, the rise or dive, and the pause.
    const uint32_t r = plat_rand();
    const FishKind& k = kind_of(a);
    const int16_t height = fish_height(a);
    // The busy flag is shared by all fish and lets one idle leap run at a time; fish_leap_end
    // clears it. No leap starts while the angler has a fish hooked.
    if (!g_fishing_state.idle_jump_busy && height == 0 && (r & 3) == 0 && angler_state() != ANGLER_HOOKED &&
        h.kind != FISH_KIND_TRADE) {
        g_fishing_state.idle_jump_busy = 1;
        fld_set_sprite_sheet(k.leap_sprite);
        if (!(h.flags & OBJ_OFF_SCREEN)) sys_play_sound_effect(SOUND_SPLASH);
        h.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
        h.variant = 0;
        h.model_flag = 0;
        fld_set_animation(0);
        fish_state(a) = FISH_LEAP_END;
        return;
    }
    if (r & 4) turn(a, 1, (r & 8) != 0);
    mini_set_fish_velocity();
    mini_fish_face_animation();
    const int16_t g = ground_ahead(h);
    if (height < g) {
        // Climbs to the ground ahead over the 16 frames of the step: from -164 to -100 is 4 units
        // a frame.
        h.vertical_velocity = (g - height) / 16;
    } else {
        h.vertical_velocity = 0;
        if (r & 16) {
            if (r & 32) {
                // A rise or dive of 2 a frame moves 32 units in one step. It is allowed if the
                // result stays inside the kind's own 256-unit layer, and a dive must also clear
                // the ground ahead.
                if (height != 0 && height + 32 <= -256 * k.depth) h.vertical_velocity = 2;
            } else if (g <= height - 32 && -256 * (k.depth + 1) <= height - 32) {
                h.vertical_velocity = -2;
            }
        }
    }
    // Half of the choices end in a pause of 16 frames; a new facing is kept, but the fish does not
    // move.
    if (r & 64) h.velocity_x = h.velocity_z = h.vertical_velocity = 0;
    h.step_frames = 16;
    mini_fish_step();
}

static void fish_leap_end() {
    FieldActor& a = fish();
    ObjectHead& h = a.head;
    if (!fld_advance_animation()) return;
    g_fishing_state.idle_jump_busy = 0;
    fld_set_sprite_sheet(kind_of(a).swim_sprite);
    h.flags |= OBJ_SEMI_TRANSPARENT;
    h.model_flag = SCALE_BY_WORDS;
    // The sheet changed under the animation number: the swim animation starts afresh.
    const uint8_t* p = k_facing_animation[h.facing & 7];
    fld_set_animation(p[0]);
    h.variant = p[1];
    h.velocity_x = h.velocity_z = 0;
    // The fish dives 32 units over the next 16 frames, which takes it off the surface so it does
    // not leap again straight away.
    h.vertical_velocity = -2;
    h.step_frames = 16;
    fish_state(a) = FISH_SWIM;
}

// The facing toward the lure by the signs of the distance; none when the fish is on it.
static void face_lure(ObjectHead& h) {
    const int64_t dx = static_cast<int64_t>(lure().x) - h.x;
    const int64_t dz = static_cast<int64_t>(lure().z) - h.z;
    // The results are facings as used by k_facing_velocity. A lure at larger x and equal z reads
    // row 2, column 1 and gives 3, which moves along positive x.
    static const int8_t k_toward[3][3] = {{0, 7, 6}, {1, -1, 5}, {2, 3, 4}};  // [dx sign][dz sign]
    const int8_t f = k_toward[dx < 0 ? 0 : dx == 0 ? 1 : 2][dz < 0 ? 0 : dz == 0 ? 1 : 2];
    if (f >= 0) h.facing = static_cast<uint8_t>(f);
}

static void fish_approach() {
    FieldActor& a = fish();
    ObjectHead& h = a.head;
    if (still_stepping(h)) return;
    if (!mini_fish_notices_lure()) {
        mini_fish_step();
        return;
    }
    const uint32_t r = plat_rand();
    face_lure(h);
    const FishKind& k = kind_of(a);
    const uint8_t lure_class = g_lure_record->lure_class & LURE_CLASS_MASK;
    const uint8_t needed = k.needed_level[lure_class % 6];
    // How far the lure's action level exceeds what this kind needs for the lure's class. Level 4
    // against a needed 3 gives 1; the range is cut to -1 to 3.
    int interest = static_cast<int8_t>(lure_action_level(lure()) - needed);
    interest = interest < -1 ? -1 : interest > 3 ? 3 : interest;
    const bool up = (r & 8) != 0;
    switch (interest) {
    case -1:
        // Too little action turns the fish directly away from the lure, half the time with one
        // more step to a side.
        h.facing ^= 4;
        if (r & 1) turn(a, 1, (r & 2) != 0);
        break;
    case 0:
        // The more interest, the rarer the straying: at 0 seven choices in eight may turn by up to
        // 3 steps, at 1 one in four, and at 2 one in four by a single step.
        if (r & 0xE0) turn(a, static_cast<int>(r & 3), up);
        break;
    case 1:
        if (!(r & 0xC0)) turn(a, static_cast<int>(r & 3), up);
        break;
    case 2:
        if (!(r & 0xC0)) turn(a, 1, up);
        break;
    default: break;  // straight for the lure
    }
    mini_set_fish_velocity();
    const int16_t height = fish_height(a);
    const int16_t g = ground_ahead(h);
    if (height < g) {
        h.vertical_velocity = (g - height) / 16;
    } else {
        h.vertical_velocity = 0;
        // With clear water ahead the fish closes in on the lure's height by 2 units a frame; the
        // ground takes precedence over that.
        if (lure_height(lure()) < height) h.vertical_velocity = -2;
        else if (lure_height(lure()) > height) h.vertical_velocity = 2;
    }
    mini_fish_face_animation();
    if (mini_fish_at_lure()) {
        const bool rolled = k.bite_chance > (plat_rand() & 15);
        // bite_chance counts sixteenths. A lure with the always-bites flag overrides a failed
        // roll, but neither helps if the kind never takes this lure class.
        if ((rolled || (g_lure_record->lure_class & LURE_ALWAYS_BITES)) && needed != FISH_LEVEL_NEVER) {
            mini_angler_head().state = ANGLER_HOOKED;
            mini_angler_head().sub_state = 0;
            g_hooked_fish = h.slot;
            EffectObject& l = lure();
            l.mode = LURE_HOOKED;
            l.velocity_x = l.velocity_z = l.vertical_velocity = 0;
            h.velocity_x = h.velocity_z = h.vertical_velocity = 0;
            // Leaves no step under way, so the fight picks its first action as soon as it runs.
            // Track position 0 matches the centre at which the fight window opens.
            h.step_frames = 0;
            fish_track_position(a) = 0;
            fish_out_of_window(a) = 0;
            fish_state(a) = FISH_FIGHT;
            h.facing = 1;
            mini_fish_face_animation();
            fld_advance_animation();
            return;
        }
    }
    h.step_frames = 16;
    // A sudden dash: twice the speed for half the frames covers the same distance in half the
    // time.
    if (interest == 3 && (plat_rand() & 3) == 0) {
        h.velocity_x *= 2;
        h.velocity_z *= 2;
        h.vertical_velocity *= 2;
        h.step_frames = 8;
    }
    mini_fish_step();
}

static void fish_escaped() {
    FieldActor& a = fish();
    ObjectHead& h = a.head;
    if (fish_sub_state(a) == 0) {
        // Toward the half-cell grid point at or below the fish in 8 frames.
        h.velocity_x = static_cast<int32_t>((h.x & ~0x7FFF) - h.x) / 8;
        h.velocity_z = static_cast<int32_t>((h.z & ~0x7FFF) - h.z) / 8;
        h.step_frames = 8;
        fish_sub_state(a) = 1;
        return;
    }
    h.x = fx_wrap_add(h.x, h.velocity_x);
    h.z = fx_wrap_add(h.z, h.velocity_z);
    if (h.step_frames) h.step_frames--;
    if (h.step_frames) return;
    h.velocity_x = h.velocity_z = 0;
    // The division by 8 may drop a remainder and leave the fish just past the point; clearing the
    // low bits puts it exactly on the grid.
    h.x &= ~0x7FFF;
    h.z &= ~0x7FFF;
    fish_state(a) = FISH_SWIM;
    fish_sub_state(a) = 0;
}

static void fish_caught() {
    FieldActor& a = fish();
    ObjectHead& h = a.head;
    switch (fish_sub_state(a)) {
    case 0:
        h.height = 0;
        sys_play_sound_effect(SOUND_SPLASH);
        fld_set_sprite_sheet(kind_of(a).leap_sprite);
        h.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
        h.variant = 0;
        h.model_flag = 0;
        fld_set_animation(0);
        fish_sub_state(a) = 1;
        break;
    case 1:
        fld_advance_animation();
        // The animation stops at the kind's own end position and the fish holds that pose, since
        // the next sub-state no longer advances it.
        if (h.sequence_position == g_fish_catch_leap_end[h.kind % FISH_KIND_COUNT]) fish_sub_state(a) = 2;
        break;
    case 2:
        // Gone once the results have been shown.
        if (mini_angler_head().sub_state > 9) h.flags = 0;
        break;
    default: break;
    }
}

using FishStateFn = void (*)();

// Indexed by the fish's state value, so the order must agree with the state constants.
static const FishStateFn k_fish_states[] = {
    fish_start,       // 0
    fish_swim,        // 1
    fish_leap_end,    // 2
    fish_approach,    // 3
    mini_fish_fight,  // 4
    fish_escaped,     // 5
    fish_caught,      // 6
};

// Deeper fish are drawn darker: the draw pass adds 128 to each colour byte.
static uint8_t depth_shade(const FieldActor& a) {
    if (!(a.head.flags & OBJ_SEMI_TRANSPARENT)) return 0;
    const int16_t h = fish_height(a);
    if (h > 0) return 192;
    // Runs from 192 at the surface to 255 just above -512; -256 gives 224. The limit keeps the sum
    // within a byte, as -512 would reach 256.
    if (h > -512) return static_cast<uint8_t>(192 + (-h) / 8);
    return 0;
}

void mini_run_fish_pass() {
    for (FieldActor& a : g_field_actors) {
        if (!a.head.flags) continue;
        // Both globals must be set before the state runs, because the state functions and the
        // helpers they call find their fish through them.
        g_current_object = &a.head;
        g_current_field_actor = &a;
        dispatch(k_fish_states, fish_state(a));
        // Taken after the state, so a fish that has just begun or ended a leap gets the shade for
        // its new flags on the same pass.
        const uint8_t r = depth_shade(a);
        a.head.colour_r = a.head.colour_g = a.head.colour_b = r;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void mini_draw_object_depth_scaled() {
    ObjectHead& o = *g_current_object;
    // Queued at the water surface, whatever its height.
    const int32_t height = o.height;
    o.height = 0;
    fld_queue_sprite();
    o.height = height;
    const int32_t d = o.depth;
    int32_t s = 0;
    if (d > 0) {
        // The scale falls as the depth grows: 18000 gives 4096, and 36000 gives 2048. The low 8
        // bits are dropped, and a depth of 0 skips the division and leaves the scale at 0.
        s = (73728000 / d) & ~0xFF;
    } else if (d < 0) {
        const int32_t divisor = fx_wrap_sub(d, 2 * static_cast<int16_t>(height >> 16));
        s = divisor != 0 ? (73728000 / divisor) & ~0xFF : 0;
    }
    o.scale_x = o.scale_y = s;
}

void mini_draw_fish() {
    for (FieldActor& a : g_field_actors) {
        if (!(a.head.flags & OBJ_ACTIVE)) continue;
        g_current_object = &a.head;
        g_current_field_actor = &a;
        mini_draw_object_depth_scaled();
    }
}

// ---------------------------------------------------------------------------------------------
// Points

uint16_t mini_fish_points_for(uint8_t kind, uint16_t size) {
    if (kind >= FISH_KIND_COUNT) return 0;
    const FishKind& k = g_fish_kinds[kind];
    // Full points from the kind's maximum size upward; growing beyond it earns nothing more.
    if (size >= k.max_size) return k.points;
    // Below the maximum the points go by whole tenths: size 87 of 100 with 50 points gives 8 * 50
    // / 10 = 40.
    return static_cast<uint16_t>((size * 10 / k.max_size) * k.points / 10);
}

uint16_t mini_fishing_points() {
    uint16_t sum = 0;
    // The records are single bytes, so sizeof is also their number.
    for (uint8_t k = 0; k < sizeof g_largest_catch; ++k)
        if (g_largest_catch[k]) sum = static_cast<uint16_t>(sum + mini_fish_points_for(k, g_largest_catch[k]));
    return sum;
}
