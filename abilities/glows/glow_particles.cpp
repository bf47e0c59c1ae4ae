// The glow-particle modules: launchers 44, 45 and 113 own their particles themselves and glow
// the target; launchers 47 and 114 start one task per present combatant of the target side
// (effect types 38 and 36), each owning the particles round its combatant and glowing it.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/glows/glow_motes.h"
#include "abilities/glows/glows.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/random.h"

AblGlowParticle g_abl_glow_pool_032[ABL_GLOW_POOL_SMALL];
AblGlowParticle g_abl_glow_pool_033[ABL_GLOW_POOL_SMALL];
AblGlowParticle g_abl_glow_pool_072[ABL_GLOW_POOL_SMALL];
AblGlowParticle g_abl_glow_pool_073[ABL_GLOW_POOL_LARGE];
AblGlowParticle g_abl_glow_pool_074[ABL_GLOW_POOL_LARGE];
AblGlowParticle* g_abl_glow_current;

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t REACTION_STATE = 6;  // a combatant's hit reaction

// The tables of one copy of the engine, by variant: particles per owner, the delay between
// groups of four, the sway frames' base and the four colours.
static const AblRgb k_colours[3][4] = {
    {{8, 14, 6}, {6, 14, 8}, {3, 14, 3}, {7, 14, 7}},
    {{7, 7, 14}, {7, 14, 14}, {7, 14, 10}, {7, 14, 7}},
    {{14, 14, 7}, {10, 14, 7}, {7, 14, 7}, {12, 14, 7}},
};
struct GlowVariant {
    uint8_t particles, delay_step, sway_base;
    const AblRgb* colours;
};
static const GlowVariant k_three_variants[3] = {
    {30, 5, 6, k_colours[0]},
    {60, 4, 9, k_colours[1]},
    {60, 5, 15, k_colours[2]},
};
static const GlowVariant k_two_variants[2] = {
    {20, 5, 6, k_colours[0]},
    {20, 4, 12, k_colours[2]},
};

struct GlowMember {
    AblGlowParticle* pool;
    int count;
    const GlowVariant* variants;
    uint8_t variant_count;
};
static const GlowMember k_member_032 = {g_abl_glow_pool_032, ABL_GLOW_POOL_SMALL, k_three_variants, 3};
static const GlowMember k_member_033 = {g_abl_glow_pool_033, ABL_GLOW_POOL_SMALL, k_three_variants, 3};
static const GlowMember k_member_072 = {g_abl_glow_pool_072, ABL_GLOW_POOL_SMALL, k_three_variants, 3};
static const GlowMember k_member_073 = {g_abl_glow_pool_073, ABL_GLOW_POOL_LARGE, k_two_variants, 2};
static const GlowMember k_member_074 = {g_abl_glow_pool_074, ABL_GLOW_POOL_LARGE, k_two_variants, 2};

// A variant byte past the copy's tables reads its first row.
static const GlowVariant& variant_of(const GlowMember& m, uint8_t variant) {
    return m.variants[variant < m.variant_count ? variant : 0];
}

uint8_t abl_glow_particle_alloc(AblGlowParticle* pool, int count) {
    const int k = glow_mote_take(pool, count < 255 ? count : 255);
    return k < 0 ? 255 : static_cast<uint8_t>(k);
}

static void clear_pool(const GlowMember& m) { glow_motes_clear(m.pool, m.count); }

// n particles owned by the current task, in groups of four one delay step apart; those that find
// no record are left out and not counted.
static void spawn_particles(const GlowMember& m, uint8_t variant) {
    ObjectHead& h = self();
    const GlowVariant& v = variant_of(m, variant);
    for (int i = 0; i < v.particles; i++) {
        const uint8_t k = abl_glow_particle_alloc(m.pool, m.count);
        if (k == 255) continue;
        AblGlowParticle& p = m.pool[k];
        p.owner = btl_owner_code(&h);
        p.state = 0;
        p.substate = 0;
        p.colour = static_cast<uint8_t>(plat_rand() & 3);
        p.variant = variant;
        p.index = static_cast<uint8_t>(i);
        p.brightness = static_cast<uint8_t>((i >> 2) * v.delay_step + 1);
        task_children(h)++;
    }
}

// ---------------------------------------------------------------------------------------------
// A particle

static const GlowMember* g_running_member;

static AblGlowParticle& particle() { return *g_abl_glow_current; }
static const GlowVariant& particle_variant() { return variant_of(*g_running_member, particle().variant); }

static void particle_launch() { glow_mote_launch(particle(), particle_variant().sway_base); }
static void particle_sway() { glow_mote_sway(particle()); }
static void particle_fade() { glow_mote_fade(particle()); }

static const BattleTaskFn k_particle_steps[] = {
    particle_launch,  // 0
    particle_sway,    // 1
    particle_fade,    // 2
};

static void particle_run() {
    dispatch(k_particle_steps, particle().substate);
    const AblGlowParticle& p = particle();
    glow_mote_draw(p, particle_variant().colours[p.colour & 3]);
}

static const BattleTaskFn k_particle_states[] = {particle_run};

static void particle_state() { dispatch(k_particle_states, particle().state); }

// After the launcher's state, so they go on in the frame the launcher frees itself.
static void run_particles(const GlowMember& m) {
    g_running_member = &m;
    glow_motes_run(m.pool, m.count, g_abl_glow_current, particle_state);
}

// ---------------------------------------------------------------------------------------------
// Launchers 44, 45 and 113: the particles round the target, which glows while they rise.

static void self_contained_start(const GlowMember& m, uint8_t variant) {
    ObjectHead& h = self();
    clear_pool(m);
    task_parameter(h) = variant;
    abl_place_on_target(true);
    abl_project_current();
    task_children(h) = 0;
    task_timer(h) = 8;
    task_counter(h) = 0;
    task_state(h)++;
    spawn_particles(m, variant);
    sys_play_sound_effect(0x100);
}

static void abl_launch_032_start() { self_contained_start(k_member_032, 0); }
static void launch_033_start() { self_contained_start(k_member_033, 1); }
static void launch_072_start() { self_contained_start(k_member_072, 2); }

static const BattleTaskFn k_states_032[] = GLOW_TARGET_STATES(abl_launch_032_start);
static const BattleTaskFn k_states_033[] = GLOW_TARGET_STATES(launch_033_start);
static const BattleTaskFn k_states_072[] = GLOW_TARGET_STATES(launch_072_start);

void abl_launch_032() {
    dispatch(k_states_032, task_state(self()));
    run_particles(k_member_032);
}

void abl_launch_033() {
    dispatch(k_states_033, task_state(self()));
    run_particles(k_member_033);
}

void abl_launch_072() {
    dispatch(k_states_072, task_state(self()));
    run_particles(k_member_072);
}

// ---------------------------------------------------------------------------------------------
// Launchers 47 and 114: one task per present combatant the target code means, 28 frames apart.

constexpr uint8_t COMBATANT_TASK_SPACING = 28;

static void per_combatant_start(const GlowMember& m, uint8_t variant, uint8_t type) {
    ObjectHead& h = self();
    clear_pool(m);
    task_parameter(h) = variant;
    task_children(h) = 0;
    task_state(h)++;
    // One task for each present combatant the code means, as the hit goes by.
    const BattleTargets targets = btl_present_targets(g_battle_target);
    int k = 0;
    for (int i = 0; i < targets.count; i++) {
        BattleTask* t = abl_spawn_effect(type);
        if (!t) continue;
        task_parameter(t->head) = targets.ids[i];
        task_timer(t->head) = static_cast<uint8_t>(1 + COMBATANT_TASK_SPACING * k);
        k++;
    }
    sys_play_sound_effect(0x100);
}

static void abl_launch_073_start() { per_combatant_start(k_member_073, 0, 38); }
static void abl_launch_074_start() { per_combatant_start(k_member_074, 1, 36); }

int abl_count_reacting_combatants() {
    int n = 0;
    for (int id = 0; id < COMBATANT_COUNT; id++)
        if (!btl_combatant_is_out(id) && btl_combatant_head(id)->mode == REACTION_STATE) n++;
    return n;
}

// Each combatant task marks its own combatant; the launcher waits for their reactions too.
static void abl_launch_073_finish() {
    if (task_children(self()) == 0 && abl_count_reacting_combatants() == 0) btl_task_finish();
}

static const BattleTaskFn k_states_073[] = {
    abl_launch_073_start,   // 0
    abl_launch_073_finish,  // 1
};
static const BattleTaskFn k_states_074[] = {
    abl_launch_074_start,         // 0
    abl_launch_finish_when_idle,  // 1
};

void abl_launch_073() {
    dispatch(k_states_073, task_state(self()));
    run_particles(k_member_073);
}

void abl_launch_074() {
    dispatch(k_states_074, task_state(self()));
    run_particles(k_member_074);
}

// ---------------------------------------------------------------------------------------------
// Effect types 38 and 36: one combatant's turn. substep the combatant id, counter its glow slot,
// param its live particles.

static ObjectHead* combatant() {
    const uint8_t id = task_parameter(self());
    return id < COMBATANT_COUNT ? btl_combatant_head(id) : nullptr;
}

static uint8_t launcher_variant() { return g_battle_task_owner ? task_parameter(*g_battle_task_owner) : 0; }

static void combatant_start(const GlowMember& m) {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(combatant(), true);
    abl_project_current();
    task_children(h) = 0;
    task_timer(h) = 8;
    task_counter(h) = 0;
    task_sub_state(h)++;
    spawn_particles(m, launcher_variant());
}

static void abl_effect_038_start() { combatant_start(k_member_073); }
static void abl_effect_036_start() { combatant_start(k_member_074); }

static void abl_combatant_glow_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    ObjectHead* c = combatant();
    if (c) sys_stop_object_palette_effects(c);
    task_counter(h) = PALETTE_EFFECT_COUNT;  // no slot until one is given
    abl_palette_slot_start(c, 0, 0, 0, 1, &task_counter(h));
    task_timer(h) = 8;
    task_sub_state(h)++;
}

static void abl_combatant_glow_out() {
    ObjectHead& h = self();
    const uint8_t slot = task_counter(h);
    if (slot < PALETTE_EFFECT_COUNT && g_palette_effects[slot].owner == combatant()) abl_palette_slot_add(slot, -1, -1, -1);
    if (--task_timer(h) != 0) return;
    if (ObjectHead* c = combatant()) sys_stop_object_palette_effects(c);
    abl_attach_combatant_tint(task_parameter(h));
    task_sub_state(h)++;
}

static void abl_combatant_finish() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    abl_owner_child_ended();
    btl_mark_targets_hit(task_parameter(h));
    btl_task_free_current();
}

static const BattleTaskFn k_steps_038[] = {
    abl_effect_038_start,        // 0: 1 + 28 k frames
    abl_combatant_glow_start,    // 1: 8 frames
    abl_state_glow_slot_rise,    // 2: 8 frames
    abl_step_wait_children_le4,  // 3
    abl_combatant_glow_out,      // 4: 8 frames
    abl_combatant_finish,        // 5
};
static const BattleTaskFn k_steps_036[] = {
    abl_effect_036_start,        // 0
    abl_combatant_glow_start,    // 1
    abl_state_glow_slot_rise,    // 2
    abl_step_wait_children_le4,  // 3
    abl_combatant_glow_out,      // 4
    abl_combatant_finish,        // 5
};

void abl_effect_038() { dispatch(k_steps_038, task_sub_state(self())); }
void abl_effect_036() { dispatch(k_steps_036, task_sub_state(self())); }
