#include "abilities/effect_types_shared.h"

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "core/media/commit.h"
#include "field/map/map_commands.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

static ObjectHead& self() { return *g_current_object; }

// The timer holds the current tint as a signed byte.
static int8_t tint(ObjectHead& h) { return static_cast<int8_t>(task_timer(h)); }
static void set_tint(ObjectHead& h, int t) { task_timer(h) = static_cast<uint8_t>(static_cast<int8_t>(t)); }

// ---------------------------------------------------------------------------------------------
// Type 67: the map darkens by six steps, holds until the action's effect is done, and brightens
// back. The tint is computed from the backup each frame, so the last step restores it exactly.

void abl_dim_darken() {
    ObjectHead& h = self();
    set_tint(h, tint(h) - 1);
    fld_tint_map(tint(h));
    if (tint(h) <= -ABL_DIM_DEPTH) task_state(h)++;
}

void abl_dim_hold() {
    if (g_battle_flags & BF_ACTION_DONE) task_state(self())++;
}

void abl_dim_brighten() {
    ObjectHead& h = self();
    set_tint(h, tint(h) + 1);
    fld_tint_map(tint(h));
    if (tint(h) >= 0) btl_task_free_current();
}

static const BattleTaskFn k_dim_states[] = {
    btl_state_reset_timer,  // 0
    abl_dim_darken,         // 1
    abl_dim_hold,           // 2
    abl_dim_brighten,       // 3
};

void abl_effect_067() { dispatch(k_dim_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Types 72 and 2: the label jumps 12 pixels up, hops 4 more and holds until frame 28.

// Top-left texel of each label in the label page, by label number.
struct LabelTexel {
    uint16_t u, v;
};
static const LabelTexel k_labels[ABL_LABEL_COUNT] = {
    {0, 0}, {0, 8}, {0, 16}, {0, 24},     // stat-change kinds 0..3
    {64, 0}, {64, 8}, {64, 16}, {64, 24}, // the same kinds + 4
    {128, 0},                             // resisted
};

constexpr int LABEL_WIDTH = 48;
constexpr int LABEL_ROWS = 8;

static void place_at(ObjectHead& h, const ObjectHead* where) {
    if (where) {
        h.x = where->x;
        h.z = where->z;
        h.height = where->height;
    }
    abl_project_current();
    h.screen_x = static_cast<int16_t>(h.screen_x - LABEL_WIDTH / 2);
    h.screen_y = static_cast<int16_t>(h.screen_y - task_counter(h));
    h.velocity_z = -14;
    task_timer(h) = 0;
    task_counter(h) = 1;
    task_state(h)++;
}

void abl_panel_place_over_owner() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    place_at(h, g_battle_task_owner);
}

void abl_panel_place_over_combatant() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // A group code or a damaged id names no record: the label then stays where it is.
    place_at(h, abl_resolve_target(task_children(h)).head);
}

// The label's vertical speed is the second velocity word.
static void fall(ObjectHead& h) {
    h.velocity_z += 2;
    h.screen_y = static_cast<int16_t>(h.screen_y + h.velocity_z);
    task_timer(h)++;
}

void abl_panel_rise() {
    ObjectHead& h = self();
    if (task_counter(h) < LABEL_ROWS) task_counter(h)++;
    fall(h);
    if (task_timer(h) == 12) {
        h.velocity_z = -6;
        task_state(h)++;
    }
}

void abl_panel_settle() {
    ObjectHead& h = self();
    fall(h);
    if (task_timer(h) == 16) task_state(h)++;
}

void abl_panel_hold() {
    ObjectHead& h = self();
    if (++task_timer(h) != 28) return;
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
    btl_task_free_current();
}

static void label_quad(int x, int y, int rows, const LabelTexel& t, uint8_t grey) {
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    q->head.r = q->head.g = q->head.b = grey;
    const int u = t.u, v = t.v;
    const int corner[4][4] = {{x, y, u, v},
                              {x + LABEL_WIDTH, y, u + LABEL_WIDTH, v},
                              {x, y + rows, u, v + rows},
                              {x + LABEL_WIDTH, y + rows, u + LABEL_WIDTH, v + rows}};
    for (int i = 0; i < 4; i++) {
        q->v[i].x = static_cast<float>(corner[i][0]);
        q->v[i].y = static_cast<float>(corner[i][1]);
        q->v[i].u = static_cast<uint8_t>(corner[i][2]);
        q->v[i].v = static_cast<uint8_t>(corner[i][3]);
    }
    q->v[0].word = plat_clut_word(16, 506);
    q->v[1].word = plat_texture_page_word(0, 0, 896, 256);
    sys_commit_primitive(2, sizeof(PrimTexturedQuad));
}

void abl_panel_draw(uint8_t label) {
    ObjectHead& h = self();
    const LabelTexel& t = k_labels[label < ABL_LABEL_COUNT ? label : ABL_LABEL_RESISTED];
    plat_make_draw_mode(reinterpret_cast<PrimDrawMode*>(g_prim_cursor), 0, 1, 0x15, nullptr);
    sys_commit_primitive(2, sizeof(PrimDrawMode));
    // A black copy one pixel down and right, then the label in its own colours.
    label_quad(h.screen_x + 1, h.screen_y + 1, task_counter(h), t, 1);
    label_quad(h.screen_x, h.screen_y, task_counter(h), t, 128);
}

static const BattleTaskFn k_label_states_072[] = {
    abl_panel_place_over_owner,  // 0
    abl_panel_rise,              // 1
    abl_panel_settle,            // 2
    abl_panel_hold,              // 3
};

static const BattleTaskFn k_label_states_002[] = {
    abl_panel_place_over_combatant,  // 0
    abl_panel_rise,                  // 1
    abl_panel_settle,                // 2
    abl_panel_hold,                  // 3
};

// The label shows from the frame the task is placed until it ends.
static void draw_if_shown() {
    ObjectHead& h = self();
    if ((h.flags & OBJ_ACTIVE) && task_state(h) != 0) abl_panel_draw(task_parameter(h));
}

void abl_effect_072() {
    dispatch(k_label_states_072, task_state(self()));
    draw_if_shown();
}

void abl_effect_002() {
    dispatch(k_label_states_002, task_state(self()));
    draw_if_shown();
}
