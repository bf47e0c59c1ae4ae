// The end of a dragon form (sprite task types 11, 12 and 17) and ability 217's change back
// (launcher row 108): the member shrinks away, the party's battle models come back, the member
// is restored from the copy taken before its form and grows back.
#include <iterator>

#include "battle/actors/party_actors.h"
#include "battle/actors/sprite_tasks.h"
#include "battle/display/battle_windows.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/menus/dragon_menu.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/rules/effect_start.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "platform/dispatch.h"

namespace {

using Step = void (*)();

constexpr int32_t SCALE_STEP = 8192;
constexpr int32_t SCALE_ONE = 0x10000;
constexpr uint32_t FORM_FLAGS = 0x30006;
constexpr uint32_t FLAG_CANNOT_ACT = 0x1;
constexpr uint8_t TYPE_FORM_END_MEMBER = 17;
// The second model set's files (character 4's form): front 744, 745 and back 746, 747.
constexpr int FILE_SECOND_SET_FRONT = 744;
constexpr int FILE_SECOND_SET_BACK = 746;
// The merged party's model files by composition 7, 13, 14 and 15: front 290.., back 294...
constexpr int FILE_MERGED_FRONT = 290;
constexpr int FILE_MERGED_BACK = 294;
constexpr uint8_t k_merged_compositions[4] = {7, 13, 14, 15};

ObjectHead& self() { return g_battle_task_current->head; }

// The party position of the task's owner; 255 when the owner is not a party member.
uint8_t owner_position() {
    const uint32_t o = g_battle_task_current->owner;
    return (o & 0xFF00) == OWNER_PARTY && (o & 0xFF) < PARTY_ACTOR_COUNT ? static_cast<uint8_t>(o & 0xFF) : 255;
}

// The steps run only for a party owner (run() frees any other task).
PartyActor& owner() {
    const uint8_t pos = owner_position();
    return g_party_actors[pos < PARTY_ACTOR_COUNT ? pos : 0];
}

// A member that took no form in this battle (a scripted battle marks one with the form bit to
// forbid items) has nothing to change back from: its copy would be some other moment's.
bool nothing_to_restore() {
    const uint8_t pos = owner_position();
    if (pos != 255 && (g_dragon_members & (1u << pos))) return false;
    if (pos != 255) {
        owner().condition_word &= ~COND_CHANGING_BACK;
        owner().flag_word &= ~FORM_FLAGS;
    }
    btl_task_free_current();
    return true;
}

void begin() {
    if (nothing_to_restore()) return;
    PartyActor& p = owner();
    p.condition_word |= COND_CHANGING_BACK;
    // A member not yet drawn at a scale of its own shrinks from its whole size.
    if (p.head.model_flag != 2) p.head.scale_x = SCALE_ONE;
    p.head.model_flag = 2;
    p.head.scale_y = SCALE_ONE;
    task_state(self())++;
}

void shrink() {
    ObjectHead& h = owner().head;
    h.scale_x -= SCALE_STEP;
    if (h.scale_x > 0) return;
    h.scale_x = 0;
    h.flags |= OBJ_HIDDEN;
    task_state(self())++;
}

bool front_files() { return (owner().head.facing & 3) < 2; }

void load_battle_models() {
    const uint8_t set = g_party_file & 127;
    const uint8_t kind = front_files() ? MODEL_SET_BATTLE_D : MODEL_SET_BATTLE_U;
    bool merged = false;
    if (g_battle_flags & BF_DRAGON_SIGNAL)
        for (const PartyActor& s : g_party_snapshot) merged = merged || (s.flag_word & FLAG_CANNOT_ACT);
    if (!merged) {
        fld_load_model_set_file(set, kind);
    } else {
        for (int i = 0; i < 4; i++)
            if (k_merged_compositions[i] == set) sys_load_dat_file((front_files() ? FILE_MERGED_FRONT : FILE_MERGED_BACK) + i);
    }
    task_state(self())++;
}

void load_second_models() {
    sys_load_dat_file((front_files() ? FILE_SECOND_SET_FRONT : FILE_SECOND_SET_BACK) + (owner().head.model_id ? 1 : 0));
    task_state(self())++;
}

// The member's panel shows its restored values at once.
void reset_panel(uint8_t pos) {
    MenuWindow& w = g_menu_windows[13 + pos];
    const CharacterRecord& c = g_party_actors[pos].character;
    auto length = [](int value, int max) {
        if (max <= 0) return 0;
        const int n = value * 55 / max;
        return n == 0 && value > 0 ? 1 : n > 55 ? 55 : n;
    };
    w.bytes[BTL_PANEL_HP_LENGTH] = static_cast<uint8_t>(length(c.hp, c.current.max_hp));
    w.bytes[BTL_PANEL_AP_LENGTH] = static_cast<uint8_t>(length(c.ap, c.current.max_ap));
    w.bytes[BTL_PANEL_HP_PHASE] = w.bytes[BTL_PANEL_AP_PHASE] = 0;
    w.bytes[BTL_PANEL_HP_DRAIN] = w.bytes[BTL_PANEL_AP_DRAIN] = 0;
    btl_set_window_word(w, 2, c.hp);
    btl_set_window_word(w, 3, c.ap);
    btl_set_window_word(w, 6, c.current.max_hp);
    btl_set_window_word(w, 7, c.current.max_ap);
}

void restore(bool first) {
    if (!sys_poll_load_done()) return;
    const uint8_t pos = owner_position();
    if (pos == 255) {
        btl_task_free_current();
        return;
    }
    const bool merged = (g_battle_flags & BF_DRAGON_SIGNAL) != 0;
    if (first && merged) {
        // The transformation left one combatant and saved the count it had.
        if (g_battle_party_count_saved > g_battle_party_count) g_battle_party_count = g_battle_party_count_saved;
        for (int k = 0; k < g_battle_party_count && k < PARTY_ACTOR_COUNT; k++) {
            if (k == pos) continue;
            const uint8_t slot = btl_task_spawn(TASK_SPRITE, TYPE_FORM_END_MEMBER);
            if (slot != TASK_NONE) g_battle_tasks[slot].owner = OWNER_PARTY + static_cast<uint32_t>(k);
        }
    }
    PartyActor& p = g_party_actors[pos];
    p = g_party_snapshot[pos];
    ObjectHead& h = p.head;
    h.mode = MEMBER_REACTION;
    h.state = REACTION_KNOCKOUT;
    h.sub_state = KNOCKOUT_CHANGE_BACK;
    h.sub_sub_state = 1;
    h.model_flag = 2;
    h.scale_x = 0;
    h.scale_y = SCALE_ONE;
    h.flags |= OBJ_HIDDEN;
    h.sequence = 0;
    p.condition_word |= COND_CHANGING_BACK;
    h.height = btl_ground_height_word(h.x, h.z);
    reset_panel(pos);
    ObjectHead* saved = g_current_object;
    g_current_object = &h;
    fld_set_animation(static_cast<uint8_t>((h.facing & 3) + POSE_READY));
    g_current_object = saved;
    fld_reload_party_palette(pos);
    btl_recompute_stats(pos);
    ListMemory& memory = g_ability_list_memory[merged ? 0 : pos];
    memory.top_row = memory.cursor_row = 0;
    g_battle_flags &= static_cast<uint16_t>(~BF_DRAGON_SIGNAL);
    g_dragon_members &= static_cast<uint8_t>(~(1u << pos));
    task_state(self())++;
}

void restore_first() { restore(true); }
void restore_further() { restore(false); }

void grow() {
    PartyActor& p = owner();
    ObjectHead& h = p.head;
    h.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    h.scale_x += SCALE_STEP;
    if (h.scale_x < SCALE_ONE) return;
    h.scale_x = SCALE_ONE;
    h.model_flag = 0;
    p.condition_word &= ~COND_CHANGING_BACK;
    p.flag_word &= ~FORM_FLAGS;
    btl_task_free_current();
}

const Step k_form_end[] = {begin, shrink, load_battle_models, restore_first, grow};
const Step k_form_end_second[] = {begin, shrink, load_second_models, restore_first, grow};
// A further member of a merged party: restored as the first one was, without a file of its own.
const Step k_form_end_member[] = {restore_further, grow};

void run(const Step* steps, size_t count) {
    if (owner_position() == 255) {
        btl_task_free_current();
        return;
    }
    dispatch_n(steps, count, task_state(self()));
}

}  // namespace

void btl_sprite_form_end() { run(k_form_end, std::size(k_form_end)); }
void btl_sprite_form_end_second() { run(k_form_end_second, std::size(k_form_end_second)); }
void btl_sprite_form_end_member() { run(k_form_end_member, std::size(k_form_end_member)); }

// Ability 217: the member changes back as one whose form ends when it falls; the action is over
// once the member is back at rest.
void btl_launcher_member_pose() {
    const uint8_t id = btl_combatant_id_of(g_battle_task_owner);
    if (btl_is_party(id)) {
        ObjectHead& h = g_party_actors[id].head;
        h.mode = MEMBER_REACTION;
        h.state = REACTION_KNOCKOUT;
        h.sub_state = KNOCKOUT_CHANGE_BACK;
        h.sub_sub_state = 0;
        btl_set_busy(id);
    }
    btl_task_finish();
}
