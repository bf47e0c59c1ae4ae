// Steps, footprints, spot tests, special floors and the per-step status counters.
#include "field/party/movement.h"

#include <cstdlib>

#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "field/objects/effect_slots.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/actors/view.h"

// Moves the current object half a cell at a time, tests whether a spot can hold it, and applies
// what a floor does to the party member on it. A step is worked out once as a velocity and a frame
// count; fld_apply_velocity then adds the velocity frame by frame and leaves the count to its
// caller. The routines work through g_current_object and g_party_member_current, which the floor
// and flash code expects to mean the same member. Status changes go to both the actor's copy and
// the stored record.
const uint8_t g_speed_steps[SPEED_STEP_COUNT] = {0, 1, 2, 4, 8, 16, 0, 0, 64};
// Facings 2 and 6 move half as far per frame and take twice the frames, so each facing covers
// 0x8000, half of a 0x10000 cell, on the axes it moves along: 16 x 2048 = 32 x 1024 = 32768.
const int32_t g_facing_steps[8][2] = {{-2048, -2048}, {0, -2048}, {1024, -1024}, {2048, 0},
                                      {2048, 2048},   {0, 2048},  {-1024, 1024}, {-2048, 0}};
// Same directions as g_facing_steps, with the whole half-cell offset. The row order makes facing ^
// 4 the exact opposite direction, which the trap search and the climbing turns rely on.
const int32_t g_facing_half_cells[8][2] = {{-0x8000, -0x8000}, {0, -0x8000}, {0x8000, -0x8000},
                                           {0x8000, 0},        {0x8000, 0x8000}, {0, 0x8000},
                                           {-0x8000, 0x8000},  {-0x8000, 0}};
const int16_t g_climb_heights[CLIMB_CHARACTER_COUNT] = {128, 192, 448, 128, 384, 384,
                                                        128, 384, 384, 128, 128};
// Whole height units per frame: character 0 covers its 128 units in 128 / 32 = 4 frames, character
// 2 its 448 in ten, the last one cut short.
const uint8_t g_climb_speeds[CLIMB_CHARACTER_COUNT] = {32, 32, 48, 32, 48, 48, 32, 48, 48, 32, 32};

namespace {

// Classes a spot may not cover.
const uint8_t g_spot_blocking_classes[] = {0x30, 0x40, 0x50, 0x80, 0x90, 0xE0, 0xF0, 255};

// Damage floors 0x80 + k: HP lost, AP lost, status bits set, flash.
struct FloorDamage {
    uint8_t hp;
    uint8_t ap;
    uint16_t status;
    uint8_t flash;
};
// The row is the floor code minus 0x80: floor 0x84 takes 2 HP, sets status bit 0x80 and flashes
// with colour 1.
const FloorDamage k_floor_damage[9] = {
    {4, 0, 0, 0},  {8, 0, 0, 0}, {16, 0, 0, 0}, {32, 0, 0, 0}, {2, 0, 0x80, 1},
    {0, 0, 0x20, 2}, {0, 4, 0, 3}, {0, 8, 0, 3}, {0, 32, 0, 3},
};
// 15-bit flash colours by flash number.
const uint16_t k_flash_colours[4] = {0x0010, 0x4010, 0x0210, 0x4000};

constexpr uint16_t STATUS_TIMED = 0x20;
constexpr uint16_t STATUS_POISON = 0x80;
constexpr uint8_t POISON_STEPS = 10;
constexpr uint8_t STATUS_TIMER_FRAMES = 40;
constexpr uint16_t SOUND_FLASH = 264;
constexpr uint8_t EFFECT_POISON_MARKER = 65;

uint8_t speed_of_current() {
    // With no current member the rest index is used, and an index past the table gives 0. Indices
    // 6 and 7 hold 0 as well, so they begin no step either.
    const uint8_t i = g_party_member_current ? g_party_member_current->state.script.speed_index : SPEED_INDEX_REST;
    return i < SPEED_STEP_COUNT ? g_speed_steps[i] : 0;
}

// Positions and heights that scripts have put far out wrap as 32-bit words rather than overflow.
int32_t wrap_add(int32_t a, int32_t b) {
    // Unsigned addition wraps by definition, where signed overflow would be undefined behaviour.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int step_frames_for(uint8_t facing, uint8_t d) {
    // d must not be 0; callers check it first. Speed 4 takes 16 / 4 = 4 frames, or 32 / 4 = 8 in
    // facings 2 and 6.
    int frames = ((facing & 7) == 2 || (facing & 7) == 6 ? 32 : 16) / d;
    // The velocity stays the same, so twice the frames makes the step a whole cell long.
    if (g_player_flags & PLAYER_WHOLE_CELL_STEPS) frames *= 2;
    return frames;
}

bool steep_at(int32_t x, int32_t z, uint8_t facing) {
    // The call must come before the flag is read. With the flag clear the result is a ground
    // height rather than a slope, so comparing it with 64 alone would mean nothing.
    const int16_t h = fld_actor_ground_slope(x, z, facing);
    return g_slope_flag && h > 64;
}

// The member's own record in the game state, beside the copy its actor carries.
CharacterRecord* stored_record(PartyActor& p) {
    // Null for an index outside the table; status changes then reach only the actor's copy, and
    // current_hp falls back to it.
    return p.record_index < CHARACTER_RECORD_COUNT ? &g_character_records[p.record_index] : nullptr;
}

void set_status(PartyActor& p, uint16_t bits) {
    p.character.status |= bits;
    if (CharacterRecord* r = stored_record(p)) r->status |= bits;
}

void clear_status(PartyActor& p, uint16_t bits) {
    p.character.status &= static_cast<uint16_t>(~bits);
    if (CharacterRecord* r = stored_record(p)) r->status &= static_cast<uint16_t>(~bits);
}

uint16_t current_hp(PartyActor& p) {
    const CharacterRecord* r = stored_record(p);
    return r ? r->hp : p.character.hp;
}

// Row and first column of the object's 32-colour party palette.
uint16_t* palette_slot(const ObjectHead& o) {
    // Eight palettes share a row: colour_table 121 gives row 121 / 8 = 15, before the wrap by
    // CLUT_ROWS, and first column (121 % 8) * 32 = 32.
    return &g_clut_image[(o.colour_table / 8) % CLUT_ROWS][(o.colour_table % 8) * 32];
}

}  // namespace

// ---- steps ----

void fld_compute_step_velocity() {
    ObjectHead& o = *g_current_object;
    const uint8_t d = speed_of_current();
    const uint8_t f = o.facing & 7;
    const int frames = d ? step_frames_for(f, d) : 0;
    // Speeds too fast for a whole frame (16 / 64) begin no step either: there is nothing to
    // divide the height by.
    if (frames == 0) {
        o.step_frames = 0;
        fld_stop_actor();
        return;
    }
    o.step_frames = static_cast<uint8_t>(frames);
    o.velocity_x = g_facing_steps[f][0] * d;
    o.velocity_z = g_facing_steps[f][1] * d;
    const int32_t dx = wrap_add(o.x, o.velocity_x * frames), dz = wrap_add(o.z, o.velocity_z * frames);
    // The slope call's result serves as a height only if g_slope_flag is clear afterwards; on a
    // slope the height at the destination is fetched separately.
    int16_t ground = fld_actor_ground_slope(dx, dz, f);
    if (g_slope_flag) ground = fld_actor_ground_height(dx, dz);
    // Spreads the climb or drop evenly over the step: 16 units up in 8 frames is 1048576 / 8 =
    // 131072, or two units a frame. The subtraction is done in 64 bits because it can leave the
    // 32-bit range.
    o.vertical_velocity = static_cast<int32_t>((static_cast<int64_t>(ground) * 0x10000 - o.height) / frames);
}

void fld_set_view_target_to_step() {
    const ObjectHead& o = *g_current_object;
    const uint8_t d = speed_of_current();
    const uint8_t f = o.facing & 7;
    // Follows the actor's own pace at 1/256 of its velocity: 2048 x d / 256 = 8 x d, and 1024 x d
    // / 256 = 4 x d for facings 2 and 6.
    g_view_scroll_speed = static_cast<int16_t>((f == 2 || f == 6 ? 4 : 8) * d);
    // Needs the velocity and frame count that fld_compute_step_velocity has just set. If no step
    // began, the velocity is zero and the target is the actor's own position.
    g_view_target_x = wrap_add(o.x, o.velocity_x * o.step_frames);
    g_view_target_z = wrap_add(o.z, o.velocity_z * o.step_frames);
    // Keeps whole units only, rounding toward zero, so a rise of less than one unit a frame gives
    // a height step of 0.
    g_view_height_step = static_cast<int16_t>(o.vertical_velocity / 0x10000);
}

void fld_step_current_actor() {
    fld_compute_step_velocity();
    // Only slot 0 moves the view, and the still bit in either flag word holds it in place.
    if (g_current_object->slot == 0 && !((g_field_flags | g_player_flags) & FIELD_VIEW_STILL))
        fld_set_view_target_to_step();
}

void fld_apply_velocity() {
    ObjectHead& o = *g_current_object;
    o.x = wrap_add(o.x, o.velocity_x);
    o.z = wrap_add(o.z, o.velocity_z);
    o.height = wrap_add(o.height, o.vertical_velocity);
}

void fld_stop_actor() {
    ObjectHead& o = *g_current_object;
    o.velocity_x = o.velocity_z = o.vertical_velocity = 0;
}

void fld_slow_on_steep_climb() {
    const ObjectHead& o = *g_current_object;
    // Looks at the end of a step already computed, so a step must have been set up before this is
    // called.
    const int32_t dx = wrap_add(o.x, o.velocity_x * o.step_frames), dz = wrap_add(o.z, o.velocity_z * o.step_frames);
    const int16_t ground = fld_actor_ground_slope(dx, dz, o.facing & 7);
    // Slopes are left alone; the slow-down is for flat ground at least 128 units above the object.
    if (g_slope_flag || ground - (o.height >> 16) < 128) return;
    uint8_t& speed = g_party_member_current->state.script.speed_index;
    // The lower index stays in the member's state after this step. The test keeps 0 from wrapping
    // to 255.
    if (speed > 0) speed--;
    // Velocity, frames and view target all depend on the speed, so the step is computed again:
    // index 4 to 3 turns 2 frames into 4 over the same distance.
    fld_step_current_actor();
}

// ---- footprints and spots ----

bool fld_footprint_all_cells(int32_t x, int32_t z, uint8_t size, uint8_t code, bool class_only) {
    bool all = true;
    fld_for_footprint_cells(x, z, size, [&](int32_t cx, int32_t cz) {
        uint8_t a = fld_read_attr_grid(static_cast<int16_t>(cx), static_cast<int16_t>(cz));
        // Only the cell is masked, not `code`, so a class test needs a code whose low nibble is 0.
        if (class_only) a &= 0xF0;
        if (a != code) all = false;
    });
    return all;
}

bool fld_footprint_lacks_code(int32_t x, int32_t z, uint8_t size, uint8_t code, bool class_only) {
    bool lacks = true;
    fld_for_footprint_cells(x, z, size, [&](int32_t cx, int32_t cz) {
        uint8_t a = fld_read_attr_grid(static_cast<int16_t>(cx), static_cast<int16_t>(cz));
        // Cells of class 0x20 keep only their lowest bit: 0x26 counts as 0x20 and 0x27 as 0x21.
        // Searching for any other 0x2X code finds nothing.
        if ((a & 0xF0) == 0x20) a &= 0x21;
        if (class_only) a &= 0xF0;
        if (a == code) lacks = false;
    });
    return lacks;
}

static bool spot_cells_block(int32_t x, int32_t z, uint8_t size) {
    // Without a current member the low wall 0x11 blocks, as it does for a member not on a raised
    // floor.
    const bool may_pass_low_wall =
        g_party_member_current && (g_party_member_current->party_flags & PARTY_ON_RAISED_FLOOR);
    bool blocked = false, level0 = false, level1 = false, approach = false, exit = false;
    fld_for_footprint_cells(x, z, size, [&](int32_t cx, int32_t cz) {
        const uint8_t a = fld_read_attr_grid(static_cast<int16_t>(cx), static_cast<int16_t>(cz));
        // 255 ends the list and can't match a cell, because the mask leaves the low nibble 0.
        for (const uint8_t* c = g_spot_blocking_classes; *c != 255; c++)
            if ((a & 0xF0) == *c) blocked = true;
        if (a == 0x10 || a == 0xA2 || (a == 0x11 && !may_pass_low_wall)) blocked = true;
        if ((a & 0xF0) == 0x20) ((a & 0x21) == 0x20 ? level0 : level1) = true;
        if (a == 0xC0) approach = true;
        if ((a & 0xF0) == 0xA0) exit = true;
    });
    // Some cells block only in combination: a footprint may not straddle both levels of class
    // 0x20, nor cover 0xC0 together with any cell of class 0xA0.
    return blocked || (level0 && level1) || (approach && exit);
}

static bool spot_slopes_block(int32_t x, int32_t z, uint8_t size) {
    const bool fx = (x & 0xFFFF) != 0, fz = (z & 0xFFFF) != 0;
    // A one-cell actor is tested only between cells, with a facing chosen by the axis it
    // straddles; exactly on a cell it passes without a slope test.
    if (size == 0) {
        if (fx && fz) return steep_at(x, z, 4);
        if (fx) return steep_at(x, z, 3);
        if (fz) return steep_at(x, z, 5);
        return false;
    }
    const int32_t cx = x & ~0xFFFF, cz = z & ~0xFFFF;
    constexpr int32_t H = 0x8000, C = 0x10000;
    struct Point {
        int32_t x, z;
        uint8_t facing;
    };
    // Three points are always tested. On a cell boundary in both x and z the lists add 5 + 5 + 1,
    // so at most 14 of the 16 places are used.
    Point pts[16];
    int n = 0;
    pts[n++] = {cx + H, cz + H, 4};
    pts[n++] = {cx + H, cz, 3};
    pts[n++] = {cx, cz + H, 5};
    if (!fx) {
        pts[n++] = {cx - H, cz, 7};
        pts[n++] = {cx - H, cz + C, 7};
        pts[n++] = {cx + H, cz + C, 7};
        pts[n++] = {cx - C, cz + H, 1};
        pts[n++] = {cx + C, cz + H, 1};
    }
    if (!fz) {
        pts[n++] = {cx, cz - H, 1};
        pts[n++] = {cx + C, cz - H, 1};
        pts[n++] = {cx + C, cz + H, 1};
        pts[n++] = {cx + H, cz - C, 3};
        pts[n++] = {cx + H, cz + C, 3};
    }
    if (!fx && !fz) pts[n++] = {cx - H, cz - H, 0};
    // One steep point is enough to block the spot.
    for (int i = 0; i < n; i++)
        if (steep_at(pts[i].x, pts[i].z, pts[i].facing)) return true;
    return false;
}

bool fld_is_spot_blocked(int32_t x, int32_t z, uint8_t size, int16_t height) {
    if (spot_cells_block(x, z, size)) return true;
    if (spot_slopes_block(x, z, size)) return true;
    // Ground up to 192 units above or below `height` is still accepted.
    if (std::abs(fld_actor_ground_height(x, z) - height) > 192) return true;
    ObjectHead& o = *g_current_object;
    // The actor search takes no height argument, so the current object is put at the tested height
    // for the call. Its own height must be restored whatever the search finds.
    const int32_t saved = o.height;
    o.height = static_cast<int32_t>(height) * 0x10000;
    const uint8_t found = fld_find_actor_at_point(x, z, size ? 1 : 0);
    o.height = saved;
    return found != ACTOR_NONE;
}

// ---- floors and counters ----

void fld_check_floor_damage() {
    if (g_player_flags & PLAYER_NO_TERRAIN) return;
    const ObjectHead& o = *g_current_object;
    for (uint8_t k = 0; k < 9; k++) {
        // The whole footprint must lie on one code: standing half on 0x80 and half on 0x81 does no
        // damage. That also means at most one row can match.
        if (!fld_footprint_all_cells(o.x, o.z, o.size, static_cast<uint8_t>(0x80 + k), false)) continue;
        fld_apply_floor_damage(k);
        fld_flash_actor_colour(k_floor_damage[k].flash);
        return;
    }
}

void fld_apply_floor_damage(uint8_t kind) {
    if (kind >= 9) return;
    PartyActor& p = *g_party_member_current;
    const FloorDamage& row = k_floor_damage[kind];
    const uint8_t id = p.character.character_id;
    if (row.hp) fld_damage_character(row.hp, id);
    if (row.ap) fld_drain_character_ap(row.ap, id);
    if (row.status & STATUS_POISON) p.state.party.poison_steps = POISON_STEPS;
    if (row.status & STATUS_TIMED) p.state.party.status_timer = STATUS_TIMER_FRAMES;
    // Checked after the damage above, so this hit counts. The quarter is rounded down: with a
    // maximum of 103 HP the bit is set at 25 or less.
    if (current_hp(p) <= p.character.current.max_hp / 4) set_status(p, CHAR_STATUS_LOW_HP);
    set_status(p, row.status);
    // Comes after set_status so that accessory 8 also removes the timed status this floor has just
    // set, along with one that was already running.
    if (fld_count_equipped_item(id, 3, 8) > 0) {
        clear_status(p, STATUS_TIMED);
        p.state.party.status_timer = 0;
    }
}

void fld_flash_actor_colour(uint8_t n) {
    ObjectHead& o = *g_current_object;
    // The palette is that of g_current_object, but the flag goes to g_party_member_current, and
    // fld_end_actor_flash restores through the member's head.
    uint16_t* colours = palette_slot(o);
    // Entry 0 keeps its colour. Only the live table is overwritten; the backup still holds the
    // real colours, so a second flash before the first ends loses nothing.
    for (int i = 1; i < 32; i++) colours[i] = k_flash_colours[n & 3];
    g_clut_dirty = 1;
    sys_play_sound_effect(SOUND_FLASH);
    g_party_member_current->party_flags |= PARTY_COLOUR_FLASH;
}

void fld_end_actor_flash() {
    PartyActor& p = *g_party_member_current;
    if (!(p.party_flags & PARTY_COLOUR_FLASH)) return;
    uint16_t* live = palette_slot(p.head);
    // The backup has the same layout as the live table, so the same offset finds the saved
    // colours.
    const uint16_t* saved = &g_clut_backup[0][0] + (live - &g_clut_image[0][0]);
    for (int i = 1; i < 32; i++) live[i] = saved[i];
    g_clut_dirty = 1;
    p.party_flags &= static_cast<uint8_t>(~PARTY_COLOUR_FLASH);
}

void fld_init_status_counters() {
    PartyActor& p = *g_party_member_current;
    if (p.character.status & STATUS_POISON) p.state.party.poison_steps = POISON_STEPS;
    if (p.character.status & STATUS_TIMED) p.state.party.status_timer = STATUS_TIMER_FRAMES;
}

void fld_tick_poison() {
    PartyActor& p = *g_party_member_current;
    const bool world = (g_area_flags & AREA_FLAG_WORLD_MAP) != 0;
    const int members = g_party_count < PARTY_ACTOR_COUNT ? g_party_count : PARTY_ACTOR_COUNT;
    // On the world map the current member's counter serves the whole party and runs as soon as
    // anyone is poisoned; elsewhere only the member's own poison counts.
    bool any = (p.character.status & STATUS_POISON) != 0;
    if (world)
        for (int i = 0; i < members; i++)
            if (g_party_actors[i].character.status & STATUS_POISON) any = true;
    if (!any) return;
    // Counts 10 down to 0 and acts on the tenth call. A counter already at 0 acts at once.
    if (p.state.party.poison_steps > 0) p.state.party.poison_steps--;
    if (p.state.party.poison_steps != 0) return;
    p.state.party.poison_steps = POISON_STEPS;
    fld_flash_actor_colour(1);
    bool hurt = false;
    for (int i = 0; i < members; i++) {
        PartyActor& m = g_party_actors[i];
        if (!(world ? true : &m == &p)) continue;
        if (!(m.character.status & STATUS_POISON)) continue;
        fld_damage_character(1, m.character.character_id);
        hurt = true;
    }
    if (!hurt) return;
    const uint8_t e = fld_find_free_effect();
    // With no free effect slot only the marker is dropped; the damage has already been dealt.
    if (e >= EFFECT_OBJECT_COUNT) return;
    const ObjectHead& o = *g_current_object;
    EffectObject& fx = g_effect_objects[e];
    fx.flags = OBJ_ACTIVE;
    fx.slot = EFFECT_POISON_MARKER;
    fx.facing = o.facing;
    // This effect takes a screen position, in 16.16 fixed point, instead of a map position.
    fx.x = static_cast<int32_t>(o.screen_x) * 0x10000;
    fx.z = static_cast<int32_t>(o.screen_y) * 0x10000;
    fx.colour_table = 0;
    fx.kind = 1;
    fx.parameter = o.slot;
}

void fld_tick_status_timer() {
    PartyActor& p = *g_party_member_current;
    if (!(p.character.status & STATUS_TIMED)) return;
    if (p.state.party.status_timer > 0) p.state.party.status_timer--;
    // With the counter starting at 40 the status ends on the fortieth call; if it is already 0, on
    // the next one.
    if (p.state.party.status_timer == 0) clear_status(p, STATUS_TIMED);
}

void fld_apply_regen_items() {
    const uint8_t id = g_party_member_current->character.character_id;
    const int n = fld_count_equipped_item(id, 3, 22) + fld_count_equipped_item(id, 3, 23) +
                  fld_count_equipped_item(id, 2, 31);
    // The bonus adds up, one heal of 1 per item: two accessories 22 and one armour 31 give three.
    for (int i = 0; i < n; i++) fld_heal_character(1, id);
}

int fld_count_equipped_item(uint8_t character_id, uint8_t item_class, uint8_t item) {
    // An unknown character or item class counts as 0. A weapon counts at most once, while armour
    // and accessories count each matching slot.
    const CharacterRecord* r = nullptr;
    for (const CharacterRecord& c : g_character_records)
        if (c.character_id == character_id) {
            r = &c;
            break;
        }
    if (!r) return 0;
    int n = 0;
    switch (item_class) {
    case 1: n = r->weapon == item; break;
    case 2:
        for (uint8_t a : r->armour) n += a == item;
        break;
    case 3:
        for (uint8_t a : r->accessories) n += a == item;
        break;
    default: break;
    }
    return n;
}

// ---- special floors ----

static void enter_scripted_state(uint8_t state) {
    ObjectHead& o = *g_current_object;
    // The sub-states are cleared so that the new state starts from its first stage.
    o.mode = 2;
    o.state = state;
    o.sub_state = o.sub_sub_state = 0;
}

bool fld_check_slide_floor() {
    const ObjectHead& o = *g_current_object;
    // The slide and pit floors need every covered cell to match, so an actor only partly on one is
    // left alone.
    if ((g_player_flags & PLAYER_NO_TERRAIN) || !fld_footprint_all_cells(o.x, o.z, o.size, 0xD0, false))
        return false;
    enter_scripted_state(6);
    return true;
}

bool fld_check_pit_floor() {
    const ObjectHead& o = *g_current_object;
    if ((g_player_flags & PLAYER_NO_TERRAIN) || !fld_footprint_all_cells(o.x, o.z, o.size, 0xA4, false))
        return false;
    enter_scripted_state(7);
    return true;
}

static bool trap_floor(uint8_t code, uint8_t damage_kind, bool search) {
    ObjectHead& o = *g_current_object;
    // Unlike slides and pits, a trap is sprung by a single matching cell of the footprint.
    if ((g_player_flags & PLAYER_NO_TERRAIN) || fld_footprint_lacks_code(o.x, o.z, o.size, code, false))
        return false;
    if (search) {
        const int16_t height = static_cast<int16_t>(o.height >> 16);
        uint8_t d = 0;
        for (int i = 0; i < 8; i++) {
            // Starts directly behind the actor and goes round all eight facings: from facing 3 it
            // tries 7, 0, 1 and so on up to 6.
            d = static_cast<uint8_t>(((o.facing & 7) ^ 4) + i) & 7;
            // Twice the half-cell offset is the neighbouring cell, tested with a one-cell
            // footprint whatever the actor's size.
            const int32_t x = o.x + 2 * g_facing_half_cells[d][0], z = o.z + 2 * g_facing_half_cells[d][1];
            if (!fld_is_spot_blocked(x, z, 0, height)) break;
        }
        // Turns the actor so that the free cell is behind it: if 0 is free, the facing becomes 4.
        // With nothing free the last direction tried is used. The upper bits of facing are kept.
        o.facing = static_cast<uint8_t>((o.facing & ~7) | (d ^ 4));
    }
    enter_scripted_state(8);
    // Only stores the kind; no HP is taken here.
    o.parameter = damage_kind;
    return true;
}

bool fld_check_trap_floor_strong(bool search) { return trap_floor(0x89, 2, search); }
bool fld_check_trap_floor_weak(bool search) { return trap_floor(0x8A, 1, search); }

// ---- party mode resets ----

void fld_reset_party_actor_mode(uint8_t slot) {
    if (slot >= PARTY_ACTOR_COUNT) return;
    ObjectHead& h = g_party_actors[slot].head;
    h.mode = h.state = h.sub_state = h.sub_sub_state = 0;
}

void fld_clear_party_actors() {
    for (uint8_t i = 0; i < PARTY_ACTOR_COUNT; i++) {
        g_party_actors[i].head.flags &= static_cast<uint8_t>(~OBJ_ACTIVE);
        fld_reset_party_actor_mode(i);
    }
}

void fld_reset_party_modes() {
    // Inactive members keep their old mode, whereas fld_clear_party_actors resets each slot and
    // also switches it off.
    for (uint8_t i = 0; i < PARTY_ACTOR_COUNT; i++)
        if (g_party_actors[i].head.flags & OBJ_ACTIVE) fld_reset_party_actor_mode(i);
}
