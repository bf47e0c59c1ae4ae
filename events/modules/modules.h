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
extern const EventModule g_event_module_08;  // the eighth chapter
extern const EventModule g_event_module_09;  // the ninth chapter
extern const EventModule g_event_module_16;  // the attract demo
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
void evt_module08_run();
int8_t evt_module08_talk(FieldActor* actor);
int8_t evt_module08_step_hook(int32_t x, int32_t z);
int8_t evt_module08_arrival_hook(int32_t x, int32_t z);
void evt_module09_run();
int8_t evt_module09_talk(FieldActor* actor);
int8_t evt_module09_step_hook(int32_t x, int32_t z);
int8_t evt_module09_action(int32_t tile_x, int32_t tile_z);
void evt_module16_run();
int8_t evt_module16_talk(FieldActor* actor);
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

// Module 10's talk handlers that module 9's talk table holds too: the player locked and scene 10
// at sub-step 1; the talked-to object freed, the player locked and scene step 13 at sub-step 5.
int8_t evt_talk_start_step10(FieldActor* actor, uint8_t* module_flags);
int8_t evt_talk_remove_start_step13(FieldActor* actor, uint8_t* module_flags);
