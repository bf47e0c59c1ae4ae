/*
 * Drives ability effects through real battle tasks, one frame at a time, and turns what changes
 * into trace lines. Tests place combatants, start an action, which sets the actor and target
 * globals and clears the done bit, then step frames until a condition holds. Tracing rests on a
 * pair: snapshot stores a baseline of the watched globals, and record_changes reports differences
 * from it and takes a new one. Set-up calls that touch watched state end in snapshot, so their own
 * edits stay out of the trace. Slots taken by the fills are marked, and the live counts skip them.
 */
#include "support/kits/ability_bench.h"

#include <gtest/gtest.h>

#include <cstring>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/rules/effect_start.h"
#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "support/builders/dat_writer.h"
#include "support/kits/field_kit.h"
#include "support/kits/menu_sounds.h"
#include "support/kits/packet_trace.h"

// Nobody draws it: the fills' palette effects belong to it.
static ObjectHead s_palette_filler_owner;
// A category no dispatcher has: the task is in use and never runs.
constexpr uint8_t INERT_CATEGORY = 200;

AbilityBench::AbilityBench() {
    g_battle_flags = BF_RELEASE;
    g_action_kind = 4;
    sys_reset_palette_effects();
    g_model_table = g_data_image + DATA_MODEL_TABLE;
    g_frame_counter = 0;
    g_view_tilt = -682;  // the battle's standard tilt, where every shake leaves it
    snapshot();
}

AbilityBench::~AbilityBench() = default;

void AbilityBench::watch_sounds() { sounds_ = std::make_unique<MenuSoundProbe>(); }

PartyActor& AbilityBench::member(int slot, uint8_t character_id) {
    battle.member(slot, character_id, 100, 100);
    PartyActor& p = g_party_actors[slot];
    // Slot 1 stands at x 6 * 0x10000 + 0x8000; the half step puts it in the middle of its place.
    p.head.x = (4 + slot * 2) * 0x10000 + 0x8000;
    p.head.z = 12 * 0x10000 + 0x8000;
    p.head.facing = 2;
    p.head.colour_mode = 2;
    p.head.colour_table = static_cast<uint8_t>(120 + slot);
    snapshot();
    return p;
}

EnemyCombatant& AbilityBench::enemy(int slot, uint8_t data) {
    battle.enemy_data(data, static_cast<uint8_t>(data + 1), 50);
    EnemyCombatant& e = g_enemy_combatants[slot];
    e.head.flags = OBJ_ACTIVE;
    e.head.x = (3 + slot * 2) * 0x10000 + 0x8000;
    e.head.z = 6 * 0x10000 + 0x8000;
    e.head.facing = 0;
    e.enemy_data = data;
    e.hp = 50;
    e.stats.max_hp = 50;
    e.stats.agility = 20;
    e.stats.wisdom = 10;
    // Copied after the edits above, so the base values agree with the changed stats.
    e.base = e.stats;
    snapshot();
    return e;
}

// Clears the done bit left by an earlier action; otherwise run_until_done would return before the
// new one had run a frame.
static void set_action(uint8_t actor, uint8_t target) {
    g_action_actor = actor;
    g_action_actor_record = btl_combatant_head(actor);
    g_battle_target = target;
    g_battle_target_record = btl_combatant_head(target);  // null for a group
    g_battle_flags = static_cast<uint16_t>((g_battle_flags & ~BF_ACTION_DONE) | BF_RELEASE);
}

bool AbilityBench::launcher_file(uint8_t launcher, const DatWriter& chunks) {
    if (launcher >= LAUNCHER_COUNT) return false;
    const uint32_t file = k_ability_launchers[launcher].data_file;
    if (file == LAUNCHER_NO_FILE) return false;
    // The low 16 bits of the row's value are the file number. Call this before the action starts,
    // since the file is loaded then.
    battle.data_file(static_cast<int>(file & 0xFFFF), chunks);
    return true;
}

void AbilityBench::start_ability(uint16_t ability, uint8_t actor, uint8_t target) {
    set_action(actor, target);
    btl_preload_ability_effect(static_cast<uint8_t>(ability));
    btl_start_ability_effect(ability, g_action_actor_record);
    // Stamps what the start itself did with the current frame number, [0] on a fresh bench, before
    // a frame has run.
    record_changes();
}

// Skips the preload that start_ability does. When the pool is full the failure call still runs and
// its effects are recorded before false is returned.
bool AbilityBench::start_launcher(uint8_t launcher, uint8_t actor, uint8_t target, uint16_t ability) {
    set_action(actor, target);
    g_ability_current = ability;
    uint8_t slot = btl_task_spawn(TASK_LAUNCHER, launcher);
    if (slot == TASK_NONE) {
        btl_launcher_spawn_failed();
        record_changes();
        return false;
    }
    g_battle_tasks[slot].owner = btl_owner_code(g_action_actor_record);
    record_changes();
    return true;
}

void AbilityBench::fill_task_pool() { fill_low_task_slots(BATTLE_TASK_COUNT); }

// Takes the free slots and leaves those in use alone. The marks last as long as the bench, so
// live_palette_slots never counts a slot filled here.
void AbilityBench::fill_palette_slots() {
    for (int i = 0; i < PALETTE_EFFECT_COUNT; i++) {
        PaletteEffectSlot& s = g_palette_effects[i];
        if (s.flags & PFX_IN_USE) continue;
        s = PaletteEffectSlot{};
        s.flags = PFX_IN_USE;
        s.owner = &s_palette_filler_owner;
        palette_filler_[i] = true;
    }
    snapshot();
}

// Slots already active are passed over, not replaced: with n = 8 and slot 2 busy, seven are
// filled. An n above the pool size is cut to it.
void AbilityBench::fill_low_task_slots(int n) {
    for (int i = 0; i < n && i < BATTLE_TASK_COUNT; i++) {
        ObjectHead& h = g_battle_tasks[i].head;
        if (h.flags & OBJ_ACTIVE) continue;
        h.flags = OBJ_ACTIVE;
        task_category(h) = INERT_CATEGORY;
        filler_[i] = true;
    }
    snapshot();
}

void AbilityBench::release_task_fills() {
    for (int i = 0; i < BATTLE_TASK_COUNT; i++) {
        if (!filler_[i]) continue;
        g_battle_tasks[i].head.flags = 0;
        task_category(g_battle_tasks[i].head) = 0;
        // Unmarked so that a later task in this slot is traced and counted again.
        filler_[i] = false;
    }
    snapshot();
}

// The animations all share one sequence. Its frames differ in one number, 16 times the frame
// index: 0, 16, 32 and 48 for four frames. The copy is as long as the built set, so the caller
// must choose an offset with room for it.
void AbilityBench::sprite_set(uint32_t offset, int animations, int frames) {
    ObjectDataBuilder set;
    KitSequence s;
    for (int i = 0; i < frames; i++) {
        s.pairs.push_back({1, static_cast<uint8_t>(i)});
        s.frames.push_back(kit_frame({{0, -8, -8, 16 * i, 0}}));
    }
    set.model(0).assign(static_cast<size_t>(animations), s);
    const KitBytes b = set.bytes();
    std::memcpy(g_data_image + offset, b.data(), b.size());
}

void AbilityBench::pose(ObjectHead& o, int pairs, uint8_t animation) {
    kit_load_models(1, 32, pairs);
    // fld_set_animation takes no object and works on the current one, so `o` stands in for the
    // call and the former object comes back.
    ObjectHead* saved = g_current_object;
    g_current_object = &o;
    fld_set_animation(animation);
    g_current_object = saved;
}

void AbilityBench::look_down_at(int cell_x, int cell_z, int distance) {
    Matrix view{};
    // 4096 is 1.0 in the matrix's fixed point, so this is the identity rotation.
    for (int i = 0; i < 3; i++) view.m[i][i] = 4096;
    // Cells are 128 units wide and the 64 reaches the middle: cell 10 gives 16384 - 1280 - 64 =
    // 15040.
    view.t[0] = 16384 - cell_x * 128 - 64;
    view.t[1] = 16384 - cell_z * 128 - 64;
    view.t[2] = distance;
    g_view_matrix = view;
    plat_geo_set_rotation(&view);
    plat_geo_set_translation_current(&view);
    plat_geo_set_offset(160, 120);
}

// The pointers lead into the task pool itself, so after further frames a slot may be free or hold
// another task.
std::vector<BattleTask*> AbilityBench::effects(uint8_t type, int state) const {
    std::vector<BattleTask*> found;
    for (BattleTask& t : g_battle_tasks) {
        ObjectHead& h = t.head;
        if (!(h.flags & OBJ_ACTIVE) || task_category(h) != TASK_EFFECT || task_type(h) != type) continue;
        if (state < 0 || task_state(h) == state) found.push_back(&t);
    }
    return found;
}

int AbilityBench::live_tasks() const {
    int n = 0;
    for (int i = 0; i < BATTLE_TASK_COUNT; i++)
        if ((g_battle_tasks[i].head.flags & OBJ_ACTIVE) && !filler_[i]) n++;
    return n;
}

int AbilityBench::live_palette_slots() const {
    int n = 0;
    for (int i = 0; i < PALETTE_EFFECT_COUNT; i++)
        if ((g_palette_effects[i].flags & PFX_IN_USE) && !palette_filler_[i]) n++;
    return n;
}

// Packet lists and the ordering table are emptied before the tasks run, because the tasks fill
// them. The frame number goes up before record_changes, so the first frame's changes are stamped
// [1].
void AbilityBench::frame() {
    battle.frames_run = frames_run;
    battle.feed_pad();
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    const int32_t depth = g_geo_state.stack_depth;
    btl_tasks_run();
    // Keeps the number of the first frame that leaves the stack uneven, not the depth. It is taken
    // before the count goes up: the frame traced as [1] is stored as 0.
    if (g_geo_state.stack_depth != depth && matrix_leak_frame < 0) matrix_leak_frame = frames_run;
    if (g_model_table != g_data_image + DATA_MODEL_TABLE && model_table_frame < 0)
        model_table_frame = frames_run;
    packets.clear();
    trace_map_rows(packets);
    plat_link_layers_into_ot();
    std::vector<std::string> layers = trace_ordering_table(&g_cur_frame->ot);
    // The map-row lines were collected first; the layers go in front of them.
    packets.insert(packets.begin(), layers.begin(), layers.end());
    frames_run++;
    g_frame_counter++;
    record_changes();
}

void AbilityBench::run_frames(int n) {
    for (int i = 0; i < n; i++) frame();
}

// Tests `done` before each frame, so a condition that already holds costs no frame, and once more
// after the last frame of the budget.
bool AbilityBench::run_until(const std::function<bool()>& done, int budget) {
    for (int i = 0; i < budget; i++) {
        if (done()) return true;
        frame();
    }
    return done();
}

bool AbilityBench::run_until_done(int budget) {
    return run_until([] { return (g_battle_flags & BF_ACTION_DONE) != 0; }, budget);
}

// True at once when no task is live, so start the action first.
bool AbilityBench::run_until_idle(int budget) {
    return run_until([this] { return live_tasks() == 0; }, budget);
}

void AbilityBench::snapshot() {
    for (int i = 0; i < BATTLE_TASK_COUNT; i++) {
        const ObjectHead& h = g_battle_tasks[i].head;
        task_flags_[i] = h.flags & OBJ_ACTIVE;
        task_kind_[i][0] = h.kind;
        task_kind_[i][1] = h.slot;
    }
    for (int i = 0; i < PALETTE_EFFECT_COUNT; i++) palette_in_use_[i] = g_palette_effects[i].flags & PFX_IN_USE;
    // Combatants 0 to 2 are the party, 3 to 10 the enemy slots.
    for (int id = 0; id < 11; id++) {
        CombatantView v = btl_combatant(id);
        condition_[id] = *v.condition;
        mode_[id] = v.head->mode;
        hidden_[id] = v.head->flags & OBJ_HIDDEN;
    }
    flags_ = g_battle_flags;
    hit_count_ = g_effect_hit_count;
}

// Compares the watched state with the last snapshot and ends with a new one, so a change is
// reported once. Changes undone between two calls leave no line.
void AbilityBench::record_changes() {
    const std::string at = "[" + std::to_string(frames_run) + "] ";
    for (int i = 0; i < BATTLE_TASK_COUNT; i++) {
        if (filler_[i]) continue;
        const ObjectHead& h = g_battle_tasks[i].head;
        const uint8_t used = h.flags & OBJ_ACTIVE;
        // A slot that changed its kind between calls was freed and taken again, and gives a "free"
        // line followed by a "spawn" line. A new task of the same kind and slot number looks
        // unchanged.
        const bool same = used == task_flags_[i] && (!used || (h.kind == task_kind_[i][0] && h.slot == task_kind_[i][1]));
        if (same) continue;
        if (task_flags_[i]) trace.push_back(at + "free " + std::to_string(i));
        if (used)
            trace.push_back(at + "spawn " + std::to_string(i) + " " + std::to_string(h.kind) + "." +
                            std::to_string(h.slot));
    }
    for (int i = 0; i < PALETTE_EFFECT_COUNT; i++) {
        const uint8_t used = g_palette_effects[i].flags & PFX_IN_USE;
        if (used == palette_in_use_[i]) continue;
        trace.push_back(at + (used ? "palette " : "palette free ") + std::to_string(i));
    }
    for (int id = 0; id < 11; id++) {
        CombatantView v = btl_combatant(id);
        // Bits gained since the snapshot: 1 before and 5 now gives 4. Lost conditions are not
        // traced.
        const uint32_t added = *v.condition & ~condition_[id];
        if (added & COND_HIT) trace.push_back(at + "mark " + std::to_string(id));
        if (added & ~COND_HIT) trace.push_back(at + "condition " + std::to_string(id) + " " + std::to_string(added & ~COND_HIT));
        if ((v.head->flags & OBJ_HIDDEN) != hidden_[id])
            trace.push_back(at + (hidden_[id] ? "shown " : "hidden ") + std::to_string(id));
    }
    if ((g_battle_flags & BF_ACTION_DONE) && !(flags_ & BF_ACTION_DONE)) trace.push_back(at + "done");
    if (g_effect_hit_count != hit_count_) trace.push_back(at + "hits " + std::to_string(g_effect_hit_count));
    if (sounds_) {
        bool any = false;
        for (uint16_t id = 256; id < 272; id++)
            if (sounds_->played(id)) {
                trace.push_back(at + "sound " + std::to_string(id));
                any = true;
            }
        // Cleared after the whole range is read, so the next call reports fresh starts only.
        if (any) sounds_->clear();
    }
    battle.frames_run = frames_run;
    // The harness's trace keeps growing, so just the lines it adds in this call are copied, after
    // the bench's own.
    const size_t before = battle.trace.size();
    battle.record_changes();
    trace.insert(trace.end(), battle.trace.begin() + static_cast<long>(before), battle.trace.end());
    snapshot();
}

std::string AbilityBench::dump() const {
    std::string s;
    for (const std::string& line : trace) s += line + "\n";
    return s;
}

std::vector<int> AbilityBench::frames_of(const std::string& text) const {
    std::vector<int> out;
    for (const std::string& line : trace)
        if (line.find(text) != std::string::npos) out.push_back(std::stoi(line.substr(1)));
    // Relies on lines starting with "[n] ": for "[12] done" the text from index 1 is "12] done",
    // and stoi stops at the bracket with 12.
    return out;
}

int AbilityBench::count(const std::string& text) const {
    int n = 0;
    // Plain substring search, one per line at most: "spawn 1" also counts "spawn 12", so add the
    // following space to mean slot 1.
    for (const std::string& line : trace) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}
