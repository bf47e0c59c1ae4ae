// Area 40: the barrier of four switches and the floor-panel puzzle. Routine 16 runs the walk
// over the 4 x 4 panels: whole-cell steps, then the pad turned so that each direction walks
// along the square's rows and columns; every arrival on a panel toggles it and marks the cell
// behind, and stepping off the square checks the panels against the solution.
#include "areas/a000_044/area_040_044.h"

#include <cstdlib>

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "field/actors/field_actor.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/placement.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/packets.h"

// Runs two puzzles on cell attributes, cell states and flags. A barrier answer sets one flag and
// rewrites the barrier's cells from the flags. Answer 0 to choice 5 starts routine 16, whose state
// goes from 0 (cast script) to 1 (wait for the cue in scratch byte 0), 2 (walk) and 10 (finished).
// During the walk the arrival trigger changes the panels and calls the solution check, which moves
// the routine to state 10; the routine's next run then drops the walk's player flags. The entry
// hook prepares barrier, exit and panels according to the zones entered and left.
const uint8_t g_area_040_solution[AREA_040_PANELS][AREA_040_PANELS] = {
    {1, 1, 1, 1},
    {1, 0, 1, 0},
    {1, 1, 0, 1},
    {1, 1, 1, 1},
};

namespace {

constexpr uint8_t k_routine_16 = 16;
constexpr int8_t k_state_walk = 2;
constexpr int8_t k_state_done = 10;
constexpr uint8_t k_puzzle_zone = 6;
constexpr uint8_t k_solved_flag = 39;
constexpr uint8_t k_cue_turned = 99;  // scratch byte 0: the script has turned the pad
constexpr uint8_t k_cast_script_16 = 4;
constexpr uint8_t k_marked = 80;
constexpr uint16_t k_toggle_sound = 517;
constexpr uint16_t k_solved_sound = 259;
constexpr uint16_t k_switch_sound = 515;

// g_player_flags bits of the walk: the followers stay put (1, 2), whole-cell steps (12).
constexpr uint16_t k_followers_stay = 0x0006;
constexpr uint16_t k_whole_cells = 0x1000;

// The barrier and its switches, flags 8-11 of module 4's block (the low nibble of its byte 1).
constexpr uint8_t k_switch_module = 4;
constexpr uint8_t k_first_switch_flag = 8;
constexpr uint8_t k_barrier_open = 5;
constexpr uint8_t k_barrier_closed_cell = 164;
constexpr int k_barrier_x0 = 65, k_barrier_x1 = 68, k_barrier_z0 = 3, k_barrier_z1 = 9;

// The way out of the panel room: shut until the puzzle is solved.
constexpr int k_exit_x0 = 146, k_exit_x1 = 147, k_exit_z_outer = 28, k_exit_z_inner = 29;

// By the pad's top four bits (up 1, right 2, down 4, left 8): a single direction becomes the
// diagonal clockwise of it, a diagonal stays, anything else is dropped.
const uint8_t k_direction_table[16] = {0, 3, 6, 3, 12, 0, 6, 0, 9, 9, 0, 0, 12, 0, 0, 0};

// The person callout 0 brings in (placement kind 0).
const uint8_t k_040_person[17] = {0x0B, 0x00, 0xCC, 0x00, 0x01, 0x01, 0x00, 0xB1, 0x00,
                                  0x25, 0x04, 0x02, 0x00, 0x88, 0xFF, 0xFF, 0x09};

// Gives fn a panel's cell and its wanted state, row by row: entry [1][1] arrives as cell (149, 33)
// with 0. Checking, drawing and resetting share this loop, so they agree on where the square lies.
template <typename Fn>
void each_panel(Fn fn) {
    for (int r = 0; r < AREA_040_PANELS; r++)
        for (int c = 0; c < AREA_040_PANELS; c++) fn(AREA_040_PANEL_X + c, AREA_040_PANEL_Z + r, g_area_040_solution[r][c]);
}

// Takes whole cells, not 16.16 positions: x 148 to 151 and z 32 to 35 are inside.
bool in_square(int32_t cx, int32_t cz) {
    return cx >= AREA_040_PANEL_X && cx < AREA_040_PANEL_X + AREA_040_PANELS && cz >= AREA_040_PANEL_Z &&
           cz < AREA_040_PANEL_Z + AREA_040_PANELS;
}

void set_cell(int x, int z, uint8_t code) { fld_set_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z), code); }

void set_barrier(uint8_t code) {
    for (int z = k_barrier_z0; z <= k_barrier_z1; z++)
        for (int x = k_barrier_x0; x <= k_barrier_x1; x++) set_cell(x, z, code);
}

void set_exit(uint8_t outer, uint8_t inner) {
    for (int x = k_exit_x0; x <= k_exit_x1; x++) {
        set_cell(x, k_exit_z_outer, outer);
        set_cell(x, k_exit_z_inner, inner);
    }
}

uint8_t* switch_flags() { return g_module_flag_blocks[k_switch_module]; }

// Resets whichever event routine is set, without checking that it is 16. Clearing bits that are
// already clear changes nothing, so a refusal in choice 5 can come here with no walk running.
void end_walk() {
    g_player_flags &= static_cast<uint16_t>(~(k_followers_stay | k_whole_cells));
    g_event_routine = 0;
    g_event_routine_state = 0;
}

// Each barrier switch question: answer 0 throws its switch.
void barrier_switch(uint8_t flag) {
    area_choice_close();
    if (g_message_choice != 0) return;
    // The flag must be set before the update, which reads it. A switch is not thrown back by
    // asking again; the flags are cleared by the entry hook.
    sys_set_flag(switch_flags(), flag);
    area_040_update_barrier();
    sys_play_sound_effect(k_switch_sound);
}

void turn_pad() {
    const uint16_t held = g_pad1.now;
    // The low 12 bits pass through, so buttons still work: up held as 0x1040 becomes 0x3040 (up
    // and right), while up with down, 0x5000, becomes 0.
    g_pad1.now = static_cast<uint16_t>((held & 0x0FFF) | k_direction_table[held >> 12] << 12);
}

}  // namespace

int area_040_update_barrier() {
    // Flag 8 lies in byte 8 >> 3 = 1, and & 15 leaves out flags 12 to 15. The value 5 needs two
    // switches thrown and the other two not, so throwing all four gives 15 and keeps the barrier
    // shut.
    const bool open = (switch_flags()[k_first_switch_flag >> 3] & 15) == k_barrier_open;
    set_barrier(open ? 0 : k_barrier_closed_cell);
    return open ? 1 : 0;
}

// Removes the marks (cell attributes) and leaves the panels' on and off states alone.
void area_040_clear_panel_cells() {
    each_panel([](int x, int z, uint8_t) { set_cell(x, z, 0); });
}

bool area_040_panel_is_on(int32_t x, int32_t z) { return fld_cell_state_is_on(x, z); }

void area_040_mark_previous_cell(int32_t x, int32_t z) {
    const uint8_t f = g_party_actors[0].head.facing & 7;
    // Two half steps make one whole cell, taken back along the facing before the shift to cells.
    // With a half step of 0x8000 in x, 0x958000 gives 0x948000, cell 148.
    const int32_t px = (x - 2 * g_facing_half_cells[f][0]) >> 16;
    const int32_t pz = (z - 2 * g_facing_half_cells[f][1]) >> 16;
    // On the first step into the square the cell behind lies outside it and must keep its
    // attribute.
    if (in_square(px, pz)) set_cell(px, pz, k_marked);
}

int area_040_check_solution() {
    bool solved = true;
    // A panel that is on where the solution has 0 fails just like a missing one. After the first
    // mismatch the && skips the remaining reads.
    each_panel([&](int x, int z, uint8_t want) { solved = solved && area_040_panel_is_on(x, z) == (want != 0); });
    if (!solved) return 0;
    sys_set_flag(g_global_flags, k_solved_flag);
    set_exit(161, 192);
    // Tells routine 16 to end the walk on its next run.
    g_event_routine_state = k_state_done;
    fld_cell_state_on(k_exit_x0, k_exit_z_inner);
    sys_play_sound_effect(k_solved_sound);
    return 1;
}

void area_040_draw_panels() {
    // A triangle wave over 32 frames: counter 0 gives 8 * 31 = 248, counter 16 gives 0, then it
    // climbs again.
    const uint8_t grey = static_cast<uint8_t>(std::abs(static_cast<int>((g_frame_counter >> 1) & 15) - 8) * 31);
    each_panel([grey](int x, int z, uint8_t) {
        if (fld_read_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z)) != k_marked) return;
        const PrimTexturedQuad* cell = fld_cell_prim(x, z);
        if (!cell) return;
        // The quad is built in place at the cursor and handed over below with its size, so both
        // early returns have to come before the first write.
        auto* q = reinterpret_cast<PrimFlatQuad*>(g_prim_cursor);
        plat_init_flat_quad(q);
        plat_set_semi_transparent(q, 1);
        q->head.r = q->head.g = q->head.b = grey;
        for (int i = 0; i < 4; i++) {
            q->v[i].x = cell->v[i].x;
            q->v[i].y = cell->v[i].y;
            q->v[i].z = cell->v[i].z;
        }
        fld_add_prim_at_row(x << 16, z << 16, 0, sizeof(PrimFlatQuad));
    });
}

void area_040_entry() {
    // Entering zone 1 keeps the switches as thrown; another entry zone starts the barrier puzzle
    // afresh.
    if (g_area_entry_zone != 1) {
        for (int i = 0; i < 4; i++) sys_clear_flag(switch_flags(), static_cast<uint8_t>(k_first_switch_flag + i));
        set_barrier(k_barrier_closed_cell);
    }
    if (g_area_entry_zone == k_puzzle_zone && !sys_test_flag(g_global_flags, k_solved_flag)) set_exit(k_marked, 0);
    if (g_prev_area_zone == k_puzzle_zone) {
        // Going from the puzzle zone to zone 2 makes the puzzle playable again. Scratch byte 0 is
        // cleared so that an old cue of 99 cannot carry state 1 past its wait.
        if (g_area_entry_zone == 2) {
            g_player_flags &= static_cast<uint16_t>(~k_whole_cells);
            sys_clear_flag(g_global_flags, k_solved_flag);
            g_script_scratch[0] = 0;
        }
        return;
    }
    // Coming from zone 4 the solution itself is shown, by switching on the panels it wants.
    if (g_prev_area_zone == 4)
        each_panel([](int x, int z, uint8_t want) {
            if (want) fld_cell_state_on(x, z);
        });
}

void area_040_choice_00() {
    area_choice_close();
    g_scene_substep = g_message_choice == 0 ? 28 : 30;
    area_callout_module_flag(true, 5);
    g_player_flags &= static_cast<uint16_t>(~0x0088);
    g_event_scene_flags &= static_cast<uint8_t>(~SCENE_FLAG_PLAYER_LOCKED);
}
void area_040_choice_01() { barrier_switch(11); }
void area_040_choice_02() { barrier_switch(10); }
void area_040_choice_03() { barrier_switch(9); }
void area_040_choice_04() { barrier_switch(8); }
void area_040_choice_05() {
    area_choice_close();
    if (g_message_choice != 0) {
        end_walk();
        return;
    }
    // With character 2 leading, message 60 is set and no walk starts.
    if (g_party_actors[0].character.character_id == 2) {
        g_message_id = 60;
        return;
    }
    if (g_event_routine != 0) return;
    // The lock holds until state 0 of the routine runs and releases it.
    fld_lock_player();
    g_event_routine = k_routine_16;
    g_event_routine_state = 0;
}

void area_040_callout_00() {
    const uint8_t slot = fld_find_free_actor();
    // With no free actor the callout asks to be repeated, so the person is put off rather than
    // dropped.
    if (slot >= FIELD_ACTOR_COUNT) {
        area_callout_repeat();
        return;
    }
    g_field_actors[slot].head.flags = OBJ_ACTIVE;
    fld_create_actor_in_slot(slot, fld_create_sprite_actor, k_040_person);
}
void area_040_callout_01() {
    if (g_party_member_current && g_party_member_current->character.character_id == 2 && g_current_object)
        g_current_object->x = fx_wrap_add(g_current_object->x, 0x8000);
}

void area_040_event_routine_16() {
    switch (g_event_routine_state) {
    case 0:
        fld_unlock_player();
        // With the puzzle already solved, state 10 falls to the check below the switch and the
        // walk ends in this same run.
        if (sys_test_flag(g_global_flags, k_solved_flag)) {
            g_event_routine_state = k_state_done;
            break;
        }
        fld_run_cast_script(k_cast_script_16);
        g_player_flags |= k_whole_cells;
        g_event_routine_state = 1;
        break;
    case 1:
        // The pad is left unturned until the cast script writes its cue; the cue is then used up.
        if (g_script_scratch[0] != k_cue_turned) break;
        g_player_flags |= k_followers_stay;
        g_script_scratch[0] = 0;
        g_event_routine_state = k_state_walk;
        break;
    case k_state_walk:
        // While a mode request is pending the pad keeps its real directions; the panels are drawn
        // regardless.
        if (g_mode_request == REQUEST_NONE) turn_pad();
        area_040_draw_panels();
        break;
    default: break;
    }
    // Out of the panel room, or solved, the walk is over (the player stays as the walk left it).
    if (g_area_number != 40 || g_event_routine_state == k_state_done || g_area_entry_zone != k_puzzle_zone) end_walk();
}

// Acts on arrivals during the walk and returns 0 on every path. A nonzero depth bias on the leader
// also keeps it out.
int8_t area_040_arrival_trigger(int32_t x, int32_t z) {
    if (g_area_entry_zone != k_puzzle_zone || g_party_actors[0].head.depth_bias != 0 ||
        sys_test_flag(g_global_flags, k_solved_flag) || g_event_routine != k_routine_16)
        return 0;
    // Old marks go first, so at most one cell, the one just left, is marked after an arrival.
    area_040_clear_panel_cells();
    const int32_t cx = x >> 16, cz = z >> 16;
    if (in_square(cx, cz)) {
        if (area_040_panel_is_on(cx, cz)) fld_cell_state_off(cx, cz);
        else fld_cell_state_on(cx, cz);
        area_040_mark_previous_cell(x, z);
        sys_play_sound_effect(k_toggle_sound);
        return 0;
    }
    // A wrong pattern switches the whole square off, so the next attempt starts from blank panels.
    if (!area_040_check_solution())
        each_panel([](int px, int pz, uint8_t) { fld_cell_state_off(px, pz); });
    return 0;
}

namespace {

// The index is the choice number. Choices 1 to 4 throw flags 11 down to 8, that is 12 minus the
// choice.
const AreaRoutine k_040_choices[] = {
    area_040_choice_00, area_040_choice_01, area_040_choice_02,     area_040_choice_03,
    area_040_choice_04, area_040_choice_05, area_choice_offer_rest, area_choice_offer_services,
};
const AreaRoutine k_040_callouts[] = {area_040_callout_00, area_040_callout_01};

}  // namespace

const AreaCodeTables g_area_040_code = {.choice_handlers = k_040_choices,
                                        .choice_handler_count = area_count(k_040_choices),
                                        .routines = k_040_callouts,
                                        .routine_count = area_count(k_040_callouts),
                                        .entry_hook = area_040_entry,
                                        .arrival_trigger = area_040_arrival_trigger};
