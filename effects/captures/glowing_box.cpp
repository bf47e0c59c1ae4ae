// The glowing box (kind 135): the six faces of a box of 16 x 12 cells light white one after
// another, turn green and go dark while the leader plays an animation for each; then all six
// flash green together. The map's rows are not drawn meanwhile, and the scene waiting on
// g_scene_wait is let go at the end.
#include "effects/captures/glowing_box.h"

#include <cstdint>

#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

namespace {

// Lights the faces of a box in turn and then together, driven by two nested state machines. The
// outer one belongs to the effect object: it saves the draw flags, runs the faces, starts the
// flash, restores the flags and finally releases the scene. The inner one belongs to the face
// records in scratch, which carry their own timer and colour. Corners and centres are projected
// once per frame before the faces are stepped and drawn. The records must be set up before the
// flash reuses them.
constexpr int32_t CELL = 0x10000;
constexpr int32_t X_WEST = 28 * CELL + CELL / 2;
constexpr int32_t X_EAST = 44 * CELL + CELL / 2;
constexpr int32_t Z_NORTH = 23 * CELL + CELL / 2;
constexpr int32_t Z_SOUTH = 35 * CELL + CELL / 2;
constexpr int32_t TOP = 0x6000000;
constexpr int32_t BOTTOM = 0x1000000;

// Matches the fades exactly: 15 frames of 16 and 30 frames of 8 both take 240 down to 0. Changing
// one of these numbers alone leaves a remainder or wraps the byte.
constexpr uint8_t FACE_WHITE = 240;
constexpr uint8_t FACE_STEP_FRAMES = 15;
// Compared with a timer that counts down from 15, so the animation starts on the sixth frame of
// the turn to green.
constexpr uint8_t FACE_ANIMATION_AT = 10;
constexpr uint8_t FLASH_FRAMES = 30;
constexpr uint16_t SOUND_FLASH = 515;
// The field draw pass without its map rows.
constexpr uint8_t DRAW_ALL_BUT_MAP_ROWS = 0x1B;

struct FaceShape {
    uint8_t rim[4];
    // These are the first and last rim entries, which lie diagonally opposite in strip order.
    uint8_t ends[2];   // the corners whose midpoint is the centre
    uint8_t animation;
};
// The order here is the order of lighting, since the starting delay grows with the index.
const FaceShape k_faces[FX_BOX_FACES] = {
    {{0, 1, 4, 5}, {0, 5}, 1},   // the z = 23.5 wall
    {{0, 1, 2, 3}, {0, 3}, 1},   // the top
    {{2, 0, 6, 4}, {2, 4}, 7},   // the x = 28.5 wall
    {{2, 3, 6, 7}, {2, 7}, 5},   // the z = 35.5 wall
    {{4, 5, 6, 7}, {4, 7}, 5},   // the bottom
    {{3, 1, 7, 5}, {3, 5}, 3},   // the x = 44.5 wall
};

// A timer of 0 lights the face in this very call, so face 0 starts on the first frame. Face 1
// waits 15 calls and lights on the 16th, as face 0 ends its turn to green.
void face_wait(FxBoxFace& f) {
    if (f.timer != 0) {
        f.timer--;
        return;
    }
    sys_play_sound_effect(g_box_sounds[g_box_sound_index % 3]);
    g_box_sound_index = static_cast<uint8_t>((g_box_sound_index + 1) % 3);
    f.timer = FACE_STEP_FRAMES;
    f.state = FX_FACE_WHITE_TO_GREEN;
}

void face_to_green(FxBoxFace& f) {
    // Red and blue fall from 240 to 0 in 15 frames while green stays at 240.
    f.r = static_cast<uint8_t>(f.r - 16);
    f.b = static_cast<uint8_t>(f.b - 16);
    if (f.timer == FACE_ANIMATION_AT) {
        ObjectHead* const current = g_current_object;
        // fld_set_animation acts on the current object, so the leader takes that place for the
        // call and the effect gets it back.
        g_current_object = &g_party_actors[0].head;
        fld_set_animation(f.animation);
        g_current_object = current;
    }
    if (--f.timer != 0) return;
    f.timer = FACE_STEP_FRAMES;
    f.state = FX_FACE_GREEN_TO_DARK;
}

void face_fade(FxBoxFace& f, uint8_t step) {
    f.g = static_cast<uint8_t>(f.g - step);
    // The face is still drawn in the call that clears `active`, by then with green at 0.
    if (--f.timer == 0) f.active = 0;
}
void face_to_dark(FxBoxFace& f) { face_fade(f, 16); }
void face_flash(FxBoxFace& f) { face_fade(f, 8); }

// Indexed by the FX_FACE_* values, so both orders must agree.
void (*const k_face_states[])(FxBoxFace&) = {face_wait, face_to_green, face_to_dark, face_flash};

FxVertex face_vertex(const VertXYZ& p, uint8_t r, uint8_t g, uint8_t b) { return {p.x, p.y, p.z, {r, g, b}, 0, 0}; }

// ---------------------------------------------------------------------------------------------
// Kind 135

using StateFn = void (*)(EffectObject&);

void box_start(EffectObject& o) {
    // `kind` keeps the old draw flags until box_restore; it must be filled before they are
    // overwritten and left alone in between.
    o.kind = g_field_draw_flags;
    g_field_draw_flags = DRAW_ALL_BUT_MAP_ROWS;
    fx_claim_effect_scratch(o.slot);
    fx_init_box_faces();
    g_box_sound_index = 0;
    fx_next_state();
}
void box_faces(EffectObject&) {
    // False also when there is no scratch area, so the sequence still moves on and reaches the
    // release of the scene.
    if (fx_run_box_faces()) return;
    fx_light_all_box_faces();
    sys_play_sound_effect(SOUND_FLASH);
    fx_next_state();
}
void box_flash(EffectObject&) {
    if (!fx_run_box_faces()) fx_next_state();
}
void box_restore(EffectObject& o) {
    g_field_draw_flags = o.kind;
    fx_next_state();
}
// Spends one frame; its four table entries put four frames between restoring the map rows and
// ending.
void box_pause(EffectObject&) { fx_next_state(); }
void box_end(EffectObject&) {
    fld_deactivate_current();
    g_scene_wait = 0;
}

const StateFn k_box_states[] = {box_start, box_faces, box_flash, box_restore, box_pause,
                                box_pause, box_pause, box_pause, box_end};

}  // namespace

// In the corner numbers, bit 0 means east, bit 1 south and bit 2 bottom: corner 5 is east, north,
// bottom. Entries 8 to 13 stay zero until fx_init_box_faces fills them.
FxBoxPoint g_box_points[FX_BOX_POINTS] = {
    {X_WEST, Z_NORTH, TOP, 0},    {X_EAST, Z_NORTH, TOP, 0},    {X_WEST, Z_SOUTH, TOP, 0},
    {X_EAST, Z_SOUTH, TOP, 0},    {X_WEST, Z_NORTH, BOTTOM, 0}, {X_EAST, Z_NORTH, BOTTOM, 0},
    {X_WEST, Z_SOUTH, BOTTOM, 0}, {X_EAST, Z_SOUTH, BOTTOM, 0},
};
const uint16_t g_box_sounds[3] = {514, 516, 517};
uint8_t g_box_sound_index;

FxBoxScratch* fx_box_scratch() { return reinterpret_cast<FxBoxScratch*>(fx_effect_scratch()); }

void fx_box_midpoint(uint8_t a, uint8_t b, uint8_t result) {
    if (a >= FX_BOX_POINTS || b >= FX_BOX_POINTS || result >= FX_BOX_POINTS) return;
    const FxBoxPoint &p = g_box_points[a], &q = g_box_points[b];
    // The sum is taken in 64 bits, as two large coordinates could overflow 32. For x, 28.5 and
    // 44.5 cells give 36.5.
    auto mid = [](int32_t u, int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(u) + v) >> 1); };
    g_box_points[result] = {mid(p.x, q.x), mid(p.z, q.z), mid(p.height, q.height), 0};
}

void fx_init_box_faces() {
    FxBoxScratch* s = fx_box_scratch();
    if (!s) return;
    for (uint8_t i = 0; i < FX_BOX_FACES; i++) {
        FxBoxFace& f = s->faces[i];
        const FaceShape& shape = k_faces[i];
        f.r = f.g = f.b = FACE_WHITE;
        f.state = FX_FACE_WAIT;
        f.active = 1;
        // Gives 0, 15, 30, 45, 60 and 75 frames.
        f.timer = static_cast<uint8_t>(FACE_STEP_FRAMES * i);
        f.layer = i % 2 == 0 ? 3 : 1;
        for (int k = 0; k < 4; k++) f.rim[k] = shape.rim[k];
        f.apex = static_cast<uint8_t>(8 + i);
        f.animation = shape.animation;
        fx_box_midpoint(shape.ends[0], shape.ends[1], f.apex);
    }
}

void fx_light_all_box_faces() {
    FxBoxScratch* s = fx_box_scratch();
    if (!s) return;
    // Rim, apex and layer are not set here; they remain from fx_init_box_faces.
    for (FxBoxFace& f : s->faces) {
        f.active = 1;
        f.state = FX_FACE_FLASH;
        f.timer = FLASH_FRAMES;
        f.r = 0;
        f.g = FACE_WHITE;
        f.b = 0;
    }
}

bool fx_run_box_faces() {
    FxBoxScratch* s = fx_box_scratch();
    if (!s) return false;
    sys_load_camera_view();
    // Comes before the face loop because a face looks up its corners and centre in this table.
    for (int i = 0; i < FX_BOX_POINTS; i++) {
        const int32_t p[3] = {g_box_points[i].x, g_box_points[i].z, g_box_points[i].height};
        sys_project_world_point(p, &s->projected[i]);
    }
    sys_load_camera_view();
    bool any = false;
    for (FxBoxFace& f : s->faces) {
        if (!f.active) continue;
        // Waiting faces count too, so the run does not end before the later ones light. A face
        // that goes out in this call still counts, so false comes a frame later.
        any = true;
        // Taken before the step, so a face that has just left its wait is first drawn on the next
        // frame.
        const uint8_t state = f.state;
        dispatch(k_face_states, state, f);
        if (state != FX_FACE_WAIT) fx_draw_glow_face(f);
    }
    return any;
}

void fx_draw_glow_face(const FxBoxFace& f) {
    const FxBoxScratch* s = fx_box_scratch();
    if (!s || f.apex >= FX_BOX_POINTS) return;
    for (uint8_t n : f.rim)
        if (n >= FX_BOX_POINTS) return;
    const FxTarget t = fx_to_layer(f.layer);
    fx_draw_mode(t, 0, 1, 896, 256, 1);
    const uint8_t hr = f.r >> 1, hg = f.g >> 1, hb = f.b >> 1;
    const FxVertex apex = face_vertex(s->projected[f.apex], f.r, f.g, f.b);
    auto rim = [&](int k) { return face_vertex(s->projected[f.rim[k]], hr, hg, hb); };
    // Walks the outline from strip order: 0, 1, 3, 2 and back to 0. Going 0, 1, 2, 3 would cross
    // the face diagonally.
    static const int k_fan[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const auto& e : k_fan) {
        const FxVertex v[3] = {apex, rim(e[0]), rim(e[1])};
        fx_draw_gouraud_triangle(t, v, true);
    }
}

void fx_run_glowing_box() { dispatch(k_box_states, g_current_object->mode, *g_current_object); }
