// Abilities 106 and 208: the closing ring of stars.
#include "abilities/magic/ability_106.h"

#include <cstring>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/random.h"

// Each launcher call first runs the launcher's own state and then walks a fixed pool of 96 star
// records, stepping and drawing those in use. A star finds its launcher through the owner code it
// stores, which is turned back into g_battle_task_owner before the star runs. From there it waits,
// closes in, spins and fades as its substate rises. The launcher's child count links the two
// sides: it goes up for each star taken and down when a star has faded.
AblStarRecord g_abl106_stars[ABL_106_STAR_COUNT];
AblStarRecord* g_abl106_star_current;

static ObjectHead& self() { return *g_current_object; }
static AblStarRecord& star() { return *g_abl106_star_current; }

constexpr uint8_t STAR_IN_USE = 0x01;
constexpr uint32_t CONDITION_FLINCH = 0x10;

// ---------------------------------------------------------------------------------------------
// The launcher

static AblStarRecord* take_star() {
    for (AblStarRecord& s : g_abl106_stars) {
        if (s.flags & STAR_IN_USE) continue;
        std::memset(&s, 0, sizeof s);
        s.flags = STAR_IN_USE;
        return &s;
    }
    return nullptr;
}

// The later rings wait longer, so the stars arrive ring by ring.
static void launch_start() {
    ObjectHead& h = self();
    // Records outlive a cast, so leftovers are cleared before take_star looks for free slots.
    for (AblStarRecord& s : g_abl106_stars) s.flags = s.state = s.substate = 0;
    abl_place_on_target(false);
    abl_add_height(h.height, 256);
    task_children(h) = 0;
    task_timer(h) = 0;
    task_state(h) = 1;
    for (int n = 0; n < ABL_106_STAR_COUNT; n++) {
        AblStarRecord* s = take_star();
        if (!s) continue;
        s->owner = btl_owner_code(&h);
        s->index = static_cast<uint8_t>(n);
        // Ring 0 waits 1 to 16 frames, ring 1 17 to 32 and ring 2 33 to 48. The + 1 matters:
        // star_wait decrements before it tests, so a delay of 0 would wrap to 255.
        s->delay = static_cast<uint8_t>((plat_rand() & 15) + (n >> 5) * 16 + 1);
        // Wait and spin add up to 64 frames, so a late star spins for less time and the stars of
        // one ring start to rise together.
        s->spin_frames = static_cast<uint8_t>(64 - s->delay);
        task_children(h)++;
    }
    sys_play_se(256);
    sys_play_se(257);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_finish_mark_when_idle,  // 1
};

void abl_launch_106() {
    dispatch(k_launcher_states, task_state(self()));
    // The loop points the owner at each star's launcher, so the caller's value is kept and put
    // back.
    ObjectHead* saved_owner = g_battle_task_owner;
    for (AblStarRecord& s : g_abl106_stars) {
        if (!(s.flags & STAR_IN_USE)) continue;
        g_abl106_star_current = &s;
        g_battle_task_owner = btl_owner_record(s.owner);
        abl_106_star_run();
    }
    g_abl106_star_current = nullptr;
    g_battle_task_owner = saved_owner;
}

// ---------------------------------------------------------------------------------------------
// A star

// On the ring about the launcher's point.
static void place(AblStarRecord& s) {
    const ObjectHead* launcher = g_battle_task_owner;
    if (!launcher) return;
    // The radius is in sixteenths of a cell and a full sine is 4096, so the product is already
    // 16.16: 96 * 4096 = 0x60000, six cells.
    s.x = launcher->x + plat_geo_sin(s.angle) * s.radius;
    s.z = launcher->z + plat_geo_cos(s.angle) * s.radius;
}

static uint8_t random_factor() { return static_cast<uint8_t>((plat_rand() & 7) + 5); }

// Rings of 6, 7 and 8 cells.
static void star_wait() {
    AblStarRecord& s = star();
    if (--s.delay != 0) return;
    s.radius = static_cast<int16_t>(((s.index >> 5) + 6) * 16);
    // 32 places of 128 units make the full turn of 4096. Star 70 is place 6 of ring 2: radius 128,
    // angle 768.
    s.angle = static_cast<int16_t>((s.index & 31) * 128);
    place(s);
    if (g_battle_task_owner) s.height = g_battle_task_owner->height;
    s.red = random_factor();
    s.green = random_factor();
    s.blue = random_factor();
    s.spin = 0;
    s.brightness = 0;
    // The delay has run out, so the field now holds the rise speed: 0, 8, 16 or 24. A star that
    // draws 0 fades without rising.
    s.delay = static_cast<uint8_t>((plat_rand() & 3) * 8);
    s.phase = static_cast<uint8_t>(plat_rand());
    s.substate++;
}

// The first star of the innermost ring arriving is the moment the targets flinch.
static void star_close_in() {
    AblStarRecord& s = star();
    s.radius = static_cast<int16_t>(s.radius - 2);
    place(s);
    s.phase++;
    if (s.brightness < 16) s.brightness = static_cast<uint8_t>(s.brightness + 2);
    // The rings stop at radius 32, 40 and 48, after 32, 36 and 40 frames.
    if (s.radius > (s.index >> 5) * 8 + 32) return;
    s.substate++;
    if (s.index == 0) btl_inflict_condition(g_battle_target, CONDITION_FLINCH);
}

static void turn_on_ring(AblStarRecord& s) {
    s.angle = static_cast<int16_t>((s.angle + 64) & 4095);
    place(s);
    s.phase++;
}

// Reddening as it spins.
static void star_spin() {
    AblStarRecord& s = star();
    turn_on_ring(s);
    // Whatever the random start of 5 to 12, the factors settle at red 12, green 4 and blue 4 if
    // the spin lasts long enough.
    if (s.red < 12) s.red++;
    if (s.green > 4) s.green--;
    if (s.blue > 4) s.blue--;
    if (s.spin < 7) s.spin++;
    if (--s.spin_frames == 0) s.substate++;
}

static void star_rise() {
    AblStarRecord& s = star();
    turn_on_ring(s);
    abl_add_height(s.height, s.delay);
    if (!(g_frame_counter & 1)) return;
    // Brightness drops on odd frames only, so 16 steps take about 32 frames. The first test keeps
    // a zero from wrapping.
    if (s.brightness != 0 && --s.brightness != 0) return;
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
    // Clearing the flags frees the slot and also stops star_state from drawing the star in this
    // frame.
    s.flags = s.state = s.substate = 0;
}

static const BattleTaskFn k_star_steps[] = {
    star_wait,      // 0
    star_close_in,  // 1
    star_spin,      // 2
    star_rise,      // 3
};

// The four triangles of a star: radii (R1, R2), angles (A1, A2), twinkle offset.
struct StarTriangle {
    int16_t r1, r2, a1, a2;
    int8_t twinkle;
};
static const StarTriangle k_star_triangles[4] = {
    {96, 48, 256, 1024, 0},
    {48, 128, 1280, 1792, -1},
    {96, 48, 3840, 3072, 0},
    {48, 128, 2816, 2304, -1},
};

static void star_draw(const AblStarRecord& s) {
    abl_set_matrix_at(s.x, s.z, s.height, 0, 0, static_cast<int16_t>((2048 - s.angle + 128 * s.spin) & 4095));
    abl_draw_mode_at_row(s.x, s.z, ABL_ROW_OFFSET, ABL_WORD_ADD);
    const AblRgb rim = abl_rgb(s.red * s.brightness, s.green * s.brightness, s.blue * s.brightness);
    // The centre swaps the rim's red and blue, so it turns blue while the rim reddens.
    const AblRgb centre = {rim.b, rim.g, rim.r};
    for (const StarTriangle& t : k_star_triangles) {
        // The points swing by up to 32 units over 16 frames; an offset of -1 makes a triangle lag
        // one frame behind.
        const int w = (plat_geo_sin(((s.phase + t.twinkle) & 15) * 256) * 32) >> 12;
        abl_put_gouraud_triangle({abl_vec(0, 0, 0), abl_circle_point(t.a1, t.r1, w), abl_circle_point(t.a2, t.r2, w)},
                                 {centre, rim, rim}, true);
        abl_commit_row(s.x, s.z, ABL_ROW_OFFSET, sizeof(PrimGouraudTriangle));
    }
    plat_geo_pop_matrix();
}

static void star_state() {
    dispatch(k_star_steps, star().substate);
    const AblStarRecord& s = star();
    if ((s.flags & STAR_IN_USE) && s.substate != 0) star_draw(s);
}

static const BattleTaskFn k_star_states[] = {star_state};

void abl_106_star_run() { dispatch(k_star_states, star().state); }
