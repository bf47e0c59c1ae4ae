// Map set pieces (effect kind 24): the sub-kind table and its dispatch.
#include "effects/set_piece.h"

#include <cstdio>

#include "core/data/flags.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/ambient/ambient.h"
#include "effects/beams/beams.h"
#include "effects/set_pieces/channel_gate.h"
#include "effects/scenery/scenery.h"
#include "effects/set_pieces/doors.h"
#include "effects/set_pieces/ground_swell.h"
#include "effects/set_pieces/ring_disc.h"
#include "effects/lamps/lamps.h"
#include "areas/a080_106/area_080_092.h"
#include "areas/a108_131/area_121.h"
#include "areas/a148_188/area_175_185.h"
#include "areas/a132_146/area_132_134.h"
#include "areas/a132_146/area_144_146.h"
#include "areas/a189_199/area_191_193.h"
#include "effects/set_pieces/gates.h"
#include "effects/set_pieces/map_rewrites.h"
#include "effects/world_map.h"
#include "field/objects/effect_slots.h"
#include "field/objects/object_head.h"

void fx_play_door_sound(uint16_t id) {
    if (g_mode_request == 0) sys_play_sound_effect(id);
}

uint8_t fx_test_event_flag(uint8_t block, uint8_t flag) {
    if (block > EVENT_FLAG_BLOCK_GLOBAL) return 0;
    // The global flags lie right after the module blocks, so block 20 is them.
    const uint8_t* flags =
        block == EVENT_FLAG_BLOCK_GLOBAL ? g_global_flags : g_module_flag_blocks[block];
    return sys_test_flag(flags, flag);
}

uint8_t fx_get_flag_counter() {
    return static_cast<uint8_t>(1 + sys_test_flag(g_global_flags, 14) + 2 * sys_test_flag(g_global_flags, 15) +
                                4 * sys_test_flag(g_global_flags, 16));
}

void fx_next_state() { g_current_object->mode++; }

void fx_refuse_placement_index(int index) {
    static bool said[SET_PIECE_KIND_COUNT];
    const uint8_t sub_kind = g_current_object->mode;
    if (sub_kind < SET_PIECE_KIND_COUNT && !said[sub_kind]) {
        said[sub_kind] = true;
        std::fprintf(stderr, "tarn: set piece %d: no entry %d in its table, freed\n", sub_kind, index);
    }
    fld_deactivate_current();
}

void fx_init_set_piece() {
    ObjectHead& o = *g_current_object;
    o.mode = o.parameter;
    o.state = 0;
    o.sub_state = 0;
    o.sub_sub_state = 0;
    o.step_frames = 0;
}

// By sub-kind, with where each is placed. Entries 2 and 3 share one routine, as do 75 and 76.
// Sized by its entries: a missing or extra line does not compile against the header.
const SetPieceFn g_set_piece_kinds[] = {
    fx_init_set_piece,        //   0 initialisation
    fx_set_piece_sky_gradient, //   1 sky backdrop gradient (blue sky, sunset); area 23
    fx_draw_world_map_module, //   2 world-map module draw routine; world-map areas 16, 33, 45, ...
    fx_draw_world_map_module, //   3 the same routine as sub-kind 2; world-map areas 16, 33, 45, ...
    fx_set_piece_swing_doors, //   4 pair of swinging door leaves; area 27
    fx_set_piece_indicator_lamps, //   5 five indicator lamps (colour-table copies); area 77
    fx_set_piece_raised_strips, // 6 three raised floor strips with four heights; area 86
    fx_set_piece_sliding_gates, // 7 three sliding wall gates; area 41
    fx_set_piece_falling_bridge, // 8 panel that falls flat into a bridge; area 41
    fx_set_piece_level_controller, // 9 floor-level controller (draws nothing); area 109
    fx_set_piece_double_gate, //  10 double gate that turns and slides apart; area 48
    fx_set_piece_rising_seal, //  11 seal of 18 floor tiles that rises and fades; area 42
    fx_set_piece_torches,     //  12 five torches; area 42
    fx_set_piece_glow_lamps,  //  13 two lamps with a glow; area 48
    fx_set_piece_door_117,    //  14 sliding door; area 117
    fx_set_piece_area_doors,  //  15 table-driven sliding doors, flag-locked; area 118
    fx_set_piece_door_119,    //  16 sliding door; area 119
    fx_set_piece_barrier_95,  //  17 barrier of 15 glowing tiles; area 95
    fx_set_piece_barrier_96,  //  18 barrier of 15 glowing tiles; area 96
    fx_set_piece_crystal_panels, //  19 four crystal panels; area 117
    fx_set_piece_20,          //  20 green tint of colour row 3 on story-module-9 flag 62; area 49
    fx_set_piece_21,          //  21 rolling road under a scrolling sky; area 60
    fx_set_piece_22,          //  22 waving banner; area 47
    fx_set_piece_23,          //  23 4 x 4 ground-following grid (16 states; spawns a second ...
    fx_set_piece_24,          //  24 whirlwind that forms, holds and dissolves
    fx_set_piece_25,          //  25 swinging banner drawn while the view is near; area 37
    fx_set_piece_sliding_block, // 26 block that slides one cell while g_area_effect_state is ...
    fx_set_piece_27,          //  27 switch effect at a floor switch; area 108's action hook
    fx_set_piece_28,          //  28 geyser (sound 512); area 102
    fx_set_piece_29,          //  29 steam jet that hurts the party (sound 512); area 102
    fx_set_piece_30,          //  30 pulsing lights (sound 522; spawns kinds 110, 109); area 49
    fx_set_piece_clut_cycle,  //  31 colour-table cycle started by global flag 7; area 77
    fx_run_slide_gate,        //  32 sliding gate (global flag 42); area 135
    fx_set_piece_33,          //  33 full-screen swirl backdrop; area 142
    fx_set_piece_34,          //  34 set piece (sounds 513, 514; writes map attributes); area 112
    fx_set_piece_35,          //  35 set piece (global flag 40); area 111
    fx_set_piece_36,          //  36 pyramid machine on script byte 5 (sounds 512 to 516); area 82
    fx_set_piece_37,          //  37 door; area 147
    fx_set_piece_38,          //  38 door; area 148
    fx_set_piece_39,          //  39 door; area 139
    fx_set_piece_40,          //  40 set piece (12 states; sounds 512, 513, 517; global flag ...
    fx_set_piece_41,          //  41 door; area 167
    fx_set_piece_42,          //  42 door; area 170
    fx_set_piece_43,          //  43 door along z; area 171
    fx_set_piece_44,          //  44 door; area 168
    fx_set_piece_45,          //  45 door; area 157
    fx_set_piece_46,          //  46 door; area 158
    fx_set_piece_47,          //  47 door; area 160
    fx_set_piece_48,          //  48 door; area 161
    fx_set_piece_49,          //  49 door; area 162
    fx_set_piece_50,          //  50 door; area 163
    fx_set_piece_51,          //  51 door; area 164
    fx_set_piece_52,          //  52 door; area 165
    fx_set_piece_53,          //  53 door; area 166
    fx_set_piece_54,          //  54 pulsing blue-green tint; area 171
    fx_set_piece_55,          //  55 set piece (sound 513)
    fx_set_piece_56,          //  56 set piece (sound 513)
    fx_set_piece_57,          //  57 split block that parts on global flag 90, then signals 1; area 148
    fx_set_piece_58,          //  58 translucent gate any party member opens; area 168
    fx_set_piece_59,          //  59 door; area 169
    fx_set_piece_60,          //  60 wall block that slides away on global flag 103; area 170
    fx_set_piece_61,          //  61 rippling floor while signalled; area 104
    fx_set_piece_62,          //  62 door; area 157
    fx_set_piece_63,          //  63 scripted light sequence of the machine scene (sounds 512 to 520); area 82
    fx_set_piece_64,          //  64 water sheet that comes into view and sinks (sounds 514, 515, 518); area 105
    fx_set_piece_65,          //  65 slab that falls into a bridge with a splash; area 106
    fx_set_piece_66,          //  66 set piece (sound 517); area 140
    fx_set_piece_67,          //  67 opening that grows on script byte 14; area 108
    fx_set_piece_68,          //  68 day-and-night sky and the leader's double; area 189
    fx_set_piece_69,          //  69 set piece (g_area_effect_state); area 143
    area_121_draw_backdrop,   //  70 full-screen gradient backdrop; area 121
    area_091_draw_set_piece,  //  71 water ripple; area 91
    fx_set_piece_72,          //  72 door (global flag 143; g_area_effect_state); area 167
    fx_set_piece_73,          //  73 door (global flag 143; g_area_effect_state); area 167
    fx_set_piece_74,          //  74 set piece (sound 512; g_area_effect_state); area 168
    fx_set_piece_75,          //  75 drifting shadows; area 167
    fx_set_piece_75,          //  76 the same routine as sub-kind 75; area 167
    area_191_advance_on_flag119, //  77 controller waiting for global flag 119; area 191
    area_192_reset_on_flag119, //  78 controller waiting for global flag 119; area 192
    fx_set_piece_locked_doors, // 79 table doors that open on g_area_effect_state; area 118
    fx_set_piece_crystal_panels_b, //  80 two crystal panels; area 118
    fx_set_piece_81,          //  81 map cells dark until a condition, then brightened; area 141
    fx_set_piece_82,          //  82 sparkle rings rising from high up; area 142
    fx_set_piece_83,          //  83 sparkle rings rising from the ground; area 141
    fx_set_piece_84,          //  84 pulsing blue-green tint; area 169
    fx_set_piece_85,          //  85 sloped checkerboard of lights that slides away; area 197
    fx_set_piece_light_column, //  86 light column; area 119
    fx_set_piece_jet_spawner, //  87 jet spawner; area 119
    fx_set_piece_jet,         //  88 jet; sub-kind 87
    fx_set_piece_89,          //  89 dome of light paced by signals 1 to 3; area 196
    fx_set_piece_90,          //  90 set piece (global flag 128; g_area_effect_state); area 173
    fx_set_piece_91,          //  91 set piece (sounds 517, 518; global flag 129); area 173
    fx_set_piece_92,          //  92 double door that shuts on a global flag; area 173
    fx_set_piece_93,          //  93 door; area 174
    fx_set_piece_94,          //  94 door; area 173
    area_132_draw_backdrop,   //  95 full-screen gradient backdrop; area 132; story modules
    area_145_draw_backdrop,   //  96 full-screen vertical gradient; area 145
    fx_set_piece_97,          //  97 scene controller paced by the signal; area 199
    fx_set_piece_98,          //  98 sea waves through the corner heights; area 156
    fx_set_piece_99,          //  99 six light shafts turning with the view; story modules
    fx_set_piece_100,         // 100 brazier that follows its enemy's battle states; area 120
    fx_set_piece_101,         // 101 colour rows 4 and 5 faded in from black on script byte 13; area 198
    fx_set_piece_102,         // 102 mist over the screen for 64 frames; area 196
    area_175_draw_ring,       // 103 expanding ring of points; area 185
    fx_set_piece_104,         // 104 fountain of eight jets; area 37
};

void fx_run_set_piece() {
    ObjectHead& o = *g_current_object;
    // The sub-kind comes from placement data; one past the table would call through whatever
    // lies behind it.
    if (o.mode >= SET_PIECE_KIND_COUNT) {
        std::fprintf(stderr, "tarn: set piece in effect slot %d: no sub-kind %d, freed\n",
                     static_cast<int>(&o - g_effect_objects), o.mode);
        fld_deactivate_current();
        return;
    }
    g_set_piece_kinds[o.mode]();
}
