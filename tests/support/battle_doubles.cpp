/*
 * Stands in for battle and field functions so that code calling them can be linked and watched in
 * tests. Most doubles append their name, with any arguments, to g_battle_calls, which tests read
 * directly or through battle_count_calls. A few also act: they free the current task, open a menu
 * window or install battle hooks, as the g_battle_double_ variables direct in some cases. Those
 * variables and the log are shared by all tests, so battle_doubles_reset has to run before each
 * one.
 */
#include "support/battle_doubles.h"

#include "battle/battle_display.h"
#include "battle/battle_flow.h"
#include "battle/battle_tasks.h"
#include "battle/effect_start.h"
#include "battle/enemy_setup.h"
#include "battle/sprite_tasks.h"
#include "core/menu_windows.h"
#include "field/field.h"

// A strong definition in another linked object file replaces a weak one without a duplicate-symbol
// error, so a test program can mix real functions with these doubles. A static library member is
// not pulled in merely to replace a weak definition.
#define WEAK __attribute__((weak))

std::vector<std::string> g_battle_calls;
bool g_battle_double_message_ring_empty;
bool g_battle_double_windows_slide_in;
BattleHooks g_battle_double_formation_hooks;

static void log(const std::string& s) { g_battle_calls.push_back(s); }
// Formats values as "(3,0,12)", or "()" for an empty list. The size is above 1 once a value
// follows the bracket, which is when a comma is due. Widening to long long prints uint8_t
// arguments as numbers, not characters, and keeps the sign of coordinates.
static std::string args(std::initializer_list<long long> values) {
    std::string s = "(";
    for (long long v : values) s += (s.size() > 1 ? "," : "") + std::to_string(v);
    return s + ")";
}

void battle_doubles_reset() {
    g_battle_calls.clear();
    // Both switches are false at program start and true only after a reset.
    g_battle_double_message_ring_empty = true;
    g_battle_double_windows_slide_in = true;
    g_battle_double_formation_hooks = BattleHooks{};
}

int battle_count_calls(const std::string& prefix) {
    int n = 0;
    // rfind with position 0 matches only at the start of the string. "btl_show_caption" counts
    // every such call and "btl_show_caption(1," only those of kind 1, but "btl_sprite_form_end"
    // also counts the _second and _member types.
    for (const std::string& c : g_battle_calls) n += c.rfind(prefix, 0) == 0;
    return n;
}

// flow phases, actors and enemies
WEAK void btl_phase_command() { log("btl_phase_command"); }
WEAK void btl_phase_input_end() { log("btl_phase_input_end"); }
WEAK void btl_phase_actions() { log("btl_phase_actions"); }
WEAK void btl_phase_round_end() { log("btl_phase_round_end"); }
WEAK void btl_phase_end() { log("btl_phase_end"); }
WEAK void btl_party_actors_update() { log("btl_party_actors_update"); }
WEAK void btl_enemies_update() { log("btl_enemies_update"); }
WEAK void btl_party_actors_animate() { log("btl_party_actors_animate"); }
WEAK void btl_enemies_animate() { log("btl_enemies_animate"); }
WEAK EnemyCombatant* g_enemy_current;
WEAK void btl_run_formation_setup(uint8_t f) {
    log("btl_run_formation_setup" + args({f}));
    // Copies only the hooks a test has set; a null one leaves the matching entry of g_battle_hooks
    // as it was. Tests must fill the struct before the setup runs.
    const BattleHooks& h = g_battle_double_formation_hooks;
    if (h.victory) g_battle_hooks.victory = h.victory;
    if (h.teardown) g_battle_hooks.teardown = h.teardown;
    if (h.flow) g_battle_hooks.flow = h.flow;
}
WEAK void btl_launcher_member_pose() { btl_launcher_generic(); }
// These effects end in their first run and leave no log entry, so they can't be counted with
// battle_count_calls.
WEAK void btl_enemy_fx_2() { btl_task_free_current(); }
WEAK void btl_enemy_fx_3() { btl_task_free_current(); }
WEAK void btl_enemy_fx_4() { btl_task_free_current(); }
WEAK void btl_enemy_fx_5() { btl_task_free_current(); }
WEAK void btl_enemy_fx_6() { btl_task_free_current(); }
WEAK void btl_enemy_fx_7() { btl_task_free_current(); }

// captions and windows
WEAK void btl_captions_update() { log("btl_captions_update"); }
WEAK void btl_clear_captions() { log("btl_clear_captions"); }
WEAK void btl_clear_message_ring() { log("btl_clear_message_ring"); }
WEAK void btl_queue_battle_message(uint8_t flags, uint8_t frames, uint16_t text) {
    log("btl_queue_battle_message" + args({flags, frames, text}));
}
WEAK void btl_show_caption(uint8_t kind, uint8_t frames, uint16_t text) {
    log("btl_show_caption" + args({kind, frames, text}));
}
WEAK bool btl_message_ring_empty() { return g_battle_double_message_ring_empty; }
WEAK void btl_open_member_window(uint8_t position) { log("btl_open_member_window" + args({position})); }
static void open_sliding(uint8_t slot) {
    // A refused open leaves the window untouched. Otherwise sub_state goes straight to 1, unless a
    // test has cleared the switch to keep the window in the state the open call gave it.
    if (sys_open_menu_window(slot, 3) != MENU_OPEN_REFUSED && g_battle_double_windows_slide_in)
        g_menu_windows[slot].sub_state = 1;
}
WEAK void btl_open_party_status_window() {
    log("btl_open_party_status_window");
    open_sliding(1);
}
WEAK void btl_open_command_window() {
    log("btl_open_command_window");
    open_sliding(2);
}
// This double and the caption one only log; no menu window opens, unlike the party status and
// command windows above.
WEAK void btl_open_help_window(uint8_t sub_state) { log("btl_open_help_window" + args({sub_state})); }
WEAK void btl_open_caption_window() { log("btl_open_caption_window"); }

// painters
WEAK void btl_draw_number(int16_t x, int16_t y, int32_t v, uint8_t c) { log("btl_draw_number" + args({x, y, v, c})); }
WEAK void btl_draw_digit(int16_t x, int16_t y, uint8_t d, uint8_t c) { log("btl_draw_digit" + args({x, y, d, c})); }
WEAK void btl_draw_word(int16_t x, int16_t y, uint8_t w) { log("btl_draw_word" + args({x, y, w})); }
WEAK void btl_draw_screen_subtract(uint8_t g) { log("btl_draw_screen_subtract" + args({g})); }
WEAK void btl_draw_screen_blend(uint16_t c) { log("btl_draw_screen_blend" + args({c})); }

// sprite types of other parts
#define SPRITE_TYPE(name) WEAK void name() { log(#name); btl_task_free_current(); }
// Each type logs its own name, then frees its task in the same call, so a sprite leaves one entry
// and doesn't run on into later updates.
SPRITE_TYPE(btl_sprite_jolt_flash)
SPRITE_TYPE(btl_sprite_formation)
SPRITE_TYPE(btl_sprite_gene_icon)
SPRITE_TYPE(btl_sprite_gene_cursor)
SPRITE_TYPE(btl_sprite_form_end_second)
SPRITE_TYPE(btl_sprite_form_end)
SPRITE_TYPE(btl_sprite_gene_history_a)
SPRITE_TYPE(btl_sprite_gene_history_b)
SPRITE_TYPE(btl_sprite_leaping_double)
SPRITE_TYPE(btl_sprite_member_overlay)
SPRITE_TYPE(btl_sprite_form_end_member)
SPRITE_TYPE(btl_sprite_trail_image)

// field engine
WEAK void fld_queue_battle_actor_sprites() { log("fld_queue_battle_actor_sprites"); }
