// Areas 80 to 92: camera steps and effects of 80 and 81, the party-script branches of 82, area
// 85's darkened palette row and its scene callouts, the floor switches of 86, the services of 90,
// area 91's gate of light and its ripple, and the scene people of 92.
#include "areas/a080_106/area_080_092.h"


#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_objects.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "battle/flow/battle_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/camera.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "menus/menus.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

namespace {

// Area 80.
const uint16_t k_080_answers[] = {104, 33};

// Area 81.
const uint16_t k_081_answers[] = {50, 33};

// Area 85.
constexpr int k_085_row = 6;
// Map positions carry the tile number in their upper 16 bits, so this is tile 22 and the z below
// is tile 62.
constexpr int32_t k_085_view_x0 = 0x160000;
constexpr int32_t k_085_view_z = 0x3e0000;
constexpr uint16_t k_085_sheet = 388;

// Area 86.
struct FloorSwitch {
    // The cell bounds are inclusive: the first row's 53, 53, 20, 28 covers the nine cells x = 53,
    // z = 20 to 28. A party member in one of them keeps the switch from being pressed.
    uint8_t x;
    uint8_t z;
    uint8_t facing;
    uint8_t clear_x0, clear_x1, clear_z0, clear_z1;
    uint8_t flag;
};
const FloorSwitch k_086_switches[] = {
    {50, 20, 1, 53, 53, 20, 28, 8},
    {40, 29, 7, 36, 44, 32, 32, 9},
    {32, 25, 7, 30, 30, 23, 29, 10},
};
// Event module numbers below this one still get the two blocked cells at entry; from 13 on the
// entry leaves the grid alone.
constexpr int k_086_module_until = 13;
constexpr uint8_t k_086_blocked = 80;

// Area 90.
const AreaService k_090_services[] = {{8, 0}, {1, 0}, {4, 0}, {5, 0}};

// Area 91.
constexpr uint8_t k_gate_key_item = 87;
constexpr uint8_t k_gate_offering = 89;
constexpr uint8_t k_gate_first_pass_flag = 107;
constexpr int32_t k_disc_x = 0x1f8000;
constexpr int32_t k_disc_z = 0x1a0000;
// Frames, full radius and the factor 10 in states 2 and 5 belong together: 10 * 30 = 300. Change
// one and the disc jumps in size when state 3 takes over.
constexpr int k_disc_frames = 30;
constexpr int32_t k_disc_full = 300;
constexpr uint16_t k_disc_page = 62;
constexpr uint16_t k_ripple_page = 181;

// Area 92.
const uint16_t k_092_answers[] = {13, 14, 15, 16, 17, 18};
const int8_t k_balloon_a[] = {20, 20, 40, 20, 40, 38, 18, 0};
const int8_t k_balloon_b[] = {28, 28, 48, 28, 48, 48, 28, 0};

// With no current member the answer is 255, which matches none of the ids the area 82 branches
// test, so their fallback path is taken.
uint8_t current_character() {
    return g_party_member_current ? g_party_member_current->character.character_id : 255;
}

void play(uint16_t id) { sys_play_sound_effect(id); }

// Kind 71 over the area: parameter 1 starts it, 0 its second half. The slot is waited for.
void spawn_kind71(uint8_t parameter) {
    // The sound depends on the spawn's result, so a call that got no effect object stays silent
    // and the sound comes together with the effect.
    AreaEffectSpawn spawn{};
    spawn.kind = 71;
    spawn.fields = AREA_FX_PARAM;
    spawn.param = parameter;
    if (area_callout_spawn_effect(spawn, true)) play(512);
}

// Kept in static storage, so the lists handed to the palette cycle still exist after callout 06
// has returned.
AreaCycleLists g_085_cycle_lists;

// Gate object states.
void gate_end() { area_end_npc_behaviour(); }

// Entry state of the gate machine, whose state number lives in sub_sub_state and runs 0 to 5 and
// back to 0. A leader other than 6 or 3 ends the behaviour at once.
void gate_state_0() {
    const uint8_t leader = area_leader_character();
    if (leader != 6 && leader != 3) return gate_end();
    ObjectHead& o = *g_current_object;
    if (sys_count_item(0, k_gate_key_item, false) > 0) {
        // The lock taken here is held through states 1 to 4 and released at the end of state 5. A
        // new way out of the machine must release it too.
        fld_lock_player();
        o.sub_sub_state = 1;
        return;
    }
    // Without the key item the gate stays in state 0 and just starts the ripple:
    // area_091_draw_set_piece runs while this is set and clears it when the rings have faded.
    g_area_effect_state = 1;
    gate_end();
    play(513);
}
void gate_state_1() {
    // The lock may come in the middle of a step, so the machine waits until the leader's walk
    // action is back to 0.
    if (g_party_actors[0].walk.action != 0) return;
    ObjectHead& o = *g_current_object;
    play(512);
    // half_mark counts the frames of state 2, so it has to start at 0 for the radius to begin
    // small.
    o.half_mark = 0;
    o.parameter = 0;
    o.sub_sub_state = 2;
}
void gate_state_2() {
    ObjectHead& o = *g_current_object;
    // Counted up before drawing: the first call draws radius 10 and the 30th draws 300, the same
    // size state 3 goes on with.
    o.half_mark++;
    area_091_draw_light_disc(10 * o.half_mark, 0xFF);
    if (o.half_mark < k_disc_frames) return;
    // The flag is set before the script starts, so cast script 0 runs on the first passage and
    // script 1 on later ones.
    if (!sys_test_flag(g_global_flags, k_gate_first_pass_flag)) {
        sys_set_flag(g_global_flags, k_gate_first_pass_flag);
        fld_run_cast_script(0);
    } else {
        fld_run_cast_script(1);
    }
    // The view is sent to the disc's own map point; state 3 holds the full disc until the
    // scrolling has ended.
    g_view_target_x = k_disc_x;
    g_view_target_z = k_disc_z;
    g_view_scroll_speed = 32;
    o.sub_sub_state = 3;
}
uint16_t* gate_palette(const ObjectHead& o, ClutImage& image) {
    // The gate's 32 colours begin at its palette byte's row; a byte past the table has none.
    const int row = o.colour_table / 8 + ((o.draw_flags & DRAW_UPPER_CLUTS) ? 16 : 0);
    // A row holds eight blocks of 32 colours. Byte 13 gives row 1, column 5 * 32 = 160, or row 17
    // when DRAW_UPPER_CLUTS is set. Image and backup use the same place, so state 4 can copy index
    // by index.
    const int column = (o.colour_table % 8) * 32;
    if (row >= CLUT_ROWS) return nullptr;
    return &image[row][column];
}
void gate_state_3() {
    ObjectHead& o = *g_current_object;
    // The disc is drawn anew in each call of states 2 to 5; a state that left this out would make
    // it blink.
    area_091_draw_light_disc(k_disc_full, 0xFF);
    if (g_view_scrolling) return;
    // The object is moved to the disc while still hidden, then shown with its 32 colours at zero.
    // State 4 brings the colours back from the backup.
    o.size = 0;
    o.x = k_disc_x;
    o.z = k_disc_z;
    o.height = -256;
    o.flags &= ~OBJ_HIDDEN;
    if (uint16_t* c = gate_palette(o, g_clut_image))
        for (int k = 0; k < 32; k++) c[k] = 0;
    g_clut_dirty++;
    // For state 4 parameter is the colour index from the palette's ends, 0 to 15, and half_mark
    // the two calls spent on each index.
    o.parameter = 0;
    o.half_mark = 2;
    o.sub_sub_state = 4;
}
// Restores the palette from both ends towards the middle: colours 0 and 31 first, 15 and 16 last.
// Each pair takes two calls, half bright and then full, so the whole fade takes 32 calls.
void gate_state_4() {
    ObjectHead& o = *g_current_object;
    area_091_draw_light_disc(k_disc_full, 0xFF);
    uint16_t* c = gate_palette(o, g_clut_image);
    const uint16_t* b = gate_palette(o, g_clut_backup);
    const int k = o.parameter;
    o.half_mark--;
    // Without a palette the copying is skipped but the counters below still run, so the machine
    // reaches state 5 and the player is unlocked in the end.
    if (c && b && k < 16) {
        const bool full = o.half_mark == 0;
        // Halves the three 5-bit channels in one shift. The mask drops the bit that each channel
        // would push into its lower neighbour, and the top bit: 0x7fff becomes 0x3def, 31 to 15 in
        // each channel. The second call copies the full value, top bit included.
        c[k] = full ? b[k] : static_cast<uint16_t>((b[k] >> 1) & 0x3def);
        c[31 - k] = full ? b[31 - k] : static_cast<uint16_t>((b[31 - k] >> 1) & 0x3def);
    }
    if (o.half_mark == 0) {
        o.half_mark = 2;
        o.parameter++;
        if (o.parameter >= 16) {
            // Loads the countdown for the shrinking disc in state 5.
            o.half_mark = k_disc_frames;
            o.sub_sub_state = 5;
        }
    }
    g_clut_dirty++;
}
void gate_state_5() {
    ObjectHead& o = *g_current_object;
    // Counted down before drawing, so the radius goes 290, 280 and so on to 0 over 30 calls.
    o.half_mark--;
    area_091_draw_light_disc(10 * o.half_mark, 0xFF);
    if (o.half_mark != 0) return;
    g_script_scratch[3] = 1;
    // Back to state 0 so that the next use starts with the leader and item checks again.
    o.sub_sub_state = 0;
    gate_end();
    // Moves the actor's script past its present instruction, now that the passage is finished.
    if (g_current_field_actor) g_current_field_actor->script.program_counter++;
    fld_unlock_player();
}
// Indexed by sub_sub_state, so the order must match the numbers the states write there.
const AreaRoutine k_gate_states[] = {gate_state_0, gate_state_1, gate_state_2,
                                     gate_state_3, gate_state_4, gate_state_5};

void balloon_a(uint8_t slot, uint8_t symbol) { area_balloon_over_member(slot, symbol, k_balloon_a); }
void balloon_b(uint8_t slot, uint8_t symbol) { area_balloon_over_member(slot, symbol, k_balloon_b); }

}  // namespace

// ---- area 80 ----

void area_080_choice_00() { area_choice_message_store(k_080_answers, 1, 10); }
void area_080_callout_03() {
    AreaEffectSpawn spawn{};
    spawn.kind = 68;
    area_callout_spawn_effect(spawn, false);
}

// ---- area 81 ----

void area_081_choice_00() { area_choice_store(0, 1, 2); }
void area_081_choice_01() { area_choice_message_store(k_081_answers, 3, 4); }
// The effect takes the object's x and z after the spawn; its height stays as the spawn left it. If
// no effect object is returned nothing is placed.
void area_081_callout_00() {
    if (!g_current_object) return;
    AreaEffectSpawn spawn{};
    spawn.kind = 39;
    if (EffectObject* e = area_callout_spawn_effect(spawn, false)) {
        e->x = g_current_object->x;
        e->z = g_current_object->z;
    }
}
// This step and the next are equal and opposite, so one of each brings the Y axis back to where it
// was.
void area_081_callout_01() { area_callout_camera_step(CameraAxis::Y, -15); }
void area_081_callout_02() { area_callout_camera_step(CameraAxis::Y, 15); }

// ---- area 82 ----

void area_082_callout_00() {
    const uint8_t id = current_character();
    if (id == 8) return;
    area_callout_advance(id == 4 ? 10 : 22);
}
void area_082_callout_01() {
    if (g_current_object) g_current_object->work_word = 5;
}
// Characters 5, 4 and 6 each get their own advance; for others no advance is made and the script
// goes on in its normal order.
void area_082_callout_02() {
    switch (current_character()) {
    case 5: return area_callout_advance(3);
    case 4: return area_callout_advance(6);
    case 6: return area_callout_advance(9);
    default: return;
    }
}
void area_082_callout_03() {
    g_message_id = sys_test_flag(g_module_flags, 4) ? 8 : 3;
    g_mode_request = 2;
}

// ---- area 84 ----

void area_084_callout_00() {
    area_end_npc_behaviour();
    if (area_leader_character() != 5) return;
    sys_set_flag(g_global_flags, 49);
    fld_cell_state_on(9, 16);
    if (g_current_object) g_current_object->flags &= ~OBJ_ACTIVE;
}

// ---- area 85 ----

void area_085_shift_palette(int8_t delta) {
    const uint16_t* from = g_clut_backup[k_085_row];
    uint16_t* to = g_clut_image[k_085_row];
    for (int i = 0; i < CLUT_WIDTH; i++) {
        // Bit 15 is no part of a channel and is carried over unchanged.
        uint16_t c = from[i] & 0x8000;
        for (int shift = 0; shift <= 10; shift += 5) {
            int v = (from[i] >> shift) & 31;
            // A channel that is 0 stays 0, so a positive delta can't lift black or tint a colour
            // with a channel it lacked.
            if (v != 0) {
                v += delta;
                // Clamped to 0..31, as a value outside that range would spill into the
                // neighbouring channels: 5 - 8 gives 0 and 28 + 8 gives 31.
                v = v < 1 ? 0 : v > 31 ? 31 : v;
            }
            c = static_cast<uint16_t>(c | v << shift);
        }
        to[i] = c;
    }
    g_clut_dirty = 1;
}

void area_085_entry() { area_085_shift_palette(-8); }

void area_085_callout_00() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    // Without a script context the view actor's own script state is driven instead, so there is a
    // state to write to in both cases.
    MoveScriptState* s = g_script_context ? g_script_context : &g_view_actor.script;
    // The distance to tile 22 in half tiles: from tile 25 it is 0x30000 >> 15 = 6 steps. It
    // expects the object at tile 22 or at a higher x, since the count is an unsigned byte.
    s->steps_left = static_cast<uint8_t>(fx_wrap_sub(o->x, k_085_view_x0) >> 15);
    fld_view_step(7);
    // Cleared after fld_view_step, so object and view move level whatever the step call left in
    // these fields.
    o->vertical_velocity = 0;
    g_view_height_step = 0;
    s->flags |= SCRIPT_ANIM_BY_SCRIPT;
    g_view_target_z = k_085_view_z;
    o->z = k_085_view_z;
}
// Keeps the object on the leading member's position, asking to be repeated, until scene step 6,
// substep 12. Then it shows the object there with its model and animation, and returns without a
// repeat, which ends the following.
void area_085_callout_01() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    if (g_scene_step == 6 && g_scene_substep == 12) {
        o->flags &= ~OBJ_HIDDEN;
        fld_init_party_actor_model(2, 2);
        fld_set_animation(1);
        return;
    }
    // The last member of character 2 in the party leads the object.
    const PartyActor* lead = nullptr;
    // Bounded by the array as well as by the party count. There is no break, so a later match
    // replaces an earlier one.
    for (int k = 0; k < g_party_count && k < PARTY_ACTOR_COUNT; k++)
        if (g_party_actors[k].character.character_id == 2) lead = &g_party_actors[k];
    if (lead) {
        o->x = lead->head.x;
        o->z = lead->head.z;
        o->height = lead->head.height;
    }
    // Also reached when character 2 isn't in the party: the object stays where it is and the wait
    // goes on.
    area_callout_repeat();
}
void area_085_callout_02() {
    if (g_current_object) g_current_object->kind = 7;
    if (g_current_field_actor) g_current_field_actor->spare = 0;
}
void area_085_callout_03() { spawn_kind71(1); }
void area_085_callout_04() { spawn_kind71(0); }
void area_085_callout_05() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    o->draw_flags &= ~DRAW_SPRITE_DATA;
    fld_set_sprite_sheet(k_085_sheet);
    fld_set_animation(0);
    o->variant = 1;
    o->flags |= OBJ_MOVING;
}
// Running cycles are stopped first, so the object doesn't carry old and new ones together. If no
// lists are found it is left with none.
void area_085_callout_06() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    sys_stop_object_palette_cycles(o);
    if (area_object_cycle_lists(85, 0, g_085_cycle_lists)) sys_start_palette_cycle(o, g_085_cycle_lists);
}
void area_085_callout_07() {
    if (g_current_object) sys_stop_object_palette_cycles(g_current_object);
}
// One call raises the value by 24 once and asks for no repeat, so a longer movement needs further
// calls.
void area_085_callout_08() {
    if (g_current_object) g_current_object->height = fx_wrap_add(g_current_object->height, 24);
}
void area_085_callout_09() {
    if (g_mode_request != 5) play(513);
}

// ---- area 86 ----

void area_086_entry() {
    if (g_event_module >= k_086_module_until) return;
    fld_set_attr_grid(11, 9, k_086_blocked);
    fld_set_attr_grid(11, 10, k_086_blocked);
}

// Tests the point where a member's step will end, so someone walking counts for the cell ahead and
// not for the one being left. The member's size sets the reach.
int area_086_party_in_cell(int32_t x, int32_t z) {
    return area_find_party_end_point(
        [x, z](const PartyActor& p, int32_t ex, int32_t ez) { return area_point_near_cell(ex, ez, p.head.size, x, z); },
        true);
}

// Returns 0 without pressing when the tile has no switch or when a member stands in its area. For
// the second switch that means checking the nine cells x = 36 to 44 at z = 32.
int8_t area_086_action_hook(int32_t tile_x, int32_t tile_z) {
    const FloorSwitch* s = area_find_switch(k_086_switches, tile_x, tile_z);
    if (!s) return 0;
    for (int x = s->clear_x0; x <= s->clear_x1; x++)
        for (int z = s->clear_z0; z <= s->clear_z1; z++)
            if (area_086_party_in_cell(x, z) >= 0) return 0;
    return area_press_switch(s->flag, 512);
}

// ---- area 90 ----

void area_090_choose_service() { area_choice_service(k_090_services); }

// ---- area 91 ----

void area_091_choice_00() {
    if (g_message_choice != 0) {
        g_message_id = 7;
        g_apprentice_state = APPRENTICE_STATE_DECLINED;
        return;
    }
    if (sys_count_item(0, k_gate_offering, false) == 0) {
        g_message_id = 6;
        g_apprentice_state = APPRENTICE_STATE_DECLINED;
        return;
    }
    sys_remove_item(0, k_gate_offering, 1);
    g_message_id = 5;
}
void area_091_choice_03() { area_choice_teacher(MESSAGE_NONE, 7); }
// The check here covers the gate states, which use g_current_object without testing it themselves.
void area_091_run_gate_object() {
    if (g_current_object) area_dispatch_local(k_gate_states, 4);
}

void area_091_draw_light_disc(int32_t radius, uint8_t brightness) {
    // The disc lies flat at the map point, 128 units up: (0x1f8000, 0x1a0000) in model space.
    const SVector origin = {static_cast<int16_t>((k_disc_x >> 9) - 16384),
                            static_cast<int16_t>((k_disc_z >> 9) - 16384), 128, 0};
    // Sets the frame that the projections below depend on; it must be popped again before
    // returning.
    fx_push_turned_frame(SVector{0, 0, 0, 0}, origin);
    const FxTarget at = fx_at_row(k_disc_x, k_disc_z, 2);
    fx_draw_mode_page(at, k_disc_page, 0);
    const SVector centre = {0, 0, 0, 0};
    // A full turn is 4096, so steps of 128 make a fan of 32 triangles. Each ends on the angle
    // where the next begins, which leaves no gaps.
    for (int32_t a = 0; a < 4096; a += 128) {
        // Sine and cosine are scaled by 4096, hence the shift by 12: at angle 0 a radius of 300
        // gives x = 300.
        const SVector rim0 = {static_cast<int16_t>(plat_geo_cos(a) * radius >> 12),
                              static_cast<int16_t>(plat_geo_sin(a) * radius >> 12), 0, 0};
        const SVector rim1 = {static_cast<int16_t>(plat_geo_cos(a + 128) * radius >> 12),
                              static_cast<int16_t>(plat_geo_sin(a + 128) * radius >> 12), 0, 0};
        FxVertex v[3] = {};
        int32_t cue = 0;
        float p[3][2];
        plat_geo_project(&centre, p[0], &cue);
        plat_geo_project(&rim0, p[1], &cue);
        plat_geo_project(&rim1, p[2], &cue);
        for (int i = 0; i < 3; i++) v[i].x = p[i][0], v[i].y = p[i][1];
        // The vertices start zeroed and the centre alone gets a colour, so the light fades out to
        // nothing at the rim.
        v[0].c = FxColour{brightness, brightness, 0};
        fx_draw_gouraud_triangle(at, v, true);
    }
    fx_pop_turned_frame();
}

// Draws three rings spreading from the object's projected point, each with 16 circling dots, one
// stage per call. step_frames holds the progress, and the effect switches itself off when the last
// ring is dark.
void area_091_draw_set_piece() {
    if (g_area_effect_state == 0) return;
    ObjectHead& o = *g_current_object;
    sys_load_camera_view();
    const SVector point = {static_cast<int16_t>((o.x >> 9) - 16384), static_cast<int16_t>((o.z >> 9) - 16384), 128, 0};
    VertXYZ centre = {};
    int32_t cue = 0;
    plat_geo_project(&point, &centre.x, &cue);
    const FxTarget at = fx_at_row(o.x, o.z, 2);
    fx_draw_mode_page(at, k_ripple_page, 1);
    // Four per call: counted from 0, the last ring is dark at 232 after 58 calls, before the byte
    // would wrap at 256.
    o.step_frames = static_cast<uint8_t>(o.step_frames + 4);
    const int t = o.step_frames;
    const int turn[3] = {1, -1, 1};
    // Declared outside the loop because the closing test needs the value the last ring left in it.
    int level = 0;
    for (int i = 0; i < 3; i++) {
        // Each ring starts 32 later than the one before and is dimmed 16 later. At t = 100 the
        // radii are 100, 68 and 36 and the levels 100, 116 and 132.
        const int r = t - 32 * i > 0 ? t - 32 * i : 0;
        level = 16 * i - t + 200;
        level = level > 255 ? 255 : level < 0 ? 0 : level;
        const uint8_t c = static_cast<uint8_t>(level);
        const FxColour line = {static_cast<uint8_t>(c / 2), static_cast<uint8_t>(c / 2), c};
        // The divisors differ by two, so the ring is twice as wide as high: r / 4 across and r / 8
        // down from the centre. This first point at angle 0 begins the line; the loop runs to 4096
        // inclusive to close it.
        float px = centre.x + static_cast<float>(plat_geo_sin(0) * r / 16384);
        float py = centre.y + static_cast<float>(plat_geo_cos(0) * r / 32768);
        for (int a = 64; a <= 4096; a += 64) {
            const float nx = centre.x + static_cast<float>(plat_geo_sin(a) * r / 16384);
            const float ny = centre.y + static_cast<float>(plat_geo_cos(a) * r / 32768);
            fx_draw_line(at, px, py, nx, ny, line, true);
            px = nx, py = ny;
        }
        // The dots stand 256 apart and the spin goes from 0 to 240 in steps of 16. When the
        // counter wraps, each dot takes its neighbour's place, so the turning has no visible jump.
        // The middle ring turns the other way.
        const int spin = static_cast<int>(g_frame_counter & 15) * 16 * turn[i];
        for (int k = 0; k < 16; k++) {
            const int a = 256 * k + spin;
            // The dots run on an ellipse twice the ring's size, moved by r / 2 in y: at r = 100
            // they reach 50 to each side around a centre 50 away.
            fx_draw_pixel(at, centre.x + static_cast<float>(plat_geo_sin(a) * r / 8192),
                          centre.y + static_cast<float>(plat_geo_cos(a) * r / 16384 - r / 2), FxColour{c, c, c}, true);
        }
    }
    fx_draw_mode_page(at, k_ripple_page, 0);
    // Ring 2's level is 0 from t = 232 on.
    if (level == 0) g_area_effect_state = 0;
}

// ---- area 92 ----

void area_092_choice_00() {
    area_choice_message_table(k_092_answers);
    switch (g_message_choice) {
    case 2: return area_start_scene(8, 10);
    case 3: return area_start_scene(8, 30);
    case 4: return area_start_scene(8, 20);
    default: return;
    }
}
void area_092_choice_01() {
    g_message_id = MESSAGE_NONE;
    if (g_message_choice == 0) area_start_scene(8, 0);
}
// Answer 0 shows message 19 and starts the scene as well; other answers close without a message.
void area_092_choice_02() {
    g_message_id = g_message_choice == 0 ? 19 : MESSAGE_NONE;
    if (g_message_choice == 0) area_start_scene(8, 40);
}
void area_092_choice_03() {
    g_message_id = MESSAGE_NONE;
    if (g_message_choice == 0) return area_start_scene(7, 60);
    // Module flag 27 picks between two entries of scene 7: 35 when set, 18 when clear.
    if (g_message_choice == 1) area_start_scene(7, sys_test_flag(g_module_flags, 27) ? 35 : 18);
}
void area_092_callout_00() { balloon_a(0, 4); }
void area_092_callout_01() { balloon_b(0, 3); }
void area_092_callout_02() { balloon_b(1, 3); }
void area_092_callout_03() { balloon_b(2, 3); }
void area_092_callout_04() { balloon_b(0, 1); }
void area_092_callout_05() { balloon_b(1, 1); }
void area_092_callout_06() { balloon_b(2, 1); }
void area_092_callout_07() { sys_play_music(61, 8); }

// The player is locked before the routine starts, and no unlock follows here.
int8_t area_092_object_handler_37(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_GENE_PICKUP, 0, 11);
    return 0;
}

namespace {

const AreaRoutine k_080_choices[] = {area_080_choice_00, area_080_choice_00, area_080_choice_00};
// The position is the callout's number: area_080_callout_03 stands at index 3 behind three shared
// camera routines.
const AreaRoutine k_080_callouts[] = {area_callout_camera_y_down20, area_callout_camera_y_up20,
                                      area_callout_camera_y_reset, area_080_callout_03};
const AreaRoutine k_081_choices[] = {area_081_choice_00, area_081_choice_01};
const AreaRoutine k_081_callouts[] = {area_081_callout_00, area_081_callout_01, area_081_callout_02,
                                      area_callout_camera_y_reset};
const AreaRoutine k_082_callouts[] = {area_082_callout_00, area_082_callout_01, area_082_callout_02,
                                      area_082_callout_03};
const AreaRoutine k_084_callouts[] = {area_084_callout_00};
const AreaRoutine k_085_callouts[] = {area_085_callout_00, area_085_callout_01, area_085_callout_02,
                                      area_085_callout_03, area_085_callout_04, area_085_callout_05,
                                      area_085_callout_06, area_085_callout_07, area_085_callout_08,
                                      area_085_callout_09};
const AreaRoutine k_090_choices[] = {area_090_choose_service};
const AreaRoutine k_091_choices[] = {area_091_choice_00, area_choice_apprentice_option_3,
                                     area_choice_apprentice_option_5, area_091_choice_03, area_091_choice_03};
const AreaRoutine k_091_callouts[] = {area_091_run_gate_object};
// Choices 4 to 11 are the callouts: one array seen from both tables.
const AreaRoutine k_092_table[] = {area_092_choice_00,  area_092_choice_01,  area_092_choice_02,
                                   area_092_choice_03,  area_092_callout_00, area_092_callout_01,
                                   area_092_callout_02, area_092_callout_03, area_092_callout_04,
                                   area_092_callout_05, area_092_callout_06, area_092_callout_07};
// Must equal the number of choice handlers at the head of k_092_table. A handler added there has
// to raise it, or the callout table begins at the wrong routine.
constexpr uint16_t k_092_callout_start = 4;

}  // namespace

const AreaCodeTables g_area_080_code = {k_080_choices, area_count(k_080_choices), k_080_callouts,
                                        area_count(k_080_callouts)};
const AreaCodeTables g_area_081_code = {k_081_choices, area_count(k_081_choices), k_081_callouts,
                                        area_count(k_081_callouts)};
const AreaCodeTables g_area_082_code = {.routines = k_082_callouts, .routine_count = area_count(k_082_callouts)};
const AreaCodeTables g_area_084_code = {.routines = k_084_callouts, .routine_count = area_count(k_084_callouts)};
const AreaCodeTables g_area_085_code = {.routines = k_085_callouts,
                                        .routine_count = area_count(k_085_callouts),
                                        .entry_hook = area_085_entry};
const AreaCodeTables g_area_086_code = {.entry_hook = area_086_entry, .action_hook = area_086_action_hook};
const AreaCodeTables g_area_090_code = {.choice_handlers = k_090_choices,
                                        .choice_handler_count = area_count(k_090_choices),
                                        .entry_hook = btl_nop};
const AreaCodeTables g_area_091_code = {k_091_choices, area_count(k_091_choices), k_091_callouts,
                                        area_count(k_091_callouts)};
// The second table is the tail of the first: 12 entries less 4 leaves 8 callouts, starting at
// area_092_callout_00.
const AreaCodeTables g_area_092_code = {k_092_table, area_count(k_092_table), k_092_table + k_092_callout_start,
                                        static_cast<uint16_t>(area_count(k_092_table) - k_092_callout_start)};
