// Ability 151, the dragon transformation: the form follows from the chosen genes, its name is
// shown, the member strikes its pose and the burst of light (effect type 68) starts at the battle
// centre; at the burst's first signal the member's model becomes the form's, and the launcher
// ends at its second. Forms 3, 11 and 13 merge the whole party into the acting member, which
// becomes the only party combatant. Nobody is marked as hit.
#include <cstring>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/forms/forms.h"
#include "battle/actors/party_actors.h"
#include "battle/display/battle_windows.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/menus/dragon_menu.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "field/objects/animation.h"
#include "field/party/encounter_setup.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "platform/dispatch.h"

namespace {

constexpr uint8_t BURST = 68;
constexpr uint8_t CONTROLLER = 4;
constexpr uint8_t POSE = 60;
constexpr uint8_t READY = 4;
constexpr uint8_t CAPTION_WINDOW = 4;
constexpr uint8_t PARTY_STATUS_WINDOW = 1;
constexpr uint8_t PARTY_FIRST_PALETTE = 120;
constexpr int PALETTE_WIDTH = 32;
constexpr uint32_t FORM_FLAG_CLEARED = 0x4;
constexpr uint32_t FORM_FLAG_SET = 0x20;
// The launcher's counter: 1 when no burst controller could be made, so no signal will come.
constexpr uint8_t NO_CONTROLLER = 1;

enum : uint8_t { NORMAL, MERGING };

ObjectHead& self() { return *g_current_object; }

uint8_t& step() { return task_sub_state2(self()); }

PartyActor& actor() { return g_party_actors[btl_is_party(g_action_actor) ? g_action_actor : 0]; }

// The member whose character id chooses the timing and the sound: the target's, or the acting
// member's for a code that names no party member.
const PartyActor& target_member() { return g_battle_target <= 2 ? g_party_actors[g_battle_target] : actor(); }

bool merging_form(uint8_t form) { return form == 3 || form == 11 || form == 13; }

uint16_t* party_palette(uint8_t id) {
    const int p = PARTY_FIRST_PALETTE + id;
    return &g_clut_image[p / 8][(p % 8) * PALETTE_WIDTH];
}

// With `p` current: the form's palette into its palette slot, the status tint, semi-transparency
// and the ready pose.
void take_form_colours(PartyActor& p, uint8_t id) {
    ObjectHead* saved = g_current_object;
    g_current_object = &p.head;
    fld_load_actor_palette(party_palette(id), g_dragon_variant);
    btl_apply_status_tint(p.character.status);
    sys_set_object_palette_semitransparent();
    fld_set_animation(static_cast<uint8_t>((p.head.facing & 3) + READY));
    g_current_object = saved;
}

// ---------------------------------------------------------------------------------------------
// State 0.

void abl_launch_151_start() {
    ObjectHead& h = self();
    btl_apply_dragon_genes();
    g_menu_windows[CAPTION_WINDOW].sub_state = 1;
    const uint16_t name = g_dragon_form < DRAGON_FORM_COUNT ? btl_form_name_text(g_dragon_form) : 0;
    sys_copy_text(g_caption_text, sys_system_text(name), 8);
    btl_open_caption(1, 1, 0, 60, g_caption_text);
    task_sub_state(h) = merging_form(g_dragon_form) ? MERGING : NORMAL;
    task_timer(h) = target_member().character.character_id != 0 ? 30 : 3;
    task_counter(h) = 0;
    step() = 0;
    task_state(h) = 1;
}

// ---------------------------------------------------------------------------------------------
// State 1, the steps both kinds share.

void abl_launch_151_pose() {
    ObjectHead* saved = g_current_object;
    g_current_object = &actor().head;
    fld_set_animation_if_new(static_cast<uint8_t>((actor().head.facing & 3) + POSE));
    g_current_object = saved;
    step()++;
}

void abl_launch_151_strike() {
    ObjectHead& h = self();
    if (task_timer(h) != 0 && --task_timer(h) == 0)
        sys_play_se(target_member().character.character_id != 0 ? 0x101 : 0x100);
    ObjectHead* saved = g_current_object;
    g_current_object = &actor().head;
    const bool ended = fld_advance_animation_once();
    g_current_object = saved;
    if (!ended) return;
    actor().head.flags |= OBJ_HIDDEN;
    task_children(h) = 0;
    if (BattleTask* c = abl_spawn_effect_uncounted(BURST)) {
        task_state(c->head) = CONTROLLER;
    } else {
        // No burst to wait for: the model is swapped at once and the launcher ends as on its end.
        task_children(h) = 1;
        task_counter(h) = NO_CONTROLLER;
    }
    step()++;
}

void abl_launch_151_show() {
    actor().head.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    task_state(self()) = 2;
    task_sub_state(self()) = 0;
    step() = 0;
}

// ---------------------------------------------------------------------------------------------
// Normal forms.

void load_form_file(uint16_t n) {
    if (n != 0) sys_load_dat_file(n);
}

void abl_launch_151_load() {
    if (task_children(self()) != 1) return;
    load_form_file(abl_dragon_form_model_file(g_dragon_form, actor().head.facing & 3, g_party_file));
    step()++;
}

void clear_linked_bit() {
    if ((g_battle_flags & BF_LINKED) && g_linked_actor == g_action_actor)
        g_battle_flags &= static_cast<uint16_t>(~BF_LINKED);
}

void abl_launch_151_change() {
    if (!sys_poll_load_done()) return;
    clear_linked_bit();
    PartyActor& p = actor();
    const uint8_t id = btl_is_party(g_action_actor) ? g_action_actor : 0;
    sys_stop_object_palette_effects(&p.head);
    g_party_snapshot[id].head.colour_table = p.head.colour_table;
    take_form_colours(p, id);
    step()++;
}

const BattleTaskFn k_normal_steps[] = {
    abl_launch_151_pose,    // 0
    abl_launch_151_strike,  // 1: the pose; the burst starts
    abl_launch_151_load,    // 2: signal 1
    abl_launch_151_change,  // 3
    abl_launch_151_show,    // 4
};

// ---------------------------------------------------------------------------------------------
// Merging forms.

void abl_launch_151_merge_load() {
    if (task_children(self()) != 1) return;
    for (PartyActor& p : g_party_actors) p.head.flags |= OBJ_HIDDEN;
    // The merging forms' lists hold entry 0 only.
    load_form_file(abl_dragon_form_model_file(g_dragon_form, actor().head.facing & 3, 0));
    step()++;
}

// Member panel 0 shows the merged combatant; an open panel there is set up again.
void reopen_member_panel() {
    MenuWindow& w = g_menu_windows[13];
    if (w.active && w.type == 3) w.active = 0;
    btl_open_member_window(0);
    if (w.active && w.type == 3) w.bytes[0] = w.bytes[1] = 0;
}

void abl_launch_151_merge() {
    if (!sys_poll_load_done()) return;
    const uint8_t acting = btl_is_party(g_action_actor) ? g_action_actor : 0;
    for (int i = 0; i < PARTY_ACTOR_COUNT; i++) {
        PartyActor& p = g_party_actors[i];
        if (!(p.head.flags & OBJ_ACTIVE)) continue;
        sys_stop_object_palette_effects(&p.head);
        PartyActor& copy = g_party_snapshot[i];
        copy.head.colour_table = p.head.colour_table;
        copy.state.action.kind = 0;
        copy.condition_word = 0;
        btl_refund_queued_item(i);
        btl_remove_from_turn_order(i);
    }
    btl_clear_busy(g_action_actor);
    PartyActor& merged = g_party_actors[0];
    if (acting != 0) std::memcpy(&merged, &g_party_actors[acting], sizeof merged);
    merged.head.slot = 0;
    merged.head.x = g_battle_centre_x;
    merged.head.z = g_battle_centre_z;
    merged.head.height = btl_ground_height_word(merged.head.x, merged.head.z);
    ObjectHead& status_task = g_battle_tasks[0].head;
    status_task.x = merged.head.x;
    status_task.z = merged.head.z;
    status_task.height = merged.head.height;
    g_battle_flags |= BF_DRAGON_SIGNAL;
    g_party_actors[1].head.flags = 0;
    g_party_actors[2].head.flags = 0;
    g_action_actor = 0;
    g_battle_party_count_saved = g_battle_party_count;
    g_battle_party_count = 1;
    g_party_living = 1;
    reopen_member_panel();
    MenuWindow& status = g_menu_windows[PARTY_STATUS_WINDOW];
    status.bytes[2] = g_battle_party_count;
    status.x = 112;
    g_battle_flags &= static_cast<uint16_t>(~BF_LINKED);
    btl_set_busy(0);
    merged.head.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    ObjectHead* saved = g_current_object;
    g_current_object = &merged.head;
    fld_init_party_actor_model(g_party_model_set_ids[(g_party_file & 127) % PARTY_MODEL_SET_COUNT][0], 0);
    g_current_object = saved;
    take_form_colours(merged, 0);
    step()++;
}

const BattleTaskFn k_merging_steps[] = {
    abl_launch_151_pose,         // 0
    abl_launch_151_strike,       // 1
    abl_launch_151_merge_load,   // 2: signal 1
    abl_launch_151_merge,        // 3
    abl_launch_151_show,         // 4
};

void abl_launch_151_normal() { dispatch(k_normal_steps, step()); }
void abl_launch_151_merging() { dispatch(k_merging_steps, step()); }

const BattleTaskFn k_kinds[] = {abl_launch_151_normal, abl_launch_151_merging};

void abl_launch_151_transform() { dispatch(k_kinds, task_sub_state(self())); }

// ---------------------------------------------------------------------------------------------
// State 2: the burst's end, then the form's flags.

void abl_launch_151_finish() {
    ObjectHead& h = self();
    if (task_children(h) != 2 && task_counter(h) != NO_CONTROLLER) return;
    g_battle_flags |= BF_ACTION_DONE;
    PartyActor& p = actor();
    p.flag_word = (p.flag_word & ~FORM_FLAG_CLEARED) | FORM_FLAG_SET;
    btl_task_free_current();
}

const BattleTaskFn k_states[] = {
    abl_launch_151_start,      // 0
    abl_launch_151_transform,  // 1
    abl_launch_151_finish,     // 2
};

}  // namespace

void abl_launch_151() { dispatch(k_states, task_state(self())); }
