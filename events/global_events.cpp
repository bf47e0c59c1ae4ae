// The dispatcher of the global event routines, its one-time initialisation and the two tables.
#include "events/global_events.h"

#include <cstring>

#include "areas/areas.h"
#include "core/data/game_state.h"
#include "extras/extras.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "platform/dispatch.h"

// Entries 0 and 49 do nothing, so an idle routine index costs nothing.
const EventRoutineFn g_event_routines[EVENT_ROUTINE_COUNT] = {
    plat_noop,                              // 0
    area_027_event_routine_01,              // 1
    area_027_event_routine_02,              // 2
    area_048_event_routine_03,              // 3
    evt_routine_apprentice,                 // 4
    evt_routine_travel,                     // 5
    evt_routine_show_message_216,           // 6
    area_042_event_routine_07,              // 7
    area_044_event_routine_08,              // 8
    area_044_event_routine_09,              // 9
    evt_routine_rest,                       // 10
    area_045_event_routine_11,              // 11
    area_108_event_routine_12,              // 12
    area_096_event_routine_13,              // 13
    mini_commu_menu_routine,                // 14
    area_052_event_routine_15,              // 15
    area_040_event_routine_16,              // 16
    area_111_event_routine_17,              // 17
    area_135_event_routine_18,              // 18
    area_136_event_routine_19,              // 19
    area_145_event_routine_20,              // 20
    mini_commu_reward_by_battles_routine,   // 21
    mini_commu_random_reward_routine,       // 22
    mini_commu_game_routine,                // 23
    mini_commu_music_routine,               // 24
    mini_commu_list_routine,                // 25
    mini_commu_records_routine,             // 26
    evt_routine_world_map_info,             // 27
    area_100_event_routine_28,              // 28
    area_187_event_routine_29,              // 29
    area_075_event_routine_30,              // 30
    area_148_event_routine_31,              // 31
    area_167_event_routine_32,              // 32
    area_149_event_routine_33,              // 33
    area_131_event_routine_34,              // 34
    area_172_event_routine_35,              // 35
    area_106_event_routine_36,              // 36
    area_170_event_routine_37,              // 37
    area_173_event_routine_38,              // 38
    area_175_event_routine_39,              // 39
    area_104_event_routine_40,              // 40
    area_140_event_routine_41,              // 41
    area_062_event_routine_42,              // 42
    area_188_event_routine_43,              // 43
    evt_routine_gene_pickup,                // 44
    area_098_event_routine_45,              // 45
    area_037_event_routine_46,              // 46
    area_169_event_routine_47,              // 47
    area_171_event_routine_48,              // 48
    plat_noop,                              // 49
    area_189_event_routine_50,              // 50
    area_197_event_routine_51,              // 51
    area_141_event_routine_52,              // 52
    area_191_event_routine_53,              // 53
    area_192_event_routine_54,              // 54
    evt_routine_warp_gate,                  // 55
    area_128_event_routine_56,              // 56
    area_193_event_routine_57,              // 57
    area_150_event_routine_58,              // 58
    area_168_event_routine_59,              // 59
    mini_commu_performance_routine,         // 60
    area_104_event_routine_61,              // 61
    area_113_event_routine_62,              // 62
    area_130_event_routine_63,              // 63
};

// The index is the actor's talk_handler byte, so an entry's position is something the actors
// depend on: moving one would send their talks to another function. Entry 0 is a real handler
// here, unlike in g_event_routines, so an actor whose byte is 0 reaches
// area_097_object_handler_00. Bytes 59 and 60 share one function. With fewer initialisers than
// OBJECT_HANDLER_COUNT the table would still build and end in null entries, which
// evt_call_object_handler answers with 0.
const ObjectHandlerFn g_object_handlers[OBJECT_HANDLER_COUNT] = {
    area_097_object_handler_00,             // 0
    evt_object_handler_01,                  // 1
    mini_commu_talk_open_menu,              // 2
    mini_show_play_statistics,              // 3
    mini_show_find_statistics,              // 4
    mini_commu_talk_start_routine,          // 5
    mini_commu_talk_start_find,             // 6
    mini_commu_talk_start_game,             // 7
    mini_commu_talk_start_game_2,           // 8
    mini_commu_talk_start_game_3,           // 9
    mini_commu_talk_set_shop_stock,         // 10
    mini_commu_talk_start_music,            // 11
    mini_commu_talk_start_list,             // 12
    area_100_object_handler_13,             // 13
    area_187_object_handler_14,             // 14
    area_131_object_handler_15,             // 15
    area_100_object_handler_16,             // 16
    area_148_object_handler_17,             // 17
    area_140_object_handler_18,             // 18
    area_170_object_handler_19,             // 19
    area_170_object_handler_20,             // 20
    area_061_object_handler_21,             // 21
    area_003_object_handler_22,             // 22
    area_055_object_handler_23,             // 23
    area_059_object_handler_24,             // 24
    area_068_object_handler_25,             // 25
    area_116_object_handler_26,             // 26
    area_113_object_handler_27,             // 27
    area_074_object_handler_28,             // 28
    area_041_object_handler_29,             // 29
    area_100_object_handler_30,             // 30
    area_067_object_handler_31,             // 31
    area_146_object_handler_32,             // 32
    area_116_object_handler_33,             // 33
    area_077_object_handler_34,             // 34
    area_103_object_handler_35,             // 35
    area_104_object_handler_36,             // 36
    area_092_object_handler_37,             // 37
    area_121_object_handler_38,             // 38
    area_113_object_handler_39,             // 39
    area_145_object_handler_40,             // 40
    area_075_object_handler_41,             // 41
    area_053_object_handler_42,             // 42
    area_050_object_handler_43,             // 43
    area_098_object_handler_44,             // 44
    area_037_object_handler_45,             // 45
    area_037_object_handler_46,             // 46
    area_037_object_handler_47,             // 47
    area_037_object_handler_48,             // 48
    area_object_handler_49,                 // 49
    area_143_object_handler_50,             // 50
    area_034_object_handler_51,             // 51
    area_056_object_handler_52,             // 52
    area_057_object_handler_53,             // 53
    area_046_object_handler_54,             // 54
    area_171_object_handler_55,             // 55
    area_170_object_handler_56,             // 56
    area_141_object_handler_57,             // 57
    area_043_object_handler_58,             // 58
    area_041_object_handler_59,             // 59
    area_041_object_handler_59,             // 60
    area_128_object_handler_61,             // 61
    mini_commu_talk_start_performance,      // 62
    area_113_object_handler_63,             // 63
    area_175_object_handler_64,             // 64
    area_130_object_handler_65,             // 65
};

// Flags 3, 25 and 27 set, the rest of 0 to 127 clear.
static const uint8_t k_initial_global_flags[16] = {0x08, 0x00, 0x00, 0x0A};

// Called by evt_run_global_events while g_event_boot_state is 0. The clear comes first and the
// starting values after it, so a value that lies inside the cleared block survives; swapping the
// steps could undo them.
void evt_init_global_events() {
    // Flags from 128 on are the game's own and are left as they are.
    std::memset(&g_game_state.global_events, 0, sizeof g_game_state.global_events);
    // A nonzero value sends evt_run_global_events to the running routine from its next call on.
    // Left at 0, the initialisation would repeat at every step and reset the first 128 flags
    // again.
    g_event_boot_state = 1;
    // The 16 bytes hold flags 0 to 127, eight to a byte. Flag 27 lies in byte 27 >> 3 = 3 at bit
    // 27 & 7 = 3, and flag 25 at bit 1 of the same byte, which together make 0x0A. The copy
    // replaces whole bytes, so a flag set earlier in this range is lost.
    std::memcpy(g_global_flags, k_initial_global_flags, sizeof k_initial_global_flags);
}

// The routine number is read once per call. A routine that writes another number to
// g_event_routine keeps control until it returns, and the new routine gets its first turn at the
// next call. Number 0 lands on plat_noop, which is why there is no separate test for an idle
// state.
void evt_run_global_event_routine() {
    // The table has 64 entries, so whoever starts a routine has to write a number from 0 to 63.
    dispatch(g_event_routines, static_cast<uint8_t>(g_event_routine));
}

// A step either initialises or runs the routine, never both. The first routine call therefore
// comes one step after the initialisation.
void evt_run_global_events() {
    if (g_event_boot_state == 0) evt_init_global_events();
    else evt_run_global_event_routine();
}

// Called from inside the routine that is ending, so what follows the call in that routine still
// runs, now with number, state and parameter at 0. A routine that needs its parameter for a last
// action has to read it before this call.
void evt_finish_event_routine() {
    fld_unlock_player();
    g_event_routine = 0;
    // A starter may write just the routine number. A leftover state of 5, say, would make the next
    // routine begin at its state 5 instead of its first one.
    g_event_routine_state = 0;
    g_event_routine_param = 0;
}

// A result of 0 can come from the handler itself as well as from a byte without a handler, so the
// caller cannot tell the two apart.
int8_t evt_call_object_handler(FieldActor* actor) {
    const uint8_t h = actor->script.talk_handler;
    // The byte is unsigned, so one upper bound is enough: 65 is the last number accepted, and 66
    // to 255 give 0. The bound has to be tested before the entry is read.
    if (h >= OBJECT_HANDLER_COUNT || !g_object_handlers[h]) return 0;
    // The handler gets the flag array itself and not a copy, so a flag it writes changes the
    // game's state at once.
    return g_object_handlers[h](actor, g_global_flags);
}
