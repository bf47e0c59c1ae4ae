// The launcher table and the maps from ability numbers and item ids to launcher types.
#include "abilities/ability_effects.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/effect_start.h"

// By launcher type: data file ("MAGIC003.DAT" is file 556; empty file-table entries still
// count as loaded) and handler. An ability module's handler is named after the module's main
// ability, not the row: rows of one module share it (88, 92, 93, 98-100 and 129-132 all run
// abl_launch_004); abl_launch_l002 (row 2) and abl_launch_l119 (row 119) carry an l to stay
// apart from abl_launch_002 (row 42) and abl_launch_119 (row 54).
#define LAUNCHER_ROW(file, handler) {file, handler, #handler}
// A launcher type is a position in this table, and the number after each row only repeats that
// position. A row put in or taken out in the middle would shift the type of every later row and
// break the maps below, which store these positions. The array size is fixed: one row too many
// does not compile, but one too few leaves a zeroed last row whose null handler btl_run_launcher
// would call. The macro also turns the handler's name into the row's text, so renaming a handler
// changes that text as well.
const AbilityLauncher k_ability_launchers[LAUNCHER_COUNT] = {
    LAUNCHER_ROW(LAUNCHER_NO_FILE, btl_launcher_none),  // 0
    LAUNCHER_ROW(554, abl_launch_001),  // 1
    LAUNCHER_ROW(555, abl_launch_l002),  // 2
    LAUNCHER_ROW(556, abl_launch_003),  // 3
    LAUNCHER_ROW(565, abl_launch_015),  // 4
    LAUNCHER_ROW(568, abl_launch_018),  // 5
    LAUNCHER_ROW(569, abl_launch_019),  // 6
    LAUNCHER_ROW(565, abl_launch_016),  // 7
    LAUNCHER_ROW(570, abl_launch_020),  // 8
    LAUNCHER_ROW(562, abl_launch_010),  // 9
    LAUNCHER_ROW(642, abl_launch_113),  // 10
    LAUNCHER_ROW(643, abl_launch_114),  // 11
    LAUNCHER_ROW(638, abl_launch_109),  // 12
    LAUNCHER_ROW(629, abl_launch_100),  // 13
    LAUNCHER_ROW(633, abl_launch_104),  // 14
    LAUNCHER_ROW(611, abl_launch_078),  // 15
    LAUNCHER_ROW(648, abl_launch_120),  // 16
    LAUNCHER_ROW(599, abl_launch_066),  // 17
    LAUNCHER_ROW(600, abl_launch_067),  // 18
    LAUNCHER_ROW(626, abl_launch_097),  // 19
    LAUNCHER_ROW(623, abl_launch_094),  // 20
    LAUNCHER_ROW(620, abl_launch_091),  // 21
    LAUNCHER_ROW(624, abl_launch_095),  // 22
    LAUNCHER_ROW(682, abl_launch_172),  // 23
    LAUNCHER_ROW(636, abl_launch_107),  // 24
    LAUNCHER_ROW(637, abl_launch_027),  // 25
    LAUNCHER_ROW(630, abl_launch_101),  // 26
    LAUNCHER_ROW(613, abl_launch_036),  // 27
    LAUNCHER_ROW(617, abl_launch_086),  // 28
    LAUNCHER_ROW(619, abl_launch_030),  // 29
    LAUNCHER_ROW(610, abl_launch_076),  // 30
    LAUNCHER_ROW(585, abl_launch_050),  // 31
    LAUNCHER_ROW(615, abl_launch_034),  // 32
    LAUNCHER_ROW(571, abl_launch_021),  // 33
    LAUNCHER_ROW(683, abl_launch_173),  // 34
    LAUNCHER_ROW(671, abl_launch_154),  // 35
    LAUNCHER_ROW(628, abl_launch_099),  // 36
    LAUNCHER_ROW(627, abl_launch_098),  // 37
    LAUNCHER_ROW(639, abl_launch_110),  // 38
    LAUNCHER_ROW(594, abl_launch_060),  // 39
    LAUNCHER_ROW(601, abl_launch_068),  // 40
    LAUNCHER_ROW(583, abl_launch_048),  // 41
    LAUNCHER_ROW(560, abl_launch_002),  // 42
    LAUNCHER_ROW(567, abl_launch_017),  // 43
    LAUNCHER_ROW(603, abl_launch_032),  // 44
    LAUNCHER_ROW(604, abl_launch_033),  // 45
    LAUNCHER_ROW(608, abl_launch_075),  // 46
    LAUNCHER_ROW(606, abl_launch_073),  // 47
    LAUNCHER_ROW(618, abl_launch_087),  // 48
    LAUNCHER_ROW(621, abl_launch_092),  // 49
    LAUNCHER_ROW(564, abl_launch_013),  // 50
    LAUNCHER_ROW(561, abl_launch_009),  // 51
    LAUNCHER_ROW(612, abl_launch_079),  // 52
    LAUNCHER_ROW(568, abl_launch_022),  // 53
    LAUNCHER_ROW(568, abl_launch_119),  // 54
    LAUNCHER_ROW(565, abl_launch_014),  // 55
    LAUNCHER_ROW(588, abl_launch_054),  // 56
    LAUNCHER_ROW(632, abl_launch_103),  // 57
    LAUNCHER_ROW(566, abl_launch_016),  // 58
    LAUNCHER_ROW(645, abl_launch_116),  // 59
    LAUNCHER_ROW(647, abl_launch_118),  // 60
    LAUNCHER_ROW(580, abl_launch_045),  // 61
    LAUNCHER_ROW(581, abl_launch_046),  // 62
    LAUNCHER_ROW(582, abl_launch_046),  // 63
    LAUNCHER_ROW(634, abl_launch_105),  // 64
    LAUNCHER_ROW(589, abl_launch_055),  // 65
    LAUNCHER_ROW(665, abl_launch_143),  // 66
    LAUNCHER_ROW(666, abl_launch_144),  // 67
    LAUNCHER_ROW(568, abl_launch_011),  // 68
    LAUNCHER_ROW(631, abl_launch_102),  // 69
    LAUNCHER_ROW(598, abl_launch_065),  // 70
    LAUNCHER_ROW(563, abl_launch_012),  // 71
    LAUNCHER_ROW(669, abl_launch_150),  // 72
    LAUNCHER_ROW(646, abl_launch_117),  // 73
    LAUNCHER_ROW(650, abl_launch_122),  // 74
    LAUNCHER_ROW(602, abl_launch_069),  // 75
    LAUNCHER_ROW(651, abl_launch_123),  // 76
    LAUNCHER_ROW(597, abl_launch_064),  // 77
    LAUNCHER_ROW(574, abl_launch_039),  // 78
    LAUNCHER_ROW(575, abl_launch_040),  // 79
    LAUNCHER_ROW(576, abl_launch_041),  // 80
    LAUNCHER_ROW(577, abl_launch_026),  // 81
    LAUNCHER_ROW(592, abl_launch_058),  // 82
    LAUNCHER_ROW(593, abl_launch_059),  // 83
    LAUNCHER_ROW(591, abl_launch_057),  // 84
    LAUNCHER_ROW(614, abl_launch_081),  // 85
    LAUNCHER_ROW(670, abl_launch_151),  // 86
    LAUNCHER_ROW(685, abl_launch_216),  // 87
    LAUNCHER_ROW(557, abl_launch_004),  // 88
    LAUNCHER_ROW(674, abl_launch_158),  // 89
    LAUNCHER_ROW(678, abl_launch_166),  // 90
    LAUNCHER_ROW(679, abl_launch_167),  // 91
    LAUNCHER_ROW(672, abl_launch_004),  // 92
    LAUNCHER_ROW(673, abl_launch_004),  // 93
    LAUNCHER_ROW(616, abl_launch_083),  // 94
    LAUNCHER_ROW(595, abl_launch_062),  // 95
    LAUNCHER_ROW(579, abl_launch_044),  // 96
    LAUNCHER_ROW(681, abl_launch_169),  // 97
    LAUNCHER_ROW(558, abl_launch_004),  // 98
    LAUNCHER_ROW(584, abl_launch_004),  // 99
    LAUNCHER_ROW(572, abl_launch_004),  // 100
    LAUNCHER_ROW(663, abl_launch_137),  // 101
    LAUNCHER_ROW(625, abl_launch_096),  // 102
    LAUNCHER_ROW(622, abl_launch_093),  // 103
    LAUNCHER_ROW(635, abl_launch_106),  // 104
    LAUNCHER_ROW(554, abl_launch_160),  // 105
    LAUNCHER_ROW(646, abl_launch_149),  // 106
    LAUNCHER_ROW(586, abl_launch_052),  // 107
    LAUNCHER_ROW(LAUNCHER_NO_FILE, btl_launcher_member_pose),  // 108
    LAUNCHER_ROW(559, abl_launch_006),  // 109
    LAUNCHER_ROW(578, abl_launch_043),  // 110
    LAUNCHER_ROW(676, abl_launch_161),  // 111
    LAUNCHER_ROW(590, abl_launch_056),  // 112
    LAUNCHER_ROW(605, abl_launch_072),  // 113
    LAUNCHER_ROW(607, abl_launch_074),  // 114
    LAUNCHER_ROW(644, abl_launch_115),  // 115
    LAUNCHER_ROW(677, abl_launch_162),  // 116
    LAUNCHER_ROW(680, abl_launch_168),  // 117
    LAUNCHER_ROW(664, abl_launch_138),  // 118
    LAUNCHER_ROW(640, abl_launch_l119),  // 119
    LAUNCHER_ROW(675, abl_launch_159),  // 120
    LAUNCHER_ROW(573, abl_launch_038),  // 121
    LAUNCHER_ROW(649, abl_launch_121),  // 122
    LAUNCHER_ROW(LAUNCHER_NO_FILE, btl_launcher_enemy_cry),  // 123
    LAUNCHER_ROW(652, abl_launch_124),  // 124
    LAUNCHER_ROW(653, abl_launch_125),  // 125
    LAUNCHER_ROW(LAUNCHER_NO_FILE, btl_launcher_none),  // 126
    LAUNCHER_ROW(654, abl_launch_126),  // 127
    LAUNCHER_ROW(LAUNCHER_NO_FILE, btl_launcher_triple_drop),  // 128
    LAUNCHER_ROW(659, abl_launch_004),  // 129
    LAUNCHER_ROW(660, abl_launch_004),  // 130
    LAUNCHER_ROW(661, abl_launch_004),  // 131
    LAUNCHER_ROW(662, abl_launch_004),  // 132
    LAUNCHER_ROW(690, abl_launch_222),  // 133
    LAUNCHER_ROW(587, abl_launch_053),  // 134
    LAUNCHER_ROW(693, abl_launch_226),  // 135
    LAUNCHER_ROW(688, abl_launch_220),  // 136
    LAUNCHER_ROW(691, abl_launch_223),  // 137
    LAUNCHER_ROW(687, abl_launch_219),  // 138
    LAUNCHER_ROW(658, abl_launch_132),  // 139
    LAUNCHER_ROW(692, abl_launch_225),  // 140
    LAUNCHER_ROW(656, abl_launch_130),  // 141
    LAUNCHER_ROW(686, abl_launch_218),  // 142
    LAUNCHER_ROW(596, abl_launch_063),  // 143
    LAUNCHER_ROW(657, abl_launch_131),  // 144
    LAUNCHER_ROW(655, abl_launch_129),  // 145
    LAUNCHER_ROW(689, abl_launch_220),  // 146
    LAUNCHER_ROW(694, abl_launch_226),  // 147
    LAUNCHER_ROW(684, abl_launch_213),  // 148
    LAUNCHER_ROW(667, abl_launch_145),  // 149
    LAUNCHER_ROW(668, abl_launch_146),  // 150
};
#undef LAUNCHER_ROW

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
// Indexed by the low byte of a weapon's item id, the same number that follows category 1 in the
// full id. Item 0x0116 is weapon 22, which gives type 49, and row 49 loads file 621 and runs
// abl_launch_092. Most entries are 0, meaning that the weapon has no effect of its own when used
// as an item. The position is the key, so a new weapon is added at the end or by changing its own
// entry, never by inserting one. Each value must stay below LAUNCHER_COUNT, because the preload
// falls back to row 0 for a larger one and btl_run_launcher does nothing with it.
static const uint8_t k_weapon_launcher_map[92] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 29, 0,
    0, 0, 49, 32, 37, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 21, 48, 0, 19, 44,
    30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 94, 0, 0, 0, 0, 0,
    0, 0, 57, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// Indexed like the weapon map, but for category 2. Only seven entries are set: 17, 27, 64, 76, 77,
// 86 and 87. Item 0x024C is armour 76 and gives type 132, so it loads file 662 and runs
// abl_launch_004, the handler that several ability types also use. Types are shared freely between
// the maps: armour 17 and weapon 11 both give 32, so a change to row 32 of the launcher table
// shows in both, and in the abilities and the ordinary items that map to it.
static const uint8_t k_armour_launcher_map[92] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 132, 70, 0, 0,
    0, 0, 0, 0, 0, 0, 1, 3, 0, 0, 0, 0,
};

// Several abilities may share one type, and several types may share a file or a handler, so
// neither of those tells which ability is running. Abilities 2, 7 and 8 all give type 42. Rows 4,
// 7 and 55 load the same file 565 with three different handlers, while rows 7 and 58 run the same
// handler with files 565 and 566. A handler that has to tell its cases apart needs the ability
// number, which btl_start_ability_effect stores in g_ability_current before it asks for the type
// here.
uint8_t btl_ability_launcher(uint16_t ability) {
    // The entries are single bytes, so sizeof is also the number of entries; with a wider entry
    // type the bound would let reads run past the end. The last valid number is 227, which gives
    // 147, while 228 to 255 can still arrive from the byte-sized callers and give 0. Type 0 is a
    // real launcher that only waits and finishes, so the action loop still gets its end.
    return ability < sizeof k_ability_launcher_map ? k_ability_launcher_map[ability] : 0;
}

// A category without a table (accessories, and 4 and above) or an id past its table gives
// launcher 0, as "no entry" does.
uint8_t btl_item_launcher(uint16_t item) {
    // An item id packs the category in the high byte and the index within that category in the low
    // byte. Item 0x0127 splits into category 1 and index 39, which gives type 44. The index alone
    // says nothing: 39 gives 45 as an ordinary item, 44 as a weapon and 0 as armour.
    unsigned id = item & 0xFF;
    // The argument is unsigned and 16 bits wide, so the shift gives 0 to 255 and no sign can leak
    // in.
    switch (item >> 8) {
    // Ordinary items have ids without a category, so item 14 is simply 14 and gives type 30. The
    // table has 100 entries, so 100 to 255 fall outside it. Many ids inside it are 0 as well, and
    // the caller cannot tell the two cases apart, nor does it need to.
    case 0: return id < sizeof k_item_launcher_map ? k_item_launcher_map[id] : 0;
    // The size test uses this table's own length, 92, which is shorter than the item table: index
    // 95 passes the bound above but not this one.
    case 1: return id < sizeof k_weapon_launcher_map ? k_weapon_launcher_map[id] : 0;
    // Each case must name its own table in both the test and the read. The armour and weapon
    // tables have equal lengths today, so a mix-up between them would pass the bound and quietly
    // return the wrong type.
    case 2: return id < sizeof k_armour_launcher_map ? k_armour_launcher_map[id] : 0;
    // An item from such a category can still be started: its launcher waits and then finishes like
    // that of an item with a 0 entry.
    default: return 0;
    }
}
