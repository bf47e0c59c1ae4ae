// The flee command: the roll, the party turning away from the enemies while the view pulls back,
// and then either the escape end of the battle or, on a failure, the party turning back for a
// round in which only the enemies act.
#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "battle/display/battle_windows.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/command_input.h"
#include "battle/menus/command_menus.h"
#include "battle/menus/menu_common.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/dispatch.h"
#include "platform/random.h"

namespace {

using Step = void (*)();

constexpr uint8_t CAPTION_FLEE = 10;
constexpr uint16_t TEXT_FLEE_FAILED = 15;
constexpr uint16_t TEXT_FLED = 16;
constexpr int SOUND_FILE = 209;
constexpr uint32_t COND_EQUIPPED_ITEM = 0x4000;
constexpr uint8_t MAX_CHANCE = 64;

// The view's pull-back by the party's facing, in cells (x, z).
constexpr int8_t k_turn_away_offset[4][2] = {{-4, 0}, {0, -4}, {4, 0}, {0, 4}};

// Sums agility over the living combatants of ids first..last; the count of them.
int agility_sum(int first, int last, int* count) {
    int sum = 0;
    *count = 0;
    for (int id = first; id <= last; id++) {
        if (btl_combatant_is_out(id)) continue;
        sum += btl_combatant(id).stats->agility;
        ++*count;
    }
    return sum;
}

// The attempt is counted first, so btl_flee_chance already sees 2 on the second try. A formation
// other than 0 refuses even the third try, which otherwise succeeds without a roll.
bool flee_roll() {
    g_flee_attempts++;
    if (g_battle_formation != 0) return false;
    if (g_flee_attempts >= 3) return true;
    int n;
    const int enemies = agility_sum(3, 10, &n);
    // The guards on the living counts avoid a division by zero.
    const int enemy_average = g_enemies_living ? enemies / g_enemies_living : 0;
    const int members = agility_sum(0, PARTY_COMBATANTS - 1, &n);
    const int party_average = g_party_living ? members / g_party_living : 0;
    const uint8_t chance = btl_flee_chance(static_cast<int16_t>(party_average - enemy_average));
    // The roll is 0..63 and equality passes, so a chance of 32 accepts 33 of the 64 values. A
    // failed roll still succeeds when g_encounter_result is 1.
    if ((plat_rand() & 63) <= chance) return true;
    return g_encounter_result == 1;
}

// Offsets are whole cells, 0x10000 to a cell. Sign -1 undoes sign 1 exactly as long as
// g_battle_facing stays the same in between.
void move_view(int sign) {
    const int8_t* d = k_turn_away_offset[g_battle_facing & 3];
    g_view_target_x += sign * d[0] * 0x10000;
    g_view_target_z += sign * d[1] * 0x10000;
}

// Swaps opposite facings, 0 with 2 and 1 with 3, so a second call restores the first facing.
void turn(PartyActor& p) { p.head.facing ^= 2; }

void roll() {
    g_battle_substep = flee_roll() ? 2 : 1;
    g_battle_substep2 = 0;
}

// Both outcomes: the party turns its back while the view pulls away from the enemies.
void turn_away() {
    const bool success = g_battle_substep == 2;
    g_captions[0].used = 0;
    btl_open_caption(1, 0, 0, 60, btl_fixed_caption(CAPTION_FLEE));
    menu_window(MENU_SLOT_CAPTION).sub_state = 1;
    g_view_scroll_speed = 32;
    move_view(1);
    // Needs the view target already moved, as it samples the ground there. A height difference of
    // 64 gives 2 per step; a failed attempt keeps the height because the view comes back.
    g_view_vertical_step = success
        ? static_cast<int16_t>((fld_ground_height(g_view_target_x, g_view_target_z) - g_view_height) >> 5) : 0;
    sys_load_dat_file(SOUND_FILE);
    for (int id = 0; id < PARTY_COMBATANTS; id++) {
        PartyActor& p = g_party_actors[id];
        CombatantAction& a = p.state.action;
        // An equipped item's use took nothing out of the inventory, so nothing goes back.
        if (a.kind == ACTION_ITEM) {
            if (p.condition_word & COND_EQUIPPED_ITEM)
                p.condition_word &= ~COND_EQUIPPED_ITEM;
            else
                btl_return_item_to_slot(a.inventory_row, a.argument);
            a.kind = 0;
        }
        // Skipped only after the item return above, so a member who is out still gets a queued
        // item returned.
        if (btl_combatant_is_out(id)) continue;
        turn(p);
        a.kind = 0;
        p.head.mode = 2;
        p.head.state = p.head.sub_state = p.head.sub_sub_state = 0;
    }
    g_battle_substep2 = 1;
}

void turn_back() {
    // The pull-back has to finish before the target is moved back.
    if (g_view_scrolling) return;
    g_view_scroll_speed = 128;
    move_view(-1);
    // The full order is built first, then each living member is taken out of it, which leaves the
    // enemies to act.
    btl_build_turn_order();
    for (int id = 0; id < PARTY_COMBATANTS; id++) {
        if (btl_combatant_is_out(id)) continue;
        PartyActor& p = g_party_actors[id];
        turn(p);
        p.head.mode = 2;
        btl_refund_queued_item(id);
        btl_remove_from_turn_order(id);
    }
    btl_open_centre_caption_window();
    btl_open_caption(2, 0, 0, 45, sys_system_text(TEXT_FLEE_FAILED));
    // Entry 2 of k_failure_steps is null, so the step goes straight to 3.
    g_battle_substep2 = 3;
}

// The round goes on with the enemies' actions only.
void end_of_input() {
    g_battle_flags |= BF_INPUT_DONE;
    g_battle_phase = 3;
    g_battle_subphase = g_battle_step = g_battle_substep = g_battle_substep2 = 0;
}

const Step k_failure_steps[] = {turn_away, turn_back, nullptr, end_of_input};

void enemies_leave() {
    if (g_view_scrolling) return;
    // The per-frame step dropped the remainder of its division by 32; this sets the exact ground
    // height.
    fld_set_view_height(fld_ground_height(g_view_target_x, g_view_target_z));
    // Palette effects are stopped while the slots still hold their enemies, before they are
    // cleared.
    for (EnemyCombatant& e : g_enemy_combatants) sys_stop_object_palette_effects(&e.head);
    btl_clear_enemy_slots();
    btl_open_centre_caption_window();
    btl_open_caption(2, 0, 0, 45, sys_system_text(TEXT_FLED));
    g_battle_substep2 = 2;
}

void to_escape_end() {
    // Waits until no caption is running, so the message is shown to its end before the phase
    // changes.
    if (g_caption_kinds_running != 0) return;
    g_view_scroll_speed = 0;
    g_battle_phase = 5;
    g_battle_subphase = 3;
    g_battle_step = g_battle_substep = g_battle_substep2 = 0;
}

// Both tables begin with turn_away, which tells the outcomes apart by g_battle_substep and moves
// to entry 1 in either.
const Step k_success_steps[] = {turn_away, enemies_leave, to_escape_end};

void failure() { dispatch(k_failure_steps, g_battle_substep2); }
void success() { dispatch(k_success_steps, g_battle_substep2); }

const Step k_flee_steps[] = {roll, failure, success};

}  // namespace

void btl_menu_flee() { dispatch(k_flee_steps, g_battle_substep); }

uint8_t btl_flee_chance(int16_t agility_difference) {
    // Equal agility gives 32 / 16 = 2 and a chance of 40. Rounding toward zero makes -47 still
    // count as 0, chance 32, while -48 gives -1 and 28. From 64 upward the chance is 56.
    const int q = (agility_difference + 32) / 16;  // toward zero
    int chance = q < 0 ? 28 : q > 5 ? 56 : 32 + 4 * q;
    if (g_flee_attempts == 2) chance += 8;
    for (int id = 0; id < PARTY_COMBATANTS; id++) {
        // One living member with low HP adds 8, and further ones add nothing. With the second
        // try's 8 the sum can reach 56 + 8 + 8 = 72, which is cut to 64, a chance that no roll of
        // 0..63 exceeds.
        if (btl_combatant_is_out(id) || !(*btl_combatant(id).status & STATUS_LOW_HP)) continue;
        chance += 8;
        break;
    }
    return static_cast<uint8_t>(chance > MAX_CHANCE ? MAX_CHANCE : chance);
}
