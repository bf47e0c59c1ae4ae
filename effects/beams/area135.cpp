// Area 135's effects: the sky beam onto an extra actor's model point (kind 83), the drop marker
// under extra actor 0 (86), the picture window that keeps the message page up (102) and the
// sliding gate of global flag 42 (set-piece sub-kind 32). The area's handlers steer them through
// g_script_scratch byte 3, the flag, the state byte and g_area_effect_state.
#include <algorithm>
#include <cstdint>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_frame.h"
#include "core/ui/message_window.h"
#include "effects/beams/beams.h"
#include "effects/fx_draw.h"
#include "effects/scene_visuals/scene_visuals.h"
#include "effects/set_piece.h"
#include "field/actors/field_actor.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"

namespace {

using StateFn = void (*)(EffectObject&);

// Runs four area effects as state tables that work on the current object, reusing its fields for
// whatever each effect needs. The sky beam and the drop marker copy an extra actor's position
// whenever they draw, and so follow it. The picture window grows an outline into a message box and
// shrinks it again, and the gate slides when its flag disagrees with its resting state. Some
// states wait for a script byte, the flag or a mode set from outside, while the gate reports its
// own progress in g_area_effect_state.
constexpr int32_t CELL = 0x10000;

// ---------------------------------------------------------------------------------------------
// Kind 83: the actor in work0, its model point in work1, the scroll in timer

constexpr RectI16 SKY_WINDOW = {0, 240, 16, 16};
constexpr RectI16 FULL_WINDOW = {0, 0, 256, 256};
constexpr uint8_t SKY_V_MASK = 21;
constexpr int32_t SKY_FADE_FROM = 481;
constexpr int32_t SKY_OPAQUE_FROM = 545;

void sky_beam_draw(EffectObject& o) {
    // As unsigned, a negative carrier becomes huge and fails the same range test. The return comes
    // before the texture window is changed, so nothing needs restoring.
    const auto actor = static_cast<uint32_t>(o.carrier);
    if (actor >= EXTRA_ACTOR_COUNT) return;
    const ObjectHead& a = g_extra_actors[actor].head;
    o.x = a.x, o.z = a.z, o.height = a.height;
    if (a.step_frames != 0) o.step_frames = static_cast<uint8_t>(o.step_frames + (a.vertical_velocity < 0 ? -1 : 1));
    const FxTarget row = fx_at_row(o.x, o.z, 0);
    fx_draw_texture_window(row, SKY_WINDOW);
    int32_t p[3];
    if (fx_extra_actor_point(actor, static_cast<uint32_t>(o.carrier_offset), p)) {
        sys_load_camera_view();
        const SVector v = sys_world_to_model(p);
        float screen[2] = {};
        int32_t cue = 0;
        o.depth = plat_geo_project(&v, screen, &cue);
        float z = 0;
        plat_geo_store_z1(&z);
        if (o.depth >= SKY_FADE_FROM) {
            const bool faded = o.depth < SKY_OPAQUE_FROM;
            // The cast to a byte carries the fade across depth 512 without a jump: 481 gives 514,
            // stored as 2; 512 gives 64; 544 gives 128, the opaque level.
            const auto g = static_cast<uint8_t>(faded ? ((o.depth & 255) + 32) * 2 : 128);
            const float bottom = std::min(screen[1], 240.0f);
            const auto v0 = static_cast<uint8_t>(o.step_frames & SKY_V_MASK);
            const auto v1 = static_cast<uint8_t>(v0 + fx_screen_int(bottom));
            const FxVertex q[4] = {{screen[0] - 8, 0, z, {}, 0, v0},
                                   {screen[0] + 8, 0, z, {}, 16, v0},
                                   {screen[0] - 8, bottom, z, {}, 0, v1},
                                   {screen[0] + 8, bottom, z, {}, 16, v1}};
            fx_draw_textured_quad(row, q, {g, g, g}, plat_clut_word(0, 483), plat_texture_page_word(0, 1, 704, 256),
                                  faded);
        }
    }
    // Restored outside both tests, so a missing model point or a near depth can't leave the small
    // window in force.
    fx_draw_texture_window(row, FULL_WINDOW);
}

const StateFn k_sky_beam[] = {
    [](EffectObject& o) {
        const auto actor = static_cast<uint32_t>(o.carrier);
        o.frame_table = actor < EXTRA_ACTOR_COUNT ? g_extra_actors[actor].head.sprite_data : 0;
        o.step_frames = 0;
        o.mode = 1;
    },
    sky_beam_draw,
};

// ---------------------------------------------------------------------------------------------
// Kind 86: the ground under the actor in vel_y, the cross level in colour_r

constexpr uint8_t SCRIPT_DROP_BYTE = 3;
constexpr uint8_t DROP_SHOWN = 10;
constexpr uint8_t DROP_HIDDEN = 14;
constexpr int32_t CROSS_ARM = 0x4000;
constexpr int32_t CROSS_STEP = 0x1000000;  // 256 height units

void fx_follow_extra_actor_0(EffectObject& o) {
    const ObjectHead& a = g_extra_actors[0].head;
    o.x = a.x, o.z = a.z, o.height = a.height;
    g_height_step_scale = 1;
    // The ground height is raised to the same 16.16 scale as height so that the two can be
    // compared directly; in this effect the field is not a speed.
    o.vertical_velocity = static_cast<int32_t>(static_cast<uint32_t>(fld_actor_ground_height(o.x, o.z)) << 16);
}

void draw_cross(const EffectObject& o, int32_t h, bool semi) {
    const FxTarget layer = fx_to_layer(3);
    const FxColour c = {o.colour_r, 0, 0};
    // Each arm is a quarter cell, so both lines are half a cell long. The marker state loads the
    // camera view before it calls this, as the projection depends on it.
    const VertXYZ a = fx_project_point(fx_wrap_add(o.x, CROSS_ARM), o.z, h);
    const VertXYZ b = fx_project_point(fx_wrap_sub(o.x, CROSS_ARM), o.z, h);
    fx_draw_line(layer, a.x, a.y, b.x, b.y, c, semi);
    const VertXYZ d = fx_project_point(o.x, fx_wrap_add(o.z, CROSS_ARM), h);
    const VertXYZ e = fx_project_point(o.x, fx_wrap_sub(o.z, CROSS_ARM), h);
    fx_draw_line(layer, d.x, d.y, e.x, e.y, c, semi);
}

// The marker waits in mode 1 for script byte 10, passes one call in mode 2 without drawing, then
// draws in mode 3 until the byte is 14.
const StateFn k_drop_marker[] = {
    [](EffectObject& o) {
        fx_follow_extra_actor_0(o);
        o.step_frames = 0;
        o.mode = 1;
    },
    [](EffectObject& o) {
        if (g_script_scratch[SCRIPT_DROP_BYTE] == DROP_SHOWN) o.mode = 2;
    },
    [](EffectObject& o) { o.mode = 3; },
    [](EffectObject& o) {
        // Hidden again from the frame the script says so.
        if (g_script_scratch[SCRIPT_DROP_BYTE] == DROP_HIDDEN) {
            o.mode = 1;
            return;
        }
        fx_draw_mode(fx_to_layer(3), 1, 1, 320, 0, 1);
        fx_follow_extra_actor_0(o);
        sys_load_camera_view();
        o.colour_r = 0;
        const int64_t ground = o.vertical_velocity;
        // Crosses hang 256 height units apart and sink 16 for each count; 16 counts make one
        // spacing, so the wrap keeps the column even. The 64-bit h can step below any 32-bit
        // ground without overflowing, which could keep the loop going. An actor at or below the
        // ground gets no falling crosses, only the one on the ground.
        for (int64_t h = static_cast<int64_t>(o.height) - (g_frame_counter & 15) * 0x100000; h > ground; h -= CROSS_STEP) {
            draw_cross(o, static_cast<int32_t>(h), true);
            // From the actor downward the levels are 0, 42, 84, 126 and then 128.
            o.colour_r = static_cast<uint8_t>(std::min(o.colour_r + 42, 128));
        }
        o.colour_r = 255;
        draw_cross(o, o.vertical_velocity, false);
    },
};

// ---------------------------------------------------------------------------------------------
// Kind 102: param 1 draws the box and holds the message page; the outline step in timer

constexpr int16_t BOX_X = 60, BOX_Y = 172, BOX_W = 200, BOX_H = 48;
constexpr uint8_t OUTLINE_STEPS = 8;
struct PicturePlace {
    int16_t x, y, w, h;
};
struct PictureTexels {
    uint8_t u, v, w, h;
};
constexpr PicturePlace k_places[] = {{212, 180, 40, 40}, {217, 160, 32, 32}, {217, 170, 32, 32}};
// u + w and v + h are passed on as bytes, so neither sum may exceed 255; 216 + 39 reaches it
// exactly.
constexpr PictureTexels k_pictures[] = {{176, 208, 39, 40}, {216, 208, 39, 40}, {128, 192, 32, 32}, {144, 224, 32, 31}};

void draw_outline(uint8_t t) {
    // At t = 8 this is 200 by 48, the box itself, so 25 and 6 must change along with
    // OUTLINE_STEPS. At t = 4 it is 100 by 24 at (110, 184), still centred.
    const auto w = static_cast<int16_t>(25 * t), h = static_cast<int16_t>(6 * t);
    sys_draw_box_outline(static_cast<int16_t>((BOX_W - w) / 2 + BOX_X), static_cast<int16_t>((BOX_H - h) / 2 + BOX_Y), w, h);
}

void fx_draw_picture(int p, int q) {
    const PicturePlace& at = k_places[q];
    const PictureTexels& t = k_pictures[p];
    fx_draw_textured_rect(fx_to_layer(1), at.x, at.y, static_cast<float>(at.x + at.w), static_cast<float>(at.y + at.h), t.u,
                          t.v, static_cast<uint8_t>(t.u + t.w), static_cast<uint8_t>(t.v + t.h),
                          plat_texture_page_word(1, 0, 576, 256), plat_clut_word(0, 488), {128, 128, 128}, false);
}

constexpr uint8_t TEXT_WAITING = 2;
constexpr uint8_t TEXT_HELD = 7;
constexpr uint8_t HOLD_DELAY = 10;

void fx_hold_message_page() {
    // The update runs first, so the tests below see the state it leaves. A held page then gets its
    // delay put back to 10 on each call, which keeps it from running out.
    if (g_message_id < 0xFFFF) sys_update_message_window();
    if (g_message_window.text_state == TEXT_WAITING) {
        g_message_window.text_state = TEXT_HELD;
        g_message_window.delay = HOLD_DELAY;
    } else if (g_message_window.text_state == TEXT_HELD) {
        g_message_window.delay = HOLD_DELAY;
    }
}

void picture_window_shown(EffectObject& o) {
    if (o.kind) {
        sys_draw_message_box(BOX_X, BOX_Y, BOX_W, BOX_H);
        fx_hold_message_page();
    }
    // Pictures by state: 2, 3, 4.
    static const int8_t k_shown[3][3][2] = {{{0, 0}, {2, 1}, {-1, -1}}, {{1, 0}, {2, 2}, {-1, -1}}, {{0, 0}, {2, 1}, {3, 1}}};
    // Each pair is a picture and then its place, with -1 for an empty entry. The mode has to be 2,
    // 3 or 4, the table entries that lead here.
    for (const auto& pq : k_shown[o.mode - 2])
        if (pq[0] >= 0) fx_draw_picture(pq[0], pq[1]);
}

// Modes 2 to 4 do not move on by themselves: mode 5 has to be set from outside to shrink the
// outline and end the object.
const StateFn k_picture_window[] = {
    [](EffectObject& o) {
        g_message_id = 0xFFFF;
        o.step_frames = 0;
        o.mode = 1;
    },
    [](EffectObject& o) {
        o.step_frames++;
        if (o.kind) draw_outline(o.step_frames);
        if (o.step_frames >= OUTLINE_STEPS) o.mode = 2;
    },
    picture_window_shown,
    picture_window_shown,
    picture_window_shown,
    [](EffectObject& o) {
        if (o.kind) draw_outline(o.step_frames);
        if (o.step_frames > 0) o.step_frames--;
        if (o.step_frames == 0) fld_deactivate_current();
    },
};

// ---------------------------------------------------------------------------------------------
// Set-piece sub-kind 32: substate in state, the lift in the height word as a plain view value

constexpr uint8_t FLAG_GATE_OPEN = 42;
constexpr int32_t GATE_CLOSED = -144;
constexpr int32_t GATE_OPEN = -384;
constexpr int32_t GATE_STEP = 8;
constexpr int32_t GATE_CELL_X = 39, GATE_CELL_Z = 47;

bool gate_flag() { return sys_test_flag(g_global_flags, FLAG_GATE_OPEN) != 0; }

void fx_draw_slide_gate(const EffectObject& o) {
    const auto h = static_cast<int16_t>(o.height);
    for (int k = 0; k < 4; k++) {
        // Each of the four pieces is linked at its own map row, two cells or 256 view units from
        // the next. One piece's z1 equals the z0 of the piece before it, so they join without
        // gaps.
        const FxTarget row = fx_at_row(0x2C0000, 0x300000 + 0x20000 * k, 0);
        const auto z0 = static_cast<int16_t>(256 * k - 10048), z1 = static_cast<int16_t>(256 * k - 10304);
        const auto up = static_cast<int16_t>(h + 256);
        const SVector face[4] = {{-10560, z0, h, 0}, {-10560, z1, h, 0}, {-10560, z0, up, 0}, {-10560, z1, up, 0}};
        std::copy(face, face + 4, g_fx_quad_vertices);
        fx_draw_set_piece_quad(row, 0x23500125);
        const SVector top[4] = {{-10816, z1, h, 0}, {-10560, z1, h, 0}, {-10816, z0, h, 0}, {-10560, z0, h, 0}};
        std::copy(top, top + 4, g_fx_quad_vertices);
        fx_draw_set_piece_quad(row, 0x23800126);
    }
}

// The states are start, closed, opening, open and closing. The flag is not read during a slide, so
// a change midway takes effect only once the gate comes to rest. A full slide covers 240 units in
// 30 steps of 8, and smaller heights are further up.
const StateFn k_slide_gate[] = {
    [](EffectObject& o) {
        o.height = gate_flag() ? GATE_OPEN : GATE_CLOSED;
        o.state = gate_flag() ? 3 : 1;
        fx_draw_slide_gate(o);
    },
    [](EffectObject& o) {
        g_area_effect_state = 1;
        if (!gate_flag()) return;
        sys_play_sound_effect(SET_PIECE_SOUND_MOVE);
        o.state = 2;
    },
    [](EffectObject& o) {
        g_area_effect_state = 0;
        o.height -= GATE_STEP;
        if (o.height < GATE_OPEN + 1) {
            // The cells switch on at the end of opening and off at the start of closing, so a
            // closing gate slides with them already off.
            fld_cell_state_on(GATE_CELL_X, GATE_CELL_Z);
            o.state = 3;
        }
        fx_draw_slide_gate(o);
    },
    [](EffectObject& o) {
        g_area_effect_state = 2;
        if (gate_flag()) return;
        // Closing gives the cells back as a closed gate leaves them.
        fld_cell_state_off(GATE_CELL_X, GATE_CELL_Z);
        sys_play_sound_effect(SET_PIECE_SOUND_MOVE);
        o.state = 4;
    },
    [](EffectObject& o) {
        g_area_effect_state = 0;
        o.height += GATE_STEP;
        if (o.height >= GATE_CLOSED) o.state = 1;
        fx_draw_slide_gate(o);
    },
};

}  // namespace

void fx_run_sky_beam() { dispatch(k_sky_beam, g_current_object->mode, *g_current_object); }
void fx_run_drop_marker() { dispatch(k_drop_marker, g_current_object->mode, *g_current_object); }
void fx_run_picture_window() { dispatch(k_picture_window, g_current_object->mode, *g_current_object); }
// The gate keeps its step in state, not in mode as the three effects above do.
void fx_run_slide_gate() { dispatch(k_slide_gate, g_current_object->state, *g_current_object); }
