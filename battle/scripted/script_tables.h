// What the scripted battles and the special species read from TABLES\BTLSCRPT.TBL: texts,
// colours, offsets, palette-cycle steps and the multi-part boss's part poses. One record.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr const char* BATTLE_SCRIPT_TABLE_FILE = "TABLES\\BTLSCRPT.TBL";

constexpr int SCRIPT_CYCLE_STEPS = 16;
constexpr int PART_POSE_COUNT = 7;
constexpr int CLOSING_POSE_COUNT = 8;
constexpr uint8_t CYCLE_LOOP = 0xFF;

// A part of the multi-part boss in pose p: its sprite sheet, draw flags, whether it is mirrored
// against its owner, and its animation, looped or held at its end.
struct PartPose {
    uint16_t sprite_sheet;
    uint8_t draw_flags;
    uint8_t mirror;
    uint8_t animation;
    uint8_t loop;          // 1 loops, 0 holds the last frame
    uint8_t unused_6[2];
};
static_assert(sizeof(PartPose) == 8);

// One step of the closing of the boss's ability 129: a part posed, then held for `frames`.
struct ClosingPose {
    uint8_t pose;          // 0..6
    uint8_t layer;
    uint8_t timer;         // g_battle_script_timer while it is posed
    uint8_t frames;
};
static_assert(sizeof(ClosingPose) == 4);

struct BattleScriptTable {
    uint8_t formation7_caption[16];   // game text
    uint8_t round_text_before[16];    // the round counter's texts (game text)
    uint8_t round_text_after[16];
    uint8_t learning_character;       // formation 34: the character id of the learner
    uint8_t cycle_steps[2];           // steps in use of the two cycle lists, 2..16
    uint8_t closing_pose_count;       // 1..8
    int8_t clone_offsets[4][2];       // x, z by the party's battle facing, in 1/8 cells
    uint8_t transform_colours[4][6];  // species 9..12: flash r, g, b, then the ring's rim
    uint8_t cycles[2][SCRIPT_CYCLE_STEPS][4];  // species 13, species 63: palette-cycle steps
    PartPose part_poses[PART_POSE_COUNT];
    ClosingPose closing_poses[CLOSING_POSE_COUNT];
};
static_assert(sizeof(BattleScriptTable) == 300);
static_assert(offsetof(BattleScriptTable, learning_character) == 48);
static_assert(offsetof(BattleScriptTable, clone_offsets) == 52);
static_assert(offsetof(BattleScriptTable, transform_colours) == 60);
static_assert(offsetof(BattleScriptTable, cycles) == 84);
static_assert(offsetof(BattleScriptTable, part_poses) == 212);
static_assert(offsetof(BattleScriptTable, closing_poses) == 268);

extern BattleScriptTable g_battle_script_table;
// Start-up's loader: null when loaded, else the file name.
const char* btl_load_script_table();
// The step lists sys_start_palette_cycle takes for cycle list n (0 species 13, 1 species 63):
// the same list whatever the owner's animation.
const uint8_t* const* btl_script_cycle_lists(int n);
