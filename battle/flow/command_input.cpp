// Phases 1 and 2 of a round: each member who may act chooses a command in the command menu,
// fastest first; then the commands are closed, the enemies' announcements shown and the turn
// order of the round built.
#include "battle/display/captions.h"
#include "core/ui/message_window.h"
#include "battle/flow/command_input.h"

#include "battle/rules/ability_record.h"
#include "battle/display/battle_display.h"
#include "battle/flow/battle_flow.h"
#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_records.h"
#include "core/party/characters.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "core/media/sound_driver.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/input.h"
#include "platform/random.h"

#include <cstring>

EnemyCaption g_enemy_captions[ENEMY_CAPTION_COUNT];
uint8_t g_enemy_caption_count;

namespace {

using BattleRoutine = void (*)();

// Entry b selects command b + 1; command 0 has no direction and is the choice when none is held.
// Together the six masks make up k_held_commands.
constexpr uint16_t k_direction_masks[6] = {0x1000, 0x4000, 0x8000, 0x2000, 0x0004, 0x0008};
constexpr uint16_t k_priority_bonus[5] = {100, 125, 150, 200, 250};
constexpr uint8_t k_enemy_band_levels[6] = {16, 36, 64, 99, 99, 99};
constexpr uint8_t k_party_band_levels[6] = {8, 16, 32, 48, 99, 99};
// One row per level band, drawn with a 4-bit random number: 6 of the 16 entries are 0, and the
// extremes come up once in 16.
constexpr int8_t k_enemy_spread[4][16] = {
    {4, 2, 2, 2, 0, 0, 0, 0, 0, 0, -1, -1, -1, -2, -2, -4},
    {6, 3, 3, 3, 0, 0, 0, 0, 0, 0, -2, -2, -2, -3, -3, -6},
    {8, 4, 4, 4, 0, 0, 0, 0, 0, 0, -3, -3, -3, -4, -4, -8},
    {10, 5, 5, 5, 0, 0, 0, 0, 0, 0, -4, -4, -4, -5, -5, -10},
};
constexpr uint16_t k_held_commands = 0xF00C;
constexpr uint16_t k_select = 0x0100;
constexpr uint32_t k_cannot_choose = 0x1 | 0x4000 | 0x10000;
constexpr uint32_t k_dragon_form = 0x2;
constexpr uint32_t k_extra_turn = 0x8000;
constexpr uint32_t k_equipped_item = 0x4000;
constexpr uint8_t k_sound_file = 209;

// Band 6 (a level at or past the last threshold) has no table row: it takes the last one.
int level_band(const uint8_t (&levels)[6], unsigned level, int last_row) {
    int band = 0;
    while (band < 6 && levels[band] <= level) band++;
    return band > last_row ? last_row : band;
}

void window_sub_state(int slot, uint8_t sub_state) { g_menu_windows[slot].sub_state = sub_state; }

bool is_dragon_form(int id) { return (*btl_combatant(id).flags & k_dragon_form) != 0; }

// The exchange sort the turn order uses: not stable, equal keys never swap with each other.
void exchange_sort(TurnKey* keys, int n) {
    // Highest key first. Ties can still change order through a third entry: A 5, B 5, C 9 becomes
    // C, B, A, because C swaps places with A.
    for (int i = 0; i < n - 1; i++)
        for (int j = i + 1; j < n; j++)
            if (keys[i].key < keys[j].key) {
                TurnKey t = keys[i];
                keys[i] = keys[j];
                keys[j] = t;
            }
}

// In a normal round everyone passes; in an extra round only combatants flagged for the extra turn
// do.
bool extra_round_marked(int id) { return g_extra_round == 0 || (*btl_combatant(id).flags & k_extra_turn); }

void prepare_input() {
    btl_clear_round_actions();
    btl_build_input_order();
    g_input_member = 0;
    if (g_battle_flags & BF_AUTO_BATTLE) {
        btl_queue_auto_attacks();
        // The sub-phase is still 0 here, so phase 2 starts at its first step, close_input.
        g_battle_phase = 2;
        return;
    }
    btl_spawn_after_images();
    g_battle_subphase++;
}

// Select held: the command icons shrink, show with their captions, grow back.
void help_view() {
    uint8_t& size = g_command_icon_size[g_command_cursor < 7 ? g_command_cursor : 0];
    switch (g_battle_step) {
    case 0:
        // From size 8 the icon takes four calls to vanish (6, 4, 2, 0); growing back by 4 takes
        // two.
        size = size > 2 ? static_cast<uint8_t>(size - 2) : 0;
        if (size == 0) g_battle_step = 1;
        break;
    case 1:
        btl_draw_command_help(true);
        if (!(g_pad1.now & k_select)) {
            window_sub_state(1, 1);
            window_sub_state(2, 1);
            window_sub_state(3, 1);
            g_battle_step = 2;
        }
        break;
    default:
        size = static_cast<uint8_t>(size + 4 > 8 ? 8 : size + 4);
        if (size == 8) {
            g_battle_step = 0;
            g_battle_subphase = 2;
        }
        break;
    }
}

const BattleRoutine k_sub_menus[8] = {
    btl_menu_attack, btl_menu_ability, btl_menu_item, btl_menu_observe,
    btl_command_guard, btl_command_auto, btl_menu_flee, btl_menu_dragon,
};

void sub_menu() {
    btl_pulse_step();
    // g_battle_step holds the chosen command here, so the menus themselves count their progress in
    // the sub-steps.
    dispatch(k_sub_menus, g_battle_step);
}

const BattleRoutine k_command_steps[5] = {
    prepare_input, btl_next_input_member, btl_command_menu, help_view, sub_menu,
};

// Takes back the command of a member asked earlier this round.
void take_back_command(int id) {
    if (!btl_is_party(id)) return;
    CombatantView v = btl_combatant(id);
    *v.flags &= ~0x4u;
    v.head->mode = 2;
    // The item goes back before the condition word is cleared, because bit 0x4000 in that word
    // tells an equipped item, which only loses the bit, from one that returns to its inventory
    // row.
    if (v.action->kind == ACTION_ITEM) {
        if (*v.condition & k_equipped_item)
            *v.condition &= ~k_equipped_item;
        else
            btl_return_item_to_slot(v.action->inventory_row, v.action->argument);
    }
    *v.condition = 0;
    v.action->kind = 0;
}

void take_command(uint8_t command) {
    g_command_cursor = command;
    // The command number doubles as the step, since sub-phase 4 picks the menu by g_battle_step.
    g_battle_step = command;
    window_sub_state(3, 2);
    window_sub_state(2, 2);
    g_battle_subphase = 4;
}

void close_input() {
    // The order is built once all commands are in, because a member's key depends on the kind of
    // action chosen.
    btl_build_turn_order();
    if (!(g_battle_flags & BF_AUTO_BATTLE)) window_sub_state(4, 2);
    window_sub_state(3, 2);
    window_sub_state(2, 2);
    g_captions[0].used = 0;
    for (int id = 0; id < PARTY_COMBATANTS; id++) {
        if (btl_combatant_is_out(id)) continue;
        CombatantView v = btl_combatant(id);
        // The high byte of the argument decides: an item numbered 0x0012 stays taken, while 0x0105
        // is given back. The action keeps its argument either way, so the item can still be used
        // this round.
        if (v.action->kind != ACTION_ITEM || (v.action->argument >> 8) == 0) continue;
        // Items of the other categories are not used up.
        if (*v.condition & k_equipped_item)
            *v.condition &= ~k_equipped_item;
        else
            btl_return_item_to_slot(v.action->inventory_row, v.action->argument);
    }
    g_battle_flags |= BF_INPUT_DONE;
    btl_eval_enemy_conditions();
    // An automatic battle skips this load, as btl_command_auto requested the same file when it set
    // the flag.
    if (!(g_battle_flags & BF_AUTO_BATTLE)) sys_load_dat_file(k_sound_file);
    g_battle_subphase++;
}

void show_announcements() {
    // Called again each frame until the list is empty and the last message has closed.
    if (btl_show_next_announcement()) g_battle_subphase++;
}

void input_pause() {
    if (!sys_poll_load_done()) return;
    // The delay counts down only after the load is done: the 14 set by btl_next_input_member holds
    // the flow for 14 more calls. Automatic battles skip it.
    if (!(g_battle_flags & BF_AUTO_BATTLE) && g_battle_delay != 0) {
        g_battle_delay--;
        return;
    }
    g_battle_delay = 0;
    g_battle_phase = 3;
    g_battle_subphase = 0;
}

const BattleRoutine k_input_end_steps[3] = {close_input, show_announcements, input_pause};

}  // namespace

// Answers true only when no message is busy and no caption is left. Captions are taken from the
// end of the list, so the last one added is shown first.
bool btl_show_next_announcement() {
    if (g_battle_message_busy) return false;
    if (g_enemy_caption_count == 0) return true;
    // A count beyond the array is cut to its size, so the index below stays in range.
    uint8_t n = g_enemy_caption_count > ENEMY_CAPTION_COUNT ? ENEMY_CAPTION_COUNT : g_enemy_caption_count;
    const EnemyCaption& e = g_enemy_captions[n - 1];
    if (e.enemy_slot < ENEMY_COMBATANTS)
        std::memcpy(g_name_strings[0], g_enemy_combatants[e.enemy_slot].name, sizeof(EnemyCombatant::name));
    btl_queue_message(1, 0, sys_system_text(e.text));
    g_enemy_caption_count = static_cast<uint8_t>(n - 1);
    return false;
}

void btl_phase_command() { dispatch(k_command_steps, g_battle_subphase); }
void btl_phase_input_end() { dispatch(k_input_end_steps, g_battle_subphase); }

// Only members who can take a command enter the order, packed at the front by falling agility. If
// members 0 and 2 qualify with agility 20 and 35, the order is 2, 0, COMBATANT_NONE.
void btl_build_input_order() {
    TurnKey keys[PARTY_COMBATANTS];
    int n = 0;
    for (int id = 0; id < PARTY_COMBATANTS; id++) {
        if (!btl_can_take_command(id) || !extra_round_marked(id)) continue;
        keys[n++] = {static_cast<int16_t>(btl_combatant(id).stats->agility), static_cast<uint16_t>(id)};
    }
    exchange_sort(keys, n);
    for (int i = 0; i < PARTY_COMBATANTS; i++)
        g_input_order[i] = i < n ? static_cast<uint8_t>(keys[i].combatant) : COMBATANT_NONE;
}

void btl_next_input_member() {
    if (!sys_poll_load_done()) return;
    if (g_input_member == 0) g_pad1.now = 0;
    // Empty entries, confused members and those with a k_cannot_choose flag are passed over
    // without being asked.
    while (g_input_member < PARTY_COMBATANTS) {
        uint8_t id = g_input_order[g_input_member];
        if (id != COMBATANT_NONE) {
            CombatantView v = btl_combatant(id);
            if (!(*v.status & STATUS_CONFUSED) && !(*v.flags & k_cannot_choose)) break;
        }
        g_input_member++;
    }
    // Nobody is left to ask. The sub-phase has to return to 0, since phase 2 indexes its own table
    // with it, and the delay set here is spent in input_pause.
    if (g_input_member >= PARTY_COMBATANTS) {
        g_battle_timer = 0;
        g_command_last_dir = 0;
        g_battle_delay = 14;
        g_battle_phase = 2;
        g_battle_subphase = 0;
        return;
    }
    // The command menus find their member through these three globals, so they must be set before
    // sub-phase 2 begins.
    g_input_member_id = g_input_order[g_input_member];
    CombatantView v = btl_combatant(g_input_member_id);
    g_input_actor = v.head;
    g_input_action = v.action;
    btl_caption_actor_name(v.head);
    window_sub_state(2, 1);
    window_sub_state(3, 1);
    window_sub_state(4, 1);
    g_battle_subphase = 2;
}

// Input is tested in a fixed order, and the first match ends the call: step back, confirm, help,
// then directions. The double-tap timer runs down on every call, even with no direction held, so
// letting go between two taps does not reset it.
void btl_command_menu() {
    if (g_battle_timer != 0) g_battle_timer--;
    uint16_t pressed = g_pad1.pressed, held = g_pad1.now;
    // Going back is possible only from the second entry on. Sub-phase 1 then runs again with the
    // lowered index and asks the earlier member anew.
    if ((pressed & g_button_map[8]) && g_input_member > 0) {
        sys_play_sound_effect(262);
        g_input_member--;
        g_battle_subphase--;
        take_back_command(g_input_order[g_input_member]);
        return;
    }
    bool dragon = is_dragon_form(g_input_member_id);
    if (pressed & g_button_map[7]) {
        // In dragon form, commands 2 and 3, the item and observe menus, are refused and the menu
        // stays open.
        if ((g_command_cursor == 2 || g_command_cursor == 3) && dragon) {
            sys_play_sound_effect(263);
            return;
        }
        sys_play_sound_effect(260);
        window_sub_state(3, 2);
        window_sub_state(2, 2);
        g_battle_step = g_command_cursor;
        g_battle_subphase = 4;
        return;
    }
    if (held & k_select) {
        sys_play_sound_effect(260);
        window_sub_state(2, 2);
        window_sub_state(1, 2);
        window_sub_state(3, 2);
        btl_draw_command_help(false);
        g_battle_subphase = 3;
        return;
    }
    // Letting go of every direction returns the cursor to command 0, the attack menu.
    if (!(held & k_held_commands)) {
        g_command_cursor = 0;
        return;
    }
    // There is no break after a match, so with several directions held the lowest index is written
    // last and wins: 0x1000 and 0x2000 together leave the cursor at 1, not 4.
    for (int b = 5; b >= 0; b--) {
        uint16_t m = k_direction_masks[b];
        if (!(held & m)) continue;
        uint8_t command = static_cast<uint8_t>(b + 1);
        if (pressed & m) {
            sys_play_sound_effect(257);
            // A second press of the same direction takes the command at once. The timer starts at
            // 8 and drops before this test, so the press counts up to 7 calls after the first; on
            // the eighth it is a new first tap.
            if (g_command_last_dir == command && g_battle_timer != 0) {
                g_battle_timer = 0;
                g_command_last_dir = 0;
                if (!((command == 2 || command == 3) && dragon)) {
                    take_command(command);
                    return;
                }
            } else {
                g_battle_timer = 8;
                g_command_last_dir = command;
            }
        }
        g_command_cursor = command;
    }
}

void btl_menu_back_to_commands() {
    sys_play_sound_effect(262);
    window_sub_state(2, 1);
    window_sub_state(3, 1);
    btl_caption_actor_name(g_input_actor);
    g_target_cursor_on = 0;
    // g_input_member is unchanged, so the same member chooses again; the step counters are zeroed
    // because the next menu starts from them.
    g_battle_subphase = 2;
    g_battle_step = g_battle_substep = g_battle_substep2 = 0;
}

void btl_command_guard() {
    CombatantView v = btl_combatant(g_input_member_id);
    // Guarding needs no menu: the member targets itself, and sub-phase 1 looks for the next member
    // to ask.
    v.action->kind = ACTION_GUARD;
    v.action->target_code = g_input_member_id;
    *v.condition |= COND_GUARDING;
    v.head->mode = 2;
    g_input_member++;
    g_battle_subphase = 1;
    g_battle_step = 0;
    g_battle_substep = 0;
}

void btl_command_auto() {
    window_sub_state(4, 2);
    for (int i = 0; i < g_input_member && i < PARTY_COMBATANTS; i++) {
        uint8_t id = g_input_order[i];
        if (!btl_is_party(id) || btl_combatant_is_out(id)) continue;
        CombatantAction& a = *btl_combatant(id).action;
        if (a.kind == ACTION_ITEM) btl_return_item_to_slot(a.inventory_row, a.argument);
    }
    for (int id = 0; id < PARTY_COMBATANTS; id++) {
        if (btl_combatant_is_out(id)) continue;
        // While exclusive rounds are running, only members with flag 0x10 are switched to mode 2.
        if (g_exclusive_rounds != 0 && !(*btl_combatant(id).flags & 0x10)) continue;
        btl_combatant(id).head->mode = 2;
    }
    g_battle_flags |= BF_AUTO_BATTLE;
    sys_load_dat_file(k_sound_file);
    // Sub-phase 0 runs prepare_input again, which now finds BF_AUTO_BATTLE set, queues the
    // automatic attacks and goes on to phase 2 without asking anyone.
    g_battle_subphase = 0;
    g_battle_step = 0;
}

// Agility plus a bonus that depends on the action and grows with level. At level 20 (band 2, 150
// percent) a category 0 ability adds 4 * 150 / 100 = 6, so agility 30 gives 36; an item adds 1, as
// the division rounds down.
int16_t btl_party_turn_key(int id) {
    CombatantView v = btl_combatant(id);
    int priority = 0;
    if (v.action->kind == ACTION_ABILITY) {
        const AbilityRecord* r = btl_ability_record(v.action->argument);
        // An ability without a record counts as category 0xFF and gets no bonus.
        uint8_t category = r ? r->category : 0xFF;
        priority = category == 0 ? 4 : category == 1 || category == 3 ? 2 : 0;
    } else if (v.action->kind == ACTION_ITEM) {
        priority = 1;
    }
    int band = level_band(k_party_band_levels, v.member->character.level, 4);
    return static_cast<int16_t>(v.stats->agility + priority * k_priority_bonus[band] / 100);
}

// Collects everyone able to act, party first, then sorts both sides together by key. There are at
// most 11 entries, one per combatant, which is the size of both arrays.
void btl_build_turn_order() {
    int n = 0;
    for (int id = 0; id < PARTY_COMBATANTS; id++) {
        if (!btl_can_take_turn(id) || !extra_round_marked(id)) continue;
        g_turn_keys[n++] = {btl_party_turn_key(id), static_cast<uint16_t>(id)};
    }
    for (int id = 3; id < COMBATANT_COUNT; id++) {
        if (!btl_can_take_turn(id) || !extra_round_marked(id)) continue;
        CombatantView v = btl_combatant(id);
        // The level is a u16, but the order reads only its low byte.
        int band = level_band(k_enemy_band_levels, static_cast<uint8_t>(v.enemy->level), 3);
        // The spread is rolled each time the order is built, so equal enemies can act in a
        // different order from round to round. A level 40 enemy is in band 2 and varies by up to
        // 8: agility 30 gives a key from 22 to 38.
        int16_t key = static_cast<int16_t>(v.stats->agility + k_enemy_spread[band][plat_rand() & 15]);
        g_turn_keys[n++] = {key, static_cast<uint16_t>(id)};
    }
    g_turn_count = static_cast<uint8_t>(n);
    if (n > 1) exchange_sort(g_turn_keys, n);
    // Places past the last combatant are overwritten with COMBATANT_NONE, so no entry of an
    // earlier, longer round remains.
    for (int i = 0; i < TURN_ORDER_SIZE; i++)
        g_turn_order[i] = i < n ? static_cast<uint8_t>(g_turn_keys[i].combatant) : COMBATANT_NONE;
    g_turn_index = 0;
}
