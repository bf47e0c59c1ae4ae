// The game-rule modules: the target information panel (ability 60), the battle-situation score
// (68), the steals (65, 216), the serpent (66), the wave band (67), the target flares (213) and
// the ring wave (218), and what they share: the element order of the weakness icons and tiles and
// the steal roll.
#pragma once

#include <cstdint>

struct EnemyCombatant;

// The panel's texts that come from data (TABLES\INFOTEXT.TBL, 16-byte game texts): the two
// headings, the money unit and the six one-glyph element icons.
constexpr const char* INFO_TEXT_TABLE_FILE = "TABLES\\INFOTEXT.TBL";
constexpr int INFO_TEXT_SIZE = 16;
constexpr int INFO_ICON_COUNT = 6;
enum : uint8_t {
    INFO_TEXT_HEADING_UPPER = 0,
    INFO_TEXT_HEADING_LOWER = 1,
    INFO_TEXT_MONEY_UNIT = 2,
    INFO_TEXT_ICONS = 3,  // 3..8
    INFO_TEXT_COUNT = INFO_TEXT_ICONS + INFO_ICON_COUNT,
};
// Each with a terminator after its 16 bytes.
extern uint8_t g_info_heading_upper[INFO_TEXT_SIZE + 1];
extern uint8_t g_info_heading_lower[INFO_TEXT_SIZE + 1];
extern uint8_t g_text_money_unit[INFO_TEXT_SIZE + 1];
extern uint8_t g_info_icon_glyphs[INFO_ICON_COUNT][INFO_TEXT_SIZE + 1];
// Null, or the table's file name when it is missing or damaged.
const char* abl_load_info_text_table();

// Weakness by element icon or tile i (0..5): the resistance byte read and the highest level that
// still counts as weak. Elements 3 and 4 read bytes 4 and 3.
struct AblWeakness {
    uint8_t resistance;
    uint8_t threshold;
};
extern const AblWeakness k_abl_weaknesses[INFO_ICON_COUNT];
bool abl_enemy_weak_to(const EnemyCombatant& enemy, int element);

// Ability 60's helpers, on the launcher (g_current_object), g_battle_target and g_action_actor.
void abl_info_roll_item_reveal();
bool abl_info_kind_known();
void abl_info_mark_kind_known();
void abl_info_draw_enemy_panel();
void abl_info_draw_member_panel();
void abl_info_draw_item_name(uint8_t id, uint8_t category, uint16_t y);
void abl_info_draw_weakness_icons(int16_t x, int16_t y);

// Ability 68: the situation score of the battle as it stands (clamped at 100, may be negative),
// the system text it gives and the weakness mask of the live enemies.
int abl_situation_score();
uint16_t abl_situation_message(int score);
uint8_t abl_situation_weakness_mask();
void abl_situation_draw_tiles();
void abl_effect_028_draw_icon();

// The steal of abilities 65 and 216: g_action_actor takes the first item slot of the enemy
// g_battle_target. Answers the system text of the outcome (56 taken, 57 failed or no room, 58
// nothing to steal) and, on success, the item code taken (category in the high byte). Only a
// success changes anything: sys_add_item takes the item and the enemy's item and steal class are
// cleared. A target that is no single enemy (or, with `party_actor_only`, an actor that is no
// party member) has nothing to steal.
struct AblStealOutcome {
    uint8_t text;
    uint16_t item;
};
constexpr uint8_t ABL_STEAL_TAKEN = 56;
constexpr uint8_t ABL_STEAL_FAILED = 57;
constexpr uint8_t ABL_STEAL_NOTHING = 58;
constexpr int ABL_STEAL_CLASSES = 11;
extern const int8_t g_steal_class_factor[ABL_STEAL_CLASSES];
// The factor of an agility difference: 4 below -50 up to 12 from 49.
int abl_steal_agility_factor(int d);
AblStealOutcome abl_steal_attempt(bool party_actor_only);

// Ability 213's private sprites (run by its launcher, owned by the flares).
struct BattleTask;
constexpr int ABL_213_POOL_COUNT = 64;
extern BattleTask g_abl_pool_213[ABL_213_POOL_COUNT];
// Ability 218: by enemy slot, 255 once the wave has thrown the enemy into its hit reaction.
extern uint8_t g_abl_218_hit[8];
// True when the enemy lies within the current task's wave radius (timer x 16, 1/128-cell units).
bool abl_in_wave_radius(const EnemyCombatant* enemy);
void abl_ground_wave_draw();
