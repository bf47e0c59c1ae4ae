// The extra games as the game loop reaches them.
#pragma once

#include <cstdint>

// One frame of the mode-9 game; moves the game sub-state to 2 when it ends.
void mini_run_mode9_game();
// The mode-9 game's screen, set by the story before its request: 0 the equipment screen, 1 the
// training results (`g_mode9_start` elsewhere).
extern uint8_t g_bate_variant;
// One frame of the mode-10 game; moves the game sub-state to 2 when it ends.
void mini_run_shisu_game();
// Leader mode 9 at fishing spots, each field frame with g_current_object = the leader.
void mini_run_fishing_angler();

// The fishing mode's screens (game mode 8 sub-states 1 and 3) and its static frame while the
// mode leaves.
void mini_fishing_frame();
void mini_fishing_frame_static();
void mini_fishing_trade_frame();
// Puts the fish of the fishing spot in place as the mode starts.
void mini_spawn_fish();
// The community's talk-house lines drawn again, when a menu closes in a community area.
void mini_roll_community_stock();
// Counts a battle for the community.
void mini_commu_entry_tick();
// The fixed name of fish kind 22, which has no item record of its own (from TABLES\FISHTXT.TBL,
// extras/fishing/fishing_texts.h).
extern uint8_t g_fish_kind22_name[16];
// The fishing grade 0..12 the points panel last stored (`g_fishing_rank` elsewhere).
extern uint8_t g_fishing_grade;

// The community's global event routines (events/global_events.h runs them) and its object
// handlers (the actor talked to and the global flags).
struct FieldActor;
void mini_commu_menu_routine();               // 14
void mini_commu_reward_by_battles_routine();  // 21
void mini_commu_random_reward_routine();      // 22
void mini_commu_game_routine();               // 23
void mini_commu_music_routine();              // 24
void mini_commu_list_routine();               // 25
void mini_commu_records_routine();            // 26
void mini_commu_performance_routine();        // 60
int8_t mini_commu_talk_open_menu(FieldActor* actor, uint8_t* global_flags);          // 2
int8_t mini_show_play_statistics(FieldActor* actor, uint8_t* global_flags);          // 3
int8_t mini_show_find_statistics(FieldActor* actor, uint8_t* global_flags);          // 4
int8_t mini_commu_talk_start_routine(FieldActor* actor, uint8_t* global_flags);      // 5
int8_t mini_commu_talk_start_find(FieldActor* actor, uint8_t* global_flags);         // 6
int8_t mini_commu_talk_start_game(FieldActor* actor, uint8_t* global_flags);         // 7
int8_t mini_commu_talk_start_game_2(FieldActor* actor, uint8_t* global_flags);       // 8
int8_t mini_commu_talk_start_game_3(FieldActor* actor, uint8_t* global_flags);       // 9
int8_t mini_commu_talk_set_shop_stock(FieldActor* actor, uint8_t* global_flags);     // 10
int8_t mini_commu_talk_start_music(FieldActor* actor, uint8_t* global_flags);        // 11
int8_t mini_commu_talk_start_list(FieldActor* actor, uint8_t* global_flags);         // 12
int8_t mini_commu_talk_start_performance(FieldActor* actor, uint8_t* global_flags);  // 62
