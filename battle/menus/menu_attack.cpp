// The attack and observe sub-menus: one target, chosen with the target cursor.
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/command_input.h"
#include "battle/menus/menu_common.h"
#include "battle/rules/battle_rules.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

namespace {

using Step = void (*)();

// Attack: any living combatant of either side, an ally too.
constexpr TargetRules k_attack_rules{true, true, true, true};
constexpr uint8_t CAPTION_ATTACK = 0;
constexpr uint8_t CAPTION_OBSERVE = 2;

// Leaves g_battle_substep2 alone: the target choice begins with its init state only if that is 0
// on entry.
void attack_caption() {
    btl_caption_fixed_text(CAPTION_ATTACK, 0);
    g_battle_substep = 1;
}

void attack_target() {
    switch (g_battle_substep2) {
    // 3 and 4 are the confirm and cancel states that menu_single_target leaves behind, acted on at
    // the next call. No help line was opened, hence false.
    case 3:
        menu_complete(ACTION_ATTACK, false);
        break;
    case 4:
        btl_menu_back_to_commands();
        break;
    default:
        menu_single_target(k_attack_rules);
        break;
    }
}

const Step k_attack_steps[] = {attack_caption, attack_target};

// Observe: a living enemy, no side change.
void observe_init() {
    // Chosen before the target cursor is switched on, so the cursor has a target from its first
    // frame.
    menu_action().target_code = menu_first_living_enemy();
    btl_caption_fixed_text(CAPTION_OBSERVE, 0);
    g_target_cursor_on = 1;
    menu_reset_repeat();
    g_battle_substep = 1;
}

void observe_target() {
    // Cancel is tested first and wins when both buttons are pressed together.
    if (menu_cancel()) {
        g_battle_substep = 3;
        return;
    }
    if (menu_confirm()) {
        g_battle_substep = 2;
        return;
    }
    uint8_t& target = menu_action().target_code;
    const uint16_t keys = menu_repeat(PAD_DIRECTIONS);
    if (keys & PAD_RIGHT)
        target = menu_step_enemy(target, 1);
    else if (keys & PAD_LEFT)
        target = menu_step_enemy(target, -1);
    else
        return;
    menu_sound(MENU_SOUND_TARGET);
}

void observe_confirm() {
    // The action kind stays ACTION_NONE, so this condition bit is what marks the member as
    // observing; the chosen enemy remains in target_code.
    menu_member().condition_word |= COND_OBSERVING;
    menu_complete(ACTION_NONE, false);
}

const Step k_observe_steps[] = {observe_init, observe_target, observe_confirm, btl_menu_back_to_commands};

}  // namespace

void btl_menu_attack() { dispatch(k_attack_steps, g_battle_substep); }
void btl_menu_observe() { dispatch(k_observe_steps, g_battle_substep); }
