// The small combatant helpers the flow, the menus, the reaction states and the effects share.
#include <cstdlib>

#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_records.h"
#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "platform/random.h"

// A missing or inactive object counts as out whatever its status says, so the status is read only
// after the object test.
bool btl_combatant_is_out(int id) {
    ObjectHead* h = btl_combatant_head(id);
    if (!h || !(h->flags & OBJ_ACTIVE)) return true;
    return (*btl_combatant(id).status & STATUS_OUT) != 0;
}

// The shared test behind commands and turns. Each side has its own status mask and flag bits.
// While g_exclusive_rounds is not zero, only combatants with flag 0x10 pass. Encounter result 3
// stops both sides, 2 stops the party and 1 stops the enemies.
static bool may_act(int id, uint16_t party_mask, uint16_t enemy_mask, bool flag_bits) {
    ObjectHead* h = btl_combatant_head(id);
    if (!h || !(h->flags & OBJ_ACTIVE)) return false;
    CombatantView v = btl_combatant(id);
    bool party = btl_is_party(id);
    if (*v.status & (party ? party_mask : enemy_mask)) return false;
    if (g_exclusive_rounds != 0 && !(*v.flags & 0x10)) return false;
    if (flag_bits && (*v.flags & (party ? 0x14001u : 0x4000u))) return false;
    if (g_encounter_result == 3 || g_encounter_result == (party ? 2 : 1)) return false;
    return true;
}

// Stricter than the turn test below: both masks add status bit 0x20 (0x4964 against 0x4944 for the
// party), and the flag bits are tested too. A combatant can therefore be refused a command and
// still get its turn.
bool btl_can_take_command(int id) { return may_act(id, 0x4964, 0x4164, true); }
bool btl_can_take_turn(int id) { return may_act(id, 0x4944, 0x4144, false); }

// Starts with id itself and stays on its side, trying each place once: member 2 going forward
// tests 2, 0, 1, and enemy 3 going backward tests 3, 10, 9 and so on. COMBATANT_NONE means the
// whole side is out.
static uint8_t next_living(int id, int step) {
    int first = btl_is_party(id) ? 0 : 3, last = btl_is_party(id) ? 2 : 10;
    if (id < 0 || id > 10) return COMBATANT_NONE;
    for (int n = 0, k = id; n <= last - first; n++) {
        if (!btl_combatant_is_out(k)) return static_cast<uint8_t>(k);
        k += step;
        if (k > last) k = first;
        if (k < first) k = last;
    }
    return COMBATANT_NONE;
}

uint8_t btl_next_living_forward(int id) { return next_living(id, 1); }
uint8_t btl_next_living_backward(int id) { return next_living(id, -1); }

// Marks every combatant of one side that may take a turn and is at least twice as quick as the
// other side's average and no slower than its quickest.
static bool mark_quick_side(int first, int last, int other_first, int other_last, uint16_t other_mask) {
    int sum = 0, count = 0, max = 0;
    for (int id = other_first; id <= other_last; id++) {
        ObjectHead* h = btl_combatant_head(id);
        if (!(h->flags & OBJ_ACTIVE) || (*btl_combatant(id).status & other_mask)) continue;
        int a = btl_combatant(id).stats->agility;
        sum += a;
        count++;
        if (a > max) max = a;
    }
    // With nobody to measure against, average and max stay 0 and every combatant able to take a
    // turn is marked.
    int average = sum ? sum / count : 0;
    bool marked = false;
    for (int id = first; id <= last; id++) {
        if (!btl_can_take_turn(id)) continue;
        int a = btl_combatant(id).stats->agility;
        // Both limits count. Against agilities 10, 10 and 70 the average is 30, so doubling asks
        // for 60, but the quickest raises the requirement to 70.
        if (a >= 2 * average && a >= max) {
            *btl_combatant(id).flags |= 0x8000;
            marked = true;
        }
    }
    return marked;
}

// Both sides get their marks, but the result tells only about the party. The mask passed is the
// turn mask of the side being measured, so those whose status costs them their turn do not weigh
// on the average.
bool btl_mark_extra_turns() {
    bool party = mark_quick_side(0, 2, 3, 10, 0x4144);
    mark_quick_side(3, 10, 0, 2, 0x4944);
    return party;
}

bool btl_counter_roll() {
    // The flag is used up by this refusal, so it blocks one roll and the next one is decided
    // normally.
    if (g_battle_flags & BF_COUNTER) {
        g_battle_flags &= static_cast<uint16_t>(~BF_COUNTER);
        return false;
    }
    PartyActor* m = g_party_member_current;
    if (!m) return false;
    if (m->condition_word & COND_OBSERVING) return false;
    if (btl_is_party(g_action_actor)) return false;
    if (m->character.status & 0x4864) return false;
    if (g_action_kind == 4 && g_ability_current == 161) return false;
    if (g_exclusive_rounds != 0 && !(m->flag_word & 0x10)) return false;
    // The stance skips the percentage roll but not the refusals above.
    if (m->condition_word & COND_COUNTER_STANCE) return true;
    // The roll is 0..99, so a chance of 30 succeeds on 0..29 and a chance of 0 does not succeed.
    return stat_counter_pct(m->character.current) > plat_rand() % 100;
}

// Resistance chance by condition level.
static const int k_recovery_resistance[8] = {200, 150, 100, 75, 50, 25, 0, 0};

// Two rolls, the second made only when the first fails. The first depends on the recovery counter,
// and a counter of 0 ends the test at once.
bool btl_recovery_roll(int id) {
    CombatantView v = btl_combatant(id);
    int c = v.action->recovery_counter;
    if (c == 0) return false;
    int chance = c == 1 ? 50 : 75;
    if (chance >= plat_rand() % 100) return true;
    int level = v.stats->attribute_levels[7] & 7;
    // The lower the resistance, the better the chance: level 2 gives (200 - 100) * 50 = 5000
    // against a roll of 0..9999, while levels 6 and 7 give 10000 and always succeed. The mask on
    // the level keeps the index inside the table.
    return (200 - k_recovery_resistance[level]) * 50 >= plat_rand() % 10000;
}

void btl_target_strongest_enemy() {
    int best = -1;
    for (int id = 3; id < COMBATANT_COUNT; id++) {
        if (btl_combatant_is_out(id)) continue;
        CombatantView v = btl_combatant(id);
        if (best < 0) {
            best = id;
            continue;
        }
        CombatantView b = btl_combatant(best);
        // At equal level the lower HP wins, and on a full tie the later id replaces the earlier.
        if (v.enemy->level > b.enemy->level || (v.enemy->level == b.enemy->level && *v.hp <= *b.hp))
            best = id;
    }
    // With no enemy left there is nobody to aim at (not the first member).
    g_battle_target = best < 0 ? COMBATANT_NONE : static_cast<uint8_t>(best);
}

void btl_clear_round_actions() {
    for (int id = 0; id < COMBATANT_COUNT; id++) {
        CombatantView v = btl_combatant(id);
        v.action->kind = 0;
        *v.condition = 0;
    }
}

void btl_remove_from_turn_order(int id) {
    CombatantView v = btl_combatant(id);
    v.action->kind = 0;
    *v.condition &= ~COND_GUARDING;
    if (v.member) v.member->flag_word &= ~0x4u;
    // Entries are blanked instead of closed up, so g_turn_index and g_turn_count still fit the
    // list.
    for (int i = 0; i < g_turn_count && i < TURN_ORDER_SIZE; i++)
        if (g_turn_order[i] == id) g_turn_order[i] = COMBATANT_NONE;
}

// Steps the index back and overwrites the entry there; nothing is shifted. At index 3, entry 2
// becomes id and the index 2. At index 0 there is no earlier entry, so the call does nothing.
void btl_insert_next_actor(int id) {
    if (g_turn_index == 0) return;
    g_turn_order[--g_turn_index] = static_cast<uint8_t>(id);
}

// Goes on from the member whose input is due, leaving earlier choices alone, and ends with
// g_input_member past the last one handled. Target code 3 is the first enemy's id.
void btl_queue_auto_attacks() {
    while (g_input_member < 3 && g_input_order[g_input_member] != COMBATANT_NONE) {
        g_input_member_id = g_input_order[g_input_member];
        if (btl_is_party(g_input_member_id)) {
            CombatantAction& a = *btl_combatant(g_input_member_id).action;
            a.kind = 1;
            a.target_code = 3;
        }
        g_input_member++;
    }
}

// Must run before btl_remove_from_turn_order, which clears both the action kind and the turn entry
// this looks for. Only category 0 items (high byte 0) are given back.
void btl_refund_queued_item(int id) {
    if (!btl_is_party(id)) return;
    CombatantAction& a = *btl_combatant(id).action;
    if (a.kind != 5 || (a.argument >> 8) != 0) return;
    // The entry just before the index is included in the search; a member found only earlier than
    // that gets nothing back.
    int from = g_turn_index > 0 ? g_turn_index - 1 : 0;
    for (int i = from; i < g_turn_count && i < TURN_ORDER_SIZE; i++) {
        if (g_turn_order[i] != id) continue;
        btl_return_item_to_slot(a.inventory_row, a.argument);
        return;
    }
}

// The row the item was taken from takes it back only while it is empty or holds the same item:
// another member's equipment change may have put a piece there since, which must not turn into
// this item. Otherwise the item goes wherever the inventory has room for it.
bool btl_return_item_to_slot(uint8_t slot, uint16_t item) {
    // True means the item was not put back, as with a row already at ITEM_COUNT_CAP; false means
    // it was stored.
    const unsigned category = item >> 8;
    const uint8_t id = static_cast<uint8_t>(item);
    if (category >= ITEM_CATEGORIES_COUNTED || slot >= INVENTORY_ENTRIES || id == 0) return true;
    uint8_t& count = g_inventory.counts[category][slot];
    uint8_t& row = g_inventory.ids[category][slot];
    const bool empty = count == 0 || row == 0;
    if (!empty && row == id) {
        if (count >= ITEM_COUNT_CAP) return true;
        count++;
        return false;
    }
    // An empty row is used only when the inventory holds none of the item; otherwise sys_add_item
    // places it, so this path does not start a second row for it.
    if (empty && sys_count_item(static_cast<int>(category), id, false) == 0) {
        row = id;
        count = 1;
        return false;
    }
    return !sys_add_item(static_cast<int>(category), id, 1);
}

void btl_calc_status_damage(int id) {
    CombatantView v = btl_combatant(id);
    // A tenth of current HP, rounded to nearest: 44 gives 4, 45 gives 5, and 4 or less gives 0.
    // Only hp_change is set; HP itself is not touched here.
    if (*v.status & STATUS_0080) v.action->hp_change = static_cast<int16_t>((*v.hp + 5) / 10);
}

void btl_copy_character_records() {
    for (int i = 0; i < g_battle_party_count && i < PARTY_ACTOR_COUNT; i++) {
        PartyActor& p = g_party_actors[i];
        if (p.record_index < CHARACTER_RECORD_COUNT) p.character = g_character_records[p.record_index];
    }
}

// The reverse of btl_copy_character_records, but only for HP, AP, margin and status. Other changes
// to the battle copy are not carried over, which is why btl_award_experience writes to both.
void btl_store_member_record(int id) {
    if (!btl_is_party(id)) return;
    PartyActor& p = g_party_actors[id];
    if (!(p.head.flags & OBJ_ACTIVE) || p.record_index >= CHARACTER_RECORD_COUNT) return;
    CharacterRecord& r = g_character_records[p.record_index];
    r.hp = p.character.hp;
    r.ap = p.character.ap;
    r.margin = p.character.margin;
    // Status bits outside 0x60A0 are dropped from the battle copy as well as the lasting record.
    p.character.status &= 0x60A0;
    r.status = p.character.status;
}

bool btl_gets_experience(int id) {
    return btl_is_party(id) && !btl_combatant_is_out(id) && !(g_party_actors[id].flag_word & 0x400);
}

// The same 9,999,999 cap as money.
static void add_experience(uint32_t& xp, uint32_t amount) {
    // Added in 64 bits so that a large amount cannot wrap round and slip under the cap: 9,999,990
    // + 20 becomes 9,999,999.
    xp = uint64_t{xp} + amount > MONEY_CAP ? MONEY_CAP : xp + amount;
}

void btl_award_experience(uint32_t amount) {
    for (int id = 0; id < PARTY_COMBATANTS; id++) {
        if (!btl_gets_experience(id)) continue;
        PartyActor& p = g_party_actors[id];
        add_experience(p.character.experience, amount);
        if (p.record_index < CHARACTER_RECORD_COUNT) add_experience(g_character_records[p.record_index].experience, amount);
    }
}

// An unknown id gives 0, which the caller cannot tell from a real slot 0.
uint8_t btl_record_slot_of(uint8_t character_id) {
    return character_id < CHARACTER_ID_COUNT ? g_character_slot_of_id[character_id] : 0;
}

void btl_apply_status_tint(uint16_t status) {
    if (status & STATUS_0080) sys_start_palette_effect(g_current_object, -6, -10, 0, 0);
}

// Works on g_current_object, which the caller must set first; the icon takes its owner code and
// position from it.
void btl_spawn_status_icon() {
    uint8_t slot = btl_task_spawn(TASK_SPRITE, 6);
    if (slot == TASK_NONE) return;
    BattleTask& t = g_battle_tasks[slot];
    t.owner = btl_owner_code(g_current_object);
    task_timer(t.head) = 0;
    t.head.x = g_current_object->x;
    t.head.z = g_current_object->z;
    t.head.height = g_current_object->height;
}

void btl_spawn_status_icons() {
    // Slots 0..10 belong to combatants 0..10 for the whole battle.
    ObjectHead* saved = g_current_object;
    for (int id = 0; id < COMBATANT_COUNT; id++) {
        ObjectHead* h = btl_combatant_head(id);
        if (h->flags & OBJ_ACTIVE) {
            g_current_object = h;
            btl_spawn_status_icon();
        } else {
            // An absent combatant still takes a slot, or every later icon would move down and no
            // longer match its combatant's id.
            btl_task_spawn(TASK_SPRITE, 0);
        }
    }
    g_current_object = saved;
}

void btl_spawn_after_images() {
    for (int id = 0; id < COMBATANT_COUNT; id++) {
        CombatantView v = btl_combatant(id);
        // A member that is out still leaves an image as long as its object is active; an enemy
        // that is out does not. Flag 0x8 suppresses it for either side.
        bool wanted = btl_is_party(id) ? (v.head->flags & OBJ_ACTIVE) && !(*v.flags & 0x8)
                                       : !btl_combatant_is_out(id) && !(*v.flags & 0x8);
        if (!wanted) continue;
        uint8_t slot = btl_task_spawn(TASK_SPRITE, 7);
        if (slot == TASK_NONE) return;
        BattleTask& t = g_battle_tasks[slot];
        // The copy overwrites the task's whole head, so the category, type and states have to be
        // set after it.
        t.head = *v.head;
        t.head.flags |= OBJ_ACTIVE;
        task_category(t.head) = TASK_SPRITE;
        task_type(t.head) = 7;
        task_state(t.head) = task_sub_state(t.head) = task_sub_state2(t.head) = 0;
        t.head.layer = 3;
        t.head.colour_r = t.head.colour_g = t.head.colour_b = 0;
        t.owner = btl_owner_code(v.head);
    }
}

// Quarter turns: (10, 0) becomes (0, 10) for facing 1, (-10, 0) for 2 and (0, -10) for 3. The old
// values are saved first because each result needs the other one. The turn is made in place, so a
// second call turns the pair again.
static void rotate(int32_t& x, int32_t& z, uint8_t facing) {
    int32_t ox = x, oz = z;
    switch (facing & 3) {
    case 1: x = -oz; z = ox; break;
    case 2: x = -ox; z = -oz; break;
    case 3: x = oz; z = -ox; break;
    default: break;
    }
}

void btl_rotate_by_facing(ObjectHead* o) { rotate(o->velocity_x, o->velocity_z, o->facing); }
void btl_rotate_by_facing_2(ObjectHead* o) { rotate(o->carrier, o->carrier_offset, o->facing); }

// Jumps to the opposite end however far the value overshoots: with 0..4, both 5 and 7 give 0.
int btl_wrap_index(int max, int min, int value) {
    if (value < min) return max;
    if (value > max) return min;
    return value;
}

static bool s_pulse_down;

// From 0 the value climbs by 2 to 32, then falls by 2 back to 0. An odd value turns at 31 and is
// held at 0 on the way down, so the unsigned byte does not wrap.
void btl_pulse_step() {
    if (s_pulse_down) {
        g_pulse_value = static_cast<uint8_t>(g_pulse_value >= 2 ? g_pulse_value - 2 : 0);
        if (g_pulse_value == 0) s_pulse_down = false;
    } else {
        g_pulse_value = static_cast<uint8_t>(g_pulse_value + 2);
        if (g_pulse_value >= 31) s_pulse_down = true;
    }
}

// The division drops the fraction before the limits apply: 15 * 50 / 100 gives 7, and 999 * 150 /
// 100 gives 1498, cut to 999 under that top.
static int percent_within(int a, int b, int top) {
    int v = a * b / 100;
    return v < 0 ? 0 : v > top ? top : v;
}

int btl_percent_999(int a, int b) { return percent_within(a, b, 999); }
int btl_percent_9999(int a, int b) { return percent_within(a, b, 9999); }
int btl_percent_100(int a, int b) { return percent_within(a, b, 100); }

// Ids outside 0..15 are ignored, as the busy word has one bit for each of 16 ids.
void btl_set_busy(int id) {
    if (id >= 0 && id < 16) g_battle_busy |= static_cast<uint16_t>(1u << id);
}

void btl_clear_busy(int id) {
    if (id >= 0 && id < 16) g_battle_busy &= static_cast<uint16_t>(~(1u << id));
}

// The step goes back to 0 so that the new subphase does not start at the step the previous one had
// reached.
static void end_battle(uint8_t subphase) {
    g_battle_phase = 5;
    g_battle_subphase = subphase;
    g_battle_step = 0;
}

void btl_end_battle_1() { end_battle(1); }
void btl_end_battle_2() { end_battle(2); }
void btl_end_battle_3() { end_battle(3); }
