// Ability 150: the vortex beam. The launcher spawns nothing: it gathers eight motes at a time into
// a point beside the caster, opens a tube along +x with a spiral ribbon through it, marks the
// targets while it spins and closes it again.
#include "abilities/screen_beams/ability_150.h"

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/camera.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

AbilityVortexState g_abl_vortex_150;

static ObjectHead& self() { return *g_current_object; }
static AbilityVortexState& vortex() { return g_abl_vortex_150; }

constexpr uint8_t LAYER = 1;
constexpr int32_t TUBE_LENGTH = 16 << 16;  // sixteen cells
constexpr int32_t HALF_CELL = 0x8000;
constexpr int SPIRAL_STEPS = 128;

// Heights are words whose upper half is the height: they move as the 32-bit word wraps.
static int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The point at azimuth `a` on the circle of `radius` round the x axis through the centre: z by
// the cosine (radius 256 a cell), height by the sine (radius 256 height units).
static void circle_point(int32_t a, int radius, int32_t* z, int32_t* height) {
    const AbilityVortexState& s = vortex();
    *z = wrap_add(s.centre_z, (plat_geo_cos(a) * radius) >> 4);
    *height = wrap_add(s.centre_height, plat_geo_sin(a) * radius * 16);
}

static VertXYZ project(int32_t x, int32_t z, int32_t height) {
    const int32_t position[3] = {x, z, height};
    VertXYZ v{};
    sys_project_world_point(position, &v);
    return v;
}

// The draw mode both phases start with: 4-bit page at (704, 256), whose word only selects the
// blend (1, additive); dither off.
static void blend_mode() { sys_commit_draw_mode(LAYER, plat_texture_page_word(0, 1, 704, 256), 0); }

void abl_vortex_mote_draw(const VertXYZ& point, int size, uint8_t inner_red, uint8_t outer_red) {
    abl_screen_fan_at(point, 16, size, abl_rgb(inner_red, 0, 0), abl_rgb(outer_red, 0, 0), LAYER);
}

// A mote per frame into the first free record; none while all eight are in flight.
static void add_mote() {
    AbilityVortexState& s = vortex();
    for (s.mote_cursor = 0; s.mote_cursor < 8; s.mote_cursor++) {
        AbilityVortexMote& m = s.motes[s.mote_cursor];
        if (m.active) continue;
        m = {1, 768, static_cast<uint16_t>((plat_rand() & 255) * 16), 8};
        return;
    }
}

// Draws and moves the motes: each spirals in from radius 768 over 8 frames. True when any was
// active this frame.
static bool draw_motes() {
    AbilityVortexState& s = vortex();
    blend_mode();
    plat_geo_push_matrix();
    sys_load_camera_view();
    bool any = false;
    for (s.mote_cursor = 0; s.mote_cursor < 8; s.mote_cursor++) {
        AbilityVortexMote& m = s.motes[s.mote_cursor];
        if (!m.active) continue;
        any = true;
        int32_t z = 0, height = 0;
        circle_point(m.angle, m.radius, &z, &height);
        abl_vortex_mote_draw(project(s.centre_x, z, height), m.size, 128, 0);
        m.angle = static_cast<uint16_t>(m.angle + 128);
        m.radius = static_cast<uint16_t>(m.radius - 96);
        if (--m.size == 0) m.active = 0;
    }
    plat_geo_pop_matrix();
    return any;
}

void abl_vortex_tube_draw() {
    const AbilityVortexState& s = vortex();
    const int32_t near_x = s.centre_x, far_x = wrap_add(s.centre_x, TUBE_LENGTH);
    for (int k = 0; k < 16; k++) {
        int32_t z0 = 0, h0 = 0, z1 = 0, h1 = 0;
        circle_point(256 * k, s.tube_radius, &z0, &h0);
        circle_point(256 * (k + 1), s.tube_radius, &z1, &h1);
        const VertXYZ v[4] = {project(near_x, z0, h0), project(far_x, z0, h0), project(near_x, z1, h1),
                              project(far_x, z1, h1)};
        if (sys_winding_cross2d(&v[0].x, &v[1].x, &v[2].x) >= 0) continue;
        if (!plat_prim_fits(sizeof(PrimFlatQuad))) return;
        auto* q = reinterpret_cast<PrimFlatQuad*>(g_prim_cursor);
        plat_init_flat_quad(q);
        plat_set_semi_transparent(q, 1);
        q->head.r = 128;
        q->head.g = q->head.b = 0;
        for (int i = 0; i < 4; i++) q->v[i] = v[i];
        sys_commit_primitive(LAYER, sizeof(PrimFlatQuad));
    }
}

static void place_spiral_point(AbilitySpiralPoint& p, int32_t x, int32_t angle) {
    p.x = x;
    circle_point(angle, vortex().spiral_radius, &p.z, &p.height);
    p.back = project(wrap_add(x, -HALF_CELL), p.z, p.height);
    p.centre = project(x, p.z, p.height);
    p.ahead = project(wrap_add(x, HALF_CELL), p.z, p.height);
}

static VertCXYZ coloured(const VertXYZ& v, uint8_t r, uint8_t g) { return {r, g, 0, 0, v.x, v.y, v.z}; }

// A band quad from the previous point's lines a and b to the new point's: with a_bright line a is
// the centre line (64, 64, 0) and b a black edge, else the other way round.
static void band_quad(const VertXYZ& pa, const VertXYZ& pb, const VertXYZ& ca, const VertXYZ& cb, bool a_bright) {
    if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
    const uint8_t ya = a_bright ? 64 : 0, yb = a_bright ? 0 : 64;
    auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, 1);
    q->head.r = q->head.g = ya;
    q->head.b = 0;
    q->v0 = pa;
    q->v1 = coloured(pb, yb, yb);
    q->v2 = coloured(ca, ya, ya);
    q->v3 = coloured(cb, yb, yb);
    sys_commit_primitive(LAYER, sizeof(PrimGouraudQuad));
}

void abl_vortex_spiral_draw() {
    AbilityVortexState& s = vortex();
    int32_t angle = s.spiral_angle, base_x = s.centre_x, step = 4096;
    place_spiral_point(s.current, s.centre_x, angle);
    for (int k = 0; k < SPIRAL_STEPS; k++) {
        base_x = wrap_add(base_x, step);
        step += 64;
        angle += 128;
        s.previous = s.current;
        place_spiral_point(s.current, wrap_add(base_x, ((plat_rand() & 0xFFF) - 2048) * 16), angle);
        const AbilitySpiralPoint &p = s.previous, &c = s.current;
        band_quad(p.back, p.centre, c.back, c.centre, false);
        band_quad(p.centre, p.ahead, c.centre, c.ahead, true);
        if (!plat_prim_fits(sizeof(PrimFlatLine))) return;
        auto* l = reinterpret_cast<PrimFlatLine*>(g_prim_cursor);
        plat_init_flat_line(l);
        plat_set_semi_transparent(l, 1);
        l->head.r = l->head.g = 32;
        l->head.b = 0;
        l->v[0] = p.centre;
        l->v[1] = c.centre;
        sys_commit_primitive(LAYER, sizeof(PrimFlatLine));
    }
}

static void draw_vortex() {
    blend_mode();
    plat_geo_push_matrix();
    sys_load_camera_view();
    abl_vortex_tube_draw();
    abl_vortex_spiral_draw();
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// Launcher 72

// Counts the launcher's timer down: true at 0.
static bool timer_over() { return --task_timer(self()) == 0; }

static void launch_start() {
    ObjectHead& h = self();
    AbilityVortexState& s = vortex();
    s = {};
    // Beside the caster along +x whatever way it faces, 704 height units up.
    if (const ObjectHead* caster = g_battle_task_owner ? g_battle_task_owner : abl_caster()) {
        s.centre_x = wrap_add(caster->x, 0x14000);
        s.centre_z = caster->z;
        s.centre_height = wrap_add(caster->height, 704 << 16);
    }
    task_timer(h) = 60;
    sys_play_sound_effect(0x100);
    task_state(h) = 1;
}

static void launch_gather() {
    add_mote();
    draw_motes();
    if (timer_over()) task_state(self()) = 2;
}

static void launch_last_motes() {
    if (draw_motes()) return;
    task_timer(self()) = 4;
    task_state(self()) = 3;
}

static void launch_open() {
    AbilityVortexState& s = vortex();
    s.tube_radius = static_cast<int16_t>(s.tube_radius + 64);
    s.spiral_radius = static_cast<int16_t>(s.spiral_radius + 96);
    draw_vortex();
    if (!timer_over()) return;
    task_timer(self()) = 120;
    sys_play_sound_effect(0x101);
    task_state(self()) = 4;
}

static void launch_spin() {
    AbilityVortexState& s = vortex();
    s.spiral_angle = static_cast<int16_t>(s.spiral_angle - 512);
    s.tube_radius = (g_frame_counter & 1) ? 272 : 256;
    draw_vortex();
    if (!timer_over()) return;
    task_timer(self()) = 4;
    btl_mark_targets_hit(g_battle_target);
    sys_play_sound_effect(0x102);
    task_state(self()) = 5;
}

static void launch_close() {
    AbilityVortexState& s = vortex();
    s.tube_radius = static_cast<int16_t>(s.tube_radius - 64);
    s.spiral_radius = static_cast<int16_t>(s.spiral_radius - 96);
    draw_vortex();
    if (timer_over()) task_state(self()) = 6;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,       // 0
    launch_gather,      // 1: 60 frames
    launch_last_motes,  // 2: until no mote is left
    launch_open,        // 3: 4 frames
    launch_spin,        // 4: 120 frames, the targets marked at the end
    launch_close,       // 5: 4 frames
    btl_task_finish,    // 6
};

void abl_launch_150() { dispatch(k_launcher_states, task_state(self())); }
