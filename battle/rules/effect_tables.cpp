// The launcher table and the maps from ability numbers and item ids to launcher types.
#include "abilities/ability_effects.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/effect_start.h"

// By launcher type: data file ("MAGIC003.DAT" is file 556; empty file-table entries still
// count as loaded) and handler.
const AbilityLauncher k_ability_launchers[LAUNCHER_COUNT] = {
    {LAUNCHER_NO_FILE, btl_launcher_none},  // 0
    {554, abl_launch_001},  // 1
    {555, abl_launch_002},  // 2
    {556, abl_launch_003},  // 3
    {565, abl_launch_004},  // 4
    {568, abl_launch_005},  // 5
    {569, abl_launch_006},  // 6
    {565, abl_launch_007},  // 7
    {570, abl_launch_008},  // 8
    {562, abl_launch_009},  // 9
    {642, abl_launch_010},  // 10
    {643, abl_launch_011},  // 11
    {638, abl_launch_012},  // 12
    {629, abl_launch_013},  // 13
    {633, abl_launch_014},  // 14
    {611, abl_launch_015},  // 15
    {648, abl_launch_016},  // 16
    {599, abl_launch_017},  // 17
    {600, abl_launch_018},  // 18
    {626, abl_launch_019},  // 19
    {623, abl_launch_020},  // 20
    {620, abl_launch_021},  // 21
    {624, abl_launch_022},  // 22
    {682, abl_launch_023},  // 23
    {636, abl_launch_024},  // 24
    {637, abl_launch_025},  // 25
    {630, abl_launch_026},  // 26
    {613, abl_launch_027},  // 27
    {617, abl_launch_028},  // 28
    {619, abl_launch_029},  // 29
    {610, abl_launch_030},  // 30
    {585, abl_launch_031},  // 31
    {615, abl_launch_032},  // 32
    {571, abl_launch_033},  // 33
    {683, abl_launch_034},  // 34
    {671, abl_launch_035},  // 35
    {628, abl_launch_036},  // 36
    {627, abl_launch_037},  // 37
    {639, abl_launch_038},  // 38
    {594, abl_launch_039},  // 39
    {601, abl_launch_040},  // 40
    {583, abl_launch_041},  // 41
    {560, abl_launch_042},  // 42
    {567, abl_launch_043},  // 43
    {603, abl_launch_044},  // 44
    {604, abl_launch_045},  // 45
    {608, abl_launch_046},  // 46
    {606, abl_launch_047},  // 47
    {618, abl_launch_048},  // 48
    {621, abl_launch_049},  // 49
    {564, abl_launch_050},  // 50
    {561, abl_launch_051},  // 51
    {612, abl_launch_052},  // 52
    {568, abl_launch_053},  // 53
    {568, abl_launch_054},  // 54
    {565, abl_launch_055},  // 55
    {588, abl_launch_056},  // 56
    {632, abl_launch_057},  // 57
    {566, abl_launch_058},  // 58
    {645, abl_launch_059},  // 59
    {647, abl_launch_060},  // 60
    {580, abl_launch_061},  // 61
    {581, abl_launch_062},  // 62
    {582, abl_launch_063},  // 63
    {634, abl_launch_064},  // 64
    {589, abl_launch_065},  // 65
    {665, abl_launch_066},  // 66
    {666, abl_launch_067},  // 67
    {568, abl_launch_068},  // 68
    {631, abl_launch_069},  // 69
    {598, abl_launch_070},  // 70
    {563, abl_launch_071},  // 71
    {669, abl_launch_072},  // 72
    {646, abl_launch_073},  // 73
    {650, abl_launch_074},  // 74
    {602, abl_launch_075},  // 75
    {651, abl_launch_076},  // 76
    {597, abl_launch_077},  // 77
    {574, abl_launch_078},  // 78
    {575, abl_launch_079},  // 79
    {576, abl_launch_080},  // 80
    {577, abl_launch_081},  // 81
    {592, abl_launch_082},  // 82
    {593, abl_launch_083},  // 83
    {591, abl_launch_084},  // 84
    {614, abl_launch_085},  // 85
    {670, abl_launch_086},  // 86
    {685, abl_launch_087},  // 87
    {557, abl_launch_088},  // 88
    {674, abl_launch_089},  // 89
    {678, abl_launch_090},  // 90
    {679, abl_launch_091},  // 91
    {672, abl_launch_092},  // 92
    {673, abl_launch_093},  // 93
    {616, abl_launch_094},  // 94
    {595, abl_launch_095},  // 95
    {579, abl_launch_096},  // 96
    {681, abl_launch_097},  // 97
    {558, abl_launch_098},  // 98
    {584, abl_launch_099},  // 99
    {572, abl_launch_100},  // 100
    {663, abl_launch_101},  // 101
    {625, abl_launch_102},  // 102
    {622, abl_launch_103},  // 103
    {635, abl_launch_104},  // 104
    {554, abl_launch_105},  // 105
    {646, abl_launch_106},  // 106
    {586, abl_launch_107},  // 107
    {LAUNCHER_NO_FILE, btl_launcher_member_pose},  // 108
    {559, abl_launch_109},  // 109
    {578, abl_launch_110},  // 110
    {676, abl_launch_111},  // 111
    {590, abl_launch_112},  // 112
    {605, abl_launch_113},  // 113
    {607, abl_launch_114},  // 114
    {644, abl_launch_115},  // 115
    {677, abl_launch_116},  // 116
    {680, abl_launch_117},  // 117
    {664, abl_launch_118},  // 118
    {640, abl_launch_119},  // 119
    {675, abl_launch_120},  // 120
    {573, abl_launch_121},  // 121
    {649, abl_launch_122},  // 122
    {LAUNCHER_NO_FILE, btl_launcher_enemy_cry},  // 123
    {652, abl_launch_124},  // 124
    {653, abl_launch_125},  // 125
    {LAUNCHER_NO_FILE, btl_launcher_none},  // 126
    {654, abl_launch_127},  // 127
    {LAUNCHER_NO_FILE, btl_launcher_triple_drop},  // 128
    {659, abl_launch_129},  // 129
    {660, abl_launch_130},  // 130
    {661, abl_launch_131},  // 131
    {662, abl_launch_132},  // 132
    {690, abl_launch_133},  // 133
    {587, abl_launch_134},  // 134
    {693, abl_launch_135},  // 135
    {688, abl_launch_136},  // 136
    {691, abl_launch_137},  // 137
    {687, abl_launch_138},  // 138
    {658, abl_launch_139},  // 139
    {692, abl_launch_140},  // 140
    {656, abl_launch_141},  // 141
    {686, abl_launch_142},  // 142
    {596, abl_launch_143},  // 143
    {657, abl_launch_144},  // 144
    {655, abl_launch_145},  // 145
    {689, abl_launch_146},  // 146
    {694, abl_launch_147},  // 147
    {684, abl_launch_148},  // 148
    {667, abl_launch_149},  // 149
    {668, abl_launch_150},  // 150
};

// Category-1 battle-task types.
const BattleTaskFn k_effect_task_types[EFFECT_TYPE_COUNT] = {
    btl_nop, abl_effect_001, abl_effect_002, abl_effect_003, abl_effect_004,  // 0
    abl_effect_005, abl_effect_006, abl_effect_007, abl_effect_008, abl_effect_009,  // 5
    abl_effect_010, abl_effect_011, abl_effect_012, abl_effect_013, abl_effect_014,  // 10
    abl_effect_015, abl_effect_016, abl_effect_017, abl_effect_018, abl_effect_019,  // 15
    abl_effect_020, abl_effect_021, abl_effect_022, abl_effect_023, abl_effect_024,  // 20
    abl_effect_025, abl_effect_026, abl_effect_027, abl_effect_028, abl_effect_029,  // 25
    abl_effect_030, abl_effect_031, abl_effect_032, abl_effect_033, abl_effect_034,  // 30
    abl_effect_035, abl_effect_036, abl_effect_037, abl_effect_038, abl_effect_039,  // 35
    abl_effect_040, abl_effect_041, abl_effect_042, abl_effect_043, abl_effect_044,  // 40
    abl_effect_045, abl_effect_046, abl_effect_047, abl_effect_048, abl_effect_049,  // 45
    abl_effect_050, abl_effect_051, abl_effect_052, abl_effect_053, abl_effect_054,  // 50
    abl_effect_055, abl_effect_056, abl_effect_057, abl_effect_058, abl_effect_059,  // 55
    abl_effect_060, abl_effect_061, abl_effect_062, abl_effect_063, abl_effect_064,  // 60
    abl_effect_065, abl_effect_066, abl_effect_067, abl_effect_068, abl_effect_069,  // 65
    abl_effect_070, abl_effect_071, abl_effect_072, abl_effect_073, abl_effect_074,  // 70
    abl_effect_075, abl_effect_076, abl_effect_077, abl_effect_078, abl_effect_079,  // 75
    abl_effect_080, abl_effect_081, abl_effect_082, abl_effect_083, abl_effect_084,  // 80
    abl_effect_085, abl_effect_086, abl_effect_087, abl_effect_088, abl_effect_089,  // 85
    abl_effect_090, abl_nop, abl_effect_092, btl_effect_093, abl_effect_094,  // 90
    abl_effect_095, abl_effect_096, abl_effect_097, abl_effect_098, abl_effect_099,  // 95
    abl_effect_100, abl_effect_101, abl_effect_102, abl_effect_103, abl_effect_104,  // 100
    abl_effect_105, abl_effect_106, abl_effect_107, abl_effect_108, abl_effect_109,  // 105
};

// Category-3 battle-task types.
const BattleTaskFn k_enemy_fx_task_types[ENEMY_FX_TYPE_COUNT] = {
    btl_nop, abl_enemy_effect_001, btl_enemy_fx_2, btl_enemy_fx_3,
    btl_enemy_fx_4, btl_enemy_fx_5, btl_enemy_fx_6, btl_enemy_fx_7,
};

// Ability number -> launcher type.
static const uint8_t k_ability_launcher_map[228] = {
    0, 1, 42, 3, 88, 98, 109, 42, 42, 51, 9, 68, 71, 50, 55, 4, 58, 43, 5, 6,
    8, 33, 53, 9, 9, 9, 81, 25, 42, 100, 29, 29, 44, 45, 32, 32, 27, 27, 121, 78,
    79, 80, 81, 110, 96, 61, 62, 63, 41, 99, 31, 31, 107, 134, 56, 65, 112, 84, 82, 83,
    39, 42, 95, 143, 77, 70, 17, 18, 40, 75, 44, 45, 113, 47, 114, 46, 30, 30, 15, 52,
    27, 85, 32, 94, 32, 32, 28, 48, 29, 29, 29, 21, 49, 103, 20, 22, 102, 19, 37, 36,
    13, 26, 69, 57, 14, 64, 104, 24, 25, 12, 38, 27, 27, 10, 11, 115, 59, 73, 60, 54,
    16, 122, 74, 76, 124, 125, 127, 126, 128, 145, 141, 144, 139, 129, 130, 131, 132, 101, 118, 123,
    27, 68, 42, 66, 67, 149, 150, 27, 27, 106, 72, 86, 73, 110, 35, 98, 92, 93, 89, 120,
    105, 111, 116, 78, 42, 42, 90, 91, 117, 97, 42, 43, 23, 34, 44, 45, 113, 47, 114, 46,
    30, 30, 15, 52, 32, 94, 32, 32, 28, 48, 29, 29, 29, 21, 49, 103, 20, 22, 102, 19,
    37, 36, 13, 26, 69, 57, 14, 64, 104, 24, 25, 12, 38, 148, 27, 115, 87, 108, 142, 138,
    136, 146, 133, 137, 137, 140, 135, 147,
};

// Item id low byte -> launcher type, by item category (accessories have none).
static const uint8_t k_item_launcher_map[100] = {
    0, 44, 44, 44, 45, 113, 47, 44, 45, 46, 46, 46, 46, 46, 30, 47, 69, 26, 37, 104,
    32, 103, 102, 14, 21, 0, 0, 0, 0, 0, 0, 0, 119, 89, 0, 44, 46, 0, 0, 45,
    44, 44, 45, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 44, 44, 21, 44,
    44, 69, 45, 149, 47, 114, 44, 44, 148, 45, 44, 45, 150, 69, 36, 114, 47, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 44, 0, 0, 0, 45, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
static const uint8_t k_weapon_launcher_map[92] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 29, 0,
    0, 0, 49, 32, 37, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 21, 48, 0, 19, 44,
    30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 94, 0, 0, 0, 0, 0,
    0, 0, 57, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
static const uint8_t k_armour_launcher_map[92] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 132, 70, 0, 0,
    0, 0, 0, 0, 0, 0, 1, 3, 0, 0, 0, 0,
};

uint8_t btl_ability_launcher(uint16_t ability) {
    return ability < sizeof k_ability_launcher_map ? k_ability_launcher_map[ability] : 0;
}

// A category without a table (accessories, and 4 and above) or an id past its table gives
// launcher 0, as "no entry" does.
uint8_t btl_item_launcher(uint16_t item) {
    unsigned id = item & 0xFF;
    switch (item >> 8) {
    case 0: return id < sizeof k_item_launcher_map ? k_item_launcher_map[id] : 0;
    case 1: return id < sizeof k_weapon_launcher_map ? k_weapon_launcher_map[id] : 0;
    case 2: return id < sizeof k_armour_launcher_map ? k_armour_launcher_map[id] : 0;
    default: return 0;
    }
}
