// Abilities 78 and 182: a spinning lantern of flat bands at the caster and a red sphere that grows
// on the target, flies to the lantern and fades; the lantern flashes and shrinks. The two talk
// through the launcher's param: 1 the lantern has turned to the target, 2 the sphere has arrived,
// 255 the lantern has shrunk (the launcher ends).
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Runs one effect type in two roles, picked by the task's state, under a launcher that spawns both
// and then waits for the ending signal. The lantern spins with the frame counter until it faces
// the target, stops there and writes 1; the sphere, not drawn until then, grows, flies over and
// writes 2; the lantern flashes, shrinks and writes 255. These values all pass through the
// launcher's children field, so neither task is counted as a child. Each role moves through its
// own step table by raising its sub state.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t SHAPE_LAYER = 4;
// The sphere writes 2 only after it has read 1, and the lantern writes 255 only in its last step.
// The launcher starts the field at 0, which neither side waits for.
constexpr uint8_t SIGNAL_TURNED = 1, SIGNAL_ARRIVED = 2, SIGNAL_DONE = 255;
// These are indexes into k_roles, so the numbers and the table must change together.
enum : uint8_t { ROLE_LANTERN = 0, ROLE_SPHERE = 1 };

// The launcher; substep is 1 while a sphere exists to give the lantern its 2.

static void abl_launch_078_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    task_parameter(h) = 0;
    // Advanced before the spawns, so that the early return below also leaves the launcher in its
    // waiting state.
    task_state(h)++;
    // Uncounted, because a child count in this field would be read as a signal. The new task's
    // state is left as it comes, so it has to be 0, the lantern's role.
    BattleTask* lantern = abl_spawn_effect_uncounted(13);
    if (!lantern) {
        // Nobody is left to give the 255.
        task_children(h) = SIGNAL_DONE;
        return;
    }
    // The launcher moves itself to the caster here and to the target further down, and each time
    // its position is copied out to the new task.
    abl_place_at(g_action_actor_record, false);
    lantern->head.x = h.x;
    lantern->head.z = h.z;
    lantern->head.height = h.height;
    abl_add_height(lantern->head.height, 512);
    if (BattleTask* sphere = abl_spawn_effect_uncounted(13)) {
        task_state(sphere->head) = ROLE_SPHERE;
        // With the lantern as its owner, the sphere can steer by g_battle_task_owner; the launcher
        // must then be reached through a second reference.
        sphere->owner = btl_owner_code(&lantern->head);
        // The launcher as the same task reference the owner word holds, never a pointer.
        sphere->head.sprite_data = btl_owner_code(&h);
        if (const ObjectHead* target = abl_resolve_target(g_battle_target).head) abl_place_at(target, false);
        else abl_centre_current_on_targets();
        sphere->head.x = h.x;
        sphere->head.z = h.z;
        sphere->head.height = h.height;
        abl_add_height(sphere->head.height, 256);
        // Set only once the sphere exists. At 0, lantern_wait_sphere goes straight on instead of
        // waiting for a 2 that nobody would write.
        task_parameter(h) = 1;
    }
    sys_play_se(0x100);
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_078_start,                      // 0
    abl_launch_finish_mark_on_signal,  // 1
};

void abl_launch_078() {
    abl_layer_mode(SHAPE_LAYER, 0x35);
    dispatch(k_launcher_states, task_state(self()));
    abl_layer_mode(SHAPE_LAYER, 0x35);
}

// ---------------------------------------------------------------------------------------------
// The lantern: vel_x the spin angle, timer the size (0..12), counter a wait or the colour shift.

static uint8_t& launcher_signal() {
    // Stands in when there is no owner, so the steps can read and write the signal without a null
    // check.
    static uint8_t none = 0;
    return g_battle_task_owner ? task_children(*g_battle_task_owner) : none;
}

static void lantern_grow() {
    ObjectHead& h = self();
    if (task_timer(h) < 12) {
        task_timer(h)++;
        return;
    }
    // Starting from size 0, twelve calls bring it to 12 and the thirteenth gets here. The 15 is
    // what the next step counts down.
    task_counter(h) = 15;
    task_sub_state(h)++;
}

static void lantern_turn() {
    ObjectHead& h = self();
    const ObjectHead* target = abl_aim_record();
    // Without a target the lantern aims at itself, so there is still an angle to match and the
    // step can end.
    if (!target) target = &h;
    const int32_t angle = plat_geo_atan2(target->z - h.z, target->x - h.x);
    // Both angles are cut to 64 slots of 64 units, since an exact match could be missed. An angle
    // of 1000 falls in slot 15 and matches when the spin is 960, which comes round once in 64
    // frames.
    if (h.velocity_x / 64 != ((angle >> 6) & 63)) return;
    task_counter(h) = 15;
    task_sub_state(h)++;
}

static void lantern_hold() {
    ObjectHead& h = self();
    if (--task_counter(h) != 0) return;
    launcher_signal() = SIGNAL_TURNED;
    task_sub_state(h)++;
}

static void lantern_wait_sphere() {
    ObjectHead& h = self();
    const bool sphere = g_battle_task_owner && task_parameter(*g_battle_task_owner);
    if (sphere && launcher_signal() != SIGNAL_ARRIVED) return;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void lantern_flash() {
    ObjectHead& h = self();
    // From 0 in steps of 8, the counter first exceeds 128 on the seventeenth call. It is not reset
    // afterwards, as the shrinking lantern is still coloured from it.
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 8);
    if (task_counter(h) > 128) task_sub_state(h)++;
}

static void lantern_shrink() {
    ObjectHead& h = self();
    // The timer still holds the 12 that lantern_grow left, so the size runs back down to 0 in
    // twelve calls.
    if (--task_timer(h) != 0) return;
    launcher_signal() = SIGNAL_DONE;
    btl_task_free_current();
}

static const BattleTaskFn k_lantern_steps[] = {
    lantern_grow,                 // 0
    abl_state_counter_down_next,  // 1: 15 frames
    lantern_turn,                 // 2: until the spin points at the target
    lantern_hold,                 // 3: 15 frames, then the 1
    lantern_wait_sphere,          // 4: the 2
    lantern_flash,                // 5
    lantern_shrink,               // 6: 12 frames, then the 255
};

// Latitudes and longitudes of the bands and caps.
static const int16_t k_band_latitudes[3] = {384, 1024, 1664};
// Six longitudes with the first repeated at the end, so that segment 5 can read seg + 1 and close
// the ring.
static const int16_t k_longitudes[7] = {384, 1024, 1664, 2432, 3072, 3712, 384};
// Each cap is a hexagon made of two quads that share the edge from 384 to 2432. The corners are in
// zigzag order, the last two swapped against a walk round the edge, as the quad primitive takes
// them.
static const int16_t k_cap_longitudes[2][4] = {{384, 2432, 1024, 1664}, {2432, 384, 3072, 3712}};

// A full turn is 4096, and p is measured from the x axis. At size 12 the radii are 84 and 120, so
// p = 1024 gives x = 0 and a ring of the full 120, the widest part.
static SVector lantern_point(int32_t p, int32_t q, int rx, int ryz) {
    const int32_t ring = (plat_geo_sin(p) * ryz) >> 12;
    return abl_vec((plat_geo_cos(p) * rx) >> 12, (ring * plat_geo_cos(q)) >> 12, (ring * plat_geo_sin(q)) >> 12);
}

// A flat quad at the cursor, projected with its mean depth as the key; the cursor moves past it.
static int32_t put_quad(const SVector (&v)[4], AblRgb c) {
    auto* p = reinterpret_cast<PrimFlatQuad*>(g_prim_cursor);
    plat_init_flat_quad(p);
    plat_set_semi_transparent(p, 1);
    int32_t dq = 0;
    const int32_t key = plat_geo_project4_z(&v[0], &v[1], &v[2], &v[3], &p->v[0].x, &p->v[1].x, &p->v[2].x, &p->v[3].x, &dq);
    p->head.r = c.r;
    p->head.g = c.g;
    p->head.b = c.b;
    g_prim_cursor += sizeof(PrimFlatQuad);
    return key;
}

static int32_t put_outline(const SVector (&v)[4], AblRgb c) {
    auto* p = reinterpret_cast<PrimFlatPolyline4*>(g_prim_cursor);
    plat_init_flat_polyline4(p);
    plat_set_semi_transparent(p, 1);
    int32_t dq = 0;
    // Corners 3 and 2 are swapped because a line has to follow the edge, while the quads list
    // their corners in zigzag; in plain order the outline would cross itself.
    const int32_t key = plat_geo_project4_z(&v[0], &v[1], &v[3], &v[2], &p->v[0].x, &p->v[1].x, &p->v[2].x, &p->v[3].x, &dq);
    p->head.r = c.r;
    p->head.g = c.g;
    p->head.b = c.b;
    g_prim_cursor += sizeof(PrimFlatPolyline4);
    return key;
}

static void abl_draw_lantern(ObjectHead& h) {
    constexpr int BANDS = 12, CAPS = 4;
    abl_draw_mode_at_row(h.x, h.z, 2, 0xB5);
    // Room for all 16 quads and 12 outlines is checked once here, because put_quad and put_outline
    // write at the cursor without checking.
    if (!plat_prim_fits((BANDS + CAPS) * sizeof(PrimFlatQuad) + BANDS * sizeof(PrimFlatPolyline4))) return;
    const int rx = 7 * task_timer(h), ryz = 10 * task_timer(h);
    const uint8_t sub = task_sub_state(h), c = task_counter(h);
    const bool flashing = sub == 5 || sub == 6;
    SVector corners[BANDS][4];
    // The quads lie one after another from here, and keys[n] belongs to the nth of them; bands
    // must come before caps in both.
    uint8_t* first = g_prim_cursor;
    int32_t keys[BANDS + CAPS];
    for (int band = 0; band < 2; band++)
        for (int seg = 0; seg < 6; seg++) {
            const int n = band * 6 + seg;
            const int32_t p0 = k_band_latitudes[band], p1 = k_band_latitudes[band + 1];
            const int32_t q0 = k_longitudes[seg], q1 = k_longitudes[seg + 1];
            corners[n][0] = lantern_point(p0, q0, rx, ryz);
            corners[n][1] = lantern_point(p0, q1, rx, ryz);
            corners[n][2] = lantern_point(p1, q0, rx, ryz);
            corners[n][3] = lantern_point(p1, q1, rx, ryz);
            AblRgb colour = abl_rgb(16, 16, 128);
            // While the lantern holds, a lighter segment steps round it every 4 frames: a frame
            // counter of 12 gives 3 and lights segment 2. Values 0 and 7 match no segment.
            if (sub == 3 && static_cast<uint32_t>(seg + 1) == ((g_frame_counter >> 2) & 7)) colour = abl_rgb(48, 48, 64);
            if (flashing) colour = abl_rgb(c + 16, 16, 128 - c);
            keys[n] = put_quad(corners[n], colour);
        }
    for (int cap = 0; cap < CAPS; cap++) {
        const int32_t p = cap < 2 ? 384 : 1664;
        const int16_t* q = k_cap_longitudes[cap & 1];
        const SVector v[4] = {lantern_point(p, q[0], rx, ryz), lantern_point(p, q[1], rx, ryz),
                              lantern_point(p, q[2], rx, ryz), lantern_point(p, q[3], rx, ryz)};
        keys[BANDS + cap] = put_quad(v, flashing ? abl_rgb(c + 1, 1, 128 - c) : abl_rgb(1, 1, 128));
    }
    abl_depth_list_insert(h.x, h.z, keys, first, BANDS + CAPS, sizeof(PrimFlatQuad), 2);
    // The outlines need their own list call because their primitive has a different size from the
    // quads.
    uint8_t* outlines = g_prim_cursor;
    int32_t outline_keys[BANDS];
    for (int n = 0; n < BANDS; n++) outline_keys[n] = put_outline(corners[n], abl_rgb(64, 64, 192));
    abl_depth_list_insert(h.x, h.z, outline_keys, outlines, BANDS, sizeof(PrimFlatPolyline4), 2);
}

// The task's matrix turned by the spin about the view axis.
static void abl_lantern_matrix(ObjectHead& h) { abl_set_current_matrix_turned(0, 0, static_cast<int16_t>(h.velocity_x), 0); }

static void lantern_state() {
    ObjectHead& h = self();
    // From step 3 on the angle is left alone, so the lantern keeps facing the target. It is set
    // before the dispatch because lantern_turn compares this frame's value. On one frame in 256 it
    // is 4096 rather than 0, which makes slot 64 and matches no target angle.
    if (task_sub_state(h) < 3) h.velocity_x = (g_frame_counter & 0xFF) == 64 ? 4096 : (g_frame_counter & 63) * 64;
    abl_layer_mode(SHAPE_LAYER, 0x35);
    dispatch(k_lantern_steps, task_sub_state(h));
    // Tested after the step, since lantern_shrink may just have freed the task and written 255.
    if ((h.flags & OBJ_ACTIVE) && launcher_signal() != SIGNAL_DONE) {
        abl_lantern_matrix(h);
        abl_draw_lantern(h);
        plat_geo_pop_matrix();
    }
    abl_layer_mode(SHAPE_LAYER, 0x35);
}

// ---------------------------------------------------------------------------------------------
// The sphere: owned by the lantern, the launcher's reference in sprite_data; timer the size
// (0..8), counter a wait or the fade.

static uint8_t& sphere_launcher_signal() {
    static uint8_t none = 0;
    // Looked up again on each call, as the stored word is a task reference and may no longer
    // resolve to a record.
    ObjectHead* launcher = btl_owner_record(self().sprite_data);
    return launcher ? task_children(*launcher) : none;
}

static void sphere_wait_turned() {
    ObjectHead& h = self();
    if (sphere_launcher_signal() != SIGNAL_TURNED) return;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void sphere_grow() {
    ObjectHead& h = self();
    if (task_timer(h) < 8) {
        task_timer(h)++;
        return;
    }
    sys_play_se(0x101);
    task_sub_state(h)++;
}

static void sphere_fly() {
    ObjectHead& h = self();
    abl_move_toward_object(g_battle_task_owner, 48);
    // Added on top of the move toward the lantern, so the sphere gains 16 in height on every frame
    // of the flight.
    abl_add_height(h.height, 16);
    if (!abl_object_in_cube(g_battle_task_owner, 0x1C000)) return;
    task_counter(h) = 30;
    task_sub_state(h)++;
}

static void sphere_pause() {
    ObjectHead& h = self();
    if (--task_counter(h) != 0) return;
    sys_play_se(0x102);
    task_sub_state(h)++;
}

static void sphere_close_in() {
    ObjectHead& h = self();
    abl_move_toward_object(g_battle_task_owner, 8);
    if (!abl_object_in_cube(g_battle_task_owner, 0x4000)) return;
    // This releases the lantern, which then needs 17 frames to flash and 12 to shrink. The sphere
    // fades in 8, so its owner outlives it.
    sphere_launcher_signal() = SIGNAL_ARRIVED;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void sphere_fade() {
    ObjectHead& h = self();
    if (++task_counter(h) == 8) btl_task_free_current();
}

static const BattleTaskFn k_sphere_steps[] = {
    sphere_wait_turned,  // 0
    sphere_grow,         // 1
    sphere_fly,          // 2
    sphere_pause,        // 3: 30 frames
    sphere_close_in,     // 4
    sphere_fade,         // 5: 8 frames
};

static SVector sphere_point(int32_t p, int32_t q, int r) {
    const int32_t ring = (plat_geo_cos(p) * r) >> 12;
    return abl_vec((ring * plat_geo_sin(q)) >> 12, (ring * plat_geo_cos(q)) >> 12, (plat_geo_sin(p) * r) >> 12);
}

static void abl_draw_sphere(ObjectHead& h) {
    const int r = 4 * task_timer(h);
    const int c = task_counter(h);
    // The drawn counter runs from 0 to 7 in the fade, so red falls from 129 to 17 and no channel
    // drops below zero.
    const AblRgb colour = task_sub_state(h) == 5 ? abl_rgb(129 - 16 * c, 17 - 2 * c, 17 - 2 * c) : abl_rgb(128, 16, 16);
    // Half a turn of p, from pole to pole, in 8 strips of 16 quads. The ring radius is negative
    // over this range, which only turns the longitudes by half a circle.
    for (int32_t p = 1024; p < 3072; p += 256)
        for (int32_t q = 256; q <= 4096; q += 256) {
            const SVector v[4] = {sphere_point(p, q - 256, r), sphere_point(p, q, r), sphere_point(p + 256, q - 256, r),
                                  sphere_point(p + 256, q, r)};
            // Each quad is sorted by the map position of its own last corner, not by the sphere's
            // centre, so near and far sides can fall in different rows. Local y counts along the
            // map's z.
            const int32_t x = h.x + v[3].x * 512, z = h.z + v[3].y * 512;
            abl_draw_mode_at_row(x, z, 2, 0xB5);
            if (!plat_prim_fits(sizeof(PrimFlatQuad))) return;
            abl_put_flat_quad(v, colour, true);
            fld_add_prim_at_row(x, z, 2, sizeof(PrimFlatQuad));
        }
}

static void sphere_state() {
    ObjectHead& h = self();
    abl_layer_mode(SHAPE_LAYER, 0x35);
    if (task_sub_state(h) != 0) {
        abl_set_current_matrix();
        abl_draw_sphere(h);
        plat_geo_pop_matrix();
    }
    // The step runs after the drawing, so a sphere freed by sphere_fade is not touched again for
    // drawing.
    dispatch(k_sphere_steps, task_sub_state(h));
    abl_layer_mode(SHAPE_LAYER, 0x35);
}

static const BattleTaskFn k_roles[] = {
    lantern_state,  // 0
    sphere_state,   // 1
};

void abl_effect_013() { dispatch(k_roles, task_state(self())); }
