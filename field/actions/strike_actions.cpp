// The strikes: characters 0 and 7 break cells with a quick strike; characters 3 and 6 chip and
// search cells with a heavy strike, or knock a rolling object away (by the button, or by running
// into it). Every strike wakes an actor it hits; the map answers through the cells' codes.
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actions/party_action_routines.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/objects/effect_slots.h"
#include "field/objects/object_queries.h"
#include "field/party/free_walk.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "platform/dispatch.h"
#include "platform/random.h"
#include "core/data/area_state.h"
#include "core/media/palettes.h"

namespace {

// Runs the party's strikes as small state machines on the current object, one call per frame. An
// aim turns a diagonal facing to an axis, starts the swing and loads a countdown into half_mark;
// when that reaches zero the strike wakes an actor and hits at most one map cell, or sends a
// rolling object off. The light strike moves through the head's state, the heavy and bump strikes
// through sub_state. The cell handlers leave their outcome in the head's parameter, and the
// recovery reads it to decide whether to end with the animation or wait for a message to close.
// The action is released only at the end, when walk.action is cleared.
enum : uint8_t {
    CELL_CHIP_A = 240,
    CELL_CHIP_B = 241,
    CELL_BREAK_MONEY = 242,
    CELL_CHIP_C = 244,
    CELL_SEARCH_A = 246,
    CELL_SEARCH_B = 247,
    CELL_BREAK_ITEM = 248,
};

// Passed to spawn_tile, which stores the value as the new effect's starting mode.
enum : uint8_t {
    TILE_FRAGMENTS = 0,
    TILE_COIN = 1,
    TILE_TRAP = 2,
    TILE_ITEM = 3,
    TILE_PARTICLE = 4,
};

constexpr uint8_t EFFECT_SLIDING_BLOCK = 23;
constexpr uint8_t EFFECT_TILE = 52;
// The mode value in which a struck object counts as settled, so that the waiting character may go
// on.
constexpr uint8_t ROLLING_AT_REST = 1;
// Doubles as the not-found result of fld_find_rolling_object_ahead, so it must never be a valid
// effect index.
constexpr uint8_t NONE = 255;

constexpr uint16_t SOUND_MEMBER = 256;  // + the member's place in its composition
constexpr uint16_t SOUND_FOUND = 262;
constexpr uint16_t SOUND_HEAVY_IMPACT = 267;
constexpr uint16_t MESSAGE_ITEM_FOUND = 2;
constexpr uint16_t MESSAGE_NO_ROOM = 3;
constexpr uint16_t MESSAGE_TRAP = 217;

constexpr uint8_t ITEM_BROKEN_CELL = 86;
constexpr uint8_t ITEM_SEARCHED_CELL = 41;
constexpr uint8_t AREA_FLAG_MONEY_BONUS = 0x06;
// Counted down once per call of the swing state, so the hit lands on the fifth call after the aim.
constexpr uint8_t STRIKE_FRAMES = 5;
// The same countdown for the heavy and bump strikes: the hit lands on the eighth call, or on the
// eleventh for the slow variant.
constexpr uint8_t HEAVY_FRAMES_FAST = 8;
constexpr uint8_t HEAVY_FRAMES_SLOW = 11;
constexpr int16_t STEP_LIMIT = 64;
// Facings 1, 3, 5 and 7 give k = 0 to 3, so swings take animations 66 to 69 and the blocked poses
// follow directly from 70.
constexpr uint8_t SWING = 66;       // + k, k = (facing - 1) / 2
constexpr uint8_t BLOCKED = 70;     // + k
constexpr uint8_t CHARACTER_DOUBLE_BONUS = 7;

// Strike outcome (scratch byte).
enum : uint8_t { NOTHING = 0, BROKE = 1, WAIT_REQUEST = 2 };
// Heavy strike outcome.
enum : uint8_t { HEAVY_NOTHING = 0, HEAVY_TRAP = 1, HEAVY_WAIT = 2, HEAVY_WAIT_STANDING = 3 };

// This and head() read the globals of the member being run, so the routines here may be called
// only while both point to that member.
PartyActor& leader() { return *g_party_member_current; }
ObjectHead& head() { return *g_current_object; }
// The byte also carries flags above the low three bits, so direction tests must go through this
// mask.
uint8_t facing() { return head().facing & 7; }
// Heights are 16.16 fixed point; this is the whole part, in the units of STEP_LIMIT.
int16_t height() { return static_cast<int16_t>(head().height >> 16); }
uint8_t swing_k() { return static_cast<uint8_t>(((facing() - 1) & 7) / 2); }
void own_sound() { sys_play_sound_effect(static_cast<uint16_t>(SOUND_MEMBER + head().model_id)); }

// Clearing the walk action is what ends the strike, so it comes last, after the depth bias has
// been put back.
void finish() {
    head().depth_bias = 0;
    leader().walk.action = PARTY_ACTION_NONE;
}

void standing_pose() { fld_set_animation(facing()); }

struct Point {
    int32_t x, z;
};
// halves half-cells ahead along facing f.
Point ahead(uint8_t f, int32_t halves) {
    // Two halves make one full cell. With cells of 0x10000, facing offsets count in steps of
    // 0x8000.
    return {head().x + g_facing_half_cells[f][0] * halves, head().z + g_facing_half_cells[f][1] * halves};
}

// Wakes the actor at p; true when there was one.
bool wake_actor_at(Point p) {
    // An index past both actor pools means that nobody stands there.
    const uint8_t i = fld_find_actor_at_point(p.x, p.z, 0);
    if (i >= FIELD_ACTOR_COUNT + EXTRA_ACTOR_COUNT) return false;
    fld_set_hit_mark(i);
    return true;
}

// Decides only which cells a diagonal aim turns toward. CELL_BREAK_ITEM is not among them, though
// fld_strike_hit_cell does break it when it is struck.
bool strike_code(uint8_t c) { return c == CELL_BREAK_MONEY; }
bool heavy_code(uint8_t c) {
    return c == CELL_CHIP_A || c == CELL_CHIP_B || c == CELL_CHIP_C || c == CELL_SEARCH_A || c == CELL_SEARCH_B;
}
uint8_t attr(int32_t cx, int32_t cz) { return fld_read_attr_grid(static_cast<int16_t>(cx), static_cast<int16_t>(cz)); }

// One cell ahead on the facing: an actor, (heavy) a rolling object, or a cell of the strike's
// codes under the point or, on half-cell positions, at x + 1 or z + 1.
bool target_ahead(bool (*code)(uint8_t), bool heavy) {
    const Point p = ahead(facing(), 2);
    if (fld_find_actor_at_point(p.x, p.z, 0) < FIELD_ACTOR_COUNT + EXTRA_ACTOR_COUNT) return true;
    if (heavy && fld_find_rolling_object_ahead() != NONE) return true;
    const int32_t cx = p.x >> 16, cz = p.z >> 16;
    // A non-zero fraction means the point lies between two cells, so the neighbour is tested too.
    // For p.x = 0x58000 the cells are 5 and 6. The cell at both x + 1 and z + 1 is not looked at.
    return code(attr(cx, cz)) || ((p.x & 0xFFFF) && code(attr(cx + 1, cz))) ||
           ((p.z & 0xFFFF) && code(attr(cx, cz + 1)));
}

// Replaces only the direction and keeps the flag bits above it.
void set_facing(uint8_t f) { head().facing = static_cast<uint8_t>((head().facing & ~7) | (f & 7)); }

// A diagonal facing turns to facing - 1, or facing + 1 when only that side has a target.
void turn_to_axis(bool (*target)()) {
    const uint8_t f = facing();
    if (f & 1) return;
    // The facing must be stored before target() runs, because the tests read it from the head.
    // From facing 2 this tries 1, then 3, and settles on 1 when neither has a target; from 0 the
    // first try wraps to 7.
    set_facing(static_cast<uint8_t>(f - 1));
    if (target()) return;
    set_facing(static_cast<uint8_t>(f + 1));
    if (target()) return;
    set_facing(static_cast<uint8_t>(f - 1));
}

void hit_cells(bool (*hit)(int32_t, int32_t)) {
    const Point p = ahead(facing(), 2);
    const int32_t cx = p.x >> 16, cz = p.z >> 16;
    // Stops at the first cell that reacts, so one swing never breaks two cells when the actor
    // stands between them.
    if (hit(cx, cz)) return;
    if ((p.x & 0xFFFF) && hit(cx + 1, cz)) return;
    if (p.z & 0xFFFF) hit(cx, cz + 1);
}

// Item `id` of category 0 named in name slot 0 and added; its message either way.
bool give_item(uint8_t id) {
    sys_set_name_string(0, 16, sys_item_record(0, id));
    const bool added = sys_add_item(0, id, 1);
    if (added) {
        sys_play_sound_effect(SOUND_FOUND);
        sys_show_system_message(MESSAGE_ITEM_FOUND);
    } else {
        sys_show_system_message(MESSAGE_NO_ROOM);
    }
    return added;
}

void spawn_tile(uint8_t variant, int32_t cx, int32_t cz, int16_t above, uint8_t parameter) {
    // With no free effect the tile is simply not shown; callers get no sign of it.
    const uint8_t n = fld_find_free_effect();
    if (n >= EFFECT_OBJECT_COUNT) return;
    EffectObject& e = g_effect_objects[n];
    e.flags = OBJ_ACTIVE;
    e.slot = EFFECT_TILE;
    e.mode = variant;  // an effect's own state byte
    e.x = cx * 0x10000;
    e.z = cz * 0x10000;
    // The ground height and the offset are whole units, so their sum is scaled to 16.16.
    e.height = (fld_ground_height(e.x, e.z) + above) * 0x10000;
    e.parameter = parameter;
}

// The rolling object kept in `index`: at rest (or gone) and the view still.
bool struck_object_settled(uint8_t index) {
    // An index outside the pool stands for no object, which leaves only the view to wait for.
    if (index >= EFFECT_OBJECT_COUNT) return g_view_scrolling == 0;
    const EffectObject& e = g_effect_objects[index];
    // An object that has vanished counts as settled; otherwise the character would wait for it
    // forever.
    return (!(e.flags & OBJ_ACTIVE) || e.mode == ROLLING_AT_REST) && g_view_scrolling == 0;
}

// ---- heavy strike by button (state 0) ----

void heavy_aim(bool slow) {
    ObjectHead& o = head();
    // Must come before the animation is chosen, since swing_k reads the new facing.
    turn_to_axis(fld_heavy_strike_target_ahead);
    // The fast variant sounds as the swing begins, the slow one only when the blow lands.
    if (slow) fld_set_action_depth_bias();
    else own_sound();
    fld_set_animation_if_new(static_cast<uint8_t>(SWING + swing_k()));
    // fld_heavy_strike_hit_cell writes an outcome in some cases only, so an old one must be
    // cleared here.
    o.parameter = HEAVY_NOTHING;
    o.half_mark = slow ? HEAVY_FRAMES_SLOW : HEAVY_FRAMES_FAST;
    o.sub_state = 1;
}

void heavy_impact(bool slow) {
    ObjectHead& o = head();
    if (o.half_mark != 0 && --o.half_mark == 0) {
        if (slow) own_sound();
        // A rolling object takes precedence: when there is one, no actor is woken and no cell is
        // hit.
        const uint8_t n = fld_find_rolling_object_ahead();
        if (n != NONE) {
            sys_play_sound_effect(SOUND_HEAVY_IMPACT);
            EffectObject& e = g_effect_objects[n];
            e.facing = facing();
            e.half_mark = 1;
            // The index is kept in kind because parameter is already in use for the strike's
            // outcome.
            o.kind = n;
            // Jumps over the recovery: sub-state 3 plays the swing out, 4 waits for the object,
            // and then the strike returns to 2.
            o.sub_state = 3;
        } else {
            if (wake_actor_at(ahead(facing(), 2))) sys_play_sound_effect(SOUND_HEAVY_IMPACT);
            hit_cells(fld_heavy_strike_hit_cell);
            o.sub_state = 2;
        }
    }
    fld_advance_animation_once();
}

// ---- running bump strike (state 1) ----

void bump_aim(bool slow) {
    // There is no turn and no reset of parameter here: parameter must already hold the index of
    // the object that was run into.
    ObjectHead& o = head();
    if (slow) fld_set_action_depth_bias();
    else own_sound();
    fld_set_animation_if_new(static_cast<uint8_t>(SWING + swing_k()));
    o.half_mark = slow ? HEAVY_FRAMES_SLOW : HEAVY_FRAMES_FAST;
    o.sub_state = 1;
}

void bump_impact(bool slow) {
    ObjectHead& o = head();
    // The end of the animation leaves this sub-state before the countdown is looked at, so the
    // swing has to last longer than its 8 or 11 frames for the blow to land.
    if (fld_advance_animation_once()) {
        fld_set_animation_if_new(facing());
        o.sub_state = 2;
        return;
    }
    if (o.half_mark == 0 || --o.half_mark != 0) return;
    if (slow) own_sound();
    if (o.parameter < EFFECT_OBJECT_COUNT) {
        EffectObject& e = g_effect_objects[o.parameter];
        e.facing = facing();
        // A count of zero is raised to 1, so the object is given at least 1, the same value as a
        // strike by button.
        if (o.behaviour_flags == 0) o.behaviour_flags = 1;  // the run counter
        e.half_mark = o.behaviour_flags;
    }
    sys_play_sound_effect(SOUND_HEAVY_IMPACT);
}

void bump_wait(bool slow) {
    fld_advance_animation();
    if (!struck_object_settled(head().parameter)) return;
    // Only the slow aim sets the bias, so only the slow variant clears it.
    if (slow) head().depth_bias = 0;
    leader().walk.action = PARTY_ACTION_NONE;
}

// Indexed by sub_state, and the numbers 1 to 4 are written out in the routines. Slow and fast
// tables must keep the same order because they share entries 2 to 4.
const PartyActionUnitFn k_heavy_slow[] = {fld_heavy_strike_aim_slow, fld_heavy_strike_impact_slow,
                                          fld_heavy_strike_recover, fld_strike_hold_pose, fld_wait_struck_object};
const PartyActionUnitFn k_heavy_fast[] = {fld_heavy_strike_aim_fast, fld_heavy_strike_impact_fast,
                                          fld_heavy_strike_recover, fld_strike_hold_pose, fld_wait_struck_object};
const PartyActionUnitFn k_bump_slow[] = {fld_bump_strike_aim_slow, fld_bump_strike_impact_slow, fld_bump_strike_wait_slow};
const PartyActionUnitFn k_bump_fast[] = {fld_bump_strike_aim_fast, fld_bump_strike_impact_fast, fld_bump_strike_wait_fast};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared

uint8_t fld_find_rolling_object_ahead() {
    const ObjectHead& o = head();
    // Measured half a cell ahead, nearer than the full cell used for actors and map cells. The
    // first match in pool order wins.
    const Point p = ahead(facing(), 1);
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) {
        const EffectObject& e = g_effect_objects[i];
        if ((e.flags & OBJ_ACTIVE) && e.slot == EFFECT_SLIDING_BLOCK &&
            fld_point_in_actor_box(p.x, p.z, static_cast<int16_t>(o.height >> 16), 0, e))
            return static_cast<uint8_t>(i);
    }
    return NONE;
}

void fld_set_action_depth_bias() {
    ObjectHead& o = head();
    // Starts with the bias on. It is dropped when the ground half a cell away along facing 3 or 5
    // is a step of more than 64 that rises above the actor.
    o.depth_bias = 1;
    for (const uint8_t f : {uint8_t{3}, uint8_t{5}}) {
        const Point q = ahead(f, 1);
        const int16_t slope = fld_actor_ground_slope(q.x, q.z, f);
        if (g_slope_flag && slope > STEP_LIMIT && height() < fld_actor_ground_height(q.x, q.z)) o.depth_bias = 0;
    }
}

void fld_spawn_tile_effect(uint8_t variant, int32_t x_cell, int32_t z_cell) {
    // The last two arguments are the height above the ground and the effect's parameter; the high
    // version doubles the height and passes 1.
    spawn_tile(variant, x_cell, z_cell, 256, 0);
}

void fld_spawn_tile_effect_high(uint8_t variant, int32_t x_cell, int32_t z_cell) {
    spawn_tile(variant, x_cell, z_cell, 512, 1);
}

// ---------------------------------------------------------------------------------------------
// Strike (characters 0 and 7)

bool fld_strike_target_ahead() { return target_ahead(strike_code, false); }
bool fld_heavy_strike_target_ahead() { return target_ahead(heavy_code, true); }

// The aim; `step_test` (character 7) measures the step from the actor's own height.
static void strike_aim(bool step_test) {
    ObjectHead& o = head();
    turn_to_axis(fld_strike_target_ahead);
    const uint8_t f = facing();
    const Point q = ahead(f, 1);
    bool blocked;
    if (step_test) {
        const int16_t d = static_cast<int16_t>(fld_actor_ground_height(q.x, q.z) - height());
        // The result is dropped on purpose: the call is made for g_slope_flag, which the next line
        // reads.
        fld_actor_ground_slope(q.x, q.z, f);
        blocked = g_slope_flag && d > STEP_LIMIT;
    } else {
        blocked = fld_actor_ground_slope(q.x, q.z, f) > STEP_LIMIT && g_slope_flag;
    }
    // Set before either way out, because the recovery reads it even when no swing took place.
    o.parameter = NOTHING;
    if (blocked) {
        fld_set_animation_if_new(static_cast<uint8_t>(BLOCKED + swing_k()));
        // Skips the swing, so nothing is hit; the recovery plays the blocked animation to its end
        // and finishes.
        o.state = 2;
        return;
    }
    fld_set_action_depth_bias();
    own_sound();
    fld_set_animation_if_new(static_cast<uint8_t>(SWING + swing_k()));
    o.half_mark = STRIKE_FRAMES;
    o.state = 1;
}

void fld_strike_aim() { strike_aim(false); }
void fld_strike_aim_step_test() { strike_aim(true); }

void fld_strike_swing() {
    ObjectHead& o = head();
    // The zero test keeps the counter from wrapping, so the hit happens once. The animation goes
    // on into the recovery.
    if (o.half_mark != 0 && --o.half_mark == 0) {
        wake_actor_at(ahead(facing(), 2));
        hit_cells(fld_strike_hit_cell);
        o.state = 2;
    }
    fld_advance_animation_once();
}

bool fld_strike_hit_cell(int32_t x_cell, int32_t z_cell) {
    ObjectHead& o = head();
    const uint8_t code = attr(x_cell, z_cell);
    if (code == CELL_BREAK_MONEY) {
        // Fragments, money and the BROKE outcome all depend on a free effect. Without one the cell
        // is still cleared, but the strike ends as if nothing had been hit.
        if (fld_find_free_effect() < EFFECT_OBJECT_COUNT) {
            fld_spawn_tile_effect(TILE_FRAGMENTS, x_cell, z_cell);
            const int r = plat_rand() & 15;
            if (r >= 13) {
                // Of the 16 values, 13 and 14 give 2 and 15 gives 5; the rest give nothing. With
                // the area flag set, one value in four multiplies this by 10, or by 20 for
                // character 7, so the highest amount is 100.
                uint32_t amount = r == 15 ? 5 : 2;
                if ((g_area_flags & AREA_FLAG_MONEY_BONUS) && (plat_rand() & 3) == 0)
                    amount *= leader().character.character_id == CHARACTER_DOUBLE_BONUS ? 20 : 10;
                fld_give_money_message(amount);
                fld_spawn_tile_effect(TILE_COIN, x_cell, z_cell);
            }
            o.parameter = BROKE;
        }
        fld_clear_cell(x_cell, z_cell);
        return true;
    }
    if (code == CELL_BREAK_ITEM) {
        fld_spawn_tile_effect(TILE_FRAGMENTS, x_cell, z_cell);
        // An item that does not fit stays in its cell, as a chest keeps its item.
        if (give_item(ITEM_BROKEN_CELL)) fld_clear_cell(x_cell, z_cell);
        // Requested whether or not the item fitted, since give_item shows a message in both cases.
        g_mode_request = REQUEST_MESSAGE;
        o.parameter = BROKE;
        return true;
    }
    return false;
}

void fld_strike_recover() {
    ObjectHead& o = head();
    // NOTHING ends with the animation. BROKE first plays the swing out, then stands and becomes
    // WAIT_REQUEST, which holds the character until no mode request is left.
    switch (o.parameter) {
    case NOTHING:
        if (fld_advance_animation_once()) finish();
        break;
    case BROKE:
        if (fld_advance_animation_once()) {
            standing_pose();
            o.parameter = WAIT_REQUEST;
        }
        break;
    default:
        fld_advance_animation();
        if (g_mode_request == REQUEST_NONE) finish();
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Heavy strike (characters 3 and 6)

void fld_heavy_strike_slow() { dispatch(k_heavy_slow, head().sub_state); }
void fld_heavy_strike_fast() { dispatch(k_heavy_fast, head().sub_state); }
void fld_bump_strike_slow() { dispatch(k_bump_slow, head().sub_state); }
void fld_bump_strike_fast() { dispatch(k_bump_fast, head().sub_state); }

void fld_heavy_strike_aim_slow() { heavy_aim(true); }
void fld_heavy_strike_aim_fast() { heavy_aim(false); }
void fld_heavy_strike_impact_slow() { heavy_impact(true); }
void fld_heavy_strike_impact_fast() { heavy_impact(false); }

bool fld_heavy_strike_hit_cell(int32_t x_cell, int32_t z_cell) {
    ObjectHead& o = head();
    const uint8_t code = attr(x_cell, z_cell);
    // Chipping leaves parameter at HEAVY_NOTHING, so no message is awaited. Neither chipped nor
    // searched cells are cleared, and they can be struck again.
    if (code == CELL_CHIP_A || code == CELL_CHIP_B || code == CELL_CHIP_C) {
        fld_spawn_tile_effect_high(TILE_FRAGMENTS, x_cell, z_cell);
        if ((plat_rand() & 7) >= 6) fld_spawn_tile_effect_high(TILE_PARTICLE, x_cell, z_cell);
        sys_play_sound_effect(SOUND_HEAVY_IMPACT);
        return true;
    }
    if (code != CELL_SEARCH_A && code != CELL_SEARCH_B) return false;
    fld_spawn_tile_effect_high(TILE_FRAGMENTS, x_cell, z_cell);
    sys_play_sound_effect(SOUND_HEAVY_IMPACT);
    const int r = plat_rand() & 15;
    // Values 0 to 6 find an item, 7 to 11 nothing and 12 to 15 a trap.
    if (r < 7) {
        fld_spawn_tile_effect_high(TILE_ITEM, x_cell, z_cell);
        // The result can be ignored because a message opens either way, which is what HEAVY_WAIT
        // relies on.
        give_item(ITEM_SEARCHED_CELL);
        o.parameter = HEAVY_WAIT;
    } else if (r > 11) {
        fld_spawn_tile_effect_high(TILE_TRAP, x_cell, z_cell);
        fld_flash_actor_colour(0);
        fld_damage_character(1, leader().character.character_id);
        sys_show_system_message(MESSAGE_TRAP);
        o.parameter = HEAVY_TRAP;
    }
    // The message mode ends only when a message closes: ask for it only when one opened.
    if (o.parameter != HEAVY_NOTHING) g_mode_request = REQUEST_MESSAGE;
    return true;
}

void fld_heavy_strike_recover() {
    ObjectHead& o = head();
    if (o.parameter == HEAVY_TRAP) {
        // Puts back the palette after the trap's flash. Eight palettes of 32 entries share a row:
        // colour table 19 is row 2, column 96, before the row is wrapped by CLUT_ROWS. Changing
        // the outcome to HEAVY_WAIT makes this happen once.
        fld_load_actor_palette(&g_clut_image[(o.colour_table / 8) % CLUT_ROWS][(o.colour_table % 8) * 32], 0);
        o.parameter = HEAVY_WAIT;
    }
    switch (o.parameter) {
    case HEAVY_NOTHING:
        if (fld_advance_animation_once()) finish();
        break;
    case HEAVY_WAIT:
        if (fld_advance_animation_once()) {
            standing_pose();
            o.parameter = HEAVY_WAIT_STANDING;
        }
        // Closing the message ends the strike even if the swing is still playing.
        if (g_mode_request == REQUEST_NONE) finish();
        break;
    default:
        fld_advance_animation();
        if (g_mode_request == REQUEST_NONE) finish();
        break;
    }
}

void fld_strike_hold_pose() {
    if (!fld_advance_animation_once()) return;
    standing_pose();
    head().sub_state = 4;
}

void fld_wait_struck_object() {
    ObjectHead& o = head();
    if (!struck_object_settled(o.kind)) return;
    // Back to the recovery with parameter still HEAVY_NOTHING, so the strike ends once the
    // standing animation has run through.
    o.kind = 0;
    o.sub_state = 2;
}

void fld_bump_strike_aim_slow() { bump_aim(true); }
void fld_bump_strike_aim_fast() { bump_aim(false); }
void fld_bump_strike_impact_slow() { bump_impact(true); }
void fld_bump_strike_impact_fast() { bump_impact(false); }
void fld_bump_strike_wait_slow() { bump_wait(true); }
void fld_bump_strike_wait_fast() { bump_wait(false); }
