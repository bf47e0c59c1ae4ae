/*
 * Looks up a teacher's constant data by number, decides whether that teacher has anything left to
 * give, and hands out the one-off rewards. Nothing is stored here about progress: a reward counts
 * as given when its formation bit or global flag is set, and a lesson counts as learnt when the
 * ability turns up in the lists being searched. menu_give_teacher_reward therefore writes the very
 * state that menu_teacher_reward_given reads, and menu_teacher_complete relies on that for the
 * rewarding teachers.
 */
#include "menus/apprentice/teachers.h"

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"

// Fills the unused places of a row. The completeness check skips a pair by its ability byte alone,
// so the 99 plays no part there.
#define NO {99, TEACHER_NO_ABILITY}
#define REWARD {{{5, 170}, {8, 39}, {12, 3}, NO, NO, NO}}  // rows the rewarding teachers hold unused

// The index is the teacher number, so rows must keep their order. Row 3, for example, starts from
// message 128, teaches ability 166 at two levels gained, 173 at three and 216 at four, and ends in
// mode 3.
const TeacherRow g_teachers[TEACHER_COUNT] = {
    {64, {{{2, 170}, {5, 39}, {8, 3}, {10, 20}, NO, NO}}, {2, -2, 2, 1, 0, -3}, TEACHER_NO_END_MODE},           // 0
    {0, {{{1, 196}, {4, 163}, {6, 172}, {8, 203}, NO, NO}}, {0, 1, -1, -1, 0, 2}, TEACHER_NO_END_MODE},         // 1
    {32, {{{2, 58}, {5, 36}, {8, 185}, NO, NO, NO}}, {-1, 1, -2, 1, 0, 2}, TEACHER_NO_END_MODE},               // 2
    {128, {{{2, 166}, {3, 173}, {4, 216}, NO, NO, NO}}, {-1, -2, 1, 0, 1, 0}, 3},                               // 3
    {128, {{{2, 15}, {4, 26}, {6, 153}, NO, NO, NO}}, {4, 0, 1, 3, -3, -3}, TEACHER_NO_END_MODE},              // 4
    {0, {{{1, 10}, {2, 164}, {3, 165}, NO, NO, NO}}, {0, 0, 0, 0, 0, 0}, 3},                                    // 5
    {0, {{{2, 140}, {5, 41}, {8, 63}, NO, NO, NO}}, {4, 3, -1, -1, -1, -1}, TEACHER_NO_END_MODE},              // 6
    {144, {{{2, 179}, {5, 207}, {8, 169}, NO, NO, NO}}, {0, 1, -2, 0, 0, 1}, TEACHER_NO_END_MODE},             // 7
    {0, {{{2, 188}, {4, 6}, {6, 40}, NO, NO, NO}}, {0, 4, -2, -2, 0, 4}, TEACHER_NO_END_MODE},                 // 8
    {43, {{{2, 195}, {5, 198}, {8, 201}, {11, 206}, {15, 62}, NO}}, {-3, 3, 1, -3, 1, 3}, 6},                   // 9
    {96, {{{2, 154}, {4, 157}, NO, NO, NO, NO}}, {2, -2, 2, 1, -1, -1}, TEACHER_NO_END_MODE},                  // 10
    {92, REWARD, {0, 0, 1, 0, 0, 0}, TEACHER_NO_END_MODE},                                                      // 11
    {112, REWARD, {0, 0, 0, 1, 0, 0}, TEACHER_NO_END_MODE},                                                     // 12
    {132, REWARD, {0, 0, 0, 0, 0, 1}, TEACHER_NO_END_MODE},                                                     // 13
    {152, REWARD, {1, 0, 0, 0, 0, 0}, TEACHER_NO_END_MODE},                                                     // 14
    {80, {{{3, 42}, {5, 156}, {7, 43}, {9, 19}, NO, NO}}, {-6, -6, 2, 2, 1, 2}, TEACHER_NO_END_MODE},          // 15
    {3, {{{2, 158}, {5, 171}, {8, 38}, NO, NO, NO}}, {-1, 0, -1, -1, 2, 0}, TEACHER_NO_END_MODE},              // 16
};

#undef REWARD
#undef NO

// Tested as a range, so the rewarding teachers must stay next to each other in the table.
constexpr uint8_t FIRST_REWARDING = 11, LAST_REWARDING = 14;
constexpr uint8_t TEACHER_OF_THE_ACCESSORY = 12;
constexpr int CATEGORY_ACCESSORIES = 3;
constexpr uint8_t REWARD_ACCESSORY = 22;
constexpr uint8_t FLAG_ACCESSORY_GIVEN = 108;
constexpr int TAUGHT_RECORDS = 7;  // the ability lists of records 0..6 count

// The formation cell of teachers 11, 13 and 14.
static int reward_cell(uint8_t t) { return t == 11 ? 3 : t == 13 ? 4 : 5; }

// Numbers from 17 up, TEACHER_NONE included, give null, so callers must test the result.
const TeacherRow* menu_teacher(uint8_t t) { return t < TEACHER_COUNT ? &g_teachers[t] : nullptr; }

bool menu_teacher_rewards(uint8_t t) { return t >= FIRST_REWARDING && t <= LAST_REWARDING; }

bool menu_teacher_reward_given(uint8_t t) {
    if (!menu_teacher_rewards(t)) return false;
    if (t == TEACHER_OF_THE_ACCESSORY) return sys_test_flag(g_global_flags, FLAG_ACCESSORY_GIVEN) != 0;
    // Teacher 13 uses cell 4, so its reward counts as given once bit 0x10 of the mask is set.
    return ((g_formation_mask >> reward_cell(t)) & 1) != 0;
}

// Does not look whether the reward was given before: a repeat is harmless for a formation bit, but
// for teacher 12 it adds another accessory, so test menu_teacher_reward_given first.
bool menu_give_teacher_reward(uint8_t t) {
    if (!menu_teacher_rewards(t)) return false;
    if (t != TEACHER_OF_THE_ACCESSORY) {
        g_formation_mask = static_cast<uint8_t>(g_formation_mask | (1 << reward_cell(t)));
        return true;
    }
    // The flag follows only a successful add; set earlier, it would mark the reward as given
    // although the inventory had refused it.
    if (!sys_add_item(CATEGORY_ACCESSORIES, REWARD_ACCESSORY, 1)) return false;
    sys_set_flag(g_global_flags, FLAG_ACCESSORY_GIVEN);
    return true;
}

static bool ability_known(uint8_t ability) {
    for (int r = 0; r < TAUGHT_RECORDS; ++r)
        for (const auto& list : g_character_records[r].abilities)
            for (uint8_t id : list)
                if (id == ability) return true;
    for (uint8_t id : g_note_list)
        if (id == ability) return true;
    return false;
}

bool menu_teacher_complete(uint8_t t) {
    const TeacherRow* row = menu_teacher(t);
    if (!row) return false;
    // Must come before the pair loop, because the rewarding rows hold real ability numbers (170,
    // 39, 3) that would otherwise be searched for.
    if (menu_teacher_rewards(t)) return menu_teacher_reward_given(t);
    // Levels gained are ignored here. Teacher 10 is complete once both 154 and 157 are known; its
    // four filler pairs are skipped.
    for (const TeacherSkillPair& p : row->skills.pairs)
        if (p.ability != TEACHER_NO_ABILITY && !ability_known(p.ability)) return false;
    return true;
}
