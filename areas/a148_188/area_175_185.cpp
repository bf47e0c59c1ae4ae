// The community areas 175 to 185: one entry hook (the simulation's catch-up), one action hook,
// the return square, two callouts and the 29 choices that feed the community's work bytes,
// shared by all eleven; area 175's opening scene (callouts 2 to 7, object handler 64); area
// 185's ring of points (set-piece sub-kind 103).
#include "areas/a148_188/area_175_185.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "battle/flow/battle_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/media/camera.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/story_names.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

constexpr uint16_t k_gate_sound = 524;
constexpr uint8_t k_return_entry = 4;
constexpr uint8_t k_first_commu_module = 8;

// Changes the message id alone, so answer() still gives the player's choice afterwards. Several
// choices below close first and read the answer later.
void close() { g_message_id = MESSAGE_NONE; }
void talk_off() {
    if (g_talked_actor) g_talked_actor->script.talk_handler = TALK_HANDLER_NONE;
}
int answer() { return g_message_choice; }
// Message `first` for answer 0, `other` for any other.
void by_answer(uint16_t first, uint16_t other) { g_message_id = answer() == 0 ? first : other; }

// Area 175's scene.
const AreaShakeTable k_shake = {-1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0};
// Coordinates carry 16 fraction bits, so 0x800 is 1/32 of a cell.
constexpr int32_t k_shake_step = 0x800;
// Two passes of the 16-entry table. Each group of four entries sums to zero, so a count that is a
// multiple of 4 brings the actor back to its place; 30 would leave it one step off.
constexpr uint8_t k_shake_frames = 32;
const uint16_t k_scene_messages[] = {674, 675, 676, 671};

// Area 185's ring: 32 rings of 8 spokes round the corner of cell (30, 12), where the piece is
// placed.
constexpr int32_t k_ring_x = 0x1E0000, k_ring_z = 0xC0000;
constexpr uint16_t k_ring_page = 181;
// The spoke count goes with the angle step of 512 in area_175_draw_ring: 8 * 512 = 4096, spread
// evenly from 256 to 3840.
constexpr int k_rings = 32, k_spokes = 8;

}  // namespace

// ---- all eleven areas ----

void area_commu_entry() {
    if (g_event_module >= k_first_commu_module) mini_commu_update_on_entry();
    // The square starts unarmed. The leader must first take a step outside it, where
    // area_175_step_trigger sets the gate, before stepping on it leads back.
    g_commu_state.gate = 0;
    if (g_area_entry_zone != 0) sys_play_sound_effect(k_gate_sound);
}

// Claims the action, by returning 1, only on cell (63, 14) with the leader at facing 1. It just
// selects the event routine, 6 before module 8 and 26 from then on, and leaves the routine's state
// as it finds it.
int8_t area_commu_action_hook(int32_t tile_x, int32_t tile_z) {
    if (tile_x != 63 || tile_z != 14 || area_leader_facing() != 1) return 0;
    g_event_routine = g_event_module < k_first_commu_module ? 6 : 26;
    return 1;
}

int8_t area_175_step_trigger(int32_t x, int32_t z) {
    // Dropping the fraction makes the square 4 by 4 whole cells with both ends included: x
    // 0x44FFFF is still cell 68, while 0x450000 is 69 and outside.
    const int32_t tx = x >> 16, tz = z >> 16;
    if (tx < 65 || tx > 68 || tz < 20 || tz > 23) {
        g_commu_state.gate = 1;
        return 0;
    }
    // Only a step that came from outside the square leads back: arriving on it leaves it unarmed.
    if (!g_commu_state.gate) return 0;
    // Disarmed before the change is requested, so a further step on the square does not request it
    // again.
    g_commu_state.gate = 0;
    sys_play_sound_effect(k_gate_sound);
    sys_request_area_change(g_return_point.area, g_return_point.x, g_return_point.z, k_return_entry);
    return 0;
}

void area_commu_callout_00() { sys_play_se(513); }
// The object follows the view target only while that is at or below cell 46 (0x2E0000). Beyond it
// the object keeps the last x it took; it is not moved to the limit itself.
void area_commu_callout_01() {
    if (g_current_object && g_view_target_x <= 0x2E0000) g_current_object->x = g_view_target_x;
}

void area_commu_choice_00() {
    close();
    g_scene_substep = answer() == 0 ? 3 : 2;
}
void area_commu_choice_01() {
    close();
    g_script_scratch[0] = answer() == 0 ? 40 : 50;
    g_scene_substep = answer() == 0 ? 21 : 25;
}
// Only answer 1 goes on to message 90; every other answer closes the window and leaves the actor's
// talk handler as it was.
void area_commu_choice_02() {
    if (answer() != 1) {
        close();
        return;
    }
    g_message_id = 90;
    talk_off();
}
void area_commu_choice_03() {
    if (answer() != 1) {
        close();
        return;
    }
    g_message_id = 95;
    g_event_routine_state = 1;
}
void area_commu_choice_04() { by_answer(98, 99); }
// Both answers write work bytes, but different ones: 0 clears byte 4, while any other counts byte
// 2 up by one each time.
void area_commu_choice_05() {
    if (answer() == 0) {
        close();
        g_commu_work[4] = 0;
        return;
    }
    g_message_id = 95;
    g_commu_work[2]++;
}
void area_commu_choice_06() {
    if (answer() == 0) {
        g_message_id = 122;
        return;
    }
    g_message_id = 110;
    talk_off();
}
void area_commu_choice_07() {
    if (answer() > 0) g_message_id = 112;
    else close();
}
void area_commu_choice_09() {
    if (answer() == 0) {
        close();
        return;
    }
    g_message_id = 119;
    g_commu_work[4] = 10;
}
// The money is only looked at; the community's own screens take it.
void area_commu_choice_10() {
    // Three ways out: answer 0 declines with parameter 0, and any other needs 500. With 499
    // message 124 opens and the parameter keeps its former value; with 500 message 125 opens and
    // the parameter becomes 1.
    if (answer() == 0) {
        g_message_id = 111;
        g_event_routine_param = 0;
    } else if (g_money < 500) {
        g_message_id = 124;
        talk_off();
    } else {
        g_message_id = 125;
        g_event_routine_param = 1;
    }
}
void area_commu_choice_11() {
    if (answer() > 0) g_message_id = 126;
    else close();
}
void area_commu_choice_14() {
    // Here answer 0 is the one that accepts, the reverse of choice 10. Work byte 5 becomes 0 only
    // when it is given with at least 500 in hand; refusing and being short of money both store 1.
    if (answer() != 0) {
        g_message_id = 123;
        g_commu_work[5] = 1;
    } else if (g_money > 499) {
        g_message_id = 127;
        g_commu_work[5] = 0;
    } else {
        g_message_id = 124;
        g_commu_work[5] = 1;
    }
}
void area_commu_choice_15() {
    if (answer() == 0) {
        g_message_id = 137;
        return;
    }
    g_message_id = 136;
    g_commu_work[2] = 2;
}
void area_commu_choice_16() {
    if (answer() > 0) g_message_id = 138;
    else close();
}
void area_commu_choice_19() { by_answer(159, 160); }
void area_commu_choice_20() {
    // The message is set first, but the answer is untouched by that, so the next line can test it
    // again: answer 0 gives message 120 and byte 11, any other gives 114 and 12.
    by_answer(120, 114);
    g_commu_work[4] = answer() == 0 ? 11 : 12;
    g_commu_work[3] = 0;
}
void area_commu_choice_21() {
    if (answer() == 0) {
        close();
        return;
    }
    g_message_id = 247;
    talk_off();
}
void area_commu_choice_22() {
    // The same message follows either answer; only work byte 2 tells them apart later.
    g_message_id = 239;
    g_commu_work[2] = answer() == 0 ? 1 : 2;
}
void area_commu_choice_23() {
    close();
    g_commu_work[0] = static_cast<uint8_t>(answer());
}
void area_commu_choice_24() {
    close();
    g_commu_work[1] = static_cast<uint8_t>(answer());
}
void area_commu_choice_25() {
    if (answer() == 0) {
        close();
        g_commu_work[2] = 0;
        return;
    }
    g_message_id = 247;
    g_commu_work[2] = 4;
}
void area_commu_choice_26() { by_answer(249, 248); }
void area_commu_choice_27() {
    static const uint16_t k_messages[] = {250, 251, 252, 253, 249};
    area_choice_message_table(k_messages);
}
void area_commu_choice_28() {
    // Answers 0 and 1 are stored in work byte 0 just as choice 23 does; any further answer leaves
    // that byte alone and opens message 673.
    if (answer() == 0 || answer() == 1) {
        close();
        g_commu_work[0] = static_cast<uint8_t>(answer());
        return;
    }
    g_message_id = 673;
    talk_off();
}

// ---- area 175's scene ----

void area_175_callout_02() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    if (g_mode_request == REQUEST_MESSAGE) {
        // The step follows the global frame counter, so the shake can begin and end anywhere in
        // the table and its offsets need not cancel out.
        const int32_t t = k_shake[g_frame_counter & 15];
        o->x = fx_wrap_add(o->x, t * k_shake_step);
        // x and z move by the same amount in opposite directions, so the shake runs along a
        // diagonal.
        o->z = fx_wrap_sub(o->z, t * k_shake_step);
        area_callout_repeat();
        return;
    }
    // Once the message request is gone the object is put on fixed coordinates, cell (44, 92),
    // which removes whatever offset the shake left behind.
    o->x = 0x2C0000;
    o->z = 0x5C0000;
    o->sub_sub_state = 0;
}
void area_175_callout_03() {
    static const AreaEffectSpawn k_spawn = {31, AREA_FX_POSITION, 0x2E0000, 0x5C0000, 0x1A00000, 0, 0, 0, 0};
    EffectObject* e = area_callout_spawn_effect(k_spawn, true);
    // The slot is kept in the object's parameter so that the effect can be found again from the
    // object; if the spawn fails, the old parameter stays.
    if (e && g_current_object) g_current_object->parameter = area_effect_slot(e);
}
// This shake counts down before it moves; its last frame (count 0) takes the table's entry 0 too,
// so the 32 steps sum to nothing and the actor ends where it began.
void area_175_shake_step() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    // The count drops before it is used: from 32 the first index is 31 & 15 = 15 (entry 0), the
    // next 14 (entry 1). The count must therefore be set beforehand, since a 0 on arrival would
    // not end the shake.
    const int32_t t = k_shake[--o->half_mark & 15];
    o->x = fx_wrap_add(o->x, t * k_shake_step);
    o->z = fx_wrap_sub(o->z, t * k_shake_step);
    if (o->half_mark == 0) {
        o->sub_sub_state = 0;
        return;
    }
    area_callout_repeat();
}
void area_175_shake_start() { area_shake_start_state(k_shake_frames); }
void area_175_shake() {
    static const AreaRoutine k_states[] = {area_175_shake_start, area_175_shake_step};
    area_dispatch_local(k_states, 4);
}
void area_175_callout_05() {
    const ObjectHead* o = g_current_object;
    if (!o) return;
    EffectObject* e = fx_spawn_effect(57);
    if (!e) return;
    // The effect is placed by the object's position on the screen, not by its field coordinates,
    // and copies it just once, here.
    e->mode = 0;
    e->screen_x = o->screen_x;
    e->screen_y = o->screen_y;
}
void area_175_callout_06() {
    uint8_t k = 0;
    // Arguments 0 to 3 select messages 674, 675, 676 and 671, so the last does not follow in
    // number.
    if (area_script_argument(0, &k) && k < sizeof k_scene_messages / sizeof k_scene_messages[0]) {
        area_open_message(k_scene_messages[k]);
        g_script_context->flags = static_cast<uint8_t>((g_script_context->flags & ~SCRIPT_READY_TO_TALK) | SCRIPT_TALKED_TO);
    }
    // Reached on every path: an index past 3 opens nothing, yet the script still moves on past its
    // one argument.
    area_callout_advance(1);
}
void area_175_callout_07() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    if (g_script_context) g_script_context->flags |= SCRIPT_ANIM_BY_SCRIPT;
    o->behaviour_flags |= 0x08;
    o->flags |= OBJ_MOVING;
    fld_set_animation(10);
}

int8_t area_175_object_handler_64(FieldActor* actor, uint8_t*) {
    // Only the actor's own setup depends on having one. The flag, the cast script and the cleared
    // scratch byte below happen either way.
    if (actor) {
        actor->head.mode = 4;
        actor->script.speed_index = 2;
        actor->script.script_index = 13;
        // Script 13 has to begin at its start, not at the place the actor had reached in its
        // previous script.
        actor->script.program_counter = 0;
    }
    sys_set_flag(g_global_flags, 149);
    fld_run_cast_script(4);
    g_script_scratch[0] = 0;
    return 0;
}

// ---- area 185 ----

void area_175_draw_ring() {
    const ObjectHead& o = *g_current_object;
    // All 256 points share the row of the piece's own position, while each passes its own depth
    // when drawn.
    const FxTarget row = fx_at_row(o.x, o.z, 1);
    fx_draw_mode_page(row, k_ring_page, 1);
    sys_load_camera_view();
    const int32_t cx = fx_geo_units(k_ring_x), cz = fx_geo_units(k_ring_z);
    // The spread moves each ring out one unit a frame for 16 frames. Ring i ends at 16 * i + 15
    // and ring i + 1 restarts at 16 * i + 16, so the rings seem to flow outward without a jump.
    const int32_t pulse = static_cast<int32_t>(g_frame_counter & 7), spread = static_cast<int32_t>(g_frame_counter & 15);
    for (int i = 0; i < k_rings; i++) {
        // Blue stays within a byte: ring 0 at pulse 0 gives 383 >> 1 = 191, and ring 31 at pulse 7
        // gives 128 >> 1 = 64. Red and green are a quarter of it, so outer rings are darker but
        // keep their tint. More rings would need a new base.
        const int32_t blue = (-8 * i - pulse + 383) >> 1;
        const FxColour colour = {static_cast<uint8_t>(blue >> 2), static_cast<uint8_t>(blue >> 2), static_cast<uint8_t>(blue)};
        const int32_t r = spread + 16 * i;
        for (int j = 0; j < k_spokes; j++) {
            const int32_t a = 256 + 512 * j;
            SVector v{};
            v.x = static_cast<int16_t>(cx + ((plat_geo_sin(a) * r * 5) >> 16));
            v.y = static_cast<int16_t>(cz + ((plat_geo_cos(a) * r * 5) >> 16));
            // The height depends on r alone, so the eight points of a ring stay level and the wave
            // runs from the centre outward.
            v.z = static_cast<int16_t>(-832 - (plat_geo_sin(5 * r) >> 5));
            float screen[2] = {};
            int32_t cue = 0;
            plat_geo_project(&v, screen, &cue);
            float depth = 0;
            // Takes no point of its own: it reads the depth left by the projection just above, so
            // the two calls must stay in this order.
            plat_geo_store_z1(&depth);
            fx_draw_pixel(row, screen[0], screen[1], depth, colour, true);
        }
    }
    // Undoes the page mode set before the loops, so that it does not carry over to later drawing
    // on this row.
    fx_draw_mode_page(row, k_ring_page, 0);
}

namespace {

// The position in the table is the choice number. The btl_nop entries hold places 13 and 18;
// without them every later choice would move down by one.
constexpr AreaRoutine k_commu_choices[] = {
    area_commu_choice_00, area_commu_choice_01, area_commu_choice_02, area_commu_choice_03, area_commu_choice_04,
    area_commu_choice_05, area_commu_choice_06, area_commu_choice_07, area_commu_choice_07, area_commu_choice_09,
    area_commu_choice_10, area_commu_choice_11, area_commu_choice_11, btl_nop,              area_commu_choice_14,
    area_commu_choice_15, area_commu_choice_16, area_commu_choice_16, btl_nop,              area_commu_choice_19,
    area_commu_choice_20, area_commu_choice_21, area_commu_choice_22, area_commu_choice_23, area_commu_choice_24,
    area_commu_choice_25, area_commu_choice_26, area_commu_choice_27, area_commu_choice_28,
};
// Catches an entry added or dropped, but not two that have changed places.
static_assert(area_count(k_commu_choices) == 29);
constexpr AreaRoutine k_commu_callouts[] = {area_commu_callout_00, area_commu_callout_01};
// The two shared callouts come first again, so numbers 0 and 1 mean the same in area 175 as in the
// other ten areas.
constexpr AreaRoutine k_175_callouts[] = {area_commu_callout_00, area_commu_callout_01, area_175_callout_02,
                                      area_175_callout_03,   area_175_shake,        area_175_callout_05,
                                      area_175_callout_06,   area_175_callout_07};

// The values are matched to the fields by position, so the null before the action hook must stay.
constexpr AreaCodeTables commu_tables(const AreaRoutine* callouts, uint16_t count) {
    return {k_commu_choices, area_count(k_commu_choices), callouts, count, area_commu_entry, area_175_step_trigger,
            nullptr, area_commu_action_hook};
}

}  // namespace

constinit const AreaCodeTables g_area_175_code = commu_tables(k_175_callouts, area_count(k_175_callouts));
constinit const AreaCodeTables g_area_176_code = commu_tables(k_commu_callouts, area_count(k_commu_callouts));
constinit const AreaCodeTables g_area_177_code = commu_tables(k_commu_callouts, area_count(k_commu_callouts));
constinit const AreaCodeTables g_area_178_code = commu_tables(k_commu_callouts, area_count(k_commu_callouts));
constinit const AreaCodeTables g_area_179_code = commu_tables(k_commu_callouts, area_count(k_commu_callouts));
constinit const AreaCodeTables g_area_180_code = commu_tables(k_commu_callouts, area_count(k_commu_callouts));
constinit const AreaCodeTables g_area_181_code = commu_tables(k_commu_callouts, area_count(k_commu_callouts));
constinit const AreaCodeTables g_area_182_code = commu_tables(k_commu_callouts, area_count(k_commu_callouts));
constinit const AreaCodeTables g_area_183_code = commu_tables(k_commu_callouts, area_count(k_commu_callouts));
constinit const AreaCodeTables g_area_184_code = commu_tables(k_commu_callouts, area_count(k_commu_callouts));
constinit const AreaCodeTables g_area_185_code = commu_tables(k_commu_callouts, area_count(k_commu_callouts));
