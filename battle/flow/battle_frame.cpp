#include "battle/display/captions.h"
#include "battle/battle.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_tasks.h"
#include "core/ui/menu_windows.h"
#include "core/media/palettes.h"
#include "effects/effects.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/sprite_layer.h"
#include "field/story_names.h"

// The flow's state bytes are written directly by the phases, the hooks and the scripted
// battles; the tables below only read them.
using BattleRoutine = void (*)();

void btl_frame() {
    bool message_open = g_menu_windows[0].active != 0;
    bool centre_caption = (g_caption_kinds_running & 0x2) != 0;
    bool held = (g_battle_flags & BF_HOLD) ||
                (g_battle_phase != 5 && (message_open || centre_caption));
    if (!held) btl_flow_step();

    btl_party_actors_update();
    btl_enemies_update();
    btl_captions_update();
    fld_scroll_map();
    btl_tasks_run();
    btl_party_actors_animate();
    btl_enemies_animate();
    if (g_battle_formation != 0)
        fld_queue_actor_sprites();
    else
        fld_queue_battle_actor_sprites();
    fld_queue_extra_models();
    fx_run_effect_objects();
    sys_update_palette_cycles();
    sys_update_palette_effects();
    sys_run_menu_windows();
    fld_draw_field_objects();
}

uint8_t btl_call_flow_hook(uint8_t point) {
    if (g_battle_formation == 0 || !g_battle_hooks.flow) return 0;
    return g_battle_hooks.flow(point);
}

static const BattleRoutine k_battle_phases[] = {
    btl_phase_start,      // 0 set-up and intro
    btl_phase_command,    // 1 command input
    btl_phase_input_end,  // 2 input end and turn order
    btl_phase_actions,    // 3 action loop
    btl_phase_round_end,  // 4 round end
    btl_phase_end,        // 5 battle end
};

void btl_flow_step() {
    if (g_battle_formation != 0 && g_battle_phase != 0) btl_call_flow_hook(FLOW_EVERY_STEP);
    dispatch(k_battle_phases, g_battle_phase);
}

bool btl_loop_animation() { return fld_advance_animation(); }
