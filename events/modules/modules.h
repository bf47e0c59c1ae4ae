// The story modules that are built, as the module table names them. Each module's file holds
// its state table, its scenes, its talk table and its hooks, written with the scene toolkit
// (events/scene_toolkit.h).
#pragma once

#include "events/event_core.h"

extern const EventModule g_event_module_00;  // the prologue
extern const EventModule g_event_module_01;  // the first chapter
extern const EventModule g_event_module_02;  // the second chapter
extern const EventModule g_event_module_03;  // the third chapter
extern const EventModule g_event_module_04;  // the fourth chapter
extern const EventModule g_event_module_05;  // the fifth chapter
extern const EventModule g_event_module_06;  // the sixth chapter
extern const EventModule g_event_module_07;  // the seventh chapter
extern const EventModule g_event_module_08;  // the eighth chapter
extern const EventModule g_event_module_09;  // the ninth chapter
extern const EventModule g_event_module_10;  // the tenth chapter
extern const EventModule g_event_module_11;  // the eleventh chapter
extern const EventModule g_event_module_12;  // the twelfth chapter
extern const EventModule g_event_module_13;  // the thirteenth chapter
extern const EventModule g_event_module_14;  // the fourteenth chapter
extern const EventModule g_event_module_15;  // the fifteenth chapter
extern const EventModule g_event_module_16;  // the attract demo
extern const EventModule g_event_module_17;  // the ending
extern const EventModule g_event_module_18;
extern const EventModule g_event_module_19;

// Their entries (the step entry where a module has its own).
void evt_module00_run();
int8_t evt_module00_talk(FieldActor* actor);
int8_t evt_module00_step_hook(int32_t x, int32_t z);
void evt_module01_run();
int8_t evt_module01_talk(FieldActor* actor);
int8_t evt_module01_step_hook(int32_t x, int32_t z);
int8_t evt_module01_action(int32_t tile_x, int32_t tile_z);
void evt_module02_run();
int8_t evt_module02_talk(FieldActor* actor);
int8_t evt_module02_step_hook(int32_t x, int32_t z);
void evt_module03_run();
int8_t evt_module03_talk(FieldActor* actor);
int8_t evt_module03_step_hook(int32_t x, int32_t z);
int8_t evt_module03_arrival_hook(int32_t x, int32_t z);
int8_t evt_module03_action(int32_t tile_x, int32_t tile_z);
void evt_module04_run();
int8_t evt_module04_talk(FieldActor* actor);
int8_t evt_module04_step_hook(int32_t x, int32_t z);
int8_t evt_module04_action(int32_t tile_x, int32_t tile_z);
void evt_module05_run();
int8_t evt_module05_talk(FieldActor* actor);
int8_t evt_module05_step_hook(int32_t x, int32_t z);
int8_t evt_module05_action(int32_t tile_x, int32_t tile_z);
void evt_module12_run();
int8_t evt_module12_talk(FieldActor* actor);
int8_t evt_module12_step_hook(int32_t x, int32_t z);
int8_t evt_module12_arrival_hook(int32_t x, int32_t z);
int8_t evt_module12_action(int32_t tile_x, int32_t tile_z);
void evt_module13_run();
int8_t evt_module13_talk(FieldActor* actor);
int8_t evt_module13_step_hook(int32_t x, int32_t z);
int8_t evt_module13_arrival_hook(int32_t x, int32_t z);
void evt_module14_run();
int8_t evt_module14_talk(FieldActor* actor);
int8_t evt_module14_step_hook(int32_t x, int32_t z);
int8_t evt_module14_arrival_hook(int32_t x, int32_t z);
void evt_module15_run();
int8_t evt_module15_talk(FieldActor* actor);
int8_t evt_module15_step_hook(int32_t x, int32_t z);
int8_t evt_module15_arrival_hook(int32_t x, int32_t z);
void evt_module06_run();
int8_t evt_module06_talk(FieldActor* actor);
int8_t evt_module06_step_hook(int32_t x, int32_t z);
int8_t evt_module06_action(int32_t tile_x, int32_t tile_z);
void evt_module07_run();
int8_t evt_module07_talk(FieldActor* actor);
int8_t evt_module07_step_hook(int32_t x, int32_t z);
int8_t evt_module07_arrival_hook(int32_t x, int32_t z);
int8_t evt_module07_action(int32_t tile_x, int32_t tile_z);
void evt_module08_run();
int8_t evt_module08_talk(FieldActor* actor);
int8_t evt_module08_step_hook(int32_t x, int32_t z);
int8_t evt_module08_arrival_hook(int32_t x, int32_t z);
void evt_module11_run();
int8_t evt_module11_talk(FieldActor* actor);
int8_t evt_module11_arrival_hook(int32_t x, int32_t z);
void evt_module10_run();
int8_t evt_module10_talk(FieldActor* actor);
int8_t evt_module10_step_hook(int32_t x, int32_t z);
int8_t evt_module10_arrival_hook(int32_t x, int32_t z);
void evt_module09_run();
int8_t evt_module09_talk(FieldActor* actor);
int8_t evt_module09_step_hook(int32_t x, int32_t z);
int8_t evt_module09_action(int32_t tile_x, int32_t tile_z);
void evt_module16_run();
int8_t evt_module16_talk(FieldActor* actor);
void evt_module17_run();
int8_t evt_module17_talk(FieldActor* actor);
void evt_module18_run();
int8_t evt_module18_talk(FieldActor* actor);
void evt_module19_run();
int8_t evt_module19_talk(FieldActor* actor);

// The balloon heights of the first two chapters over the leader, by its character id (ids past
// the table: 0).
inline constexpr uint8_t k_chapter_balloon_heights[8] = {28, 0, 0, 28, 48, 0, 0, 0};

// Module 1's balloon over the leader: picture (n + 112) & 255 at the height of the leader's id;
// the slot or 255.
uint8_t evt_module01_show_balloon(uint8_t n);
// Scene 8 of module 1 writes 0x7F and 0 here for the sunset's effects, whose readers lie outside
// the story code.
extern uint8_t g_module01_sunset_marks[2];

// Module 2's routines that other code and its tests name.
uint8_t evt_module02_show_balloon(uint8_t n);
// The same as an emote bubble (effect kind 25): picture (n + 104) & 255.
uint8_t evt_module02_show_emote(uint8_t n);
// One frame of scene 17's shake: the drawn offset is `amount` and 0 on alternate frames.
void evt_module02_shake_camera(int16_t amount);
// The abilities of character record r's first list move to the shared list.
void evt_module02_release_abilities(uint8_t r);
// Talk handler 10: flag 14 set. Module 9's talk table holds it too.
int8_t evt_talk_set_flag_14(FieldActor* actor, uint8_t* module_flags);

// Module 13's slot of the effect object last taken for a pan or a waited-for effect (255: none).
extern uint8_t g_module13_effect_slot;
// The volume of one of module 13's dial tones at dial value `dial` (its low 12 bits): 0 at
// `silent_at`, loudest half a turn of the dial away.
int16_t evt_module13_tone_volume(int32_t dial, int32_t silent_at);
// Module 14's routines that area code calls: area 189's movement code sends the party to area 196
// (scene 2 begins); the module's camera pan (kind 19, or 49 which also moves the camera distance)
// kept in g_module14_effect_slot, 1 when an effect object was free, else 0 with the slot 255.
void evt_module14_send_to_area196();
int evt_module14_start_pan(uint8_t kind, int16_t tilt, int16_t middle, int16_t yaw, uint8_t frames,
                           int16_t distance);
// The effect object of module 14's last pan or waited-for effect (255: none).
extern uint8_t g_module14_effect_slot;

// Module 15: gate n (0..9) begins its battle scene; the kind-158 marker at (x, z) standing 512
// above the ground with option bits a, the cue b it waits for and sound bits c; the grey fade of every colour-table row but row 11
// (mode 0 one step toward grey, mode 1 all grey).
void evt_module15_start_gate(uint8_t n);
uint8_t evt_module15_spawn_marker(int32_t x, int32_t z, uint8_t a, uint8_t b, uint8_t c);
void evt_module15_grey_fade(uint8_t mode);
// The module's bytes: the last pan's or waited-for effect's slot, the shake and its strength,
// scene 6's flash countdown (scene 4 keeps a party-file number there), and the running gate.
extern uint8_t g_module15_effect_slot;
extern uint8_t g_module15_shake_on;
extern uint8_t g_module15_shake_strength;
extern uint8_t g_module15_counter;
extern uint8_t g_module15_gate;
// The leader balloon heights of the fifth and sixth chapters, by character id.
inline constexpr uint8_t k_chapter5_balloon_heights[8] = {28, 28, 48, 28, 48, 40, 20, 0};

// Module 6: the three party actors sorted by character id, smallest first, moved whole.
void evt_module06_sort_party_actors();

// Module 7's routines that its tests name: scene 4's bursts on their frames, whether character
// 2 is in the field party, scene 6's figures (kind 73 with state n; the slot's object or null),
// its fourteen walkers and one frame of its camera shake.
void evt_module07_burst_schedule();
bool evt_module07_has_character_2();
struct ObjectHead;
ObjectHead* evt_module07_spawn_figure(uint8_t n);
void evt_module07_place_figures();
void evt_module07_shake_camera();
// Module 10's talk handlers that module 9's talk table holds too: the player locked and scene 10
// at sub-step 1; the talked-to object freed, the player locked and scene step 13 at sub-step 5.
int8_t evt_talk_start_step10(FieldActor* actor, uint8_t* module_flags);
int8_t evt_talk_remove_start_step13(FieldActor* actor, uint8_t* module_flags);
