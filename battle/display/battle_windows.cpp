/*
 * Runs the battle's windows of types 3 and 4: status panel, command icons, captions, messages,
 * combatant panels with their gauges, and the result windows. Each type's entry function
 * dispatches on the current window's state, and the handler chosen then moves through its own
 * steps in sub_state. Combatant panels keep their gauge animation in the window's bytes and words,
 * which sub-state 0 must fill before the gauges run. The opening functions at the end claim a
 * fixed window slot and set the state, sub-state and starting position that the handlers continue
 * from.
 */
#include "battle/display/battle_windows.h"

#include <cstdio>
#include <cstring>

#include "battle/actors/enemy_records.h"
#include "battle/display/battle_display.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/ability_record.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/battle_tables.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/panel_painters.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "core/ui/text_report.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/input.h"

// Words 0 to 5 lie in word[], while 6 and 7 are pairs of entries in other[], word 7 starting at
// other[2]. Any other number reads as 0, and the setter ignores it.
uint16_t btl_window_word(const MenuWindow& w, int n) {
    if (n >= 0 && n < 6) return w.word[n];
    uint16_t v = 0;
    if (n == 6 || n == 7) std::memcpy(&v, &w.other[2 * (n - 6)], sizeof v);
    return v;
}

void btl_set_window_word(MenuWindow& w, int n, uint16_t value) {
    if (n >= 0 && n < 6)
        w.word[n] = value;
    else if (n == 6 || n == 7)
        std::memcpy(&w.other[2 * (n - 6)], &value, sizeof value);
}

namespace {

MenuWindow& self() { return *g_current_window; }
uint8_t& byte(uint8_t n) { return g_current_window->bytes[n]; }

// ---------------------------------------------------------------------------------------------
// Gauges

// One gauge of a panel: the live value and maximum of the combatant and the window's fields.
struct Gauge {
    // Points at the combatant's own value, which run_gauge lowers when it exceeds a changed
    // maximum.
    uint16_t* live;
    uint16_t max;
    uint8_t phase, length, drain;    // byte numbers
    // Kept as numbers because the last two words lie outside word[] and need btl_window_word.
    int shown, step, last_max;       // word numbers
};

// A full gauge is 55 long, and the division rounds down: 30 of 120 gives 13, but 1 of 100 gives 0,
// which is why callers raise a living value to 1. The caller must rule out a maximum of 0.
int16_t length_of(int value, int max) {
    return static_cast<int16_t>(static_cast<int16_t>(value) * 55 / static_cast<int16_t>(max));
}

// A maximum of 0 never divides: the gauge stays as it is.
void run_gauge(const Gauge& g) {
    // Phase 0 waits until the live value differs from the shown one, phase 1 shrinks the drained
    // strip after a loss, and phase 2 lengthens the bar after a gain. The shown value jumps to the
    // live one when a change starts, so a further change is noticed only once the phase is back at
    // 0.
    MenuWindow& w = self();
    const int16_t m = static_cast<int16_t>(g.max);
    if (m == 0) return;
    uint8_t& L = w.bytes[g.length];
    uint8_t& D = w.bytes[g.drain];
    uint8_t& P = w.bytes[g.phase];
    int16_t S = static_cast<int16_t>(btl_window_word(w, g.shown));
    int16_t T = static_cast<int16_t>(btl_window_word(w, g.step));
    switch (P) {
    case 0: {
        // A new maximum changes the scale, so the length is worked out again from the value last
        // shown; the code below then animates from there to the live value.
        if (static_cast<uint16_t>(btl_window_word(w, g.last_max)) != g.max) {
            if (m <= static_cast<int16_t>(*g.live)) *g.live = g.max;
            const int16_t v = static_cast<int16_t>(*g.live);
            if (S != v) {
                int16_t n = length_of(S, m);
                // The shown value can exceed the new maximum. If it falls from 200 to 100 with 150
                // shown and live, the live value is cut to 100, the length of 82 is held at 55,
                // and S becomes 100, so no drain follows.
                if (n > 55) {
                    n = 55;
                    S = v;
                }
                L = static_cast<uint8_t>(n);
            } else {
                int16_t n = length_of(v, m);
                if (n == 0 && v > 0) n = 1;
                L = static_cast<uint8_t>(n);
            }
            btl_set_window_word(w, g.last_max, g.max);
        }
        const int16_t v = static_cast<int16_t>(*g.live);
        if (S < v) {
            // A gain is spread over about 16 calls: from 0 to 100 of 100 the length grows by 55,
            // in steps of 3.
            T = static_cast<int16_t>((length_of(v, m) - length_of(S, m)) / 16);
            P = 2;
        } else if (S > v) {
            if (v > 0) {
                // On a loss the bar shortens at once and the lost part becomes the drain strip.
                // From 80 to 40 of 100 the length goes from 44 to 22, leaving a drain of 22 and a
                // step of 1.
                const uint8_t old = L;
                int16_t n = length_of(v, m);
                if (n < 1) n = 1;
                L = static_cast<uint8_t>(n);
                D = static_cast<uint8_t>(old - L);
            } else {
                // At 0 the whole remaining bar turns into drain.
                D = L;
                L = 0;
            }
            T = static_cast<int16_t>(D / 16);
            P = 1;
        } else {
            break;
        }
        // Differences below 16 give a step of 0, with which the phase would never end.
        if (T == 0) T = 1;
        S = v;
        break;
    }
    case 1:
        // Compared before subtracting, because the drain is an unsigned byte and would wrap below
        // 0.
        if (D <= T) {
            D = 0;
            P = 0;
        } else {
            D = static_cast<uint8_t>(D - T);
        }
        if (static_cast<int16_t>(*g.live) > 0 && L < 1) L = 1;
        break;
    case 2: {
        const int16_t n = length_of(static_cast<int16_t>(*g.live), m);
        // The last step lands exactly on the target: with length 20, step 3 and target 22, 19 <=
        // 20 holds and the length becomes 22. The target is read anew on each call, so a live
        // value that drops meanwhile also ends the phase here.
        if (n - T <= L) {
            L = static_cast<uint8_t>(n);
            P = 0;
        } else {
            L = static_cast<uint8_t>(L + T);
        }
        if (static_cast<int16_t>(*g.live) > 0 && L < 1) L = 1;
        break;
    }
    default:
        break;
    }
    // L, D and P are references into the window, but S and T are copies and must be written back.
    btl_set_window_word(w, g.shown, static_cast<uint16_t>(S));
    btl_set_window_word(w, g.step, static_cast<uint16_t>(T));
}

// The last three numbers are the words for shown value, step and last maximum. HP uses 2, 4 and 6,
// AP 3, 5 and 7, so both gauges fit one window beside the position kept in words 0 and 1.
Gauge hp_gauge(const CombatantView& v) {
    return {v.hp, v.stats->max_hp, BTL_PANEL_HP_PHASE, BTL_PANEL_HP_LENGTH, BTL_PANEL_HP_DRAIN, 2, 4, 6};
}
Gauge ap_gauge(const CombatantView& v) {
    return {v.ap, v.stats->max_ap, BTL_PANEL_AP_PHASE, BTL_PANEL_AP_LENGTH, BTL_PANEL_AP_DRAIN, 3, 5, 7};
}

// The start of a gauge: its length from the value, at least 1 while the value is above 0.
void init_gauge(const Gauge& g) {
    MenuWindow& w = self();
    uint8_t n = 0;
    if (g.max != 0) {
        n = static_cast<uint8_t>(length_of(static_cast<int16_t>(*g.live), static_cast<int16_t>(g.max)));
        if (n == 0 && static_cast<int16_t>(*g.live) > 0) n = 1;
    }
    w.bytes[g.length] = n;
    w.bytes[g.drain] = 0;
    // Storing the current value and maximum as already seen keeps the first run_gauge from
    // animating anything.
    btl_set_window_word(w, g.shown, *g.live);
    btl_set_window_word(w, g.last_max, g.max);
}

void update_critical(const CombatantView& v) {
    // The quarter is rounded down: with a maximum of 50 the limit is 12, so 12 HP clears the bit
    // and 11 sets it.
    if (*v.hp >= v.stats->max_hp / 4)
        *v.status &= static_cast<uint16_t>(~BTL_STATUS_CRITICAL);
    else
        *v.status |= BTL_STATUS_CRITICAL;
}

// A target cursor on this combatant, or on a group code with this side's bit.
bool targeted(uint8_t id, uint8_t side_bit) {
    if (!g_target_cursor_on) return false;
    // Without an input action the code is 255, which has all side bits set, so while the cursor is
    // on each combatant counts as targeted.
    const uint8_t t = g_input_action ? g_input_action->target_code : 255;
    return t == id || (t & side_bit) != 0;
}

// ---------------------------------------------------------------------------------------------
// Type 3

void party_status() {
    MenuWindow& w = self();
    switch (w.sub_state) {
    case 0:
        // Rises 4 pixels a call, so from the opening position of 240 it reaches 200 in ten calls.
        if (w.y > 200) w.y = static_cast<int16_t>(w.y - 4);
        if (w.y <= 200) {
            w.y = 200;
            w.sub_state = 1;
        }
        btl_draw_party_status(w.x, w.y);
        break;
    case 1:
        btl_draw_party_status(w.x, w.y);
        break;
    default:
        break;
    }
}

void command_icons() {
    MenuWindow& w = self();
    if (w.sub_state == 0) {
        // While opening, g_command_icon_size holds how much is still missing from the full 16
        // pixels. At 4 an icon is drawn 12 pixels wide and starts 2 pixels further in, which keeps
        // its centre in place.
        for (uint8_t i = 0; i < 5; i++) {
            const int s = g_command_icon_size[i];
            sys_draw_large_icon(i, static_cast<int16_t>(w.x + k_command_icon_pos[i][0] + s / 2),
                                static_cast<int16_t>(w.y + k_command_icon_pos[i][1] + s / 2),
                                static_cast<int16_t>(16 - s), static_cast<int16_t>(16 - s), 128);
        }
        // Icon 0 decides for all of them when the opening is over, so the sizes are expected to
        // count down together.
        if (g_command_icon_size[0] == 0)
            w.sub_state = 1;
        else
            for (uint8_t& s : g_command_icon_size) s = s ? static_cast<uint8_t>(s - 1) : 0;
    } else if (w.sub_state == 1) {
        // The same array now holds the enlargement: the icon under the cursor gains 2 a call, from
        // 0 up to 8, while the others shrink by 2 towards 0. When the cursor moves, the old icon
        // therefore shrinks as the new one grows.
        for (uint8_t i = 0; i < 7; i++) {
            uint8_t& s = g_command_icon_size[i];
            if (i == g_command_cursor) {
                if (s <= 7) s = static_cast<uint8_t>(s + 2);
            } else {
                s = s > 2 ? static_cast<uint8_t>(s - 2) : 0;
            }
        }
        btl_draw_command_icons(w.x, w.y);
    }
}

void command_name() {
    // The settings' on/off option hides the command names.
    if (self().sub_state == 1 && g_settings_toggle == 0) btl_draw_caption_box(g_command_cursor);
}

void small_caption() {
    MenuWindow& w = self();
    if (w.sub_state != 1) return;
    const uint8_t slot = byte(BTL_PANEL_COMBATANT);
    if (slot >= CAPTION_SLOT_COUNT) return;
    const BattleCaption& c = g_captions[slot];
    // A caption without text is measured and drawn as an empty one.
    const uint8_t* text = c.text ? c.text : k_text_end;
    const int n = sys_count_text_chars(text);
    if (c.style == 0) {
        btl_draw_window_frame_narrow(w.x, w.y);
        // Each character moves the start 6 pixels left to keep the text centred: 4 characters
        // start 12 pixels in, 6 at the window's edge.
        sys_draw_text(static_cast<uint16_t>(w.x + (6 - n) * 6), static_cast<uint16_t>(w.y + 3), c.attribute, 8, text);
    } else {
        // The frames are 101 and 69 wide, so starting 16 pixels further left gives both the same
        // centre.
        btl_draw_window_frame_medium(static_cast<int16_t>(w.x - 16), w.y);
        sys_draw_text(static_cast<uint16_t>(w.x - n * 6 + 38), static_cast<uint16_t>(w.y + 3), c.attribute, 18, text);
    }
}

// Facings 0 and 3 put the panel to the right of the combatant, the others to its left.
int16_t side_offset(uint8_t facing) { return facing == 0 || facing == 3 ? 21 : -96; }

// Sub-state 1 shows the panel at its resting place, and sub-state 2 lets it follow the enemy on
// layer 1 while the target cursor is on it. Sub-state 3 draws nothing more.
void enemy_panel() {
    MenuWindow& w = self();
    const uint8_t id = byte(BTL_PANEL_COMBATANT);
    if (!btl_is_enemy(id)) return;
    EnemyCombatant& e = g_enemy_combatants[id - 3];
    const CombatantView v = btl_combatant(id);
    switch (w.sub_state) {
    case 0:
        init_gauge(hp_gauge(v));
        w.sub_state = 1;
        break;
    case 1:
        btl_draw_enemy_name_panel_checked(w.x, w.y, id);
        if (targeted(id, TARGET_ENEMIES)) {
            w.layer = 1;
            w.sub_state = 2;
        }
        break;
    case 2:
        w.x = static_cast<int16_t>(e.head.screen_x + e.effect_offset_x + side_offset(e.head.facing));
        w.y = static_cast<int16_t>(e.head.screen_y + e.effect_offset_y + 12);
        btl_draw_enemy_name_panel(w.x, w.y, id);
        if (!targeted(id, TARGET_ENEMIES)) {
            // Words 0 and 1 keep the resting place, which following the enemy has overwritten in x
            // and y.
            w.x = static_cast<int16_t>(w.word[0]);
            w.y = static_cast<int16_t>(w.word[1]);
            w.layer = 0;
            w.sub_state = 1;
        }
        break;
    default:
        break;
    }
    // Runs in each sub-state, after sub-state 0 has set the gauge up. The check that follows waits
    // for the drain strip to reach 0, so a beaten enemy's gauge is seen to empty before its panel
    // goes.
    run_gauge(hp_gauge(v));
    // Out of action counts a slot no longer in use: a runaway's panel leaves with it.
    if (btl_combatant_is_out(id) && byte(BTL_PANEL_HP_DRAIN) == 0) w.sub_state = 3;
    update_critical(v);
}

// Panel offsets (dx, dy) by character id and facing.
const int8_t k_member_panel_offset[8][4][2] = {
    {{4, -16}, {-4, -16}, {-4, -16}, {4, -16}},
    {{0, -16}, {0, -16}, {0, -12}, {0, -12}},
    {{0, -25}, {0, -25}, {0, -25}, {0, -25}},
    {{0, -16}, {0, -16}, {4, -16}, {-4, -16}},
    {{0, -30}, {0, -30}, {0, -30}, {0, -30}},
    {{4, -16}, {-4, -16}, {4, -16}, {-4, -16}},
    {{4, -6}, {0, -6}, {0, -6}, {0, -6}},
    {{-8, -20}, {8, -20}, {-2, -12}, {2, -12}},
};

void member_position(uint8_t position, int16_t& x, int16_t& y) {
    const PartyActor& a = g_party_actors[position];
    // The masks keep both indices inside the 8 by 4 table. Character 0 with facing 0 gets its
    // panel 4 + 21 = 25 pixels right of its screen position and 16 - 12 = 4 above it.
    const uint8_t c = a.character.character_id & 7, f = a.head.facing & 3;
    x = static_cast<int16_t>(a.head.screen_x + k_member_panel_offset[c][f][0] + side_offset(a.head.facing));
    y = static_cast<int16_t>(a.head.screen_y + k_member_panel_offset[c][f][1] + 12);
}

// The panel is drawn only while the member is targeted, but its gauges and the critical bit are
// updated on each call, so they are current when the cursor arrives.
void member_panel() {
    MenuWindow& w = self();
    const uint8_t position = byte(BTL_PANEL_COMBATANT);
    if (position >= PARTY_ACTOR_COUNT) return;
    const CombatantView v = btl_combatant(position);
    switch (w.sub_state) {
    case 0:
        init_gauge(hp_gauge(v));
        init_gauge(ap_gauge(v));
        w.sub_state = 1;
        break;
    case 1:
        if (targeted(position, TARGET_PARTY)) {
            w.layer = 1;
            w.sub_state = 2;
        }
        break;
    case 2:
        // Worked out on each call so that the panel follows a moving member.
        member_position(position, w.x, w.y);
        if (!targeted(position, TARGET_PARTY)) {
            w.layer = 0;
            w.sub_state = 1;
        } else {
            btl_draw_member_panel(w.x, w.y, position);
        }
        break;
    default:
        break;
    }
    run_gauge(hp_gauge(v));
    run_gauge(ap_gauge(v));
    update_critical(v);
}

void draw_wide_text(const MenuWindow& w, const uint8_t* text, uint8_t attribute) {
    btl_draw_window_frame_wide(w.x, w.y);
    sys_draw_text(static_cast<uint16_t>(w.x + 4), static_cast<uint16_t>(w.y + 3), attribute, 255,
                  text ? text : k_text_end);
}

void centre_caption() {
    MenuWindow& w = self();
    if (w.sub_state == 0) {
        // From -22 the caption comes down 8 pixels a call and rests at 18 after five calls.
        // Sub-state 2 takes it back up the same way.
        w.y = static_cast<int16_t>(w.y + 8);
        if (w.y >= 18) {
            w.y = 18;
            w.sub_state = 1;
        }
    } else if (w.sub_state == 2) {
        w.y = static_cast<int16_t>(w.y - 8);
        if (w.y <= -22) {
            sys_close_menu_window();
            // The window has just been closed, so nothing may be drawn for it any more.
            return;
        }
    }
    const uint8_t slot = byte(BTL_PANEL_COMBATANT);
    // A slot number out of range falls back to caption 0 instead of reading past the array.
    const BattleCaption& c = g_captions[slot < CAPTION_SLOT_COUNT ? slot : 0];
    draw_wide_text(w, c.text, c.attribute);
}

// The mask wraps an index only if the ring size is a power of two: with a size of 8, index 7 + 1
// becomes 0.
constexpr uint8_t RING_MASK = MESSAGE_RING_SIZE - 1;

// Moves past the shown message; true when the ring is empty then.
bool advance_message() {
    g_battle_message_read = static_cast<uint8_t>((g_battle_message_read + 1) & RING_MASK);
    return !btl_message_pending();
}

// This window is not closed after a message: it slides in, shows messages until the ring is empty,
// slides out and waits again in sub-state 0. g_battle_message_busy stays 1 from the first pending
// message until the window has left the screen.
void message_window() {
    MenuWindow& w = self();
    switch (w.sub_state) {
    case 0:
        if (btl_message_pending()) {
            w.sub_state = 1;
            g_battle_message_busy = 1;
        }
        return;
    case 1:
        g_battle_message_busy = 1;
        w.y = static_cast<int16_t>(w.y + 8);
        if (w.y >= 18) {
            w.y = 18;
            w.sub_state = 2;
        }
        break;
    case 2: {
        const BattleMessage& shown = g_battle_messages[g_battle_message_read & RING_MASK];
        // advance_message comes last in the condition because it moves the read index, which may
        // happen only when the button really ends the message. If another message is waiting, the
        // window stays in place and shows it at once.
        if ((shown.flags & MESSAGE_ENDS_BY_BUTTON) && g_pad1.pressed != 0 && advance_message()) w.sub_state = 3;
        // An emptied ring has no message at the read index: the stale entry there is not counted.
        if (w.sub_state == 2) {
            // Looked up again, since the button may just have moved on to the next message.
            BattleMessage& m = g_battle_messages[g_battle_message_read & RING_MASK];
            if ((m.flags & MESSAGE_ENDS_BY_TIME) && m.frames != MESSAGE_NEVER_BY_TIME) {
                // The count before the decrement is tested, so a message with 3 frames ends on the
                // third call.
                const uint8_t was = m.frames--;
                if (was == 1 && advance_message()) w.sub_state = 3;
            }
        }
        break;
    }
    case 3:
        w.y = static_cast<int16_t>(w.y - 8);
        if (w.y <= -22) {
            w.y = -22;
            g_battle_message_busy = 0;
            w.sub_state = 0;
            return;
        }
        break;
    default:
        return;
    }
    // While sliding out, the read index is already past the last message, so the entry before it
    // is drawn. At read index 0 the mask turns -1 into the ring's last entry.
    const uint8_t index = w.sub_state == 3 ? static_cast<uint8_t>((g_battle_message_read - 1) & RING_MASK)
                                           : static_cast<uint8_t>(g_battle_message_read & RING_MASK);
    draw_wide_text(w, g_battle_messages[index].text, 0);
}

using WindowStateFn = void (*)();

// Indexed by the window's state, so the order must match the BTL_WINDOW_ values that the opening
// functions pass.
const WindowStateFn k_party_panel_states[] = {
    party_status,    // 0
    command_icons,   // 1
    command_name,    // 2
    small_caption,   // 3
    enemy_panel,     // 4
    member_panel,    // 5
    centre_caption,  // 6
    message_window,  // 7
};

// ---------------------------------------------------------------------------------------------
// Type 4

// Level-up gains k = 1..6 and the system texts that announce them.
const uint16_t k_gain_texts[6] = {12, 13, 8, 9, 10, 11};

void level_up_gains() {
    btl_draw_results_frame(20, 40, 280, byte(BTL_RESULT_HEIGHT));
    const uint8_t record = byte(BTL_RESULT_RECORD);
    int16_t y = 44;
    for (uint8_t k = 1; k <= 6; k++) {
        const int gain = btl_level_up_preview(record, k);
        // A gain of 0 takes no line, as y moves on only after a text is drawn.
        if (gain == 0) continue;
        // Gains use name strings 2 to 7 and the abilities below 8 and 9, so no line overwrites
        // another's string. Each is filled before its text is drawn.
        std::snprintf(reinterpret_cast<char*>(g_name_strings[k + 1]), NAME_STRING_SIZE, "%d", gain);
        sys_draw_text(30, static_cast<uint16_t>(y), 0, 255, sys_system_text(k_gain_texts[k - 1]));
        y = static_cast<int16_t>(y + 16);
    }
    const uint8_t level = byte(BTL_RESULT_LEVEL);
    // Both numbers come from window bytes and are checked before they form an index into the level
    // table.
    if (record >= 8 || level >= LEVEL_ROWS_PER_RECORD) return;
    const LevelTableRow& row = g_level_table[record * LEVEL_ROWS_PER_RECORD + level];
    for (int i = 0; i < 2; i++) {
        const uint8_t a = row.abilities[i];
        // Ability 0 marks an empty place in the row.
        if (a == 0 || a >= ABILITY_COUNT) continue;
        sys_copy_text(g_name_strings[8 + i], g_ability_records[a].name, sizeof(AbilityRecord::name));
        sys_draw_text(30, static_cast<uint16_t>(y), 0, 255, sys_system_text(static_cast<uint16_t>(18 + i)));
        y = static_cast<int16_t>(y + 16);
    }
}

void dropped_items() {
    MenuWindow& w = self();
    btl_draw_results_frame(w.x, w.y, 280, byte(BTL_RESULT_HEIGHT));
    for (int i = 0; i < g_drop_count && i < DROP_LIST_SIZE; i++) {
        // Two columns 138 pixels apart, with rows of 13: item 3 lands in the right column of the
        // second row, at 143, 17 from the window's corner.
        const int x = w.x + 138 * (i & 1) + 5, y = w.y + 13 * (i >> 1) + 4;
        const uint16_t item = g_drop_items[i];
        const int category = item >> 8, id = item & 0xFF;
        sys_draw_item_icon(static_cast<int16_t>(x), static_cast<int16_t>(y + 2), sys_item_icon(category, id), false);
        sys_draw_text(static_cast<uint16_t>(x + 10), static_cast<uint16_t>(y), 0, 16, sys_checked_item_name(category, id));
        // A single item is listed without a count.
        if (g_drop_counts[i] > 1) {
            char s[8];
            std::snprintf(s, sizeof s, "*%2d", g_drop_counts[i]);
            sys_draw_ascii_small(static_cast<int16_t>(x + 109), static_cast<int16_t>(y + 2), 0, s);
        }
    }
}

void levels() {
    MenuWindow& w = self();
    if (w.sub_state == 0) w.sub_state = 1;
    btl_draw_results_frame(20, 40, 280, byte(BTL_RESULT_HEIGHT));
    int16_t y = 44;
    // y advances in the loop header so that the continue for a member at level 99 still moves down
    // a line.
    for (int i = 0; i < g_battle_party_count && i < PARTY_ACTOR_COUNT; i++, y = static_cast<int16_t>(y + 16)) {
        const PartyActor& a = g_party_actors[i];
        const uint8_t record = a.record_index < CHARACTER_RECORD_COUNT ? a.record_index : 0;
        const CharacterRecord& r = g_character_records[record];
        sys_draw_text(25, static_cast<uint16_t>(y), 0, 5, sys_checked_text(TextSource::RECORD_NAME, record, r.name));
        if (r.level >= 99) {
            sys_draw_text(85, static_cast<uint16_t>(y), 0, 255, sys_system_text(65));
            continue;
        }
        char s[16];
        std::snprintf(s, sizeof s, "%2d", r.level + 1);
        sys_draw_ascii_large(133, y, 0, s);
        // A member without level rows has no next level: the camp's NEXT panel's dashes, over
        // the number's six columns.
        const uint32_t next = sys_exp_for_level(a.record_index, r.level + 1);
        // Signed, so experience already past the next level gives a negative number, shown as 0:
        // 500 - 620 = -120.
        const long needed = static_cast<long>(next) - static_cast<long>(r.experience);
        if (next == SYS_NO_LEVEL) std::snprintf(s, sizeof s, "------");
        else std::snprintf(s, sizeof s, "%6ld", needed > 0 ? needed : 0);
        sys_draw_ascii_large(227, y, 0, s);
        sys_draw_text(85, static_cast<uint16_t>(y), 0, 255, sys_system_text(21));
    }
}

void money() {
    MenuWindow& w = self();
    if (w.sub_state == 0) w.sub_state = 1;
    btl_draw_window_frame_medium(110, 40);
    char s[16];
    std::snprintf(s, sizeof s, "%7u", static_cast<unsigned>(g_money));
    sys_draw_ascii_large(112, 42, 0, s);
    sys_draw_text(196, 42, 0, 16, g_panel_labels[6]);
}

const WindowStateFn k_result_states[] = {
    level_up_gains,  // 0
    dropped_items,   // 1
    nullptr,         // 2: nothing opens it
    nullptr,         // 3
    levels,          // 4
    money,           // 5
};

// Opens a type-3 window of the interface; false when the slot was open already.
MenuWindow* open_panel(uint8_t slot, uint8_t state, uint8_t sub_state) {
    // On null the callers return at once, which leaves the fields of the window already in that
    // slot untouched.
    if (sys_open_menu_window(slot, 3) == MENU_OPEN_REFUSED) return nullptr;
    MenuWindow& w = g_menu_windows[slot];
    w.state = state;
    w.sub_state = sub_state;
    return &w;
}

}  // namespace

void btl_window_party_panel() { dispatch(k_party_panel_states, g_current_window->state); }
void btl_window_item_detail() { dispatch(k_result_states, g_current_window->state); }

void btl_open_party_status_window(uint8_t sub_state) {
    static const int16_t k_x[4] = {112, 112, 65, 18};
    MenuWindow* w = open_panel(1, BTL_WINDOW_PARTY_STATUS, sub_state);
    if (!w) return;
    w->bytes[0] = w->bytes[1] = 0;
    w->bytes[2] = g_battle_party_count;
    // Each member more moves the panel 47 pixels left: 112, 65, 18. A count of 0 is placed like 1,
    // and counts above 3 like 3.
    w->x = k_x[g_battle_party_count < 4 ? g_battle_party_count : 3];
    // Just below the visible screen; with sub-state 0 party_status then lifts it into view.
    w->y = 240;
}

void btl_open_command_icons_window(uint8_t sub_state) {
    MenuWindow* w = open_panel(2, BTL_WINDOW_COMMAND_ICONS, sub_state);
    if (!w) return;
    w->bytes[2] = 1;
    w->x = 136;
    w->y = 88;
}

// No position is set, because the name box is drawn from the command number alone.
void btl_open_command_name_window(uint8_t sub_state) { open_panel(3, BTL_WINDOW_COMMAND_NAME, sub_state); }

void btl_open_caption_window(uint8_t sub_state) {
    MenuWindow* w = open_panel(4, BTL_WINDOW_SMALL_CAPTION, sub_state);
    if (!w) return;
    w->x = 124;
    w->y = 42;
}

void btl_open_centre_caption_window() {
    MenuWindow* w = open_panel(0, BTL_WINDOW_CENTRE_CAPTION, 0);
    if (!w) return;
    w->x = 20;
    // The height from which centre_caption slides in and at which it closes again.
    w->y = -22;
}

void btl_open_member_window(uint8_t position) {
    if (position >= PARTY_ACTOR_COUNT) return;
    // Member panels take the slots from 13 on, so position 2 opens slot 15.
    MenuWindow* w = open_panel(static_cast<uint8_t>(13 + position), BTL_WINDOW_MEMBER_PANEL, 0);
    if (!w) return;
    w->bytes[BTL_PANEL_COMBATANT] = position;
    member_position(position, w->x, w->y);
    w->word[0] = static_cast<uint16_t>(w->x);
    w->word[1] = static_cast<uint16_t>(w->y);
}
