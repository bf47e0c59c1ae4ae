// Abilities 162 and 168: sixty twinkles rain over the target in groups of four while its colours
// brighten and dim; one module in two colour variants, each with its own pool of twinkle records
// and its own current-twinkle pointer. The launcher marks the targets when the twinkles are gone.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/glows/glow_motes.h"
#include "abilities/glows/glows.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/random.h"

AbilityTwinkle g_abl_twinkles_162[ABL_TWINKLE_COUNT];
AbilityTwinkle g_abl_twinkles_168[ABL_TWINKLE_COUNT];
AbilityTwinkle* g_abl_twinkle_current_162;
AbilityTwinkle* g_abl_twinkle_current_168;

static ObjectHead& self() { return *g_current_object; }

// The variants the two copies use: twinkles, frames between groups of four, lifetime base and
// the four colour rows (rows 4 x variant + colour of the full table).
struct TwinkleVariant {
    uint8_t variant, twinkles, spacing, lifetime;
    AblRgb colours[4];
};
static const TwinkleVariant k_variants[2] = {
    {3, 60, 4, 12, {{6, 14, 6}, {14, 14, 6}, {14, 8, 6}, {6, 6, 14}}},
    {4, 60, 4, 12, {{14, 6, 6}, {14, 10, 10}, {14, 12, 6}, {14, 6, 12}}},
};

// A variant byte the copies never write reads the first variant's row.
static const TwinkleVariant& variant_of(uint8_t variant) { return k_variants[variant == 4 ? 1 : 0]; }

// The copy being run: its pool and its current pointer.
struct TwinkleCopy {
    AbilityTwinkle* pool;
    AbilityTwinkle** current;
    uint8_t variant;
};
static const TwinkleCopy k_copy_162 = {g_abl_twinkles_162, &g_abl_twinkle_current_162, 4};
static const TwinkleCopy k_copy_168 = {g_abl_twinkles_168, &g_abl_twinkle_current_168, 3};
static const TwinkleCopy* g_running_copy;

static void twinkle_launch_start(const TwinkleCopy& copy) {
    ObjectHead& h = self();
    glow_motes_clear(copy.pool, ABL_TWINKLE_COUNT);
    task_parameter(h) = copy.variant;
    abl_place_on_target(true);
    abl_project_current();
    task_children(h) = 0;
    task_timer(h) = 8;
    task_counter(h) = 0;
    task_state(h) = 1;
    sys_play_sound_effect(0x100);
    const TwinkleVariant& v = variant_of(copy.variant);
    for (int i = 0; i < v.twinkles; i++) {
        const int k = glow_mote_take(copy.pool, ABL_TWINKLE_COUNT);
        if (k < 0) continue;
        AbilityTwinkle* t = &copy.pool[k];
        t->owner = btl_owner_code(&h);
        t->state = t->substate = 0;
        t->colour = static_cast<uint8_t>(plat_rand() & 3);
        t->variant = copy.variant;
        t->index = static_cast<uint8_t>(i);
        t->brightness = static_cast<uint8_t>((i >> 2) * v.spacing + 1);
        task_children(h)++;
    }
}

static void launch_162_start() { twinkle_launch_start(k_copy_162); }
static void launch_168_start() { twinkle_launch_start(k_copy_168); }

static const BattleTaskFn k_states_162[] = GLOW_TARGET_STATES(launch_162_start);
static const BattleTaskFn k_states_168[] = GLOW_TARGET_STATES(launch_168_start);

// ---------------------------------------------------------------------------------------------
// A twinkle, through the running copy's current pointer.

static AbilityTwinkle& twinkle() { return **g_running_copy->current; }

static void twinkle_launch() { glow_mote_launch(twinkle(), variant_of(twinkle().variant).lifetime); }
static void twinkle_sway() { glow_mote_sway(twinkle()); }
static void twinkle_fade() { glow_mote_fade(twinkle()); }

static const BattleTaskFn k_twinkle_steps[] = {
    twinkle_launch,  // 0
    twinkle_sway,    // 1
    twinkle_fade,    // 2
};

static void twinkle_run() {
    dispatch(k_twinkle_steps, twinkle().substate);
    const AbilityTwinkle& t = twinkle();
    glow_mote_draw(t, variant_of(t.variant).colours[t.colour & 3]);
}

static const BattleTaskFn k_twinkle_states[] = {twinkle_run};

static void twinkle_state() { dispatch(k_twinkle_states, twinkle().state); }

static void run_twinkles(const TwinkleCopy& copy) {
    g_running_copy = &copy;
    glow_motes_run(copy.pool, ABL_TWINKLE_COUNT, *copy.current, twinkle_state);
}

void abl_launch_162() {
    dispatch(k_states_162, task_state(self()));
    run_twinkles(k_copy_162);
}

void abl_launch_168() {
    dispatch(k_states_168, task_state(self()));
    run_twinkles(k_copy_168);
}
