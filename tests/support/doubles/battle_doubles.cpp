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
BattleHooks g_battle_double_formation_hooks;

static void log(const std::string& s) { g_battle_calls.push_back(s); }
static std::string args(std::initializer_list<long long> values) {
    std::string s = "(";
    for (long long v : values) s += (s.size() > 1 ? "," : "") + std::to_string(v);
    return s + ")";
}

void battle_doubles_reset() {
    g_battle_calls.clear();
    g_battle_double_menus_attack = false;
    g_battle_double_enemy_callback = nullptr;
    g_battle_double_formation_hooks = BattleHooks{};
}

int battle_count_calls(const std::string& prefix) {
    int n = 0;
    for (const std::string& c : g_battle_calls) n += c.rfind(prefix, 0) == 0;
    return n;
}

// flow phases, actors and enemies
WEAK void btl_run_formation_setup(uint8_t f) {
    log("btl_run_formation_setup" + args({f}));
    const BattleHooks& h = g_battle_double_formation_hooks;
    if (h.victory) g_battle_hooks.victory = h.victory;
    if (h.teardown) g_battle_hooks.teardown = h.teardown;
    if (h.flow) g_battle_hooks.flow = h.flow;
}
WEAK void btl_launcher_member_pose() { btl_launcher_generic(); }
WEAK void btl_enemy_fx_2() { btl_task_free_current(); }
WEAK void btl_enemy_fx_3() { btl_task_free_current(); }
WEAK void btl_enemy_fx_4() { btl_task_free_current(); }
WEAK void btl_enemy_fx_5() { btl_task_free_current(); }
WEAK void btl_enemy_fx_6() { btl_task_free_current(); }
WEAK void btl_enemy_fx_7() { btl_task_free_current(); }

// sprite types of other parts
#define SPRITE_TYPE(name) WEAK void name() { log(#name); btl_task_free_current(); }
SPRITE_TYPE(btl_sprite_formation)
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
WEAK void btl_eval_enemy_conditions() { log("btl_eval_enemy_conditions"); }
WEAK void btl_eval_enemy_hit_conditions() { log("btl_eval_enemy_hit_conditions"); }
uint8_t (*g_battle_double_enemy_callback)(uint8_t point);
WEAK uint8_t btl_run_enemy_callback(uint8_t point) {
    log("btl_run_enemy_callback" + args({point}));
    return g_battle_double_enemy_callback ? g_battle_double_enemy_callback(point) : 0;
}

// enemy species not built yet: they record and behave as an empty entry
#define SPECIES(n) WEAK void btl_species_##n() { log("btl_species_" #n); btl_enemy_behaviour_none(); }
SPECIES(02) SPECIES(03) SPECIES(04) SPECIES(05) SPECIES(06) SPECIES(07)
SPECIES(08) SPECIES(09) SPECIES(10) SPECIES(11) SPECIES(12) SPECIES(13)
SPECIES(14) SPECIES(15) SPECIES(16) SPECIES(17) SPECIES(18) SPECIES(19)
SPECIES(22) SPECIES(23) SPECIES(24) SPECIES(25) SPECIES(26) SPECIES(27)
SPECIES(28) SPECIES(29) SPECIES(30) SPECIES(31) SPECIES(32) SPECIES(33)
SPECIES(34) SPECIES(35) SPECIES(36) SPECIES(37) SPECIES(38) SPECIES(39)
SPECIES(40) SPECIES(41) SPECIES(42) SPECIES(43) SPECIES(44) SPECIES(45)
SPECIES(46) SPECIES(47) SPECIES(48) SPECIES(49) SPECIES(50) SPECIES(51)
SPECIES(52) SPECIES(53) SPECIES(54) SPECIES(55) SPECIES(56) SPECIES(57)
SPECIES(58) SPECIES(59) SPECIES(60) SPECIES(61) SPECIES(62) SPECIES(63)
#undef SPECIES
