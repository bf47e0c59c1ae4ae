// Light shafts (99) that fall from a row of points and turn with the view, and area 120's
// braziers (100), whose flames follow their enemy's battle states: flaring, pulsing, leaning and
// dying out with it.
#include <cstdlib>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/data/mode_state.h"
#include "effects/ambient/ambient.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/set_piece.h"
#include "effects/set_pieces/set_piece_view.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

// Draws two kinds of map light. The shafts are six additive quads, bright at a fixed row of points
// and black at a foot pushed sideways along the view yaw. The braziers are state machines kept in
// the current object: start turns a placement index into a map cell and an enemy reference, follow
// picks a reaction from that enemy's mode and state, and one shared routine draws the flame. The
// step counter has to be zero whenever follow hands over, because dying, leaning and flickering
// count from there.
constexpr uint8_t SHAFT_LAYER = 4;
constexpr uint16_t ADDITIVE_PAGE = 181, PLAIN_PAGE = 149;

struct ShaftPoint {
    int16_t x, z, height, brightness;
};
const ShaftPoint k_shaft_points[9] = {
    {-5376, -9392, 176, 80}, {-5376, -9232, 176, 80}, {-5376, -9232, 384, 16},
    {-5376, -9200, 176, 80}, {-5376, -8976, 176, 80}, {-5376, -8976, 384, 16},
    {-5376, -8944, 176, 80}, {-5312, -8768, 232, 64}, {-5312, -8768, 384, 64},
};
// Per point: how far the shaft reaches along the view and the height of its foot.
const int16_t k_shaft_extents[9][2] = {{320, 448}, {320, 448}, {320, 448}, {320, 448}, {320, 448},
                                       {320, 448}, {320, 448}, {256, 448}, {160, 512}};
// Each start s makes a quad from points s and s + 1, so 7 is the highest allowed. Leaving out 2
// and 5 keeps gaps between points 2 and 3 and between 5 and 6.
const uint8_t k_shaft_starts[6] = {0, 1, 3, 4, 6, 7};

}  // namespace

void fx_set_piece_99() {
    g_set_piece_signal = 1;
    const FxTarget layer = fx_to_layer(SHAFT_LAYER);
    fx_draw_mode_page(layer, ADDITIVE_PAGE, 1);
    // Angles run 4096 to a turn, so 512 swings the push an eighth of a turn from the view yaw. A
    // sine of 4096 moves the foot by the whole reach, 320 units for point 0.
    const int32_t yaw = g_view_yaw + 512;
    for (const uint8_t s : k_shaft_starts) {
        SVector v[4];
        for (int e = 0; e < 2; e++) {
            const ShaftPoint& p = k_shaft_points[s + e];
            const int32_t reach = k_shaft_extents[s + e][0];
            v[e] = SVector{p.x, p.z, p.height, 0};
            // Divisions, not shifts: the push rounds toward zero either way round.
            v[2 + e] = SVector{static_cast<int16_t>(p.x + plat_geo_sin(yaw) * reach / 4096),
                               static_cast<int16_t>(p.z + plat_geo_cos(yaw) * reach / 4096), k_shaft_extents[s + e][1], 0};
        }
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        int32_t cue = 0;
        plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &cue);
        plat_geo_store_z_gouraud_quad(q);
        const auto b0 = static_cast<uint8_t>(k_shaft_points[s].brightness);
        const auto b1 = static_cast<uint8_t>(k_shaft_points[s + 1].brightness);
        q->head.r = q->head.g = q->head.b = b0;
        q->v1.r = q->v1.g = q->v1.b = b1;
        q->v2.r = q->v2.g = q->v2.b = 0;
        q->v3.r = q->v3.g = q->v3.b = 0;
        fx_commit(layer, sizeof(PrimGouraudQuad));
    }
    fx_draw_mode_page(layer, PLAIN_PAGE, 0);
}

namespace {

enum : uint8_t {
    BRAZIER_START, BRAZIER_IDLE, BRAZIER_FOLLOW, BRAZIER_DIE, BRAZIER_FLARE, BRAZIER_LEAN, BRAZIER_FLICKER,
};
constexpr uint16_t GAME_MODE_BATTLE = 5, SUBMODE_FIGHTING = 5;
const int16_t k_brazier_cells[2][2] = {{37, 114}, {37, 119}};
constexpr uint32_t FLAME_CODE = 0xBF009111;

// The enemy a brazier follows, by the slot index + 1 it keeps; null for a word naming no slot.
const EnemyCombatant* followed_enemy() {
    const int32_t ref = g_current_object->velocity_x;
    return ref >= 1 && ref <= ENEMY_COMBATANTS ? &g_enemy_combatants[ref - 1] : nullptr;
}
bool enemy_is(uint8_t state, uint8_t substate) {
    const EnemyCombatant* e = followed_enemy();
    return e && e->head.mode == state && e->head.state == substate;
}
bool battle_running() { return g_game_mode == GAME_MODE_BATTLE && g_game_submode == SUBMODE_FIGHTING; }

void brazier_start() {
    EffectObject& o = *g_current_object;
    // On entry the high half of x holds a placement index, so it must be read before x is
    // overwritten with the cell. For a refused index this function sets neither position, enemy
    // reference nor next state.
    const int index = fx_high_half(o.x);
    if (index < 0 || index > 1) {
        fx_refuse_placement_index(index);
        return;
    }
    o.x = static_cast<int32_t>(static_cast<uint32_t>(k_brazier_cells[index][0]) << 16);
    o.z = static_cast<int32_t>(static_cast<uint32_t>(k_brazier_cells[index][1]) << 16);
    // Brazier n follows enemy slot n + 1.
    o.velocity_x = index + 2;
    o.step_frames = 0;
    o.half_mark = 0;
    o.state = BRAZIER_IDLE;
    fx_brazier_draw(128, 64, 1, 0);
}
void brazier_idle() {
    if (battle_running()) g_current_object->state = BRAZIER_FOLLOW;
    fx_brazier_draw(128, 64, 1, 0);
}
void brazier_follow() {
    EffectObject& o = *g_current_object;
    // Later tests override earlier ones, so an enemy reaction wins over the return to idle. The
    // new state acts from the next call; this one still draws the steady or pulsing flame.
    if (g_game_mode == GAME_MODE_BATTLE && g_game_submode != SUBMODE_FIGHTING) o.state = BRAZIER_IDLE;
    if (enemy_is(8, 2)) o.state = BRAZIER_FLARE;
    if (enemy_is(6, 1) || enemy_is(6, 2)) o.state = BRAZIER_FLICKER;
    if (enemy_is(6, 3)) o.state = BRAZIER_LEAN;
    if (enemy_is(6, 4)) o.state = BRAZIER_DIE;
    if (enemy_is(3, 1)) fx_brazier_draw((g_pulse_value * 6 + 63) & 248, 64, 1, 0);
    else fx_brazier_draw(128, 64, 1, 0);
}
void brazier_die() {
    EffectObject& o = *g_current_object;
    o.step_frames = static_cast<uint8_t>(o.step_frames + 2);
    // From a counter of 0 the first call gives v = 62 and brightness 124; the 32nd reaches 64,
    // draws at size 0 and ends the object.
    const int32_t v = 64 - o.step_frames;
    fx_brazier_draw(2 * v, v, 1, 0);
    if (o.step_frames >= 64) fld_deactivate_current();
}
void brazier_flare() {
    if (!enemy_is(8, 2)) g_current_object->state = BRAZIER_FOLLOW;
    fx_brazier_draw(224, 112, 2, 0);
}
void brazier_lean() {
    EffectObject& o = *g_current_object;
    const int32_t t = ++o.step_frames;
    if (t > 15) {
        o.step_frames = 0;
        o.state = BRAZIER_FOLLOW;
    }
    // The lean goes from -16 at t = 1 to -128 at t = 8 and back to 0 at t = 16, the call that
    // returns to follow.
    fx_brazier_draw(128, 64, 1, (std::abs(8 - t) - 8) * 16);
}
void brazier_flicker() {
    EffectObject& o = *g_current_object;
    // A lean cuts the flicker short and starts in this same call; the counter is cleared first so
    // that it runs all 16 steps.
    if (enemy_is(6, 3)) {
        o.step_frames = 0;
        o.state = BRAZIER_LEAN;
        brazier_lean();
        return;
    }
    o.step_frames = static_cast<uint8_t>(o.step_frames + 8);
    const int32_t t = o.step_frames;
    if (t > 127) {
        o.step_frames = 0;
        o.state = BRAZIER_FOLLOW;
    }
    // Brightness and size dip to half and return: t = 8 gives 120 and 60, t = 64 gives 64 and 32,
    // and t = 128 gives the resting 128 and 64.
    fx_brazier_draw(std::abs(64 - t) + 64, std::abs(32 - t / 2) + 32, 1, 0);
}
const SetPieceFn k_brazier_states[] = {brazier_start, brazier_idle,  brazier_follow, brazier_die,
                                       brazier_flare, brazier_lean, brazier_flicker};

}  // namespace

void fx_set_piece_100() { dispatch(k_brazier_states, g_current_object->state); }

void fx_brazier_draw(int32_t brightness, int32_t size, int32_t speed, int32_t lean) {
    EffectObject& o = *g_current_object;
    o.half_mark = static_cast<uint8_t>(o.half_mark + speed);
    // The mark stays in 0 to 11, so f is one of six frames, each held for two calls at speed 1.
    // One subtraction is enough because the states pass a speed of 1 or 2.
    if (o.half_mark >= 12) o.half_mark = static_cast<uint8_t>(o.half_mark - 12);
    const uint32_t f = o.half_mark / 2;
    const uint32_t f2 = f >= 4 ? f - 4 : f + 2;
    // Brightness fills the empty third byte of the code, so it has to stay within 0 to 255 or it
    // would spill into the top byte.
    const uint32_t base = (static_cast<uint32_t>(brightness) << 16) | FLAME_CODE;
    const uint32_t codes[2] = {f + base, f2 + base};
    const int32_t x0 = fx_high_half(o.x) * 128 - 16368, z0 = fx_high_half(o.z) * 128 - 16368;
    const int32_t g = fld_ground_height(o.x, o.z);
    const int32_t s = size;
    const int32_t top = -(2 * s + 192) - g / 2, foot = -192 - g / 2;
    const FxTarget row = fx_at_row(o.x, o.z, 1);
    for (int n = 0; n < 2; n++) {
        fx_draw_mode_page(row, PLAIN_PAGE, 0);
        const int32_t dx = n * s, dz = (1 - n) * s;
        auto at = [](int32_t x, int32_t z, int32_t h) {
            return SVector{static_cast<int16_t>(x), static_cast<int16_t>(z), static_cast<int16_t>(h), 0};
        };
        // Only the top corners take the lean, so the foot stays put; a negative lean moves the tip
        // toward larger z.
        g_fx_quad_vertices[0] = at(x0 + dx, z0 + dz - lean, top);
        g_fx_quad_vertices[1] = at(x0 - dx, z0 - dz - lean, top);
        g_fx_quad_vertices[2] = at(x0 + dx, z0 + dz, foot);
        g_fx_quad_vertices[3] = at(x0 - dx, z0 - dz, foot);
        fx_draw_set_piece_quad(row, codes[n]);
    }
}
