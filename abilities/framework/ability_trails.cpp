// Screen-point trails and the ribbons drawn along them.
#include "abilities/ability_trails.h"

#include "abilities/ability_framework.h"
#include "core/media/commit.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Keeps a list of screen points with the newest near the front and draws a run of them as a ribbon
// of shaded quads. A task starts the trail, which places the task and seeds the list, then flies
// it, pushing one projected position per call. After arrival it calls the catch-up until the count
// of filled points reaches t.points. The current task's counter holds that count, and its children
// field holds the index where the next point goes in.
void abl_trail_insert(TrailPoint* list, int length, int first, int end, TrailPoint p) {
    if (first < 0 || first >= length) return;
    // The shift writes list[end], so end may be at most the last index; a full list loses its
    // oldest point here.
    if (end > length - 1) end = length - 1;
    for (int i = end - 1; i >= first; i--) list[i + 1] = list[i];
    list[first] = p;
}

// With x_gap the x value alone marks a gap; without it both coordinates must hold the marker.
static bool is_gap(const TrailPoint& p, bool x_gap) {
    return p.x == ABL_TRAIL_GAP && (x_gap || p.y == ABL_TRAIL_GAP);
}

// The x difference goes first, so the angle suits vertex, which takes the sine for x and the
// cosine for y.
static int32_t heading(const TrailPoint& from, const TrailPoint& to) {
    return plat_geo_atan2(static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y));
}

static VertCXYZ vertex(const TrailPoint& p, int32_t t, int width, const uint8_t (&rgb)[3]) {
    return VertCXYZ{rgb[0], rgb[1], rgb[2], 0, static_cast<float>(p.x + ((width * plat_geo_sin(t)) >> 12)),
                    static_cast<float>(p.y + ((width * plat_geo_cos(t)) >> 12)), PRIM_DEFAULT_Z};
}

// A channel that is switched off gets 1, not 0. The level keeps only its low eight bits, so start
// and end less step * i must stay within 0..255.
static void shade_at(const AblTrailShade& s, int level, uint8_t (&out)[3]) {
    const uint8_t v = static_cast<uint8_t>(level);
    out[0] = s.r ? v : 1;
    out[1] = s.g ? v : 1;
    out[2] = s.b ? v : 1;
}

void abl_trail_ribbon(const TrailPoint* list, int length, int first, int end, bool x_gap, int width, int inner,
                      int32_t side, const AblTrailShade& shade) {
    if (end > length) end = length;
    if (first < 0) first = 0;
    while (first < end - 1 && is_gap(list[first], x_gap)) first++;
    if (first >= end - 1 || is_gap(list[first], x_gap)) return;
    static const uint8_t k_dark[3] = {1, 1, 1};
    int32_t h0 = heading(list[first], list[first + 1]);
    // The shade follows the list index, not the distance from first. With start 128, end 120 and
    // step 8, quad 1 runs from 120 to 112 and quad 2 from 112 to 104, without a seam.
    for (int i = first + 1; i < end; i++) {
        const TrailPoint& p = list[i - 1];
        const TrailPoint& c = list[i];
        if (is_gap(c, x_gap)) break;
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
        const int32_t h1 = heading(p, c);
        uint8_t pi[3], ci[3];
        shade_at(shade, shade.start - shade.step * i, pi);
        shade_at(shade, shade.end - shade.step * i, ci);
        const uint8_t(&po)[3] = shade.dark_edge ? k_dark : pi;
        const uint8_t(&co)[3] = shade.dark_edge ? k_dark : ci;
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        const VertCXYZ v0 = vertex(p, h0 + side, width, po);
        q->head.r = v0.r;
        q->head.g = v0.g;
        q->head.b = v0.b;
        q->v0 = {v0.x, v0.y, PRIM_DEFAULT_Z};
        q->v1 = vertex(c, h1 + side, width, co);
        q->v2 = vertex(p, h0 - side, inner, pi);
        q->v3 = vertex(c, h1 - side, inner, ci);
        sys_commit_primitive(3, sizeof(PrimGouraudQuad));
        // The next quad opens with the heading this one closed with, so both share an edge and
        // bends show no crack.
        h0 = h1;
    }
}

static ObjectHead& self() { return *g_current_object; }

static void push(const AblTrail& t, TrailPoint p) {
    ObjectHead& h = self();
    const int newest = task_children(h) < t.points ? task_children(h) : t.points - 1;
    const int end = task_counter(h) < t.points ? task_counter(h) : t.points;
    abl_trail_insert(t.list, t.length, newest, end, p);
}

void abl_trail_push_current(const AblTrail& t) { push(t, {self().screen_x, self().screen_y}); }
void abl_trail_push_gap(const AblTrail& t) { push(t, {ABL_TRAIL_GAP, ABL_TRAIL_GAP}); }

void abl_trail_start(const AblTrail& t, int32_t ahead_x, int32_t ahead_z, int32_t raise) {
    ObjectHead& h = self();
    abl_place_ahead_of(g_battle_task_owner, ahead_x, ahead_z, raise);
    if (const ObjectHead* target = abl_aim_record())
        h.velocity_x = plat_geo_atan2(static_cast<float>(target->x - h.x), static_cast<float>(target->z - h.z));
    h.velocity_z = 0;
    abl_project_current();
    // Two entries are seeded because the first fly call raises the count to 2 before it pushes,
    // and so shifts both.
    t.list[0] = t.list[1] = {h.screen_x, h.screen_y};
    task_children(h) = 0;
    task_timer(h) = 16;
    task_counter(h) = 1;
    task_sub_state(h)++;
}

bool abl_trail_fly(const AblTrail& t) {
    ObjectHead& h = self();
    if (task_counter(h) < t.points) task_counter(h)++;
    const bool arrived = abl_home_in(128, 192);
    // A heading that turned back means the target was passed: the trail snaps onto it.
    if (arrived) {
        if (const ObjectHead* target = abl_aim_record()) {
            h.x = target->x;
            h.z = target->z;
        }
        task_sub_state(h)++;
    }
    // Projection comes after the snap and before the push, since the push reads only screen_x and
    // screen_y.
    abl_project_current();
    abl_trail_push_current(t);
    return arrived;
}

bool abl_trail_catch_up(const AblTrail& t) {
    ObjectHead& h = self();
    if (task_counter(h) < t.points) {
        // The insertion index rises together with the count, so points in front of it stay put
        // while the rest move back.
        task_children(h)++;
        task_counter(h)++;
        abl_project_current();
        abl_trail_push_current(t);
    }
    return task_counter(h) >= t.points;
}
