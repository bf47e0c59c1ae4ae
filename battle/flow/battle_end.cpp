// Phase 5: the battle end. The common end changes dragon forms back and settles the statuses;
// then victory (experience, level-ups, money and items), defeat (the game-over screen and the
// restart of the game thread) or escape, and the tear-down that hands back to the battle mode.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/actors/enemy_setup.h"
#include "battle/actors/party_actors.h"
#include "battle/display/battle_display.h"
#include "battle/display/battle_windows.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/ability_damage.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/flow/boot.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "platform/threads.h"

using BattleRoutine = void (*)();

// change_back_next writes here too: it clears FLAG_CANNOT_ACT in every entry, so the snapshot
// agrees with the member whose form is ending.
PartyActor g_party_snapshot[PARTY_ACTOR_COUNT];

// Bits of g_battle_over. The first two choose between victory and defeat in common_settle;
// OVER_LEVEL_UP is set by level_next_member and read by money_open; OVER_NO_MUSIC is set in the
// tear-down.
constexpr uint8_t OVER_DEFEATED = 0x01;
constexpr uint8_t OVER_VICTORY = 0x02;
constexpr uint8_t OVER_NO_MUSIC = 0x08;
constexpr uint8_t OVER_LEVEL_UP = 0x20;
constexpr uint8_t MODE_KEEP_MUSIC = 0x40;
constexpr uint32_t FLAG_CANNOT_ACT = 0x1;
constexpr uint32_t FLAG_DRAGON_FORM = 0x2;
constexpr uint32_t FLAG_NO_EXPERIENCE = 0x400;
constexpr uint8_t MUSIC_VICTORY = 165;
constexpr uint8_t MUSIC_DEFEAT = 166;
constexpr uint32_t MUSIC_FADE = 10;
constexpr int FILE_VICTORY = 205;
constexpr int FILE_DEFEAT = 206;
constexpr int FILE_FIELD_COMMON = 2;
constexpr uint8_t ACCESSORY_MONEY = 7;
constexpr uint8_t RESULT_WINDOW = 1;
constexpr uint8_t DROP_WINDOW = 21;
constexpr uint8_t KNOCKOUT_COUNT_MAX = 5;
constexpr uint8_t TASK_FORM_END_SECOND = 11;
constexpr uint8_t TASK_FORM_END = 12;
constexpr uint8_t GAME_OVER_DOWN_DRAW = 0x80;

static bool any_button_held() { return g_pad1.now != 0; }
static bool any_button_pressed() { return g_pad1.pressed != 0; }
// Clamped because the result indexes g_party_actors and, on the game-over screen, a table with
// three entries per row.
static int party_size() { return g_battle_party_count < PARTY_ACTOR_COUNT ? g_battle_party_count : PARTY_ACTOR_COUNT; }
static bool present(int i) { return (g_party_actors[i].head.flags & OBJ_ACTIVE) != 0; }

static void play_end_music(uint8_t music) {
    // The flag skips the fade as well as the new track, so the running music goes on untouched.
    // teardown_hook tests the same flag before its own fade.
    if (g_battle_mode_flags & MODE_KEEP_MUSIC) return;
    sys_fade_out_music(MUSIC_FADE);
    sys_play_music(music, MUSIC_FADE);
}

// Slot 0 carries the experience and later the money total, slot 1 the new level. The value is
// printed as a signed int, so it reads correctly up to 2147483647.
static void set_number(int slot, uint32_t value) {
    std::snprintf(reinterpret_cast<char*>(g_name_strings[slot]), NAME_STRING_SIZE, "%d", static_cast<int>(value));
}

static void stop_palette_effects(int i) { sys_stop_object_palette_effects(&g_party_actors[i].head); }

static void clear_enemies_and_tasks() {
    btl_clear_enemy_slots();
    btl_tasks_clear();
}

// A result window (type 4) in `state`, opened afresh over whatever the slot showed.
static MenuWindow& open_result_window(uint8_t slot, uint8_t state) {
    MenuWindow& w = g_menu_windows[slot];
    w.active = 0;
    sys_open_menu_window(slot, 4);
    // Written after the open call, so the caller's state is the one that stands.
    w.state = state;
    return w;
}

// One frame of a count-up by g_battle_delay; a held button gives the rest at once. True once
// the rest is given.
static bool count_up(uint32_t& rest, void (*give)(uint32_t)) {
    // The shortcut also needs the running load to be finished. A button held during the load
    // leaves the count at its normal pace.
    if (any_button_held() && sys_poll_load_done()) {
        give(rest);
        rest = 0;
        return true;
    }
    // The last step gives just what is left, so the sum handed out equals the starting total. With
    // a rest of 100 and a step of 3, 33 calls give 3 and the 34th gives 1. A rest of 0 gives 0 and
    // ends at once.
    if (rest <= g_battle_delay) {
        give(rest);
        rest = 0;
        return true;
    }
    give(g_battle_delay);
    rest -= g_battle_delay;
    return false;
}

// Spreads a count over about 30 frames: 3000 gives a step of 100. Totals below 30 use 1, because a
// step of 0 would make no progress. The step must fit 16 bits, which holds for totals up to
// 1966079.
static uint16_t count_step(uint32_t total) { return static_cast<uint16_t>(total >= 30 ? total / 30 : 1); }

// ---------------------------------------------------------------------------------------------
// Dragon forms change back, one member at a time (common end and escape, steps 0 to 2)

static void change_back_begin() {
    g_menu_start_layer = 0;
    // From here g_battle_timer is the position of the next member to examine; change_back_next and
    // change_back_done share it.
    g_battle_timer = 0;
    g_battle_step++;
}

// Starts at most one form-end task per call, then moves to the waiting step. With three members
// and only position 1 transformed, the first call skips 0, spawns for 1 and leaves the timer at 2;
// after the wait a second call runs the timer to 3, and the next check reports that all are done.
static void change_back_next() {
    for (; g_battle_timer < party_size(); g_battle_timer++) {
        PartyActor& p = g_party_actors[g_battle_timer];
        if (btl_combatant_is_out(g_battle_timer) || !(p.flag_word & (FLAG_CANNOT_ACT | FLAG_DRAGON_FORM))) continue;
        // This bit is what change_back_done waits on. It is raised before the spawn and taken back
        // below if no task slot is free; otherwise the wait would not end.
        p.condition_word |= COND_CHANGING_BACK;
        uint8_t type = TASK_FORM_END_SECOND;
        // Character 4 gets its own task type and leaves the snapshot alone. For the others the
        // cannot-act bit is cleared in all snapshot entries, not just the one of this member.
        if (p.character.character_id != 4) {
            type = TASK_FORM_END;
            for (PartyActor& s : g_party_snapshot) s.flag_word &= ~FLAG_CANNOT_ACT;
        }
        const uint8_t slot = btl_task_spawn(TASK_SPRITE, type);
        if (slot != TASK_NONE) g_battle_tasks[slot].owner = btl_owner_code(&p.head);
        else p.condition_word &= ~COND_CHANGING_BACK;  // no task to wait for
        // The break skips the increment of the loop, so the cursor is moved past this member by
        // hand; without it the same member would be examined again on the next pass.
        g_battle_timer++;
        break;
    }
    g_battle_step++;
}

// True once every member has changed back; steps back for the next member meanwhile.
static bool change_back_done() {
    // Looks at every actor slot, not just the first party_size() ones.
    for (const PartyActor& p : g_party_actors)
        if (p.condition_word & COND_CHANGING_BACK) return false;
    if (g_battle_timer < party_size()) {
        // Sends control back to change_back_next by number, so any step table that uses this
        // function must keep that routine at index 1, as the common end and the escape both do.
        g_battle_step = 1;
        return false;
    }
    return true;
}

// Everything but the out mark, confusion and poison is cured; the palette effects stop.
static void settle_status(int i) {
    // The second argument is the set of bits to cure. 0xBF5F lacks 0x4000, 0x0080 and 0x0020, so
    // those three are not passed on and stay as they are.
    btl_cure_status(i, static_cast<uint16_t>(g_party_actors[i].character.status & 0xBF5F));
    stop_palette_effects(i);
}

// ---------------------------------------------------------------------------------------------
// Common end (sub-phase 0)

static void common_settle() {
    if (!change_back_done()) return;
    // After a defeat no member is healed, cured or refunded, and g_exclusive_rounds keeps its
    // value.
    if (!(g_battle_over & OVER_DEFEATED)) {
        for (int i = 0; i < party_size(); i++) {
            if (!present(i)) continue;
            CharacterRecord& c = g_party_actors[i].character;
            // Members with this bit get full HP, AP and gauge, and all their status bits but the
            // out mark are handed to the cure, including the two that settle_status would spare.
            // This pass covers the whole party before the general settling begins.
            if (c.status & STATUS_0800) {
                c.hp = c.current.max_hp;
                c.ap = c.current.max_ap;
                c.margin = c.current.gauge_max;
                btl_cure_status(i, static_cast<uint16_t>(c.status & ~STATUS_OUT));
            }
        }
        for (int i = 0; i < party_size(); i++) {
            if (!present(i)) continue;
            settle_status(i);
            btl_refund_queued_item(i);
        }
        g_exclusive_rounds = 0;
    }
    // Only formation 0 takes its ending from the result bits. Victory is tested last, so it wins
    // if both bits are set. For other formations the choice is left to the hook below.
    if (g_battle_formation == 0) {
        if (g_battle_over & OVER_DEFEATED) g_battle_subphase = 2;
        if (g_battle_over & OVER_VICTORY) g_battle_subphase = 1;
    }
    // Runs after the default choice, so a hook can replace the sub-phase. It may also leave phase
    // 5, which is why the fallback below checks the phase first.
    if (g_battle_hooks.victory) g_battle_hooks.victory();
    // An end no hook chose (a script's own end, bit 0x04 alone) takes the escape end: the common
    // end runs once.
    if (g_battle_phase == 5 && g_battle_subphase == 0) g_battle_subphase = 3;
    // The load is only started here; the wait for it sits in step 1 of the victory and defeat
    // tables.
    if (g_battle_subphase == 1) sys_load_dat_file(FILE_VICTORY);
    if (g_battle_subphase == 2) sys_load_dat_file(FILE_DEFEAT);
    // The next sub-phase reads the same step counter for its own table and has to enter at 0. As
    // this comes after the hook, a step set there is overwritten.
    g_battle_step = 0;
}

static const BattleRoutine k_common_steps[] = {
    change_back_begin,  // 0
    change_back_next,   // 1
    common_settle,      // 2
};

static void common_end() { dispatch(k_common_steps, g_battle_step); }

// ---------------------------------------------------------------------------------------------
// Victory (sub-phase 1): experience

static void exp_share() {
    int n = 0;
    for (int i = 0; i < PARTY_COMBATANTS; i++) n += btl_gets_experience(i);
    const uint32_t total = g_battle_exp_total;
    // The share is rounded up: 100 points among 3 receivers give (100 + 2) / 3 = 34 each. With no
    // receiver the share is 0, which also avoids a division by zero.
    g_battle_exp_total = total == 0 || n == 0 ? 0 : (total + n - 1) / n;
    set_number(0, g_battle_exp_total);
    g_captions[0].text = sys_system_text(5);
    // This load runs behind the experience window. count_up refuses its shortcut until the load is
    // done, and exp_done waits for it before the level-ups.
    fld_load_model_set_file(g_party_file & 0x7F, MODEL_SET_FIELD);
    g_battle_substep2++;
}

static void exp_open_window() {
    MenuWindow& w = open_result_window(RESULT_WINDOW, 4);
    // Sixteen lines of height per member plus 4: a party of three gives 52.
    w.bytes[BTL_RESULT_HEIGHT] = static_cast<uint8_t>(party_size() * 16 + 4);
    // During the reward counts g_battle_delay is the amount given per frame; on the game-over
    // screen the same variable is the position of the title reveal.
    g_battle_delay = count_step(g_battle_exp_total);
    g_battle_substep2++;
}

static void wait_held() {
    if (any_button_held()) g_battle_substep2++;
}

static void exp_count() {
    if (count_up(g_battle_exp_total, btl_award_experience)) g_battle_substep2++;
}

static void exp_done() {
    if (!sys_poll_load_done()) return;
    // The timer becomes the member cursor of the level-up screens, so it must be 0 before
    // level_next_member first runs.
    g_battle_timer = 0;
    g_battle_substep = 1;
    g_battle_substep2 = 0;
}

static const BattleRoutine k_exp_steps[] = {
    exp_share,        // 0
    exp_open_window,  // 1
    wait_held,        // 2
    exp_count,        // 3
    exp_done,         // 4
};

static void reward_experience() { dispatch(k_exp_steps, g_battle_substep2); }

// ---------------------------------------------------------------------------------------------
// Victory: level-ups

static uint8_t record_of(int position) {
    return btl_record_slot_of(g_party_actors[position].character.character_id);
}

static void level_next_member() {
    while (g_battle_timer < party_size()) {
        const uint8_t record = record_of(g_battle_timer);
        // Advanced before the test, so the search resumes with the following member after a
        // window. This is also why level_show takes the timer minus 1 as its position.
        g_battle_timer++;
        if (btl_level_up_preview(record, 0) != 0) {
            // Remembered for money_open, which then asks for a fresh press before it replaces the
            // last level-up window.
            g_battle_over |= OVER_LEVEL_UP;
            g_battle_substep2 = 1;
            return;
        }
    }
    g_battle_substep = 2;
    g_battle_substep2 = 0;
}

// Each level-up window waits for a press, which dismisses what was shown before it. Then control
// returns to level_next_member to look for another member.
static void level_show() {
    if (!any_button_pressed()) return;
    const int position = g_battle_timer - 1;
    const uint8_t record = record_of(position);
    btl_name_member(static_cast<uint8_t>(position));
    const uint8_t old_level = g_character_records[record].level;
    // The record still holds the old level, because the rises are applied later in money_open. The
    // new level is therefore the old one plus the levels to gain.
    set_number(1, old_level + btl_level_up_preview(record, 0));
    g_captions[0].text = sys_system_text(7);
    int lines = 0;
    // Counts the lines the window needs: one for each of the six stats that rises, then one for
    // each nonzero ability in the table row.
    for (uint8_t n = 1; n <= 6; n++) lines += btl_level_up_preview(record, n) != 0;
    // Both bounds are checked before indexing. Rows of one record lie together, so the row is
    // record * LEVEL_ROWS_PER_RECORD + old level; a level beyond the rows would read into the next
    // record.
    if (record < g_level_table_records && old_level < LEVEL_ROWS_PER_RECORD)
        for (uint8_t a : g_level_table[record * LEVEL_ROWS_PER_RECORD + old_level].abilities) lines += a != 0;
    MenuWindow& w = open_result_window(RESULT_WINDOW, 0);
    w.bytes[BTL_RESULT_RECORD] = record;
    w.bytes[BTL_RESULT_LEVEL] = old_level;
    w.bytes[BTL_RESULT_HEIGHT] = static_cast<uint8_t>(lines * 16 + 4);
    g_battle_substep2 = 0;
}

static const BattleRoutine k_level_steps[] = {
    level_next_member,  // 0
    level_show,         // 1
};

static void reward_levels() { dispatch(k_level_steps, g_battle_substep2); }

// ---------------------------------------------------------------------------------------------
// Victory: money and items

static void give_money(uint32_t amount) { sys_add_money(amount, false); }

// Puts the drops in ascending order of their 16-bit code. The category is in the high byte, so
// items of one category end up together, ordered by id. The counts are swapped along with the
// codes to keep each pair matched.
static void sort_drops() {
    const int n = g_drop_count < DROP_LIST_SIZE ? g_drop_count : DROP_LIST_SIZE;
    for (int i = 0; i < n; i++) {
        for (int j = i + 1; j < n; j++) {
            if (g_drop_items[j] >= g_drop_items[i]) continue;
            std::swap(g_drop_items[i], g_drop_items[j]);
            std::swap(g_drop_counts[i], g_drop_counts[j]);
        }
    }
}

static void money_open() {
    // After a level-up window a new press is needed, so a button still held from the last one does
    // not skip it. Without level-ups a held button is enough.
    const bool go = (g_battle_over & OVER_LEVEL_UP) ? any_button_pressed() : any_button_held();
    if (!go) return;
    for (int i = 0; i < party_size(); i++) {
        // Level-ups are applied only now, after every window was built. Applying them earlier
        // would change the old level and the gains the previews are computed from.
        const uint8_t record = record_of(i);
        if (btl_level_up_preview(record, 0) != 0) sys_apply_level_up(record);
    }
    for (int i = 0; i < party_size(); i++) {
        // A fallen member's accessory does not count, and the break grants the bonus once however
        // many members wear it. A total of 101 becomes 101 + 50 = 151.
        if (btl_combatant_is_out(i)) continue;
        const CharacterRecord& c = g_party_actors[i].character;
        if (c.accessories[0] == ACCESSORY_MONEY || c.accessories[1] == ACCESSORY_MONEY) {
            g_battle_money_total += g_battle_money_total / 2;
            break;
        }
    }
    open_result_window(RESULT_WINDOW, 5);
    set_number(0, g_battle_money_total);
    g_captions[0].text = sys_system_text(6);
    // Taken after the bonus, so the step matches the total that is really counted out.
    g_battle_delay = count_step(g_battle_money_total);
    const int n = g_drop_count < DROP_LIST_SIZE ? g_drop_count : DROP_LIST_SIZE;
    if (n > 0) {
        MenuWindow& w = open_result_window(DROP_WINDOW, 1);
        w.x = 20;
        w.y = 70;
        // Two drops share a row of 13 lines: 1 or 2 drops give a height of 18, 3 or 4 give 31.
        w.bytes[BTL_RESULT_HEIGHT] = static_cast<uint8_t>((n - 1) / 2 * 13 + 18);
        sort_drops();
    }
    // Started while the money window is up; the skip in count_up and the wait in items_add both
    // depend on its end.
    sys_load_dat_sound_banks(g_area_number + 3);
    g_battle_substep2++;
}

static void money_wait() {
    if (!any_button_held()) return;
    g_battle_timer = 0;
    g_battle_substep2++;
}

static void money_count() {
    if (count_up(g_battle_money_total, give_money)) g_battle_substep2++;
}

static void items_add() {
    if (!sys_poll_load_done()) return;
    const int n = g_drop_count < DROP_LIST_SIZE ? g_drop_count : DROP_LIST_SIZE;
    // A stack near 99 takes what fits: the drops were shown, and the rest has nowhere to go.
    for (int i = 0; i < n; i++) {
        // The code splits into category and id: 0x0205 is category 2, id 5.
        const int category = g_drop_items[i] >> 8;
        const auto id = static_cast<uint8_t>(g_drop_items[i]);
        sys_add_item(category, id, static_cast<uint8_t>(std::min<int>(g_drop_counts[i], sys_item_room(category, id))));
    }
    // Goes on to the tear-down. All three lower counters are cleared, since the tear-down
    // dispatches on the step and the next user of the substeps expects 0.
    g_battle_subphase = 4;
    g_battle_step = g_battle_substep = g_battle_substep2 = 0;
}

static const BattleRoutine k_money_steps[] = {
    money_open,   // 0
    money_wait,   // 1
    money_count,  // 2
    items_add,    // 3
};

static void reward_money() { dispatch(k_money_steps, g_battle_substep2); }

static const BattleRoutine k_reward_screens[] = {
    reward_experience,  // 0
    reward_levels,      // 1
    reward_money,       // 2
};

static void victory_begin() {
    for (int i = 0; i < party_size(); i++) {
        if (!present(i)) continue;
        ObjectHead& h = g_party_actors[i].head;
        h.mode = MEMBER_REST;
        // All three state levels go back to 0, so the rest mode starts from its beginning and not
        // from a stage left by the previous mode.
        h.state = h.sub_state = h.sub_sub_state = 0;
    }
    play_end_music(MUSIC_VICTORY);
    btl_open_centre_caption_window();
    btl_caption_round_start();
    g_battle_step++;
}

static void wait_loaded_and_pressed() {
    // The load and the press must hold in the same frame; a press made while the victory file is
    // still loading is not remembered.
    if (sys_poll_load_done() && any_button_pressed()) g_battle_step++;
}

static void reward_screens() { dispatch(k_reward_screens, g_battle_substep); }

static const BattleRoutine k_victory_steps[] = {
    victory_begin,            // 0
    wait_loaded_and_pressed,  // 1
    reward_screens,           // 2
};

static void victory() { dispatch(k_victory_steps, g_battle_step); }

// ---------------------------------------------------------------------------------------------
// Defeat (sub-phase 2): the game-over screen

// Screen positions of the fallen party, by party size.
static const int16_t k_game_over_positions[3][3][2] = {
    {{160, 132}, {0, 0}, {0, 0}},
    {{128, 152}, {192, 112}, {0, 0}},
    {{160, 122}, {112, 156}, {208, 148}},
};

constexpr uint8_t GAME_OVER_LAYER = 2;
// The reveal position runs from 44 to 244 in steps of 4, which takes 50 frames. The edge of the
// black tile stays 32 pixels ahead, from 76 to 276.
constexpr uint16_t REVEAL_START = 44;
constexpr uint16_t REVEAL_END = 244;
constexpr int16_t REVEAL_EDGE = 32;

static void draw_tile(int16_t x, int16_t y, int16_t w, int16_t h) {
    // The packet is filled in place at g_prim_cursor, so every field must be set before the commit
    // at the end.
    auto* p = reinterpret_cast<PrimTile*>(g_prim_cursor);
    plat_init_tile(p);
    p->head.r = p->head.g = p->head.b = 0;
    p->x = x;
    p->y = y;
    p->w = w;
    p->h = h;
    sys_commit_primitive(GAME_OVER_LAYER, sizeof(PrimTile));
}

static void draw_picture_sprite(const GameOverSprite& s) {
    sys_commit_draw_mode(GAME_OVER_LAYER, s.texture_page);
    auto* p = reinterpret_cast<PrimSprite*>(g_prim_cursor);
    plat_init_sprite(p);
    p->head.r = p->head.g = p->head.b = 128;
    p->x = s.x;
    p->y = s.y;
    p->u = s.u;
    p->v = s.v;
    p->w = s.w;
    p->h = s.h;
    p->clut = s.clut;
    sys_commit_primitive(GAME_OVER_LAYER, sizeof(PrimSprite));
}

static void draw_game_over_picture() {
    // The black tile covers the 320 by 240 screen and goes first, as the background for the
    // sprites that follow.
    draw_tile(0, 0, 320, 240);
    for (int i = 0; i < GAME_OVER_PICTURE_SPRITES; i++) draw_picture_sprite(g_game_over_sprites[i]);
}

// The title, hidden right of x = delay + 32 by a black tile whose left edge fades in over
// 32 pixels (a subtractive ramp from nothing to full).
static void draw_game_over_title() {
    const GameOverSprite& t = g_game_over_sprites[GAME_OVER_TITLE_SPRITE];
    draw_picture_sprite(t);
    const int16_t edge = static_cast<int16_t>(g_battle_delay + REVEAL_EDGE);
    const int16_t right = static_cast<int16_t>(t.x + t.w);
    // Drawn only while some of the title lies right of the edge, so the width stays positive. At a
    // delay of 44 the tile begins at x = 76.
    if (edge < right) draw_tile(edge, t.y, static_cast<int16_t>(right - edge), static_cast<int16_t>(t.h));
    // The title sprite set its own draw mode, so the blend mode for the ramp has to be set after
    // it and before the quad.
    sys_commit_draw_mode(GAME_OVER_LAYER, plat_texture_page_word(0, 2, 0, 0));
    auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, 1);
    const float x0 = static_cast<float>(g_battle_delay), x1 = static_cast<float>(edge);
    const float y0 = t.y, y1 = static_cast<float>(t.y + t.h);
    q->head.r = q->head.g = q->head.b = 0;
    // The left corners are 0 and subtract nothing; the right corners are 255 and take the title
    // down to black, meeting the left edge of the tile.
    q->v0 = VertXYZ{x0, y0, 0};
    q->v1 = VertCXYZ{255, 255, 255, 0, x1, y0, 0};
    q->v2 = VertCXYZ{0, 0, 0, 0, x0, y1, 0};
    q->v3 = VertCXYZ{255, 255, 255, 0, x1, y1, 0};
    sys_commit_primitive(GAME_OVER_LAYER, sizeof(PrimGouraudQuad));
}

// Grey keeps the semi-transparency bit: (r + g + b) / 3 in every channel.
static void grey_clut_row(int row) {
    for (uint16_t& c : g_clut_image[row]) {
        // Each channel has five bits. 0x115F holds 31, 10 and 4, whose average 15 gives 0x3DEF. An
        // entry of 0 stays 0.
        const int r = c & 31, g = (c >> 5) & 31, b = (c >> 10) & 31;
        const int v = (r + g + b) / 3;
        c = static_cast<uint16_t>((c & 0x8000) | v | v << 5 | v << 10);
    }
}

static void game_over_start() {
    sys_start_fade(19);
    sys_restore_clut_row(26);
    g_battle_substep++;
}

static void game_over_pose_party() {
    if (g_fade_busy) return;
    g_menu_windows[0].active = 0;
    g_menu_windows[0].state = g_menu_windows[0].sub_state = 0;
    // At least 1, so that size - 1 is a valid row. With an empty party the loop below does not
    // run.
    const int size = party_size() > 0 ? party_size() : 1;
    ObjectHead* saved = g_current_object;
    for (int i = 0; i < party_size(); i++) {
        ObjectHead& h = g_party_actors[i].head;
        // The animation call takes no object argument and works on g_current_object, so each
        // member is made current in turn and the former object is put back after the loop.
        g_current_object = &h;
        // The low two bits of the facing select one of four consecutive poses, so a member lies in
        // the direction it faced.
        fld_set_animation_if_new(static_cast<uint8_t>((h.facing & 3) + POSE_DOWN));
        h.draw_flags |= GAME_OVER_DOWN_DRAW;
        h.layer = 1;
        h.screen_x = k_game_over_positions[size - 1][i][0];
        h.screen_y = k_game_over_positions[size - 1][i][1];
        sys_stop_object_palette_effects(&h);
    }
    g_current_object = saved;
    clear_enemies_and_tasks();
    sys_start_fade(14);
    g_battle_substep++;
}

static void game_over_picture() {
    // The picture is drawn before the fade check, so it also appears in the frame that moves on.
    // Each later step of this screen draws it again.
    draw_game_over_picture();
    if (g_fade_busy) return;
    g_battle_delay = REVEAL_START;
    g_battle_substep++;
}

static void game_over_title() {
    draw_game_over_picture();
    draw_game_over_title();
    if (g_battle_delay < REVEAL_END) g_battle_delay = static_cast<uint16_t>(g_battle_delay + 4);
    // A held button leaves at once, even if the title is not fully revealed.
    if (!any_button_held()) return;
    grey_clut_row(15);
    grey_clut_row(26);
    // Marks the colour tables as changed, since the two rows were edited in memory just above.
    g_clut_dirty = 1;
    sys_start_fade(13);
    g_battle_substep++;
}

static void game_over_leave() {
    draw_game_over_picture();
    draw_game_over_title();
    if (g_fade_busy) return;
    for (int i = 0; i < PARTY_ACTOR_COUNT; i++) stop_palette_effects(i);
    sys_close_all_menu_windows();
    g_caption_kinds_running = 0;
    g_battle_mode_flags = 0;
    g_battle_formation = 0;
    // The globals outlive the thread, so phase, steps, flags and formation are cleared by hand
    // before the restart, which comes last.
    g_battle_phase = g_battle_subphase = g_battle_step = g_battle_substep = g_battle_substep2 = 0;
    clear_enemies_and_tasks();
    sys_stop_sound_effects();
    plat_thread_restart(sys_game_entry);
}

static const BattleRoutine k_game_over_steps[] = {
    game_over_start,       // 0
    game_over_pose_party,  // 1
    game_over_picture,     // 2
    game_over_title,       // 3
    game_over_leave,       // 4
};

static void defeat_begin() {
    play_end_music(MUSIC_DEFEAT);
    btl_open_centre_caption_window();
    btl_set_caption_slot(0, 2, 0, 0, CAPTION_UNTIL_REMOVED, sys_system_text(17));
    g_battle_step++;
}

// Holds the game-over steps back until the file started by common_settle has arrived, as they draw
// from it.
static void wait_loaded() {
    if (sys_poll_load_done()) g_battle_step++;
}

static void game_over_screen() { dispatch(k_game_over_steps, g_battle_substep); }

static const BattleRoutine k_defeat_steps[] = {
    defeat_begin,      // 0
    wait_loaded,       // 1
    game_over_screen,  // 2
};

static void defeat() { dispatch(k_defeat_steps, g_battle_step); }

// ---------------------------------------------------------------------------------------------
// Escape (sub-phase 3)

constexpr uint32_t MEMBER_SEQUENCE_COPY_SIZE = 0x100;

// When the common end falls through to the escape, the change-back steps run a second time; they
// spawn a task only for members that still carry a form flag.
static void escape_settle() {
    if (!change_back_done()) return;
    ObjectHead* saved = g_current_object;
    for (int i = 0; i < party_size(); i++) {
        if (!present(i)) continue;
        settle_status(i);
        ObjectHead& h = g_party_actors[i].head;
        g_current_object = &h;
        fld_set_animation_copy_at(h.animation, 0, g_sequence_copies, MEMBER_SEQUENCE_COPY_SIZE);
    }
    g_current_object = saved;
    fld_load_model_set_file(g_party_file & 0x7F, MODEL_SET_FIELD);
    g_battle_step++;
}

static void escape_sound_banks() {
    // Loads are chained: the model set must be finished before the sound banks are requested, and
    // escape_done then waits for those.
    if (!sys_poll_load_done()) return;
    sys_load_dat_sound_banks(g_area_number + 3);
    g_battle_step++;
}

static void escape_done() {
    if (!sys_poll_load_done()) return;
    g_battle_subphase = 4;
    g_battle_step = 0;
}

static const BattleRoutine k_escape_steps[] = {
    change_back_begin,   // 0
    change_back_next,    // 1
    escape_settle,       // 2
    escape_sound_banks,  // 3
    escape_done,         // 4
};

static void escape() { dispatch(k_escape_steps, g_battle_step); }

// ---------------------------------------------------------------------------------------------
// Tear-down (sub-phase 4)

static void teardown_begin() {
    // The battle copies are stored first. teardown_leave then works on the stored records of the
    // fallen, so it has to come after this.
    for (int i = 0; i < PARTY_COMBATANTS; i++) btl_store_member_record(i);
    sys_close_all_menu_windows();
    sys_load_dat_file(FILE_FIELD_COMMON);
    g_battle_step++;
}

static void teardown_hook() {
    if (!sys_poll_load_done()) return;
    if (g_battle_hooks.teardown) g_battle_hooks.teardown();
    if (!(g_battle_mode_flags & MODE_KEEP_MUSIC)) {
        sys_fade_out_music(MUSIC_FADE);
        // Read after the fade request, and only if the music was not to be kept.
        if (g_current_music == MUSIC_NONE) g_battle_over |= OVER_NO_MUSIC;
    }
    // A hook may step on by itself (the story's defeat starts a transition): the leave step
    // still follows.
    g_battle_step = 2;
}

static void teardown_leave() {
    clear_enemies_and_tasks();
    for (int i = 0; i < party_size(); i++) {
        PartyActor& p = g_party_actors[i];
        // The out mark is read from the battle copy, but the changes go to the member's record. A
        // member without a record is skipped.
        if (!(p.character.status & STATUS_OUT)) continue;
        CharacterRecord* r = sys_member_record(p.record_index, false);
        if (!r) continue;
        // A fallen member comes back with 1 HP. The knockout count stops at 5, and the stats are
        // recalculated last, after all the fields of the record have changed.
        r->hp = 1;
        r->margin = 1;
        if (r->knockout_count < KNOCKOUT_COUNT_MAX) r->knockout_count++;
        r->status &= static_cast<uint16_t>(~STATUS_OUT);
        r->roster &= static_cast<uint8_t>(~ROSTER_REVIVED);
        sys_recalc_character_stats(r);
    }
    btl_copy_character_records();
    // Hands control back to the battle mode. The counters are cleared so the next battle starts
    // from phase 0.
    g_game_submode++;
    g_caption_kinds_running = 0;
    g_battle_phase = g_battle_subphase = g_battle_step = g_battle_substep = g_battle_substep2 = 0;
}

static const BattleRoutine k_teardown_steps[] = {
    teardown_begin,  // 0
    teardown_hook,   // 1
    teardown_leave,  // 2
};

static void teardown() { dispatch(k_teardown_steps, g_battle_step); }

static const BattleRoutine k_end_subphases[] = {
    common_end,  // 0
    victory,     // 1
    defeat,      // 2
    escape,      // 3
    teardown,    // 4
};

// Each call runs one step routine: the sub-phase picks a table, the step an entry in it, and in
// the reward and game-over screens the substeps go further down. A step that has to wait returns
// without changing a counter and is called again. Code that moves a higher counter must reset the
// lower ones.
void btl_phase_end() { dispatch(k_end_subphases, g_battle_subphase); }

// ---------------------------------------------------------------------------------------------
// The level-up preview

// The rises the level-up itself applies, so the window never shows one past the cap of a stat.
int btl_level_up_preview(uint8_t record_index, uint8_t n) {
    // An n of 0 asks for the number of levels to gain, 1 to 6 for the rise of one stat; anything
    // above gives 0.
    if (n > 6) return 0;
    return n == 0 ? sys_levels_to_gain(record_index) : sys_level_up_gain(record_index, n);
}
