// The party on the field: the three party actors' update and drawing, the leader's walking, and
// the queries the core makes of them.
#pragma once

#include <cstdint>

#include "core/party/character_record.h"

// Number of member ids before the first 255 in party group g (0 the field party, 1 the battle
// party).
int fld_count_group_members(int group);
// The copy of a member's character record that party actor `slot` (0..2) carries; null when the
// slot is out of range.
CharacterRecord* fld_party_actor_record(int slot);
// The 16.16 map position of party actor `slot` (0, 0 when the slot is out of range).
void fld_party_actor_position(int slot, int32_t* x, int32_t* z);

// Step codes of fld_begin_party_step.
enum : uint8_t {
    STEP_CODE_WALK = 0,
    STEP_CODE_BLOCKED = 1,
    STEP_CODE_WALL_EXIT = 2,
    STEP_CODE_EDGE_EXIT = 3,
    STEP_CODE_WAIT = 4,         // no step this frame (an area change may be requested)
    STEP_CODE_LEDGE = 5,
    STEP_CODE_CLIMB = 6,
    STEP_CODE_HOOK_TOOK = 255,  // the story step hook took over a scripted move
};

// Leader globals: this frame's pad word, and the step being begun (16.16 destination, the cell
// it enters).
extern uint16_t g_leader_input;
// Leader steps since the last random battle; the encounter check compares it with the leader's
// encounter counter.
extern uint16_t g_leader_step_count;
extern int32_t g_step_dest_x;
extern int32_t g_step_dest_z;
extern uint16_t g_step_dest_cell_x;
extern uint16_t g_step_dest_cell_z;

// Per-frame update of the leader (g_current_object = g_party_member_current = the leader).
void fld_update_leader();
void fld_read_leader_input();
// Begins one half-cell step of the current party actor in its facing; answers a step code.
uint8_t fld_begin_party_step();
// The frames (steps left) and the destination of a step of the current party actor in its
// facing at its speed; a two-cell member's steps are twice as long.
void fld_party_step_destination();
// One frame of a running step.
void fld_move_and_animate();
void fld_leader_finish_step();
// Standing (n = facing) or walking (n = facing + 8) pose.
void fld_set_leader_pose(uint8_t n);
// The facing the direction bits of a pad word give; 255 for none.
uint8_t fld_facing_of_pad(uint16_t input);
// Sets the facing from the direction bits of g_leader_input; false when they give none.
bool fld_facing_from_pad();

// The leader's modes and free-walk states.
void fld_leader_init();
void fld_leader_free_walk();
void fld_leader_walk_checks();
void fld_leader_start_step();
void fld_leader_step_frame();
void fld_choose_walk_speed();

// ---- Routines of the leader's mode table and free walk that other parts of the field build ----
// Party scripted moves (party mode 2) and the followers.
void fld_run_party_scripted_mode();
void fld_update_follower();
// The party's entrance after an area load, one step each frame.
void fld_run_party_entrance();
// Free-walk checks, examining and random encounters; each check answers true when it acted.
bool fld_check_cell_buttons();
bool fld_check_talk_or_examine();
bool fld_check_regroup_button();
bool fld_check_camp_button();
bool fld_check_look_button();
bool fld_check_marker_button();
bool fld_check_random_encounter();
void fld_leader_examine();
void fld_leader_open_chest();
// Leader special modes and their checks.
void fld_leader_regroup();
void fld_leader_camp_menu();
void fld_leader_gather_for_battle();
void fld_leader_idle_action();
void fld_leader_climb();
void fld_leader_character_action();
void fld_leader_area_mode12();
bool fld_check_idle_action();
bool fld_check_character_button();
bool fld_check_run_action(uint8_t speed_index);
bool fld_check_bump_action();
// Marker mode (game mode 11).
void fld_leader_face_marker();
