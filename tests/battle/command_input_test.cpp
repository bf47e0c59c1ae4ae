/*
 * Takes a battle round from building the turn order, through the party's command menu, to the
 * pause before the actions start. Phase 1 asks the members in g_input_order one by one and phase 2
 * ends the input, returning reserved items and queueing the enemies' announcements. The tests call
 * the phase functions directly, one call per frame, and set the pad before a call that should see
 * a button. Subphase and step pick the part of the menu that runs, so a test can start in the
 * middle by setting them.
 */
#include "battle/flow/command_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/display/battle_windows.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_flow.h"
#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_records.h"
#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "field/party/party_actor.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "platform/input.h"
#include "support/kits/battle_harness.h"
#include "support/builders/sound_bank_builder.h"

namespace {

constexpr uint16_t kConfirm = 0x0020;
constexpr uint16_t kCancel = 0x0040;
constexpr uint16_t kUp = 0x1000;
constexpr uint16_t kDown = 0x4000;

// The menu looks up confirm and cancel in the button map, so without these two entries the test's
// presses would mean nothing.
void set_buttons() {
    g_button_map[7] = kConfirm;
    g_button_map[8] = kCancel;
}

// One frame of the pad: `now` held, pressed from the previous frame.
void pad(uint16_t now) {
    g_pad1.previous = g_pad1.now;
    g_pad1.now = now;
    // Keeps only buttons that were up a frame ago. With 0x1000 held and 0x1020 now, the difference
    // is 0x0020, so just the new button counts as pressed. A second press therefore needs a frame
    // of pad(0) in between.
    g_pad1.pressed = static_cast<uint16_t>((g_pad1.previous ^ now) & now);
}

void enemy(int slot, uint16_t agility, uint16_t level = 1) {
    EnemyCombatant& e = g_enemy_combatants[slot];
    e.head.flags = OBJ_ACTIVE;
    e.hp = 10;
    e.level = level;
    // Enemies are combatants 3 and up, after the three party slots. Agility is written through the
    // combatant because the turn order reads it from there.
    btl_combatant(3 + slot).stats->agility = agility;
}

void member(BattleHarness& h, int slot, uint16_t agility, uint8_t level = 1) {
    CharacterRecord& r = h.member(slot, static_cast<uint8_t>(slot), 50, 50);
    r.level = level;
    btl_combatant(slot).stats->agility = agility;
}

std::vector<int> turn_order() {
    std::vector<int> ids;
    // Stops at g_turn_count, since the entries after it are filled with COMBATANT_NONE.
    for (int i = 0; i < g_turn_count; i++) ids.push_back(g_turn_order[i]);
    return ids;
}

// Phase 1 for the member in input slot `index`, at the command menu.
void at_menu(int index) {
    set_buttons();
    g_battle_phase = 1;
    g_input_member = static_cast<uint8_t>(index);
    // Reads g_input_order, so btl_build_input_order must have run before this helper is called.
    g_input_member_id = g_input_order[index];
    g_battle_subphase = 2;
}

TEST(TurnOrder, ExchangeSortSwapsEqualKeysOutOfCollectionOrder) {
    BattleHarness h;
    member(h, 0, 5);
    member(h, 1, 5);
    member(h, 2, 7);
    btl_build_turn_order();
    // Collected as 0, 1, 2 with keys 5, 5, 7. Bringing the 7 to the front swaps it with member 0,
    // who lands behind member 1. A stable sort would give 2, 0, 1 instead.
    EXPECT_EQ(turn_order(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(g_turn_order[3], COMBATANT_NONE);
    EXPECT_EQ(g_turn_order[10], COMBATANT_NONE);
    EXPECT_EQ(g_turn_index, 0);
}

TEST(TurnOrder, PartyKeyAddsTheBandBonusOfItsAbilityOrItem) {
    // In these cases a kind 4 action adds 4 for category 0, 2 for categories 1 and 3, and nothing
    // for category 2. A kind 5 action adds 1. The addition is scaled by a percentage that grows
    // with the level's band, and kind 1 adds nothing at any level.
    struct Case {
        uint8_t kind;
        uint8_t category;
        uint8_t level;
        int16_t key;
    } cases[] = {
        {4, 0, 8, 17},    // 12 + 4 x 125 / 100
        {4, 0, 7, 16},    // band 0: 12 + 4
        {4, 1, 1, 14},
        {4, 3, 48, 17},   // band 4: 12 + 2 x 250 / 100
        {4, 2, 1, 12},
        {5, 0, 32, 14},   // band 3: 12 + 200 / 100
        {5, 0, 31, 13},   // band 2: 12 + 150 / 100, truncated
        {1, 0, 90, 12},
        {4, 0, 99, 22},   // past the last band: the last bonus
    };
    for (const Case& c : cases) {
        BattleHarness h;
        member(h, 0, 12, c.level);
        h.ability(9).category = c.category;
        CombatantAction& a = *btl_combatant(0).action;
        a.kind = c.kind;
        // The same number as the ability set up above, so the key finds its category.
        a.argument = 9;
        EXPECT_EQ(btl_party_turn_key(0), c.key) << int(c.kind) << " " << int(c.category) << " " << int(c.level);
    }
}

// The order reads the low byte of an enemy's u16 level: level 0x105 is in band 0.
TEST(TurnOrder, EnemyKeysSpreadWithinTheirBand) {
    BattleHarness h;
    for (int level : {1, 20, 40, 98, 200, 0x105}) {
        const int byte = level & 0xFF;
        // 0x105 has the low byte 5 and so a spread of 4, while the full value of 261 would fall in
        // the last band with 10.
        int spread = byte < 16 ? 4 : byte < 36 ? 6 : byte < 64 ? 8 : 10;
        // The spread is random, so the key is built forty times and checked against its limits
        // instead of one exact value.
        for (int n = 0; n < 40; n++) {
            enemy(0, 100, static_cast<uint16_t>(level));
            btl_build_turn_order();
            ASSERT_EQ(g_turn_count, 1);
            EXPECT_LE(std::abs(g_turn_keys[0].key - 100), spread) << level;
        }
    }
}

// Result 1 leaves the enemies out and result 2 the party. In an extra round only combatants whose
// flag 0x8000 is set take part, on both sides. The input order has to follow the same rule, or a
// member could be asked for a command it will not carry out.
TEST(TurnOrder, EncounterResultsAndExtraRoundsLeaveSidesOut) {
    BattleHarness h;
    member(h, 0, 10);
    member(h, 1, 20);
    enemy(0, 15);
    enemy(1, 50);
    g_encounter_result = 1;
    btl_build_input_order();
    btl_build_turn_order();
    EXPECT_EQ(turn_order(), (std::vector<int>{1, 0}));
    EXPECT_EQ(g_input_order[0], 1);
    EXPECT_EQ(g_input_order[1], 0);
    g_encounter_result = 2;
    btl_build_input_order();
    btl_build_turn_order();
    EXPECT_EQ(turn_order(), (std::vector<int>{4, 3}));
    EXPECT_EQ(g_input_order[0], COMBATANT_NONE);
    g_encounter_result = 0;
    // The encounter result is cleared first so that the flags alone decide who acts. Enemy 3 has
    // agility 15 and member 0 has 10, hence the order.
    g_extra_round = 1;
    g_party_actors[0].flag_word |= 0x8000;
    g_enemy_combatants[0].flags |= 0x8000;
    btl_build_input_order();
    btl_build_turn_order();
    EXPECT_EQ(turn_order(), (std::vector<int>{3, 0}));
    EXPECT_EQ(g_input_order[0], 0);
    EXPECT_EQ(g_input_order[1], COMBATANT_NONE);
}

TEST(CommandInput, NobodyAbleEndsTheInputAtOnce) {
    BattleHarness h;
    member(h, 0, 10);
    g_party_actors[0].flag_word = 0x1;
    g_battle_phase = 1;
    btl_phase_command();  // prepare
    btl_phase_command();  // next member
    EXPECT_EQ(g_battle_phase, 2);
    EXPECT_EQ(g_battle_subphase, 0);
    // The pause that follows the input is made ready here, even though nobody was asked.
    EXPECT_EQ(g_battle_delay, 14);
}

TEST(CommandInput, MembersAreAskedFastestFirst) {
    BattleHarness h;
    member(h, 0, 10);
    member(h, 1, 30);
    std::memcpy(g_party_actors[1].character.name, "NAMEONE", 8);
    g_battle_phase = 1;
    btl_phase_command();
    btl_phase_command();
    EXPECT_EQ(g_battle_subphase, 2);
    EXPECT_EQ(g_input_member_id, 1);
    EXPECT_EQ(g_input_actor, &g_party_actors[1].head);
    // Caption slot 0 carries the member's name for as long as it chooses.
    EXPECT_EQ(g_captions[0].kind, 1);
    EXPECT_EQ(g_captions[0].frames, 255);
    EXPECT_EQ(g_captions[0].text, g_caption_text);
    EXPECT_STREQ(reinterpret_cast<const char*>(g_caption_text), "NAMEONE");
}

// The first press of a direction only highlights its command. Pressing it again soon enough opens
// the command without confirm, and the battle timer with the last direction tells the two cases
// apart.
TEST(CommandInput, DoublePressWithinEightFramesOpensTheSubMenu) {
    BattleHarness h;
    member(h, 0, 10);
    btl_build_input_order();
    at_menu(0);
    pad(kUp);
    btl_phase_command();
    EXPECT_EQ(g_command_cursor, 1);
    EXPECT_EQ(g_battle_subphase, 2);
    // Six idle frames are within the limit, so the timer still remembers the press although the
    // highlight has already gone back to attack.
    for (int i = 0; i < 6; i++) {
        pad(0);
        btl_phase_command();
    }
    EXPECT_EQ(g_command_cursor, 0);  // attack highlighted at rest
    pad(kUp);
    btl_phase_command();
    EXPECT_EQ(g_battle_subphase, 4);
    // The step takes the number of the chosen command, and 1 is the one on up.
    EXPECT_EQ(g_battle_step, 1);
    btl_phase_command();
    EXPECT_EQ(g_battle_message_write, 1) << "the ability menu queued its help line";

    // The second press nine frames later only highlights.
    at_menu(0);
    // Forgets the presses made above, or the next one could pass for the second half of a double
    // press.
    g_battle_timer = g_command_last_dir = 0;
    pad(kUp);
    btl_phase_command();
    // Eight idle frames put the second press nine frames after the first, just one too late.
    for (int i = 0; i < 8; i++) {
        pad(0);
        btl_phase_command();
    }
    pad(kUp);
    btl_phase_command();
    EXPECT_EQ(g_battle_subphase, 2);
    EXPECT_EQ(g_command_cursor, 1);
}

TEST(CommandInput, TwoHeldDirectionsHighlightTheLowerIndexAndConfirmTakesIt) {
    BattleHarness h;
    member(h, 0, 10);
    btl_build_input_order();
    at_menu(0);
    pad(kUp | kDown);
    btl_phase_command();
    EXPECT_EQ(g_command_cursor, 1);
    // Both directions are still held, so confirm is the only new press and cannot be mistaken for
    // a double press.
    pad(kUp | kDown | kConfirm);
    btl_phase_command();
    EXPECT_EQ(g_battle_subphase, 4);
    EXPECT_EQ(g_battle_step, 1);
}

// A sub-menu that backs out (cancel in the attack's target choice) shows the command cross and
// the name box again, with the member's name, the cancel sound and the target cursor off.
TEST(CommandInput, BackingOutOfASubMenuShowsTheCommandCrossAgain) {
    BattleHarness h;
    SoundEffectProbe cancel(262);
    member(h, 0, 10);
    btl_build_input_order();
    // The argument 1 opens both windows already in sub-state 1, where they are shown. Choosing a
    // command moves them to 2, and backing out has to bring them back.
    btl_open_command_icons_window(1);
    btl_open_command_name_window(1);
    at_menu(0);
    g_input_actor = btl_combatant(0).head;
    g_target_cursor_on = 1;
    pad(kConfirm);
    btl_phase_command();
    EXPECT_EQ(g_battle_subphase, 4);
    EXPECT_EQ(g_menu_windows[2].sub_state, 2);
    EXPECT_EQ(g_menu_windows[3].sub_state, 2);
    // Wiped on purpose, so the name found in slot 0 at the end must have been put there again by
    // backing out.
    g_captions[0] = BattleCaption{};
    pad(0);
    btl_phase_command();  // the attack's caption
    btl_phase_command();  // its target cursor
    EXPECT_EQ(g_target_cursor_on, 1);
    pad(kCancel);
    btl_phase_command();
    // The cancel takes effect over two frames: one ends the target choice and the next leaves the
    // attack menu. Releasing the button shows that the second needs no further press.
    pad(0);
    btl_phase_command();  // the attack menu backs out
    EXPECT_EQ(g_battle_subphase, 2);
    EXPECT_EQ(g_battle_step, 0);
    EXPECT_EQ(g_menu_windows[2].sub_state, 1);
    EXPECT_EQ(g_menu_windows[3].sub_state, 1);
    EXPECT_EQ(g_target_cursor_on, 0);
    EXPECT_TRUE(cancel.played());
    EXPECT_EQ(g_captions[0].text, g_caption_text);
    EXPECT_EQ(g_captions[0].frames, CAPTION_UNTIL_REMOVED);
}

TEST(CommandInput, DragonFormRefusesItemAndObserve) {
    BattleHarness h;
    SoundEffectProbe refused(263);
    member(h, 0, 10);
    // This flag bit puts the member in dragon form.
    g_party_actors[0].flag_word = 0x2;
    btl_build_input_order();
    at_menu(0);
    pad(kDown);
    btl_phase_command();
    pad(kDown | kConfirm);
    btl_phase_command();
    EXPECT_TRUE(refused.played());
    EXPECT_EQ(g_battle_subphase, 2);
    // A double press of down takes nothing either.
    pad(0);
    btl_phase_command();
    pad(kDown);
    btl_phase_command();
    EXPECT_EQ(g_battle_subphase, 2);
    // Refusing also clears the timer and the direction, so another press of down counts as a first
    // one.
    EXPECT_EQ(g_battle_timer, 0);
    EXPECT_EQ(g_command_last_dir, 0);
}

TEST(CommandInput, CancelGoesBackAndReturnsTheReservedItem) {
    BattleHarness h;
    member(h, 0, 30);
    member(h, 1, 10);
    btl_build_input_order();
    at_menu(0);
    pad(kCancel);
    // There is no earlier member to go back to, so cancel leaves the index at 0 instead of letting
    // it drop below.
    btl_phase_command();  // the first member: nothing
    EXPECT_EQ(g_input_member, 0);
    EXPECT_EQ(g_battle_subphase, 2);

    g_inventory.counts[0][4] = 2;
    g_inventory.ids[0][4] = 7;
    for (bool equipped : {false, true}) {
        CombatantAction& a = *btl_combatant(0).action;
        a.kind = ACTION_ITEM;
        a.argument = 7;
        a.inventory_row = 4;
        g_party_actors[0].condition_word = equipped ? 0x4000 : 0;
        g_party_actors[0].flag_word = 0x4;
        at_menu(1);
        // Releases cancel, which is still held from before, as otherwise the next frame would show
        // no new press.
        pad(0);
        btl_phase_command();
        pad(kCancel);
        btl_phase_command();
        EXPECT_EQ(g_input_member, 0);
        // Subphase 1 picks the member to ask, so the one gone back to is set up afresh with its
        // action and marks cleared.
        EXPECT_EQ(g_battle_subphase, 1);
        EXPECT_EQ(a.kind, 0);
        EXPECT_EQ(g_party_actors[0].condition_word, 0u);
        EXPECT_EQ(g_party_actors[0].flag_word, 0u);
        EXPECT_EQ(g_party_actors[0].head.mode, 2);
        // The first pass puts the reserved item back, 2 to 3. In the second the item is in use as
        // equipment and was never taken from the inventory, so the count stays at 3.
        EXPECT_EQ(g_inventory.counts[0][4], 3) << equipped;  // the equipped use only loses its mark
    }
}

TEST(CommandInput, GuardTargetsTheMemberItself) {
    BattleHarness h;
    member(h, 0, 30);
    member(h, 1, 10);
    btl_build_input_order();
    at_menu(1);
    // Jumps straight to the guard command: subphase 4 runs the chosen command and the step says
    // which.
    g_battle_step = 4;
    g_battle_subphase = 4;
    btl_phase_command();
    CombatantAction& a = *btl_combatant(1).action;
    EXPECT_EQ(a.kind, ACTION_GUARD);
    EXPECT_EQ(a.target_code, 1);
    EXPECT_EQ(g_party_actors[1].condition_word, COND_GUARDING);
    EXPECT_EQ(g_party_actors[1].head.mode, 2);
    // The index moves past the last member, and subphase 1 will then find nobody left to ask.
    EXPECT_EQ(g_input_member, 2);
    EXPECT_EQ(g_battle_subphase, 1);
}

TEST(CommandInput, AutomaticBattleReturnsItemsAttacksAndSkipsThePause) {
    BattleHarness h;
    member(h, 0, 30);
    member(h, 1, 10);
    btl_build_input_order();
    g_inventory.counts[0][2] = 1;
    g_inventory.ids[0][2] = 5;
    // The first member has already reserved an item. Automatic battle replaces that action with an
    // attack, so the item has to go back or it would be lost.
    CombatantAction& first = *btl_combatant(0).action;
    first.kind = ACTION_ITEM;
    first.argument = 5;
    first.inventory_row = 2;
    at_menu(1);
    g_battle_step = 5;
    g_battle_subphase = 4;
    btl_phase_command();
    EXPECT_EQ(g_inventory.counts[0][2], 2);
    EXPECT_TRUE(g_battle_flags & BF_AUTO_BATTLE);
    // Input starts over at the prepare step, which now sees the automatic flag and gives all
    // members their attack.
    EXPECT_EQ(g_battle_subphase, 0);
    btl_phase_command();  // prepare: every member attacks
    EXPECT_EQ(g_battle_phase, 2);
    EXPECT_EQ(first.kind, ACTION_ATTACK);
    EXPECT_EQ(btl_combatant(1).action->kind, ACTION_ATTACK);
    EXPECT_EQ(btl_combatant(1).action->target_code, 3);
    btl_phase_input_end();
    btl_phase_input_end();
    EXPECT_EQ(g_battle_subphase, 2);
    // With the automatic flag a full delay is skipped in a single call, where it would otherwise
    // take 15.
    g_battle_delay = 14;
    btl_phase_input_end();
    EXPECT_EQ(g_battle_phase, 3);
    EXPECT_EQ(g_battle_delay, 0);
}

TEST(InputEnd, ReturnsOtherCategoriesShowsAnnouncementsNewestFirstAndPauses) {
    BattleHarness h;
    member(h, 0, 30);
    enemy(0, 10);
    enemy(1, 10);
    g_enemy_combatants[0].name[0] = 'A';
    g_enemy_combatants[1].name[0] = 'B';
    g_inventory.counts[2][1] = 1;
    g_inventory.ids[2][1] = 3;
    CombatantAction& a = *btl_combatant(0).action;
    a.kind = ACTION_ITEM;
    // The high byte is the category and the low byte the item, so 0x0203 is item 3 of category 2.
    // The row says where in that category the item goes back.
    a.argument = 0x0203;
    a.inventory_row = 1;
    g_enemy_captions[0] = {0, 0, 40};
    // The first value is the enemy slot and the last the number of the system text, so this newer
    // entry is about B.
    g_enemy_captions[1] = {1, 0, 41};
    g_enemy_caption_count = 2;
    // A condition record that holds (HP above half its maximum) sets the condition switch.
    EnemyData& d = h.enemy_data(0, 1, 10);
    d.conditions[0][0] = 17;
    d.conditions[0][1] = 7;
    d.conditions[0][2] = 9;
    // Cleared so that the 9 found later can only come from the record above.
    g_condition_switch = 0;
    g_battle_phase = 2;
    g_battle_subphase = 0;
    g_battle_delay = 14;
    btl_phase_input_end();
    EXPECT_EQ(g_inventory.counts[2][1], 2);
    EXPECT_TRUE(g_battle_flags & BF_INPUT_DONE);
    // One member and two enemies. The order is built in the same call that returns the item.
    EXPECT_EQ(g_turn_count, 3);
    EXPECT_EQ(g_condition_switch, 9) << "the enemies' condition sets were evaluated";
    btl_phase_input_end();
    // Both announcements write the enemy's name into the same string, so they are handled one per
    // call and the name is checked after each.
    EXPECT_EQ(g_name_strings[0][0], 'B');
    btl_phase_input_end();
    EXPECT_EQ(g_name_strings[0][0], 'A');
    ASSERT_EQ(g_battle_message_write, 2);  // newest first, one a frame
    EXPECT_EQ(g_battle_messages[0].text, sys_system_text(41));
    EXPECT_EQ(g_battle_messages[1].text, sys_system_text(40));
    EXPECT_EQ(g_battle_messages[1].flags, MESSAGE_ENDS_BY_BUTTON);
    btl_phase_input_end();
    EXPECT_EQ(g_battle_subphase, 2);
    int frames = 0;
    while (g_battle_phase == 2 && frames < 40) {
        btl_phase_input_end();
        frames++;
    }
    // The delay of 14 lasts 15 calls, counting the one that finds it used up and moves to phase 3.
    EXPECT_EQ(frames, 15);
    EXPECT_EQ(g_battle_phase, 3);
}

}  // namespace
