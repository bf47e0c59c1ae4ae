// Stacks of eight flickering quads: area 102's geysers (28) and steam jets (29), which wait,
// grow, hold and shrink in turn, the one-shot whirlwind (24) and area 108's growing opening (67).
#include <algorithm>

#include "abilities/ability_states.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "effects/ambient/ambient.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "field/objects/object_queries.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

namespace {

constexpr uint8_t ATTR_BLOCKED = 138;
constexpr uint32_t JET_CODE = 0xBA009124;
constexpr int GROW_FRAMES = 8, HOLD_FRAMES = 31;
constexpr uint16_t ERUPTION_SOUND = 512;
// Frames between eruptions, chosen by interval() from the parity of the cell.
const uint8_t k_geyser_intervals[4] = {85, 45, 60, 30};
const uint8_t k_jet_intervals[4] = {115, 75, 90, 60};
// Steam: the member it finds takes floor damage 5 and flash 2; item 8 of class 3 shields.
constexpr uint8_t STEAM_DAMAGE = 5, STEAM_FLASH = 2, SHIELD_CLASS = 3, SHIELD_ITEM = 8;
constexpr uint16_t STATUS_NO_FLASH = 0x20;

SetPieceView view() { return fx_set_piece_view(); }
// Cells are 128 units wide and cell 128 lies at 0, so cell 22 gives (22 - 128) * 128 = -13568.
int32_t origin_x() { return (view().tx() - 128) * 128; }
int32_t origin_z() { return (view().tz() - 128) * 128; }
// 0 on even frames and 4 on odd ones; the columns add it to reach and size so that they tremble.
int32_t flicker() { return (g_frame_counter & 1) * 4; }
// Vertex coordinates are 16 bits. Clamping keeps a far point at the edge of the range, where a
// plain cast would throw it to the other side.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
SVector point(int32_t x, int32_t z, int32_t h) { return SVector{clamp16(x), clamp16(z), clamp16(h), 0}; }
// A column size from a timer left by another kind still names one of the eight sizes.
int32_t column_size(int32_t s) { return std::clamp(s, 0, 7); }

// An odd z adds 2 to the index and an odd x adds 1, so the four cells of a 2 by 2 block have
// different rhythms: geyser cell (5, 8) takes entry 1, 45 frames.
uint8_t interval(const uint8_t (&table)[4]) {
    return table[(view().tz() & 1) * 2 + (view().tx() & 1)];
}

// A screen-facing square of half size h round a projected point, textured from `code`, all four
// depths the point's; linked by the object's row.
void column_square(const SVector& p, int32_t h, uint32_t code, int row_offset, bool no_blue) {
    const EffectObject& o = *g_current_object;
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    float screen[2];
    int32_t cue = 0;
    plat_geo_project(&p, screen, &cue);
    const float hf = static_cast<float>(h);
    const float xs[4] = {screen[0] - hf, screen[0] + hf, screen[0] - hf, screen[0] + hf};
    const float ys[4] = {screen[1] - hf, screen[1] - hf, screen[1] + hf, screen[1] + hf};
    for (int k = 0; k < 4; k++) {
        q->v[k].x = xs[k];
        q->v[k].y = ys[k];
    }
    plat_geo_store_z_textured_quad_one(q);
    fld_draw_map_sprite(code, q, 1);
    // Comes after the sprite call so that it has the last word on the blue.
    if (no_blue) q->head.b = 0;
    fx_commit(fx_at_row(o.x, o.z, row_offset), sizeof(PrimTexturedQuad));
}

// The eight squares of a geyser (straight up) or a jet (along its direction at ground level).
void column(int32_t size, bool jet) {
    const EffectObject& o = *g_current_object;
    const int32_t s = column_size(size), j = flicker();
    const int32_t g = -(view().height() / 2);
    const int32_t dx = static_cast<int16_t>(o.velocity_x & 0xFFFF), dz = static_cast<int16_t>(o.velocity_z & 0xFFFF);
    for (int n = 0; n < 8; n++) {
        // At size 0 the squares all sit on the origin. At size 7 the last one is 56 * 7 = 392
        // units away, or 420 on odd frames.
        const int32_t reach = (j + 8 * n) * s;
        const SVector p = jet ? point(origin_x() + dx * reach, origin_z() + dz * reach, g)
                              : point(origin_x(), origin_z(), g - reach);
        const int32_t f = std::min(n, 4);
        // Squares widen up to the fifth and then stay: at size 7 the half size goes from 4 to 18,
        // plus 1 on odd frames.
        const int32_t h = (f * s) / 2 + (j * s) / 16 + 4;
        // The shade falls with n and stays positive even for n = 7 on an odd frame, at 0x180000.
        // The mask keeps five bits: size 7, n = 0 gives 0x780000, size 3 gives 0x180000, so small
        // columns are fainter. The divisor 8 - s is at least 1 because s was clamped to 7.
        const int32_t shade = (0x1F80000 - 0x400000 * n) - static_cast<int32_t>((g_frame_counter & 1) << 21);
        const uint32_t code = (static_cast<uint32_t>(shade / 4 / (8 - s)) & 0xF80000) | JET_CODE;
        column_square(p, h, code, jet ? 3 : 1, jet);
    }
}

void set_cell_attr(uint8_t code) { fld_set_attr_grid(view().tx(), view().tz(), code); }

// The rhythm the geysers and jets share: wait (1), grow (2), hold (3), shrink (4).
void wait_state() {
    EffectObject& o = *g_current_object;
    // A mode request stops the count here; the states that grow, hold and shrink go on regardless.
    if (g_mode_request != 0) return;
    // The count must be above 0 on entry, since it is lowered before the test.
    if (--o.step_frames == 0) {
        o.state++;
        if (fx_on_screen()) sys_play_sound_effect(ERUPTION_SOUND);
    }
}

template <bool Geyser>
void draw_column(int32_t s) {
    if (Geyser) fx_geyser_column(s);
    else fx_jet_column(s);
}

// Draws sizes 0 to 7 in eight frames. A geyser marks its cell blocked once it is fully grown and
// hold_state opens it again; a jet leaves its cell alone. The count is zeroed because hold_state
// counts from 0.
template <bool Geyser>
void grow_state() {
    EffectObject& o = *g_current_object;
    draw_column<Geyser>(o.step_frames);
    if (++o.step_frames == GROW_FRAMES) {
        if (Geyser) set_cell_attr(ATTR_BLOCKED);
        o.step_frames = 0;
        o.state++;
    }
}

// Each party member the steam finds one and two cells ahead is hurt, as the member being run.
void steam_hit() {
    EffectObject& self = *g_current_object;
    const int dx = static_cast<int16_t>(self.velocity_x & 0xFFFF), dz = static_cast<int16_t>(self.velocity_z & 0xFFFF);
    for (int k = 1; k <= 2; k++) {
        // Probes start one cell out, so the jet's own cell is not tested. The direction is 0 or 1
        // per axis, and 0x10000 is one cell.
        const uint8_t i = fld_find_party_actor_at_point(fx_wrap_add(self.x, fx_wrap_mul(dx * k, 0x10000)),
                                                        fx_wrap_add(self.z, fx_wrap_mul(dz * k, 0x10000)), 0);
        if (i >= PARTY_ACTOR_COUNT) continue;
        PartyActor& member = g_party_actors[i];
        // The flash and damage calls take no actor, so the current object and member are switched
        // to the victim first. The object must be put back before the loop goes on, as the jet's
        // own state code relies on it.
        g_current_object = &member.head;
        g_party_member_current = &member;
        if (fld_count_equipped_item(member.character.character_id, SHIELD_CLASS, SHIELD_ITEM) == 0) {
            // This status bit suppresses the flash alone; the damage is still applied.
            if (!(fld_party_actor_record(i)->status & STATUS_NO_FLASH)) fld_flash_actor_colour(STEAM_FLASH);
            fld_apply_floor_damage(STEAM_DAMAGE);
        }
        g_current_object = &self;
    }
}

template <bool Geyser>
void hold_state() {
    EffectObject& o = *g_current_object;
    draw_column<Geyser>(7);
    if (!Geyser) steam_hit();
    if (++o.step_frames == HOLD_FRAMES) {
        if (Geyser) set_cell_attr(0);
        // shrink_state counts down from this value, and 31 >> 2 = 7 makes it begin at the size
        // held here.
        o.step_frames = HOLD_FRAMES;
        o.state++;
    }
}

template <bool Geyser>
void shrink_state() {
    EffectObject& o = *g_current_object;
    draw_column<Geyser>(o.step_frames >> 2);
    // The count runs from 31 to 8, so the sizes go from 7 down to 2, four frames each, and then
    // the column vanishes. The wait starts again from the stored interval at state 1, which skips
    // the start state and its random delay.
    if (--o.step_frames < GROW_FRAMES) {
        o.step_frames = o.half_mark;
        o.state = 1;
    }
}

void geyser_start() {
    EffectObject& o = *g_current_object;
    view().set_height(fld_ground_height(o.x, o.z));
    o.half_mark = interval(k_geyser_intervals);
    // The random part is 0 to 15 or 32 to 47, as mask 47 leaves out bit 4. It applies to the first
    // wait only, and keeps geysers with equal intervals from erupting together.
    o.step_frames = static_cast<uint8_t>((plat_rand() & 47) + o.half_mark);
    set_cell_attr(0);
    o.state++;
}

void jet_start() {
    EffectObject& o = *g_current_object;
    o.half_mark = interval(k_jet_intervals);
    o.step_frames = o.half_mark;
    const int16_t h = fld_ground_height(o.x, o.z);
    view().set_height(h);
    // Along +x unless the ground rises there, then along +z.
    const bool along_x = fld_ground_height(fx_wrap_add(o.x, 0x8000), fx_wrap_sub(o.z, 0x8000)) <= h;
    // The direction goes in the low halves, where column() and steam_hit() read it; the high
    // halves are kept. Exactly one axis gets 1.
    o.velocity_x = static_cast<int32_t>((static_cast<uint32_t>(o.velocity_x) & 0xFFFF0000u) | (along_x ? 1u : 0u));
    o.velocity_z = static_cast<int32_t>((static_cast<uint32_t>(o.velocity_z) & 0xFFFF0000u) | (along_x ? 0u : 1u));
    o.state++;
}

const SetPieceFn k_geyser_states[] = {geyser_start, wait_state, grow_state<true>, hold_state<true>, shrink_state<true>};
const SetPieceFn k_jet_states[] = {jet_start, wait_state, grow_state<false>, hold_state<false>, shrink_state<false>};

// The whirlwind: forms over 8 frames, holds 24 with its ring spreading for the first 8, dissolves
// over 25, then stays 29 frames undrawn before it ends.
void whirl_form() {
    EffectObject& o = *g_current_object;
    fx_whirl_funnel(o.step_frames);
    fx_whirl_ring(o.step_frames);
    // The count is left at 8 so that the ring goes on growing from there in whirl_hold.
    if (++o.step_frames == 8) o.state++;
}
void whirl_hold() {
    EffectObject& o = *g_current_object;
    fx_whirl_funnel(7);
    // The ring stops at radius 15, the last for which its brightness formula still falls.
    if (o.step_frames < 16) fx_whirl_ring(o.step_frames);
    if (++o.step_frames == 32) {
        o.step_frames = 0;
        o.state++;
    }
}
void whirl_dissolve() {
    EffectObject& o = *g_current_object;
    // The size goes from 7 down to 1 over the 25 frames.
    fx_whirl_funnel((31 - o.step_frames) / 4);
    if (++o.step_frames == 25) {
        o.step_frames = 0;
        o.state++;
    }
}
void whirl_end() {
    EffectObject& o = *g_current_object;
    if (++o.step_frames == 29) fld_deactivate_current();
}
const SetPieceFn k_whirl_states[] = {whirl_form, whirl_hold, whirl_dissolve, whirl_end};

constexpr uint8_t SCRIPT_OPEN = 14, SCRIPT_OPENED = 15, SCRIPT_CLOSE = 28;
constexpr int OPENING_FRAMES = 108;

void opening_grow() {
    EffectObject& o = *g_current_object;
    // Nothing is drawn and the count waits until the script writes 14.
    if (g_script_scratch[0] != SCRIPT_OPEN) return;
    fx_opening_quad(o.step_frames);
    // Sizes 0 to 108 are drawn, 109 frames in all; then the script is answered with 15. The next
    // states do not draw the quad.
    if (++o.step_frames > OPENING_FRAMES) {
        g_set_piece_signal = 1;
        g_script_scratch[0] = SCRIPT_OPENED;
        o.state++;
    }
}
void opening_wait_close() {
    if (g_script_scratch[0] != SCRIPT_CLOSE) return;
    g_set_piece_signal = 0;
    fld_deactivate_current();
}
// The geyser's five states follow the opening's own four in its table.
const SetPieceFn k_opening_states[] = {abl_next_substate, opening_grow,      abl_next_substate, opening_wait_close,
                                       geyser_start,      wait_state,        grow_state<true>,  hold_state<true>,
                                       shrink_state<true>};

}  // namespace

void fx_set_piece_28() { dispatch(k_geyser_states, g_current_object->state); }
void fx_set_piece_29() { dispatch(k_jet_states, g_current_object->state); }
void fx_set_piece_24() { dispatch(k_whirl_states, g_current_object->state); }
void fx_set_piece_67() { dispatch(k_opening_states, g_current_object->state); }

void fx_geyser_column(int32_t size) { column(size, false); }
void fx_jet_column(int32_t size) { column(size, true); }

// Allows 20 pixels round a 320 wide screen. It uses the stored ground height, so the start state
// must have run before.
bool fx_on_screen() {
    const SVector p = point(origin_x(), origin_z(), -(view().height() / 2));
    float screen[2];
    int32_t cue = 0;
    plat_geo_project(&p, screen, &cue);
    return screen[0] >= -20 && screen[0] < 340 && screen[1] >= -20 && screen[1] < 340;
}

void fx_whirl_funnel(int32_t size) {
    const EffectObject& o = *g_current_object;
    const int32_t s = column_size(size), j = flicker();
    // The ground is looked up on each call because the whirlwind's states do not store a height
    // first, as those of the geyser do.
    const int32_t g = -(fld_ground_height(o.x, o.z) / 2);
    const int32_t x0 = origin_x(), z0 = origin_z();
    for (int n = 0; n < 8; n++) {
        // Half width grows with n and size: at size 7 it goes from 8 at the bottom to 106 at the
        // top, plus 7 on odd frames.
        const int32_t w = (j * s) / 4 + 8 + 2 * s * n;
        const int32_t h = j + 8 * n;
        // Two opposite corners lie 16 * s below and above the other two, which tilts each quad
        // along its diagonal.
        g_fx_quad_vertices[0] = point(x0 - w, z0 - w, g - (h - 16) * s);
        g_fx_quad_vertices[1] = point(x0 + w, z0 - w, g - h * s);
        g_fx_quad_vertices[2] = point(x0 - w, z0 + w, g - h * s);
        g_fx_quad_vertices[3] = point(x0 + w, z0 + w, g - (h + 16) * s);
        fx_draw_set_piece_quad(fx_at_row(o.x, o.z, 2), (static_cast<uint32_t>((63 - 8 * n - j) / 4) << 19) | JET_CODE);
    }
}

void fx_whirl_ring(int32_t radius) {
    const EffectObject& o = *g_current_object;
    const int32_t g = -(fld_ground_height(o.x, o.z) / 2);
    const SVector centre = point(origin_x(), origin_z(), g);
    float c[2];
    int32_t cue = 0;
    plat_geo_project(&centre, c, &cue);
    float depth = 0;
    plat_geo_store_z1(&depth);
    fx_draw_mode_page(fx_at_row(o.x, o.z, 1), 181, 0);
    // Equals 63 - 4 * radius up to radius 15, so the ring fades from 63 to 3 as it spreads. At 16
    // it would jump up to 127.
    const auto level = static_cast<uint8_t>((4 * radius) ^ 63);
    const auto doubled = static_cast<uint8_t>(2 * level);
    const FxColour colour = (g_frame_counter & 1) ? FxColour{doubled, doubled, level} : FxColour{doubled, 0, 0};
    const int32_t cx = fx_screen_int(c[0]), cy = fx_screen_int(c[1]), r4 = 4 * radius;
    for (int k = 0; k < 64; k++) {
        // The shifts make an ellipse `radius` pixels wide and half as high to each side, set 8
        // pixels below the projected ground point.
        const int32_t x = cx + ((plat_geo_sin(128 * k) * r4) >> 14);
        const int32_t y = cy + ((plat_geo_cos(128 * k) * r4) >> 15) + 8;
        fx_draw_pixel_at_depth(fx_at_row(o.x, o.z, 2), static_cast<float>(x), static_cast<float>(y), depth, colour);
    }
}

void fx_opening_quad(int32_t size) {
    const int32_t d = 4 * size;
    g_fx_quad_vertices[0] = point(-13568 - d, -7936 - d, -128);
    g_fx_quad_vertices[1] = point(-13568 + d, -7936 - d, -128);
    g_fx_quad_vertices[2] = point(-13568 - d, -7936 + d, -128);
    g_fx_quad_vertices[3] = point(-13568 + d, -7936 + d, -128);
    // The upper five bits of the size go into the code as it grows: 108 & 248 = 104 gives
    // 0x25780100, size 0 gives 0x25100100.
    fx_draw_set_piece_quad(fx_to_layer(5), (static_cast<uint32_t>(size & 248) << 16) + 0x25100100u);
}
