// Effect type 68: the burst of light of the dragon transformation at the battle centre. The
// controller (state 4) spawns a flame column (2), a ground ring (3) and a dome (0), which emits
// spark arcs (1); it signals its launcher (children byte 1: the model may be replaced, 2: the
// burst is over) and waits for the launcher's state 2. Every child counts itself down in its
// owner's children byte when it ends; a child is counted only when it was made.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/forms/forms.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "field/party/encounter_setup.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

namespace {

constexpr uint8_t TYPE = 68;

// The role is stored in the task's state byte and indexes k_roles, so the two must keep the same
// order; the launcher writes 4 itself to start a controller.
enum : uint8_t { ROLE_DOME, ROLE_ARC, ROLE_COLUMN, ROLE_RING, ROLE_CONTROLLER };
// The index of controller_end in k_controller_steps. The dome compares the controller's sub-state
// with it, so it has to follow a change in that table.
enum : uint8_t { CONTROLLER_LAST = 5 };

ObjectHead& self() { return *g_current_object; }

// The dome's and the arcs' work bytes of the head.
uint8_t& brightness_a(ObjectHead& h) { return h.unused_113[0]; }
// The brightness of the crown's lower edge, kept apart from the dome's so that the crown can fade
// later.
uint8_t& brightness_b(ObjectHead& h) { return h.unused_113[1]; }
// The crown's polar angle in steps of 32, where 4096 is a full turn.
uint8_t& angle_base(ObjectHead& h) { return h.unused_113[2]; }

// The owner (controller or dome) as a task; null when it is gone.
ObjectHead* owner() { return g_battle_task_owner; }

// Without an owner the position stays as it was.
void take_owner_position() {
    if (ObjectHead* o = owner()) {
        self().x = o->x;
        self().z = o->z;
        self().height = o->height;
    }
}

// Ends each role but the controller, whose owner's children byte carries signals rather than a
// count. The count goes down while the task is still current, then the task is freed.
void end_child() {
    abl_owner_child_ended();
    btl_task_free_current();
}

// A child of the current task in `role`, counted in its children byte when it was made.
BattleTask* spawn_child(uint8_t role) {
    BattleTask* t = abl_spawn_effect(TYPE);
    if (t) task_state(t->head) = role;
    return t;
}

// Decrements before testing, so the timer must be set to at least 1 beforehand: a timer of 4 gives
// true on the fourth call.
bool timer_down() { return --task_timer(self()) == 0; }

// A point on a ring of the current matrix's ground plane at azimuth `a`, radius r, height h.
SVector ring_point(int32_t a, int32_t r, int32_t h) {
    // Sine and cosine carry 12 fraction bits, and the mask wraps a full turn of 4096 to 0, so
    // segment 16 of a ring closes on segment 1. Azimuth 1024 with r = 512 gives x = 512, y = 0.
    return SVector{static_cast<int16_t>((plat_geo_sin(a & 0xFFF) * r) >> 12),
                   static_cast<int16_t>((plat_geo_cos(a & 0xFFF) * r) >> 12), static_cast<int16_t>(h), 0};
}

// The map-row point of a vertex: the task's position moved by 512 x the vertex's plane point.
void link_at_vertex(const SVector& v, int row_offset, uint32_t size) {
    // The vertex's y lies on the ground plane and adds to the task's z; its z is the height and
    // has no part in the choice of row.
    const ObjectHead& o = self();
    fld_add_prim_at_row(o.x + 512 * v.x, o.z + 512 * v.y, row_offset, size);
}

// Takes the same vertex and row offset as the primitive that follows, so the draw mode lands in
// the same map row.
void mode_at_vertex(const SVector& v, int row_offset, uint16_t word) {
    const ObjectHead& o = self();
    abl_draw_mode_at_row(o.x + 512 * v.x, o.z + 512 * v.y, row_offset, word);
}

// ---------------------------------------------------------------------------------------------
// Controller (state 4).

void controller_start() {
    ObjectHead& h = self();
    h.facing = g_battle_target_record ? g_battle_target_record->facing : 0;
    h.x = g_battle_centre_x;
    h.z = g_battle_centre_z;
    h.height = btl_ground_height_word(h.x, h.z);
    // Cleared before the first spawn, because spawn_child counts into this byte.
    task_children(h) = 0;
    task_timer(h) = 4;
    // The column's facing byte is the controller's: its quarter turn follows the burst's facing.
    if (BattleTask* c = spawn_child(ROLE_COLUMN)) {
        // column_start counts this timer down before doing anything else, so 1 lets the column
        // start on its first run.
        task_timer(c->head) = 1;
        c->head.facing = h.facing;
    }
    sys_play_se(0x102);
    task_sub_state(h)++;
}

void controller_ring() {
    if (!timer_down()) return;
    spawn_child(ROLE_RING);
    task_timer(self()) = 4;
    task_sub_state(self())++;
}

void controller_dome() {
    if (!timer_down()) return;
    // A failed spawn is tolerated: nothing is counted, so controller_end does not wait for it.
    spawn_child(ROLE_DOME);
    sys_play_se(0x103);
    // The dome needs one call to start and 16 to grow, so it has its full size before these 20
    // frames end and the model is swapped.
    task_timer(self()) = 20;
    task_sub_state(self())++;
}

// The launcher's load step waits for exactly 1 in its children byte. Signal 2 must therefore not
// arrive before the launcher has moved on, which the next step ensures.
void controller_signal_model() {
    if (!timer_down()) return;
    if (ObjectHead* l = owner()) task_children(*l) = 1;
    task_sub_state(self())++;
}

// The launcher reaches state 2 once the new model is loaded and shown. Until then the dome goes on
// emitting arcs, however long the load takes. A launcher that is gone also lets the burst close.
void controller_wait_launcher() {
    ObjectHead* l = owner();
    if (!l || task_state(*l) == 2) task_sub_state(self())++;
}

// The column, ring and dome count themselves out of this byte, so the launcher gets its end signal
// after the last of them has finished.
void controller_end() {
    if (task_children(self()) != 0) return;
    if (ObjectHead* l = owner()) task_children(*l) = 2;
    btl_task_free_current();
}

const BattleTaskFn k_controller_steps[] = {
    controller_start,          // 0: the column
    controller_ring,           // 1: 4 frames, the ring
    controller_dome,           // 2: 4 frames, the dome
    controller_signal_model,   // 3: 20 frames, signal 1
    controller_wait_launcher,  // 4
    controller_end,            // 5: every child ended, signal 2
};

// ---------------------------------------------------------------------------------------------
// Dome (state 0).

void dome_start() {
    ObjectHead& h = self();
    take_owner_position();
    brightness_a(h) = brightness_b(h) = 16;
    angle_base(h) = 36;
    // The running number of the next arc, which picks its row in k_arc_starts.
    task_parameter(h) = 0;
    task_children(h) = 0;
    // The timer is the dome's radius in units of 16, so it starts as a point.
    task_timer(h) = 0;
    task_counter(h) = 30;
    task_sub_state(h)++;
}

// Two units a call reach 32 after 16 calls, a radius of 512. That is the radius sphere_point uses,
// so arcs emitted afterwards run on the dome's surface.
void dome_grow() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    if (task_timer(h) >= 32) task_sub_state(h)++;
}

void dome_emit() {
    ObjectHead& h = self();
    if ((g_frame_counter & 3) == 0) {
        if (BattleTask* a = spawn_child(ROLE_ARC)) task_parameter(a->head) = task_parameter(h) & 15;
        // Advances even when no arc could be made; that row is then skipped until the number comes
        // round again.
        task_parameter(h)++;
    }
    // The controller's last sub-state starts the dome's 30 closing frames.
    ObjectHead* c = owner();
    // A missing controller falls through to the countdown, so the dome still ends. Arcs keep
    // coming during the 30 closing frames.
    if (c && task_sub_state(*c) < CONTROLLER_LAST) return;
    if (--task_counter(h) == 0) task_sub_state(h)++;
}

// The arcs count down in the dome's children byte, so the dome must outlive them.
void dome_wait_arcs() {
    if (task_children(self()) == 0) task_sub_state(self())++;
}

// Takes the dome from 16 to 8 in eight calls while the crown keeps its full brightness.
void dome_dim() {
    ObjectHead& h = self();
    if (--brightness_a(h) <= 8) task_sub_state(h)++;
}

void dome_fade() {
    ObjectHead& h = self();
    // The dome's brightness reaches 0 after eight calls and the crown's after sixteen; the test
    // keeps the byte from wrapping to 255 in between.
    if (brightness_a(h) > 0) brightness_a(h)--;
    if (--brightness_b(h) == 0) end_child();
}

const BattleTaskFn k_dome_steps[] = {dome_start, dome_grow, dome_emit, dome_wait_arcs, dome_dim, dome_fade};

void abl_dragon_dome_draw() {
    ObjectHead& h = self();
    const int32_t r = task_timer(h) * 16;
    const uint8_t g = static_cast<uint8_t>(brightness_a(h) * 15);
    // Eight bands from polar angle 1024, the ground circle with height 0, to 2048, the apex at
    // height -r. Negative heights point up.
    for (int i = 1; i <= 8; i++) {
        const int32_t p0 = 1024 + 128 * (i - 1), p1 = 1024 + 128 * i;
        const int32_t r0 = (plat_geo_sin(p0) * r) >> 12, h0 = (plat_geo_cos(p0) * r) >> 12;
        const int32_t r1 = (plat_geo_sin(p1) * r) >> 12, h1 = (plat_geo_cos(p1) * r) >> 12;
        for (int k = 1; k <= 16; k++) {
            // Room for both packets is checked before either is written; when it runs out, the
            // rest of the dome is dropped for this frame.
            if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimFlatQuad))) return;
            const SVector v[4] = {ring_point(256 * (k - 1), r0, h0), ring_point(256 * k, r0, h0),
                                  ring_point(256 * (k - 1), r1, h1), ring_point(256 * k, r1, h1)};
            mode_at_vertex(v[3], 1, 0x55);
            auto* q = reinterpret_cast<PrimFlatQuad*>(g_prim_cursor);
            plat_init_flat_quad(q);
            plat_set_semi_transparent(q, 1);
            q->head.r = q->head.g = q->head.b = g;
            int32_t dq = 0;
            plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v[0].x, &q->v[1].x, &q->v[2].x, &q->v[3].x, &dq);
            // Takes no vertices, so it has to follow this quad's own projection directly.
            plat_geo_store_z_flat_quad(q);
            link_at_vertex(v[3], 1, sizeof(PrimFlatQuad));
        }
    }
}

void abl_dragon_crown_draw() {
    ObjectHead& h = self();
    const int32_t r = task_timer(h) * 16;
    // One random step for the whole ring makes its upper edge flicker evenly. At full size the
    // angle runs from 1152 to 1248, which puts that edge roughly 112 to 194 units above the
    // ground.
    const int32_t a = ((plat_rand() & 3) + angle_base(h)) * 32;
    const int32_t r2 = task_timer(h) * 18;
    const int32_t top_r = (plat_geo_sin(a & 0xFFF) * r2) >> 12, top_h = (plat_geo_cos(a & 0xFFF) * r2) >> 12;
    const uint8_t b = brightness_b(h);
    const uint8_t top[3] = {1, 1, 1};
    const uint8_t ground[3] = {static_cast<uint8_t>(12 * b), static_cast<uint8_t>(8 * b), static_cast<uint8_t>(12 * b)};
    for (int k = 1; k <= 16; k++) {
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudQuad))) return;
        const SVector v[4] = {ring_point(256 * (k - 1), top_r, top_h), ring_point(256 * k, top_r, top_h),
                              ring_point(256 * (k - 1), r, 0), ring_point(256 * k, r, 0)};
        mode_at_vertex(v[3], 1, 0x35);
        abl_project_gouraud_quad(v, top, ground, true);
        link_at_vertex(v[3], 1, sizeof(PrimGouraudQuad));
    }
}

// ---------------------------------------------------------------------------------------------
// Spark arc (state 1).

const uint8_t k_arc_starts[16][2] = {
    {208, 80}, {64, 104}, {224, 112}, {16, 88}, {0, 96},  {32, 72},  {208, 88}, {48, 100},
    {208, 96}, {64, 72},  {24, 108},  {220, 88}, {16, 96}, {208, 110}, {32, 72}, {8, 112},
};

void arc_start() {
    ObjectHead& h = self();
    take_owner_position();
    // The starting phase of the arc's 32-step wave, random so that arcs differ.
    h.velocity_x = plat_rand() & 31;
    brightness_a(h) = 16;
    // An arc has no children; this byte is its blend flag.
    task_children(h) = 0;
    task_timer(h) = 0;
    task_counter(h) = 4;
    task_sub_state(h)++;
}

// The counter is the number of line segments drawn: from 4 it reaches 32 on the seventh call.
void arc_grow() {
    ObjectHead& h = self();
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 4);
    if (task_counter(h) < 32) return;
    task_children(h) = 1;  // drawn additive from now on
    task_sub_state(h)++;
}

// Steps of 2 from 16 hit 0 exactly on the eighth call; an odd start would miss it.
void arc_fade() {
    ObjectHead& h = self();
    brightness_a(h) = static_cast<uint8_t>(brightness_a(h) - 2);
    if (brightness_a(h) == 0) end_child();
}

const BattleTaskFn k_arc_steps[] = {arc_start, arc_grow, arc_fade};

// A point at radius 512, with 256 azimuth steps to the turn. Polar 96 * 16 = 1536 gives a ground
// distance of 362 and a height of -362.
SVector sphere_point(int azimuth_byte, int polar) {
    const int32_t az = (azimuth_byte & 255) * 16, sp = plat_geo_sin(polar & 0xFFF);
    return SVector{static_cast<int16_t>(((plat_geo_sin(az) * sp) >> 12) * 512 >> 12),
                   static_cast<int16_t>(((plat_geo_cos(az) * sp) >> 12) * 512 >> 12),
                   static_cast<int16_t>((plat_geo_cos(polar & 0xFFF) * 512) >> 12), 0};
}

// Draws a chain of segments from azimuth a and polar angle b, both in 256ths of a turn. Each step
// moves the azimuth on by 0 to 7 and sets the polar angle to b plus a sine of amplitude 4 to 7.
// The random numbers are drawn anew each frame, so the line crackles.
void abl_dragon_arc_draw(uint8_t a, uint8_t b) {
    ObjectHead& h = self();
    const uint8_t g = static_cast<uint8_t>(brightness_a(h) * 12);
    const uint8_t blend = task_children(h) & 3;
    SVector from = sphere_point(a, b * 16);
    for (int k = 0; k < task_counter(h); k++) {
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimFlatLine))) return;
        const int m = (plat_rand() & 3) + 4;
        const int polar = (b + ((plat_geo_sin(((h.velocity_x + k) & 31) * 128) * m) >> 12)) * 16;
        a = static_cast<uint8_t>(a + (plat_rand() & 7));
        const SVector to = sphere_point(a, polar);
        mode_at_vertex(to, 2, static_cast<uint16_t>(0x15 | blend * 32));
        auto* l = reinterpret_cast<PrimFlatLine*>(g_prim_cursor);
        plat_init_flat_line(l);
        plat_set_semi_transparent(l, task_children(h) == 1 ? 1 : 0);
        l->head.r = l->head.g = l->head.b = g;
        int32_t dq = 0;
        plat_geo_project(&from, &l->v[0].x, &dq);
        // Stored before the second projection replaces the depth of the first point.
        plat_geo_store_z1(&l->v[0].z);
        plat_geo_project(&to, &l->v[1].x, &dq);
        plat_geo_store_z1(&l->v[1].z);
        link_at_vertex(to, 2, sizeof(PrimFlatLine));
        from = to;
    }
}

// ---------------------------------------------------------------------------------------------
// Flame column (state 2). The children byte is the wave phase.

void column_start() {
    ObjectHead& h = self();
    if (!timer_down()) return;
    take_owner_position();
    // A random phase, so the column does not sway the same way each time.
    task_children(h) = plat_rand() & 15;
    task_timer(h) = 0;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

// The counter is the brightness, 16 after four calls. The phase byte may overflow freely, since
// wave uses its low four bits.
void column_rise() {
    ObjectHead& h = self();
    task_children(h)++;
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 4);
    if (task_counter(h) < 16) return;
    task_timer(h) = 8;
    task_sub_state(h)++;
}

void column_hold() {
    task_children(self())++;
    if (timer_down()) task_sub_state(self())++;
}

void column_fade() {
    ObjectHead& h = self();
    task_children(h)++;
    task_counter(h) = static_cast<uint8_t>(task_counter(h) - 2);
    if (task_counter(h) == 0) end_child();
}

const BattleTaskFn k_column_steps[] = {column_start, column_rise, column_hold, column_fade};

// Sixteen phases make a full swing: phase 4 gives r, phase 12 gives -r.
int32_t wave(int phase, int32_t r) { return (plat_geo_sin((phase & 15) * 256) * r) >> 12; }

// Draws one strand, 17 segments of 64 units high and four strips of width w across. The strand
// sways by about r, each segment's amplitude varying by up to mask. Colours run from near black at
// the edges through purple to white in the middle.
void abl_dragon_column_draw(int w, int r, int mask) {
    ObjectHead& h = self();
    const uint8_t c1 = static_cast<uint8_t>(task_counter(h) * 15), c2 = static_cast<uint8_t>(task_counter(h) * 13);
    const uint8_t colours[5][3] = {{1, 1, 1}, {c2, 1, c2}, {c1, c1, c1}, {c2, 1, c2}, {1, 1, 1}};
    const int phase = task_children(h);
    if (!plat_prim_fits(sizeof(PrimDrawMode))) return;
    // The whole strand is linked at the column's own position, so one draw mode serves all its
    // quads.
    abl_draw_mode_at_row(h.x, h.z, 2, 0x35);
    int32_t prev = wave(phase, r / 2);
    for (int j = 1; j <= 17; j++) {
        const int32_t d = plat_rand() & mask;
        // Chosen once per segment, outside the strip loop, so neighbouring strips share their
        // edges. With r = 32 and mask 7 the amplitude lies between 25 and 39.
        const int32_t rj = (plat_rand() & 1) ? r + d : r - d;
        const int32_t y = wave(phase + j, rj);
        const int16_t low = static_cast<int16_t>(-64 * (j - 1)), high = static_cast<int16_t>(-64 * j);
        for (int i = 0; i < 4; i++) {
            if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
            const int e0 = (i - 2) * w, e1 = (i - 1) * w;
            const SVector v[4] = {{static_cast<int16_t>(prev + e0), 0, low, 0}, {static_cast<int16_t>(prev + e1), 0, low, 0},
                                  {static_cast<int16_t>(y + e0), 0, high, 0}, {static_cast<int16_t>(y + e1), 0, high, 0}};
            // The first segment rises out of black.
            const uint8_t* lower0 = j == 1 ? colours[0] : colours[i];
            const uint8_t* lower1 = j == 1 ? colours[0] : colours[i + 1];
            // The helper gives one colour to the lower pair of corners and one to the upper pair;
            // the right-hand corners v1 and v3 are then recoloured so the strip shades sideways
            // into its neighbour.
            PrimGouraudQuad* q = abl_project_gouraud_quad(v, lower0, colours[i], true);
            q->v1.r = lower1[0];
            q->v1.g = lower1[1];
            q->v1.b = lower1[2];
            q->v3.r = colours[i + 1][0];
            q->v3.g = colours[i + 1][1];
            q->v3.b = colours[i + 1][2];
            fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudQuad));
        }
        // The next segment starts where this one ended, which keeps the strand unbroken.
        prev = y;
    }
}

// ---------------------------------------------------------------------------------------------
// Ground ring (state 3): its radius in velocity Z.

void ring_start() {
    ObjectHead& h = self();
    take_owner_position();
    h.velocity_z = 256;
    // The timer doubles as brightness. It stays at 16 while the ring spreads and counts down
    // during the fade.
    task_timer(h) = 16;
    task_sub_state(h)++;
}

// Reaches radius 1024 on the sixth call; the fade then adds 32 on each of its 16 calls.
void ring_spread() {
    ObjectHead& h = self();
    h.velocity_z += 128;
    if (h.velocity_z >= 1024) task_sub_state(h)++;
}

void ring_fade() {
    self().velocity_z += 32;
    if (timer_down()) end_child();
}

const BattleTaskFn k_ring_steps[] = {ring_start, ring_spread, ring_fade};

// The inner half of the band, rising from near black to the glow at radius + 64. The outer half
// starts from that same radius and glow, so the two join in one bright crest.
void abl_dragon_ring_inner_draw() {
    const ObjectHead& h = self();
    const uint8_t c = static_cast<uint8_t>(task_timer(const_cast<ObjectHead&>(h)) * 15);
    const uint8_t black[3] = {1, 1, 1}, glow[3] = {c, c, c};
    sys_commit_draw_mode(4, 0x35);
    abl_draw_ground_ring(64, 64, h.velocity_z, black, h.velocity_z + 64, glow, 4);
}

void abl_dragon_ring_outer_draw() {
    const ObjectHead& h = self();
    const uint8_t c = static_cast<uint8_t>(task_timer(const_cast<ObjectHead&>(h)) * 15);
    const uint8_t black[3] = {1, 1, 1}, glow[3] = {c, c, c};
    sys_commit_draw_mode(4, 0x35);
    abl_draw_ground_ring(64, 64, h.velocity_z + 64, glow, h.velocity_z + 128, black, 4);
}

// ---------------------------------------------------------------------------------------------

void run_dome() {
    dispatch(k_dome_steps, task_sub_state(self()));
    // The step has already run, so a task that is not shown keeps its timing and merely draws
    // nothing. The test comes before the matrix is set, because the pop at the end must match it.
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_dragon_dome_draw();
    abl_dragon_crown_draw();
    plat_geo_pop_matrix();
}

void run_arc() {
    dispatch(k_arc_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    ObjectHead& h = self();
    // Moves the wave along the arc, while the timer below turns the whole arc by two azimuth steps
    // a frame.
    h.velocity_x++;
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    const uint8_t* row = k_arc_starts[task_parameter(h) & 15];
    abl_set_current_matrix();
    // The cast wraps the azimuth at a full turn: 208 + 50 becomes 2.
    abl_dragon_arc_draw(static_cast<uint8_t>(row[0] + task_timer(h)), row[1]);
    plat_geo_pop_matrix();
}

void run_column() {
    dispatch(k_column_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    ObjectHead& h = self();
    abl_set_current_matrix_by_facing();
    // Three strands of growing sway, each a quarter wave (4 of 16 phases) ahead of the one before.
    // The 8 added on the way is taken off at the end, so the steps see a phase that moves by 1 a
    // frame.
    abl_dragon_column_draw(32, 32, 7);
    task_children(h) = static_cast<uint8_t>(task_children(h) + 4);
    abl_dragon_column_draw(16, 64, 15);
    task_children(h) = static_cast<uint8_t>(task_children(h) + 4);
    abl_dragon_column_draw(16, 96, 31);
    task_children(h) = static_cast<uint8_t>(task_children(h) - 8);
    plat_geo_pop_matrix();
}

void run_ring() {
    dispatch(k_ring_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_dragon_ring_inner_draw();
    abl_dragon_ring_outer_draw();
    plat_geo_pop_matrix();
}

// The controller draws nothing, so it needs no matrix.
void run_controller() { dispatch(k_controller_steps, task_sub_state(self())); }

const BattleTaskFn k_roles[] = {run_dome, run_arc, run_column, run_ring, run_controller};

}  // namespace

void abl_effect_068() { dispatch(k_roles, task_state(self())); }
