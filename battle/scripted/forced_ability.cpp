// Formations 1 and 4 to 7: once party member 0 has been countered it may not use items or
// observe, and its next action is ability 120 on all enemies, which leaves them at 1 HP (or, in
// formation 7, ends the battle a second later with a caption).
#include <cstring>

#include "battle/actors/enemy_records.h"
#include "battle/display/captions.h"
#include "battle/rules/battle_rules.h"
#include "battle/scripted/script_tables.h"
#include "battle/scripted/scripted.h"
#include "core/ui/menu_windows.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"

namespace {

// Steers party member 0 through numbered points of the battle flow. Point 0 notes the counter in
// g_battle_script_work, point 5 replaces the chosen action and point 1 prepares its effect. In
// formation 7 point 1 starts a caption and a timer instead, and point 2 holds the battle until
// that timer runs out.
constexpr uint8_t FORCED_ABILITY = 120;
constexpr uint32_t NO_ITEMS_OR_OBSERVE = 0x2;
constexpr uint8_t WORK_COUNTERED = 0x1;
constexpr uint8_t OVER_SCRIPTED = 0x04;
constexpr uint8_t ENDING_FRAMES = 60;

PartyActor& member_0() { return g_party_actors[0]; }

void end_with_caption() {
    PartyActor& m = member_0();
    g_battle_over |= OVER_SCRIPTED;
    m.flag_word &= ~NO_ITEMS_OR_OBSERVE;
    // The table's caption is copied at its full size and the zero is added behind it, so
    // g_caption_text needs at least one byte more than the table entry.
    std::memcpy(g_caption_text, g_battle_script_table.formation7_caption, sizeof g_battle_script_table.formation7_caption);
    g_caption_text[sizeof g_battle_script_table.formation7_caption] = 0;
    btl_open_caption(1, 0, 0, 30, g_caption_text);
    g_menu_windows[4].sub_state = 1;
    ObjectHead* saved = g_current_object;
    g_current_object = &m.head;
    fld_set_animation(0x2C);
    g_current_object = saved;
    g_battle_phase = 4;
    g_battle_subphase = 2;
    g_battle_timer = ENDING_FRAMES;
}

}  // namespace

uint8_t btl_forced_ability_hook(uint8_t point) {
    PartyActor& m = member_0();
    switch (point) {
    case 6:
        // The lock goes on here whether or not the counter has happened. It comes off at point 1,
        // at point 3 or in end_with_caption.
        m.flag_word |= NO_ITEMS_OR_OBSERVE;
        break;
    case 0:
        if ((g_battle_flags & BF_COUNTER) && g_battle_target == 0) g_battle_script_work |= WORK_COUNTERED;
        break;
    case 5:
        if (!(g_battle_script_work & WORK_COUNTERED)) break;
        // The action is written both to the member's own state and to the globals of the current
        // action, so the two agree. Point 1 later checks both for the forced ability.
        m.state.action.kind = ACTION_ABILITY;
        m.state.action.argument = FORCED_ABILITY;
        m.state.action.target_code = TARGET_ENEMIES;
        g_action_kind = ACTION_ABILITY;
        g_battle_target = TARGET_ENEMIES;
        break;
    case 1:
        if (g_action_actor != 0 || g_action_kind != ACTION_ABILITY || m.state.action.argument != FORCED_ABILITY) break;
        if (g_battle_formation == 7) {
            end_with_caption();
            break;
        }
        for (int slot = 0; slot < 2; slot++) {
            EnemyCombatant& e = g_enemy_combatants[slot];
            e.hp = e.stats.max_hp = 1;  // the ability then defeats them
        }
        m.flag_word &= ~NO_ITEMS_OR_OBSERVE;
        break;
    case 3:
        // Member 0 at 0 HP loses the lock in formations 4 to 7, but not in formation 1.
        if (g_battle_formation >= 4 && m.character.hp == 0) m.flag_word &= ~NO_ITEMS_OR_OBSERVE;
        break;
    case 2:
        if (g_battle_formation != 7 || !(g_battle_over & OVER_SCRIPTED)) break;
        if (g_battle_timer > 0) g_battle_timer--;
        // Returning 255 marks the wait. From 60, the first 59 calls return 255 and the 60th
        // reaches 0 and falls through to return 0.
        if (g_battle_timer > 0) return 255;
        break;
    default:
        break;
    }
    return 0;
}
