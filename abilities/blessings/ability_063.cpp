// Ability 63: a halo circles over every combatant but the caster, friend and foe; one of them is
// drawn by lot (the longest wait), 92 sparks spiral in on it in three waves, the first to arrive
// inflicts condition 0x10, and it is marked hit once the last spark has risen away.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/blessings/blessings.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

// Lets one combatant win a draw by random waits, then closes a swarm of sparks on it. The launcher
// spawns the selector tasks, and each selector shows itself only through motes, records in the
// array below that the launcher runs and draws after its own state, with the mote and its selector
// placed in globals. Two counts tie the parts together: the launcher's param holds the selectors
// still in the draw, and a selector's param holds its live motes. Selectors wait for their motes
// to end before moving on, and the chosen one keeps the launcher's count at one until it has
// marked the target.
AblMoteRecord g_abl_063_motes[ABL_063_MOTE_COUNT];
AblMoteRecord* g_abl_063_current;

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t SELECTOR_TYPE = 104;
constexpr uint8_t MOTE_NONE = 255;
constexpr int SPARK_COUNT = 92;
constexpr uint32_t CONDITION = 0x10;
constexpr int32_t CELL = 0x10000;
constexpr uint8_t CHOSEN = 3;  // the selector's sub-state once it is drawn

// The four blades of a mote: radii A and B, angles a and b, and the flutter phase.
struct MoteBlade {
    int16_t radius_a, radius_b, angle_a, angle_b;
    uint8_t phase;
};
static const MoteBlade g_063_mote_shape[4] = {
    {96, 48, 256, 1024, 0},
    {48, 128, 1280, 1792, 255},
    {96, 48, 3840, 3072, 0},
    {48, 128, 2816, 2304, 255},
};

// Takes the lowest free entry. 255 doubles as the failure value, so callers must test for it
// before using the result as an index.
uint8_t abl_063_mote_alloc() {
    for (int i = 0; i < ABL_063_MOTE_COUNT; i++) {
        if (g_abl_063_motes[i].in_use) continue;
        g_abl_063_motes[i].in_use = 1;
        return static_cast<uint8_t>(i);
    }
    return MOTE_NONE;
}

// Works on the current mote rather than an argument, so it belongs inside the mote run. Colours,
// angle, spin and brightness keep their old values until a place step sets them again.
void abl_063_mote_clear() {
    AblMoteRecord& m = *g_abl_063_current;
    m.in_use = m.state = m.substate = m.tilt = m.index = 0;
}

// A mote of the current selector, counted in its param; null when the pool is full.
static AblMoteRecord* take_mote(uint8_t state) {
    const uint8_t n = abl_063_mote_alloc();
    if (n == MOTE_NONE) return nullptr;
    AblMoteRecord& m = g_abl_063_motes[n];
    m.state = state;
    m.substate = 0;
    // The owner is stored as a code, which abl_launch_063 turns back into a record on each run.
    // The selector must be the current object here, since both this code and the count below are
    // taken from it.
    m.owner = btl_owner_code(g_current_object);
    task_children(self())++;
    return &m;
}

// ---------------------------------------------------------------------------------------------
// Launcher 143

static void abl_launch_063_start() {
    ObjectHead& h = self();
    // An entry still in use from an earlier run would otherwise be stepped with an owner it no
    // longer belongs to.
    for (AblMoteRecord& m : g_abl_063_motes) m.in_use = m.state = m.substate = 0;
    // Zeroed before the spawns, because the selectors settle the draw by this count.
    task_children(h) = 0;
    task_timer(h) = 0;
    task_state(h)++;
    static const uint8_t k_order[] = {3, 4, 5, 6, 7, 8, 9, 10, 0, 1, 2};
    for (uint8_t id : k_order) {
        if (btl_combatant_is_out(id) || id == g_action_actor) continue;
        if (BattleTask* t = abl_spawn_effect(SELECTOR_TYPE)) task_parameter(t->head) = id;
    }
    sys_play_se(256);
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_063_start,         // 0
    abl_launch_finish_when_idle,  // 1
};

static void abl_063_mote_run();

void abl_launch_063() {
    dispatch(k_launcher_states, task_state(self()));
    // The owner global means the launcher while a selector runs but the selector while a mote
    // runs. Both globals are put back after the loop so that the mote's meaning does not leak into
    // the tasks that follow.
    AblMoteRecord* saved = g_abl_063_current;
    ObjectHead* saved_owner = g_battle_task_owner;
    for (AblMoteRecord& m : g_abl_063_motes) {
        if (!m.in_use) continue;
        g_abl_063_current = &m;
        g_battle_task_owner = btl_owner_record(m.owner);
        abl_063_mote_run();
    }
    g_abl_063_current = saved;
    g_battle_task_owner = saved_owner;
}

// ---------------------------------------------------------------------------------------------
// Type 104: the selector of one combatant (substep its id)

static void launcher_param_down() {
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
}

static void abl_effect_104_start() {
    ObjectHead& h = self();
    const ObjectHead* c = btl_combatant_head(task_parameter(h));
    if (c) {
        h.x = c->x;
        h.z = c->z;
        // Heights are 16.16, so this lifts the selector 512 units above the combatant; the sum is
        // done unsigned because signed overflow is undefined.
        h.height = static_cast<int32_t>(static_cast<uint32_t>(c->height) + (512u << 16));
    }
    // Gives a wait of 1 to 16. It must not be 0, as the draw decrements before it tests and would
    // step past zero.
    task_timer(h) = static_cast<uint8_t>((plat_rand() & 15) + 1);
    task_children(h) = 0;
    task_sub_state(h)++;
    take_mote(1);
}

// The last selector still counted when its wait ends is the chosen one.
static void abl_effect_104_draw_lot() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // With waits 3, 9 and 9, the first selector leaves at 3 and lowers the count to 2. At 9 the
    // one that runs first sees 2 and leaves, and the other sees 1 and is chosen, so a tie still
    // gives exactly one winner. The winner does not lower the count here; the strike step does
    // that.
    if (g_battle_task_owner && task_children(*g_battle_task_owner) == 1) {
        task_sub_state(h) = CHOSEN;
        return;
    }
    launcher_param_down();
    task_sub_state(h)++;
}

// A selector that lost stays alive until its halo has faded, because the halo still reads its
// position and sub-state.
static void abl_effect_104_step_aside() {
    if (task_children(self()) == 0) btl_task_free_current();
}

static void abl_effect_104_burst() {
    ObjectHead& h = self();
    // The count is zero once the chosen halo has ended: 1 frame to place, 8 to brighten, 64 to
    // circle, 64 to spin and 16 to fade.
    if (task_children(h) != 0) return;
    for (int i = 0; i < SPARK_COUNT; i++) {
        AblMoteRecord* m = take_mote(0);
        // With the pool full the spark is skipped and was never counted, so the strike step does
        // not wait for it.
        if (!m) continue;
        m->index = static_cast<uint8_t>(i);
        // Start delays by wave: sparks 0 to 31 wait 1 to 16 frames, 32 to 63 wait 17 to 32, and
        // the last 28 wait 33 to 48.
        m->timer = static_cast<uint8_t>((i >> 5) * 16 + (plat_rand() & 15) + 1);
        // The turning time makes up for the random delay, so a whole wave starts to rise together.
        // In the first wave a delay of 10 gives 10 + 32 closing + 54 turning = 96 frames, and a
        // delay of 3 gives 3 + 32 + 61 = 96.
        m->counter = static_cast<uint8_t>(64 - m->timer);
    }
    sys_play_se(257);
    sys_play_se(258);
    task_sub_state(h)++;
}

static void abl_effect_104_strike() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    // Marking comes before the launcher's count drops, so the target is already marked when the
    // launcher sees no selector left.
    btl_mark_targets_hit(task_parameter(h));
    launcher_param_down();
    btl_task_free_current();
}

static const BattleTaskFn k_selector_steps[] = {
    abl_effect_104_start,       // 0
    abl_effect_104_draw_lot,    // 1
    abl_effect_104_step_aside,  // 2
    abl_effect_104_burst,       // 3: chosen
    abl_effect_104_strike,      // 4
};

static void abl_effect_104_selector() { dispatch(k_selector_steps, task_sub_state(self())); }

static const BattleTaskFn k_selector_states[] = {abl_effect_104_selector};

void abl_effect_104() { dispatch(k_selector_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Motes: g_abl_063_current, with its selector as g_battle_task_owner

static AblMoteRecord& mote() { return *g_abl_063_current; }

static ObjectHead* selector() { return g_battle_task_owner; }

// The mote's selector counts one mote less; the mote is cleared.
static void mote_end() {
    if (ObjectHead* s = selector()) task_children(*s)--;
    abl_063_mote_clear();
}

// At `scale` x (sin a, cos a) from the selector (16.16 sums).
static void mote_place(int32_t scale) {
    AblMoteRecord& m = mote();
    const ObjectHead* s = selector();
    if (!s) return;
    // Sine and cosine are scaled by 4096, so a scale of 16 is one cell of 0x10000 and a radius of
    // 96 lies six cells out. An angle of 4096 is a full circle.
    m.x = s->x + plat_geo_sin(m.angle) * scale;
    m.z = s->z + plat_geo_cos(m.angle) * scale;
}

// Yields 5 to 12. Multiplied by the top brightness of 16 this gives at most 192, which still fits
// a colour byte.
static uint8_t base_colour() { return static_cast<uint8_t>((plat_rand() & 7) + 5); }

static void abl_063_spark_place() {
    AblMoteRecord& m = mote();
    if (--m.timer != 0) return;
    // The waves start at radius 96, 112 and 128, and the 32 places of a wave are 128 angle units
    // apart, which closes the circle of 4096.
    m.radius = static_cast<int16_t>(((m.index >> 5) + 6) * 16);
    m.angle = static_cast<int16_t>((m.index & 31) * 128);
    mote_place(m.radius);
    if (const ObjectHead* s = selector()) m.height = s->height;
    m.r = base_colour();
    m.g = base_colour();
    m.b = base_colour();
    m.tilt = 0;
    m.brightness = 0;
    // The start delay is used up, so the timer now holds the speed of the later rise: 0, 8, 16 or
    // 24 units a frame.
    m.timer = static_cast<uint8_t>((plat_rand() & 3) * 8);
    m.spin = static_cast<uint8_t>(plat_rand());
    m.substate++;
}

static void abl_063_spark_close() {
    AblMoteRecord& m = mote();
    m.radius = static_cast<int16_t>(m.radius - 2);
    mote_place(m.radius);
    m.spin++;
    if (m.brightness < 16) m.brightness = static_cast<uint8_t>(m.brightness + 2);
    // The waves stop at radius 32, 40 and 48. At 2 a frame that takes 32, 36 and 40 frames, so the
    // waves begin to rise 4 frames apart.
    if (m.radius > ((m.index >> 2) & ~7) + 32) return;
    m.substate++;
    // Tied to spark 0 alone, so the condition is inflicted once and not by each spark that
    // arrives.
    if (m.index == 0 && selector()) btl_inflict_condition(task_parameter(*selector()), CONDITION);
}

static void abl_063_spark_turn() {
    AblMoteRecord& m = mote();
    m.angle = static_cast<int16_t>((m.angle + 64) & 0xFFF);
    mote_place(m.radius);
    m.spin++;
    // Whatever the random start colour, red climbs to 12 while green and blue sink to 4; the
    // widest gap of 8 closes in 8 frames.
    if (m.r < 12) m.r++;
    if (m.g > 4) m.g--;
    if (m.b > 4) m.b--;
    if (m.tilt < 7) m.tilt++;
    if (--m.counter == 0) m.substate++;
}

static void abl_063_spark_rise() {
    AblMoteRecord& m = mote();
    m.angle = static_cast<int16_t>((m.angle + 64) & 0xFFF);
    mote_place(m.radius);
    m.height = static_cast<int32_t>(static_cast<uint32_t>(m.height) + (static_cast<uint32_t>(m.timer) << 16));
    m.spin++;
    // Brightness drops on odd frames only, so fading from 16 takes about 32 frames. A spark whose
    // speed is 0 fades without climbing.
    if ((g_frame_counter & 1) && m.brightness != 0) m.brightness--;
    if (m.brightness == 0) mote_end();
}

static const BattleTaskFn k_spark_steps[] = {
    abl_063_spark_place,  // 0
    abl_063_spark_close,  // 1
    abl_063_spark_turn,   // 2
    abl_063_spark_rise,   // 3
};

static void abl_063_spark() { dispatch(k_spark_steps, mote().substate); }

// Also true in the sub-state after CHOSEN, so it holds for the rest of the winner's life.
static bool selector_chosen() { return selector() && task_sub_state(*selector()) >= CHOSEN; }

constexpr int32_t HALO_SCALE = 32;  // x sin: two cells

static void halo_turn(int turn, int spin) {
    AblMoteRecord& m = mote();
    m.angle = static_cast<int16_t>((m.angle + turn) & 0xFFF);
    mote_place(HALO_SCALE);
    m.spin = static_cast<uint8_t>(m.spin + spin);
}

static void abl_063_halo_place() {
    AblMoteRecord& m = mote();
    if (const ObjectHead* s = selector()) {
        m.x = s->x;
        // The same point mote_place gives for angle 0 and HALO_SCALE, so the first turn continues
        // without a jump.
        m.z = s->z + 2 * CELL;
        m.height = s->height;
    }
    m.r = base_colour();
    m.g = base_colour();
    m.b = base_colour();
    m.angle = 0;
    m.tilt = 7;
    m.brightness = 0;
    // This circling outlasts the longest draw wait of 16 frames, so the lot has been drawn by the
    // time the halo asks whether its selector won.
    m.timer = 64;
    m.spin = static_cast<uint8_t>(plat_rand());
    m.substate++;
}

static void abl_063_halo_in() {
    AblMoteRecord& m = mote();
    halo_turn(32, 1);
    m.brightness = static_cast<uint8_t>(m.brightness + 2);
    if (m.brightness >= 16) m.substate++;
}

static void abl_063_halo_circle() {
    AblMoteRecord& m = mote();
    halo_turn(32, 1);
    if (--m.timer != 0) return;
    // A losing halo spends a single frame in the spin step and goes on to fade, while the winner
    // spins for 64 frames at double the turning speed.
    m.timer = selector_chosen() ? 64 : 1;
    m.substate++;
}

static void abl_063_halo_spin() {
    AblMoteRecord& m = mote();
    if (selector_chosen())
        halo_turn(64, 4);
    else
        halo_turn(32, 1);
    if (--m.timer == 0) m.substate++;
}

static void abl_063_halo_fade() {
    AblMoteRecord& m = mote();
    if (selector_chosen())
        halo_turn(64, 2);
    else
        halo_turn(32, 1);
    if (m.brightness != 0) m.brightness--;
    if (m.brightness == 0) mote_end();
}

static const BattleTaskFn k_halo_steps[] = {
    abl_063_halo_place,   // 0
    abl_063_halo_in,      // 1
    abl_063_halo_circle,  // 2
    abl_063_halo_spin,    // 3
    abl_063_halo_fade,    // 4
};

static void abl_063_halo() { dispatch(k_halo_steps, mote().substate); }

// ---------------------------------------------------------------------------------------------
// Drawing a mote

static void abl_063_mote_matrix() {
    const AblMoteRecord& m = mote();
    // Comes to half a turn, less the angle, plus 128 per tilt step, modulo 4096. At angle 0 it is
    // 2048 for tilt 0 and 2944 for tilt 7.
    const int turn = (m.tilt * 128 - ((m.angle - 2048) & 0xFFFF)) & 0xFFF;
    abl_set_matrix_at(m.x, m.z, m.height, 0, 0, static_cast<int16_t>(turn));
}

static void abl_063_draw_mote() {
    const AblMoteRecord& m = mote();
    // Room is checked for all four blades at once, so a mote is drawn whole or not at all.
    if (!plat_prim_fits(sizeof(PrimDrawMode) + 4 * sizeof(PrimGouraudTriangle))) return;
    abl_draw_mode_at_row(m.x, m.z, ABL_ROW_OFFSET, ABL_WORD_ADD);
    const AblRgb lit = abl_rgb(m.r * m.brightness, m.g * m.brightness, m.b * m.brightness);
    const AblRgb swapped = abl_rgb(lit.b, lit.g, lit.r);
    for (const MoteBlade& blade : g_063_mote_shape) {
        // The flutter swings between -32 and 32 with a period of 16 spin steps. Phase 255 acts as
        // -1 under the mask, which puts two of the blades one step behind the others.
        const int w = plat_geo_sin(((m.spin + blade.phase) & 15) * 256) >> 7;
        const SVector v[3] = {abl_vec(0, 0, 0), abl_circle_point(blade.angle_a, blade.radius_a, w),
                              abl_circle_point(blade.angle_b, blade.radius_b, w)};
        abl_put_gouraud_triangle(v, {swapped, lit, lit}, true);
        abl_commit_row(m.x, m.z, ABL_ROW_OFFSET, sizeof(PrimGouraudTriangle));
    }
}

static const BattleTaskFn k_mote_states[] = {
    abl_063_spark,  // 0
    abl_063_halo,   // 1
};

static void abl_063_mote_run() {
    dispatch(k_mote_states, mote().state);
    const AblMoteRecord& m = mote();
    // Skips a mote that ended in the step just run, and a spark still in its start delay, which
    // has no position yet.
    if (!m.in_use || m.substate == 0) return;
    abl_063_mote_matrix();
    abl_063_draw_mote();
    plat_geo_pop_matrix();
}
