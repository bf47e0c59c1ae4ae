/*
 * Takes a battle from its first frame to the first command prompt. Sub-phase 0 resets the shared
 * battle state, sets up the enemies and prepares the party in a single call; sub-phase 1 then
 * opens the windows in steps, one step per call at most. Both levels are dispatch tables indexed
 * by g_battle_subphase and g_battle_step, so a routine moves the battle on by changing the index
 * its table reads, and waits by leaving it alone. The last step hands over to command input, or to
 * the battle end when the battle is already over.
 */
#include <cstring>

#include "battle/display/captions.h"
#include "battle/display/battle_windows.h"
#include "core/ui/message_window.h"
#include "battle/flow/battle_flow.h"
#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_setup.h"
#include "battle/menus/dragon_menu.h"
#include "core/data/area_state.h"
#include "core/data/data_files.h"
#include "core/party/item_use.h"
#include "core/ui/menu_windows.h"
#include "core/media/palettes.h"
#include "field/map/map.h"
#include "field/objects/sprite_layer.h"
#include "field/story_names.h"
#include "field/party/party_actor.h"

using BattleRoutine = void (*)();

// Answers 0 rather than FLOW_HOOK_STAY, so a battle without its own flow hook is not held in a
// step.
static uint8_t flow_hook_none(uint8_t) { return 0; }

constexpr uint8_t OVER_VICTORY = 0x02;

static bool any_living_enemy() {
    for (int id = PARTY_COMBATANTS; id < COMBATANT_COUNT; id++)
        if (!btl_combatant_is_out(id)) return true;
    return false;
}

static const BattleRoutine k_start_subphases[] = {
    btl_battle_init,  // 0
    btl_phase_intro,  // 1
};

void btl_phase_start() { dispatch(k_start_subphases, g_battle_subphase); }

// Restores the battle's colour rows from the backup the data files delivered.
static void restore_battle_colours() {
    // Copies one block of 16 colours, columns 240 to 255 of row 15; the rest of that row is left
    // as it is.
    std::memcpy(&g_clut_image[15][240], &g_clut_backup[15][240], 16 * sizeof(uint16_t));
    g_clut_dirty = 1;
    sys_restore_clut_row(26);
    sys_restore_clut_row(27);
}

void btl_battle_init() {
    btl_clear_captions();
    g_party_living = 0;
    // The count stops at PARTY_ACTOR_COUNT even if g_battle_party_count is larger.
    for (int i = 0; i < g_battle_party_count && i < PARTY_ACTOR_COUNT; i++)
        if (!btl_combatant_is_out(i)) g_party_living++;

    g_input_actor = &g_party_actors[0].head;
    g_input_action = &g_party_actors[0].state.action;
    g_battle_timer = 0;
    g_command_last_dir = 0;
    g_battle_reward_counter = 0;
    g_command_cursor = 0;
    g_battle_flags = 0;
    g_battle_over = 0;
    g_battle_exp_total = 0;
    g_battle_money_total = 0;
    g_flee_attempts = 0;
    g_battle_script_work = 0;
    g_battle_script_timer = 0;
    g_extra_round = 0;
    g_damage_work = 0;
    g_drop_count = 0;
    g_battle_busy = 0;
    g_linked_actor = g_linked_target = 0;
    g_exclusive_rounds = 0;
    g_condition_switch = 0;
    g_dragon_form = 0;
    g_dragon_members = 0;
    g_view_vertical_step = 0;
    g_command_icon_size[0] = 8;
    g_battle_round = 1;
    // Hooks left by an earlier battle, or never set, must not be called: a scripted battle's
    // set-up installs its own in btl_setup_enemies below.
    g_battle_hooks = BattleHooks{btl_nop, btl_nop, flow_hook_none};

    btl_setup_enemies();
    // A battle that sets up no living foe (a story battle whose enemies' field actors are
    // missing, say) is won before it starts: nothing could end it later.
    if (!any_living_enemy()) g_battle_over |= OVER_VICTORY;
    // The pool is emptied before the icons are spawned; the other way round, the clear would free
    // every slot, whatever had just been put in it.
    btl_tasks_clear();
    btl_spawn_status_icons();

    for (PartyActor& p : g_party_actors) {
        if (!(p.head.flags & OBJ_ACTIVE)) continue;
        CharacterRecord& c = p.character;
        // btl_apply_formation below works between two copies: base takes the current stats here,
        // and current is overwritten from base afterwards. Only what the formation changes in base
        // therefore lasts; a change to current would be lost.
        c.base = c.current;
        // The quarter is rounded down: with a maximum of 103 HP it is 25, so 24 HP sets the bit
        // and 25 HP clears it.
        if (c.hp < c.current.max_hp / 4)
            c.status |= STATUS_LOW_HP;
        else
            c.status &= static_cast<uint16_t>(~STATUS_LOW_HP);
        p.condition_word = 0;
        p.flag_word = 0;
        p.state.action.kind = 0;
        p.state.action.recovery_counter = 0;
        p.round_counter_1 = p.round_counter_2 = 0;
        p.first_boost = p.second_boost = 0;
        p.saved_animation_position = 0;
    }
    btl_apply_formation();
    for (PartyActor& p : g_party_actors)
        if (p.head.flags & OBJ_ACTIVE) p.character.current = p.character.base;

    restore_battle_colours();

    // The palette routine takes no argument and works on g_current_object, so the pointer is
    // borrowed for each combatant and put back afterwards.
    ObjectHead* saved = g_current_object;
    for (PartyActor& p : g_party_actors) {
        if (!(p.head.flags & OBJ_ACTIVE)) continue;
        g_current_object = &p.head;
        sys_set_object_palette_semitransparent();
    }
    if (g_battle_formation != 37) {
        for (int id = 3; id < COMBATANT_COUNT; id++) {
            if (btl_combatant_is_out(id)) continue;
            g_current_object = btl_combatant_head(id);
            sys_set_object_palette_semitransparent();
        }
    }
    g_current_object = saved;

    // The load started here may still be running when the intro begins; intro_wait_and_begin polls
    // it before the first command.
    if (g_battle_formation == 0)
        sys_load_dat_file(DAT_FIRST_ENEMY_FILE + g_area_number);
    else
        btl_call_flow_hook(FLOW_INIT_END);
    g_battle_subphase++;
}

static void intro_open_windows() {
    // Equal read and write positions empty the message queue, which has to happen before the
    // encounter messages below are queued.
    g_battle_message_read = g_battle_message_write = 0;
    if (sys_open_menu_window(20, 3) != MENU_OPEN_REFUSED) {
        g_menu_windows[20].state = 7;
        g_menu_windows[20].x = 20;
        g_menu_windows[20].y = -22;
    }
    if (g_encounter_result == 1) btl_queue_message(2, 48, sys_system_text(22));
    if (g_encounter_result == 2) btl_queue_message(2, 48, sys_system_text(23));
    for (uint8_t i = 0; i < PARTY_ACTOR_COUNT; i++)
        if (g_party_actors[i].head.flags & OBJ_ACTIVE) btl_open_member_window(i);
    btl_open_party_status_window(0);
    btl_build_enemy_name_list();
    g_battle_step++;
}

static void intro_wait_status_window() {
    if (g_menu_windows[1].sub_state == 1) g_battle_step++;
}

static void intro_open_command_window() {
    btl_open_command_icons_window(0);
    // Results 0 and 1 show the command icons at size 16; 2 and 3 put window 2 into sub-state 2 and
    // the icons at size 0.
    if (g_encounter_result < 2) {
        std::memset(g_command_icon_size, 16, sizeof g_command_icon_size);
    } else {
        g_menu_windows[2].sub_state = 2;
        std::memset(g_command_icon_size, 0, sizeof g_command_icon_size);
    }
    g_battle_step++;
}

static void intro_wait_and_begin() {
    // Only results 0 and 1 wait for window 2 to reach sub-state 1, because the step before gave it
    // sub-state 2 in the other cases.
    if (g_encounter_result < 2 && g_menu_windows[2].sub_state != 1) return;
    if (btl_message_pending() || !sys_poll_load_done()) return;
    btl_open_command_name_window(g_encounter_result < 2 ? 1 : 2);
    btl_open_caption_window(0);
    // Over before its first round: straight to the end, as after a round.
    const bool over = g_battle_over != 0;
    g_battle_phase = over ? 4 : 1;
    g_battle_subphase = over ? 2 : 0;
    g_battle_step = 0;
}

static const BattleRoutine k_intro_steps[] = {
    intro_open_windows,         // 0
    intro_wait_status_window,   // 1
    intro_open_command_window,  // 2
    intro_wait_and_begin,       // 3
};

void btl_phase_intro() { dispatch(k_intro_steps, g_battle_step); }

