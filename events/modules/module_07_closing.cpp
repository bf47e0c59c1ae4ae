// Story module 7, scene 6 in area 85: the opening, the message of the trigger cells, and the
// main part from the action zone: the figures, battle 31, the closing messages, the fourteen
// walkers and the shaking camera, and at its end the request for module 8.
#include <iterator>

#include "battle/battle.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "events/modules/module_07.h"
#include "events/modules/modules.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/sound/sound_output.h"

namespace module07 {
namespace {

constexpr uint8_t k_kind_figure = 73, k_kind_glow = 70;
constexpr int32_t k_spot_x = 0x258000, k_spot_z = 0x410000;

// A figure at (x, z); nothing is written when no slot was free.
ObjectHead* figure_at(uint8_t n, int32_t x, int32_t z) {
    ObjectHead* f = evt_module07_spawn_figure(n);
    if (!f) return nullptr;
    f->x = x;
    f->z = z;
    return f;
}
struct Flight {
    uint8_t parameter;
    int32_t x, z, height, velocity_x, velocity_height, target_x, target_z;
};
// Figure 9 flies by its velocity words until x and z reach the targets; its parameter picks
// its sounds.
void figure_9(const Flight& f) {
    ObjectHead* o = figure_at(9, f.x, f.z);
    if (!o) return;
    o->kind = f.parameter;
    o->height = f.height;
    o->velocity_x = f.velocity_x;
    o->velocity_z = 0;
    o->vertical_velocity = f.velocity_height;
    o->carrier = f.target_x;
    o->carrier_offset = f.target_z;
    o->work_word = 0x3000000;  // height 768
}
constexpr Flight k_first_flight = {0, 0x170000, 0x3f0000, 0x5c00000, 0x10000, -0x200000, 0x2d0000, 0x3f0000};
constexpr Flight k_second_flight = {1, 0x2d0000, 0x410000, 0x3000000, -0x10000, 0, 0x270000, 0x410000};

// Countdowns whose end only counts again, cues the scripts or moves on.
template <uint16_t Wait, uint8_t Next>
void countdown_then_count() {
    if (evt_scene_countdown()) count_then(Wait, Next);
}
template <uint8_t Next>
void countdown_then_cue() {
    if (!evt_scene_countdown()) return;
    ++s0;
    g_scene_substep = Next;
}
template <uint8_t A, uint8_t B>
void two_figures() {
    figure_at(A, k_spot_x, k_spot_z);
    figure_at(B, k_spot_x, k_spot_z);
}

void s6_13() {
    // Figure 1 comes only in the frame the count stands at 136.
    if (g_scene_wait == 136) evt_module07_spawn_figure(1);
    countdown_then_cue<14>();
}
void s6_15() {
    if (!evt_scene_countdown()) return;
    ObjectHead* f = figure_at(2, 0x390000, 0x410000);
    if (f) {
        f->velocity_x = 0x270000;
        f->velocity_z = 0x410000;
        f->height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(0x270000, 0x410000)) << 16);
    }
    count_then(8, 16);
}
void s6_18() {
    if (s0 != 19) return;
    g_player_flags |= k_keeps_music;
    evt_scene_battle_here(31, 19);
}
void s6_20() {
    evt_set_flag(9);
    evt_scene_go_to_area(85, k_spot_x, k_spot_z, 130, 21);
    g_area_transition = 5;
    g_area_exit_fade = 4;
}
void s6_22() {
    if (s0 != 21) return;
    figure_9(k_first_flight);
    sys_play_sound_effect(515);
    sys_play_sound_effect(518);
    count_then(120, 23);
}
void s6_23() {
    if (!evt_scene_countdown()) return;
    figure_9(k_second_flight);
    count_then(10, 24);
}
void s6_24() {
    if (!evt_scene_countdown()) return;
    ++s0;
    count_then(90, 25);
}
void s6_27() {
    if (s0 != 26) return;
    g_field_draw_flags = 0;
    plat_pause_music();
    evt_scene_message(17, 28);
}
void s6_28() {
    if (evt_message_open()) return;
    look_at(k_spot_x, k_spot_z);
    g_field_draw_flags = FIELD_DRAW_ALL;
    ++s0;
    g_scene_substep = 29;
}
void s6_33() {
    if (!evt_scene_countdown()) return;
    two_figures<5, 8>();
    g_scene_wait = 60;
    ++s0;
    sys_fade_out_music(8);
    g_scene_substep = 34;
}
// The chapter ends here; the shake's offset goes back with it.
void s6_39() {
    if (s0 != 41) return;
    fld_unlock_player();
    s0 = 0;
    evt_end_scene();
    evt_shake_stop();
    evt_request_next_module();
    sys_request_area_change(32, 0x900000, 0x550000, 3);
    g_area_exit_fade = 4;
    sys_play_sound_effect(522);
    g_player_flags &= static_cast<uint16_t>(~k_keeps_music);
}
const SceneSubstep k_scene6[] = {
    {0,
     [] {
         if (s0 != 5) return;
         fld_call_module_party_preset_b(0);
         g_scene_substep = 1;
     }},
    {1,
     [] {
         if (s0 != 7) return;
         evt_set_flag(8);
         fld_unlock_player();
         s0 = 0;
         evt_end_scene();
     }},
    {5, [] { evt_scene_wait_for_message(2, 6); }},
    {6,
     [] {
         if (evt_message_open()) return;
         evt_release_message_lock();
         evt_end_scene();
     }},
    {10, [] { evt_scene_message(6, 11); }},
    {11,
     [] {
         if (evt_message_open()) return;
         fld_call_module_party_preset_b(1);
         cast_then(1, 12);
     }},
    {12,
     [] {
         if (s0 != 3) return;
         figure_at(0, 0x160000, 0x3e0000);
         count_then(200, 13);
     }},
    {13, s6_13},
    {14,
     [] {
         if (s0 != 7) return;
         figure_at(0, 0x360000, 0x410000);
         count_then(168, 15);
     }},
    {15, s6_15},
    {16, countdown_then_count<1, 17>},
    {17, countdown_then_cue<18>},
    {18, s6_18},
    {20, s6_20},
    {21, [] {
         if (s0 == 20) evt_scene_spawn_and_wait(k_kind_glow, 0, 22);
     }},
    {22, s6_22},
    {23, s6_23},
    {24, s6_24},
    {25, countdown_then_count<16, 26>},
    {26, [] {
         if (evt_scene_countdown()) g_scene_substep = 27;
     }},
    {27, s6_27},
    {28, s6_28},
    {29,
     [] {
         if (s0 != 28) return;
         g_field_draw_flags = 0;
         evt_scene_message(18, 30);
     }},
    {30,
     [] {
         if (evt_message_open()) return;
         g_field_draw_flags = FIELD_DRAW_ALL;
         ++s0;
         g_scene_substep = 31;
     }},
    {31,
     [] {
         if (s0 != 30) return;
         sys_play_sound_effect(514);
         g_scene_substep = 32;
     }},
    {32,
     [] {
         if (s0 != 31) return;
         two_figures<3, 4>();
         count_then(112, 33);
     }},
    {33, s6_33},
    {34,
     [] {
         if (!evt_scene_countdown()) return;
         ++s0;
         count_then(150, 35);
     }},
    {35,
     [] {
         if (!evt_scene_countdown()) return;
         two_figures<6, 7>();
         g_scene_substep = 36;
     }},
    {36, wait_pan<37, -880, 182, 168, 37>},
    {37, wait_pan<38, -682, 512, 30, 38>},
    {38,
     [] {
         if (s0 != 39) return;
         evt_module07_place_figures();
         g_scene_substep = 39;
     }},
    {39, s6_39},
};

constexpr uint8_t k_shake_from = 31, k_double_shake_from = 38;

// ---------------------------------------------------------------------------------------------
// The fourteen walkers: sprite people (kind 0, 17 bytes) of sprite 44 on move scripts

constexpr uint8_t k_walker_sprite = 44;
constexpr uint8_t k_walker_behaviour = 0x08;
constexpr uint8_t k_mode_move_script = 4, k_mode_pause = 5;
constexpr int32_t k_walker_height = 2560;
struct Walker {
    uint8_t tile_x, tile_z, script, delay;
};
constexpr Walker k_walkers[14] = {
    {34, 62, 6, 0},  {40, 64, 6, 0},  {38, 69, 6, 0},  {35, 64, 7, 16}, {32, 61, 7, 16},
    {41, 69, 7, 16}, {36, 67, 8, 32}, {39, 72, 8, 32}, {33, 68, 6, 48}, {38, 62, 6, 48},
    {37, 61, 6, 64}, {30, 61, 6, 64}, {28, 63, 6, 80}, {42, 66, 6, 80},
};
// The record in the sprite person's layout: kind and facing, sprite id (high byte first),
// colour, range x and z, x half and tile, z half and tile, mode, speed, state, behaviour, talk
// id (high byte first), move script.
struct WalkerRecord {
    uint8_t bytes[17];
};
constexpr WalkerRecord walker_record(const Walker& w) {
    return {{0, 0, k_walker_sprite, 0, 3, 3, 0, w.tile_x, 0, w.tile_z, k_mode_move_script, 2, 0, k_walker_behaviour,
             0xFF, 0xFF, w.script}};
}

}  // namespace

void scene_6() {
    evt_scene_run_listed(k_scene6);
    if (g_scene_step != 6) return;
    if (g_scene_substep > k_shake_from) evt_module07_shake_camera();
    if (g_scene_substep > k_double_shake_from) evt_module07_shake_camera();
}

}  // namespace module07

ObjectHead* evt_module07_spawn_figure(uint8_t n) {
    const uint8_t slot = evt_spawn_effect(module07::k_kind_figure, n);
    return slot == 255 ? nullptr : &g_effect_objects[slot];
}

void evt_module07_place_figures() {
    using namespace module07;
    for (const Walker& w : k_walkers) {
        const WalkerRecord r = walker_record(w);
        const uint8_t slot = evt_create_actor(r.bytes);
        if (slot == ACTOR_NONE) continue;
        g_scene_effect_slot = slot;
        FieldActor& a = g_field_actors[slot];
        a.head.height = k_walker_height << 16;
        if (w.delay == 0) continue;
        // Mode 5 counts the delay down, then returns to the move script.
        a.script.pause = w.delay;
        a.head.sub_state = a.head.mode;
        a.head.mode = k_mode_pause;
    }
}

void evt_module07_shake_camera() {
    static constexpr int8_t k_shake[4] = {0, 1, 0, -1};
    evt_shake_camera(k_shake, 4);
}
