/*
 * Lets the battle flow run without its sprites and sub-menus. The sprite types and menus log their
 * names through one list; a sprite then frees its task, while a menu either backs out or writes a
 * finished attack and moves the input on. The flag that chooses between the two is shared by all
 * six menus and is off after a reset.
 */
#include "support/doubles/battle_doubles.h"

#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/command_input.h"
#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_behaviour.h"
#include "battle/rules/combatants.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/effect_start.h"
#include "battle/actors/enemy_setup.h"
#include "battle/actors/sprite_tasks.h"
#include "core/ui/menu_windows.h"
#include "field/field.h"


#define WEAK __attribute__((weak))

std::vector<std::string> g_battle_calls;
bool g_battle_double_menus_attack;

static void log(const std::string& s) { g_battle_calls.push_back(s); }

void battle_doubles_reset() {
    g_battle_calls.clear();
    g_battle_double_menus_attack = false;
}

// A call counts when it starts with the prefix, so "btl_sprite_form_end" also counts the calls
// ending in _second and _member; give the full name where no longer one shares it.
int battle_count_calls(const std::string& prefix) {
    int n = 0;
    for (const std::string& c : g_battle_calls) n += c.rfind(prefix, 0) == 0;
    return n;
}

// Passes straight to the generic launcher and adds no line of its own to the log.
WEAK void btl_launcher_member_pose() { btl_launcher_generic(); }

// sprite types of other parts
#define SPRITE_TYPE(name) WEAK void name() { log(#name); btl_task_free_current(); }
// Each of these tasks lasts for a single run.
SPRITE_TYPE(btl_sprite_gene_icon)
SPRITE_TYPE(btl_sprite_gene_cursor)
SPRITE_TYPE(btl_sprite_form_end_second)
SPRITE_TYPE(btl_sprite_form_end)
SPRITE_TYPE(btl_sprite_gene_history_a)
SPRITE_TYPE(btl_sprite_gene_history_b)
SPRITE_TYPE(btl_sprite_form_end_member)

// command sub-menus: recorded; they back out, or with g_battle_double_menus_attack complete the
// member's command as an attack on the first enemy
static void menu(const char* name) {
    log(name);
    if (!g_battle_double_menus_attack) {
        btl_menu_back_to_commands();
        return;
    }
    CombatantView v = btl_combatant(g_input_member_id);
    v.action->kind = ACTION_ATTACK;
    v.action->target_code = 3;
    v.head->mode = 2;
    g_input_member++;
    g_battle_subphase = 1;
    g_battle_step = 0;
}
WEAK void btl_menu_attack() { menu("btl_menu_attack"); }
WEAK void btl_menu_ability() { menu("btl_menu_ability"); }
WEAK void btl_menu_item() { menu("btl_menu_item"); }
WEAK void btl_menu_observe() { menu("btl_menu_observe"); }
WEAK void btl_menu_flee() { menu("btl_menu_flee"); }
WEAK void btl_menu_dragon() { menu("btl_menu_dragon"); }
