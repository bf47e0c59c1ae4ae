// The per-area code as the core and the field reach it.
#pragma once

#include <cstdint>

#include "field/map/area_record.h"

// The two bytes of the area handlers' own state; game mode 0 clears them.
extern uint8_t g_area_handler_state[2];
void area_clear_handler_state();

// The compiled code of one area: its message-choice handlers (by choice kind), its routines
// (NPC behaviours and move-script callouts, by index) and its entry hook, each table with its
// count of entries.
struct AreaCodeTables {
    const AreaRoutine* choice_handlers = nullptr;
    uint16_t choice_handler_count = 0;
    const AreaRoutine* routines = nullptr;
    uint16_t routine_count = 0;
    AreaRoutine entry_hook = nullptr;  // may be null
    // The story's fall-backs, each null where the area has none: the step and arrival triggers
    // take a 16.16 position, the action hook the cell before the leader; each answers non-zero
    // when it took the event.
    int8_t (*step_trigger)(int32_t x, int32_t z) = nullptr;
    int8_t (*arrival_trigger)(int32_t x, int32_t z) = nullptr;
    int8_t (*action_hook)(int32_t tile_x, int32_t tile_z) = nullptr;
};

// The code of area `area`; null when it has none. The field's only way into area code.
const AreaCodeTables* area_code_tables(uint16_t area);

// The registry behind the lookup, by area number: each area group's file defines the tables of
// its areas and the entry here names them; null for an area without code. Constant-initialised
// (nothing registers itself at start-up); tests may put synthetic tables in and take them out.
extern const AreaCodeTables* g_area_code[AREA_COUNT];

// The area loader's call after the placement script: the current area's entry hook, when it
// has one.
void area_run_entry_hook();

// A character id that area code leaves for the story preset that removes that member.
extern uint8_t g_area_member_choice;

// Ends an NPC behaviour: clears the behaviour request flag of g_current_field_actor.
void area_end_npc_behaviour();

// Leader mode 13 of area 189 (the hidden leader), each field frame with g_current_object = the
// leader.
void area_189_run_leader_mode13();
// Leader mode 12 (the hidden leader) of area 104, and of every other area that uses it.
void area_104_run_leader_mode12();
void area_121_run_leader_mode12();
// Effect kind 92 in areas 104 and 121: the model in the leader's place.
void area_104_run_kind92();
void area_121_run_kind92();
// Effect kind 113 of area 140: a timed switch's flag and cell put back.
void area_140_run_kind113();
// Area 85's palette row 6 shifted by `delta` from its backup colours (each non-zero 5-bit
// component, kept between 1 and 31); scene lights (kind 73, sub-kind 1) call it every frame.
void area_085_shift_palette(int8_t delta);
// Effect kind 126 in area 148: a searchlight that sweeps and stops the member it catches.
void area_148_run_kind126();
// Effect kind 165 of area 172: the screen wipe that moves its scene on once it has crossed.
void area_172_run_kind165();
// Effect kind 166 in area 198: a companion sprite that follows a field actor's picture.
void area_198_run_kind166();
// Area 143's darkened palettes, which story module 13 asks for on entry while its scene 6 is
// half done: mode 1 from zone 0, mode 0 from zone 2.
void area_143_darken_palettes(uint8_t mode);

// ---------------------------------------------------------------------------------------------
// Light pillars (areas 36, 59, 100, 112, 116, 143 and 146)

// Draws one pillar around a point (x, z in 16.16, the height word): 16 segments of draw mode,
// semi-transparent Gouraud quad and draw mode, each linked by its map row; once per frame per
// pillar. Effect kinds 66 and 90 draw the same cylinder at places of their own.
void area_draw_light_pillar(const int32_t point[3]);
// The pillar kinds' two states: settle on the ground once, then draw for ever.
void area_light_pillar_settle();
void area_light_pillar_draw_state();
// Effect kinds 178 to 184, one per area.
void area_112_run_light_pillar();  // 178
void area_143_run_light_pillar();  // 179
void area_146_run_light_pillar();  // 180
void area_036_run_light_pillar();  // 181
void area_059_run_light_pillar();  // 182
void area_100_run_light_pillar();  // 183
void area_116_run_light_pillar();  // 184
// The step triggers around the pillars: cast script 0 on a step onto the 3 x 3 cells facing
// 0, 6 or 7, in the pillar's entry zone with its flags.
int8_t area_036_step_trigger(int32_t x, int32_t z);
int8_t area_059_step_trigger(int32_t x, int32_t z);
int8_t area_100_step_trigger(int32_t x, int32_t z);
int8_t area_112_step_trigger(int32_t x, int32_t z);
int8_t area_116_step_trigger(int32_t x, int32_t z);
int8_t area_143_step_trigger(int32_t x, int32_t z);
int8_t area_146_step_trigger(int32_t x, int32_t z);

// ---------------------------------------------------------------------------------------------
// Conveyors (areas 49, 117, 118, 169 and 171)

// The conveyor body of an area, run each frame by effect kind 112 with g_current_object = the
// kind-112 object, whose owner byte (`parameter`) is the mask of carried members; the object is
// current again on return. A carried member has its bit in the mask and in g_field_flags (the
// field leaves it to the belt); the kind gives the members of the mask their control mode back
// after the body.
void area_049_run_conveyors();
void area_117_run_conveyors();
void area_118_run_conveyors();
void area_169_run_conveyors();
void area_171_run_conveyors();
// The first belt of the area whose rectangle holds party member `member`, or 255.
uint8_t area_049_find_conveyor(uint8_t member);
uint8_t area_117_find_conveyor(uint8_t member);
uint8_t area_118_find_conveyor(uint8_t member);
uint8_t area_169_find_conveyor(uint8_t member);
uint8_t area_171_find_conveyor(uint8_t member);
// Area 49's belts for a visit that begins: global flag 2 cleared, 3 set.
void area_049_set_conveyor_flags();

// ---------------------------------------------------------------------------------------------
// The global event routines and object handlers kept in area code (events/global_events.h runs
// them). A routine runs once per frame while it is the running one and ends itself through
// area_finish_event_routine; a handler gets the actor talked to and the global flags. Handlers 59
// and 60 share one routine; handler 49's area is not known.
struct FieldActor;
void area_027_event_routine_01();
void area_027_event_routine_02();
void area_048_event_routine_03();
void area_042_event_routine_07();
void area_044_event_routine_08();
void area_044_event_routine_09();
void area_045_event_routine_11();
void area_108_event_routine_12();
void area_096_event_routine_13();
void area_052_event_routine_15();
void area_040_event_routine_16();
void area_111_event_routine_17();
void area_135_event_routine_18();
void area_136_event_routine_19();
void area_145_event_routine_20();
void area_100_event_routine_28();
void area_187_event_routine_29();
void area_075_event_routine_30();
void area_148_event_routine_31();
void area_167_event_routine_32();
void area_149_event_routine_33();
void area_131_event_routine_34();
void area_172_event_routine_35();
void area_106_event_routine_36();
void area_170_event_routine_37();
void area_173_event_routine_38();
void area_175_event_routine_39();
void area_104_event_routine_40();
void area_140_event_routine_41();
void area_062_event_routine_42();
void area_188_event_routine_43();
void area_098_event_routine_45();
void area_037_event_routine_46();
void area_169_event_routine_47();
void area_171_event_routine_48();
void area_189_event_routine_50();
void area_197_event_routine_51();
void area_141_event_routine_52();
void area_191_event_routine_53();
void area_192_event_routine_54();
void area_128_event_routine_56();
void area_193_event_routine_57();
void area_150_event_routine_58();
void area_168_event_routine_59();
void area_104_event_routine_61();
void area_113_event_routine_62();
void area_130_event_routine_63();
int8_t area_097_object_handler_00(FieldActor* actor, uint8_t* global_flags);
int8_t area_100_object_handler_13(FieldActor* actor, uint8_t* global_flags);
int8_t area_187_object_handler_14(FieldActor* actor, uint8_t* global_flags);
int8_t area_131_object_handler_15(FieldActor* actor, uint8_t* global_flags);
int8_t area_100_object_handler_16(FieldActor* actor, uint8_t* global_flags);
int8_t area_148_object_handler_17(FieldActor* actor, uint8_t* global_flags);
int8_t area_140_object_handler_18(FieldActor* actor, uint8_t* global_flags);
int8_t area_170_object_handler_19(FieldActor* actor, uint8_t* global_flags);
int8_t area_170_object_handler_20(FieldActor* actor, uint8_t* global_flags);
int8_t area_061_object_handler_21(FieldActor* actor, uint8_t* global_flags);
int8_t area_003_object_handler_22(FieldActor* actor, uint8_t* global_flags);
int8_t area_055_object_handler_23(FieldActor* actor, uint8_t* global_flags);
int8_t area_059_object_handler_24(FieldActor* actor, uint8_t* global_flags);
int8_t area_068_object_handler_25(FieldActor* actor, uint8_t* global_flags);
int8_t area_116_object_handler_26(FieldActor* actor, uint8_t* global_flags);
int8_t area_113_object_handler_27(FieldActor* actor, uint8_t* global_flags);
int8_t area_074_object_handler_28(FieldActor* actor, uint8_t* global_flags);
int8_t area_041_object_handler_29(FieldActor* actor, uint8_t* global_flags);
int8_t area_100_object_handler_30(FieldActor* actor, uint8_t* global_flags);
int8_t area_067_object_handler_31(FieldActor* actor, uint8_t* global_flags);
int8_t area_146_object_handler_32(FieldActor* actor, uint8_t* global_flags);
int8_t area_116_object_handler_33(FieldActor* actor, uint8_t* global_flags);
int8_t area_077_object_handler_34(FieldActor* actor, uint8_t* global_flags);
int8_t area_103_object_handler_35(FieldActor* actor, uint8_t* global_flags);
int8_t area_104_object_handler_36(FieldActor* actor, uint8_t* global_flags);
int8_t area_092_object_handler_37(FieldActor* actor, uint8_t* global_flags);
int8_t area_121_object_handler_38(FieldActor* actor, uint8_t* global_flags);
int8_t area_113_object_handler_39(FieldActor* actor, uint8_t* global_flags);
int8_t area_145_object_handler_40(FieldActor* actor, uint8_t* global_flags);
int8_t area_075_object_handler_41(FieldActor* actor, uint8_t* global_flags);
int8_t area_053_object_handler_42(FieldActor* actor, uint8_t* global_flags);
int8_t area_050_object_handler_43(FieldActor* actor, uint8_t* global_flags);
int8_t area_098_object_handler_44(FieldActor* actor, uint8_t* global_flags);
int8_t area_037_object_handler_45(FieldActor* actor, uint8_t* global_flags);
int8_t area_037_object_handler_46(FieldActor* actor, uint8_t* global_flags);
int8_t area_037_object_handler_47(FieldActor* actor, uint8_t* global_flags);
int8_t area_037_object_handler_48(FieldActor* actor, uint8_t* global_flags);
int8_t area_143_object_handler_50(FieldActor* actor, uint8_t* global_flags);
int8_t area_034_object_handler_51(FieldActor* actor, uint8_t* global_flags);
int8_t area_056_object_handler_52(FieldActor* actor, uint8_t* global_flags);
int8_t area_057_object_handler_53(FieldActor* actor, uint8_t* global_flags);
int8_t area_046_object_handler_54(FieldActor* actor, uint8_t* global_flags);
int8_t area_171_object_handler_55(FieldActor* actor, uint8_t* global_flags);
int8_t area_170_object_handler_56(FieldActor* actor, uint8_t* global_flags);
int8_t area_141_object_handler_57(FieldActor* actor, uint8_t* global_flags);
int8_t area_043_object_handler_58(FieldActor* actor, uint8_t* global_flags);
int8_t area_041_object_handler_59(FieldActor* actor, uint8_t* global_flags);
int8_t area_128_object_handler_61(FieldActor* actor, uint8_t* global_flags);
int8_t area_113_object_handler_63(FieldActor* actor, uint8_t* global_flags);
int8_t area_175_object_handler_64(FieldActor* actor, uint8_t* global_flags);
int8_t area_130_object_handler_65(FieldActor* actor, uint8_t* global_flags);
int8_t area_object_handler_49(FieldActor* actor, uint8_t* global_flags);

// ---------------------------------------------------------------------------------------------
// Area routines the later chapters call directly.
// The area message that party member `member_id` says in the travel towns, by how the crossing
// of area 189 went (area 191's lines, and area 192's own).
uint8_t area_191_member_line(uint8_t member_id);
uint8_t area_192_member_line(uint8_t member_id);
// Area 141's scene objects, one set each.
void area_141_spawn_objects_1();
void area_141_spawn_objects_2();
void area_141_spawn_objects_3();
void area_141_spawn_objects_4();
void area_141_spawn_objects_5();
// Area 149's ride: at its far end the scene goes back by 20 cells.
void area_149_shift_scene_back();
