// Marker mode (game mode 11): a marker the player walks up to six cells from the leader while
// the view follows it and the party turns to watch; only field actors whose sprites are on the
// marker list are drawn meanwhile.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/camera.h"
#include "core/media/commit.h"
#include "field/actors/field_actor.h"
#include "field/actors/marker_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/objects/object_head.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/packets.h"

namespace {

// Indexes for the leader's script speed, not speeds in cells or pixels.
constexpr uint8_t SPEED_WALK = 3;
constexpr uint8_t SPEED_RUN = 4;
constexpr uint16_t PAD_START = 0x800;
constexpr int BINDING_DASH = 1;
constexpr int BINDING_CAMERA = 3;
// Positions are 16.16 fixed point with one cell as 0x10000, so 0x60000 is 6.0 cells.
constexpr int32_t MARKER_REACH = 0x60000;  // six cells
constexpr int16_t LEAVE_SCROLL_SPEED = 32;
constexpr uint16_t FIELD_FLAGS_KEPT = 0x1F;
constexpr uint8_t RAISED_FLOOR = 0x01;
constexpr uint8_t MARKER_LAYER = 3;
constexpr uint16_t POINTER_CLUT = 0x7802;
constexpr uint16_t POINTER_PAGE = 15;

ObjectHead& marker() { return g_marker_actor.head; }
PartyActor& leader() { return g_party_actors[0]; }
// The marker has no speed of its own. fld_update_marker_mode makes the leader the current party
// member, so the marker's pace is set in the leader's script state. Paths that stop or leave put
// SPEED_WALK back so that a run does not carry over.
uint8_t& leader_speed() { return leader().state.script.speed_index; }

// The scratch byte keeps the leader's party flags, so the marker's ground follows raised floors.
uint8_t& marker_scratch() { return marker().parameter; }

void stop_view_scroll() {
    g_view_scroll_speed = 0;
    g_view_height_step = 0;
}

// Clears the motion but leaves the mode alone, so callers set mode 1 themselves to wait for input
// again.
void stop_marker() {
    ObjectHead& o = marker();
    leader_speed() = SPEED_WALK;
    o.velocity_x = o.velocity_z = o.vertical_velocity = 0;
    o.step_frames = 0;
    stop_view_scroll();
}

// Tests the step's destination, not the marker's present place, so it belongs after
// fld_begin_party_step. Each axis is checked separately and the limit is inclusive, which gives a
// square around the leader: a destination 0x60000 away on both axes passes, one 0x68000 away on
// either is refused.
bool within_reach() {
    const ObjectHead& l = leader().head;
    return std::abs(g_step_dest_x - l.x) <= MARKER_REACH && std::abs(g_step_dest_z - l.z) <= MARKER_REACH;
}

// Runs once, in mode 0, and drops the marker on the leader. The party flags are copied here and
// not refreshed by the other marker states.
void fld_marker_begin() {
    ObjectHead& o = marker();
    const ObjectHead& l = leader().head;
    o.slot = 0;
    marker_scratch() = leader().party_flags;
    leader_speed() = SPEED_WALK;
    o.x = l.x;
    o.z = l.z;
    o.height = l.height;
    o.mode = 1;
}

void leave_marker() {
    ObjectHead& o = marker();
    const ObjectHead& l = leader().head;
    // The distance has to be measured before the view target is overwritten below.
    const int32_t dx = std::abs(l.x - g_view_target_x), dz = std::abs(l.z - g_view_target_z);
    // At 32/256 of a cell per frame the view covers 8192 units of 16.16 a frame, so this is the
    // glide's length in frames. Six cells, 0x60000, take 48 frames; a height difference of 96 then
    // gives a step of 2. Below 8192 units the count is 0, which the height step must not divide
    // by.
    const int32_t steps = std::max(dx, dz) / 8192;
    g_view_target_x = l.x;
    g_view_target_z = l.z;
    g_view_scroll_speed = LEAVE_SCROLL_SPEED;
    g_view_height_step = static_cast<int16_t>(steps ? ((l.height >> 16) - g_view_height) / steps : 0);
    leader_speed() = SPEED_WALK;
    // Hiding the marker now makes fld_draw_marker skip it while the view is still gliding back in
    // mode 3.
    o.flags |= OBJ_HIDDEN;
    o.mode = 3;
}

// Handles leaving first, then the camera button, then walking. It runs in mode 1 and also straight
// from the end of a step, where the mode has already been set back to 1, so the branches that
// leave the mode untouched keep waiting for input.
void fld_marker_input() {
    ObjectHead& o = marker();
    if (g_pad1.pressed & PAD_START) {
        leave_marker();
        return;
    }
    if (g_button_map[BINDING_CAMERA] & g_leader_input) {
        leader_speed() = SPEED_WALK;
        g_game_submode++;
        return;
    }
    if (!fld_facing_from_pad()) {
        stop_marker();
        o.mode = 1;
        return;
    }
    const uint8_t code = fld_begin_party_step();
    // Anything but a plain walk step is refused: no frames are left to play and the marker stays
    // in mode 1.
    if (code != STEP_CODE_WALK) {
        o.step_frames = 0;
        leader_speed() = SPEED_WALK;
    } else if (within_reach() && g_mode_request != REQUEST_AREA_CHANGE) {
        const bool dash = (g_button_map[BINDING_DASH] & g_leader_input) != 0;
        // With auto run on, the dash button works in reverse: held gives a walk, released gives a
        // run.
        leader_speed() = dash != (g_auto_run != 0) ? SPEED_RUN : SPEED_WALK;
        fld_step_current_actor();
        fld_slow_on_steep_climb();
        // The step's first frame is played here, so it is taken off the count. Of 8 frames, 7
        // remain for fld_marker_step_frame.
        if (o.step_frames) o.step_frames--;
        fld_move_and_animate();
        o.mode = 2;
    } else {
        stop_marker();
        o.mode = 1;
    }
    g_field_flags &= FIELD_FLAGS_KEPT;
    // Overwrites whatever request is pending, including the area change tested above, so marker
    // mode goes on after a refused step. The early returns above do not reach this.
    g_mode_request = REQUEST_MARKER;
}

// Plays out the frames left of a step. The call that finds the count at 0 moves nothing for the
// old step, but with a direction held it starts the next one at once, so a held walk has no idle
// frame between cells.
void fld_marker_step_frame() {
    ObjectHead& o = marker();
    if (o.step_frames) {
        o.step_frames--;
        fld_move_and_animate();
        return;
    }
    o.velocity_x = o.velocity_z = o.vertical_velocity = 0;
    stop_view_scroll();
    leader_speed() = SPEED_WALK;
    o.mode = 1;
    if (fld_facing_from_pad()) fld_marker_input();
}

void fld_marker_leave() {
    // The request stays on the marker until the glide is over.
    if (g_view_scrolling) return;
    // The height step was a truncated division, so the glide can end short of the leader's height.
    // This sets it exactly.
    fld_set_view_height(leader().head.height >> 16);
    g_mode_request = REQUEST_NONE;
}

using MarkerStateFn = void (*)();
// Indexed by the marker's head mode; the order must match the mode numbers written by the states
// above.
const MarkerStateFn k_marker_states[] = {
    fld_marker_begin,       // 0
    fld_marker_input,       // 1
    fld_marker_step_frame,  // 2
    fld_marker_leave,       // 3
};

// Links the packet at the cursor by the marker's map row, or into layer 3 on a raised floor.
void link_marker_packet(uint32_t size) {
    // The packet must be filled in before this call, and callers read g_prim_cursor again for
    // their next one.
    const ObjectHead& o = marker();
    if (marker_scratch() & RAISED_FLOOR) {
        // The size is narrowed to a byte on this route, so packets must stay under 256 bytes.
        sys_commit_primitive(MARKER_LAYER, static_cast<uint8_t>(size));
    } else {
        fld_add_prim_at_row(o.x, o.z, 1, size);
    }
}

// Counts 0 to 3, two frames each, while bob_up() flips every 8 frames. Together they make a
// 16-frame cycle.
int bob() { return static_cast<int>((g_frame_counter / 2) & 3); }
bool bob_up() { return (g_frame_counter & 8) != 0; }

void draw_pointer(float depth) {
    const ObjectHead& o = marker();
    const int b = bob();
    // The offset from screen_y runs -24, -25, -26, -27 in one half of the cycle and -27 back to
    // -24 in the other, so the turn has no jump.
    const float top = static_cast<float>(bob_up() ? o.screen_y + b - 27 : o.screen_y - b - 24);
    const float left = static_cast<float>(o.screen_x - 6), right = static_cast<float>(o.screen_x + 7);
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    q->head.r = q->head.g = q->head.b = 128;
    // The picture lies on its side in the texture page.
    static const uint8_t k_uv[4][2] = {{204, 167}, {204, 155}, {228, 167}, {228, 155}};
    // Corners go top left, top right, bottom left, bottom right. k_uv must keep the same order: u
    // grows down the screen and v shrinks from left to right.
    const float xs[4] = {left, right, left, right};
    const float ys[4] = {top, top, top + 24, top + 24};
    for (int i = 0; i < 4; i++) {
        q->v[i].x = xs[i];
        q->v[i].y = ys[i];
        q->v[i].z = depth;
        q->v[i].u = k_uv[i][0];
        q->v[i].v = k_uv[i][1];
    }
    // The menu cursor's hand on the system sheet: its colour table at (32, 480), the sheet's
    // page at (960, 0). Taken the other way round the words name a page inside the frame
    // buffer and an empty colour table, and no pointer shows.
    q->v[0].word = POINTER_CLUT;
    q->v[1].word = POINTER_PAGE;
    link_marker_packet(sizeof(PrimTexturedQuad));
}

void draw_ring() {
    const ObjectHead& o = marker();
    auto* mode = reinterpret_cast<PrimDrawMode*>(g_prim_cursor);
    plat_make_draw_mode(mode, 0, 0, 94, nullptr);
    link_marker_packet(sizeof(PrimDrawMode));

    // The ring replaces the current translation, so the matrix is saved here and must be popped
    // after the last triangle.
    plat_geo_push_matrix();
    Matrix m = g_geo_matrix;
    // Uses the ground height under the marker, not the marker's own height, so the ring lies on
    // the floor.
    const int32_t ground[3] = {o.x, o.z, static_cast<int32_t>(fld_ground_height(o.x, o.z)) << 16};
    const SVector origin = sys_world_to_model(ground);
    LVector t = {};
    // The origin is transformed with the old matrix before its translation is replaced. After that
    // the ring's points are offsets from the marker, with the centre at 0, 0, 0.
    plat_geo_rotate_translate(&origin, &t);
    plat_geo_set_translation(&m, &t);
    plat_geo_set_translation_current(&m);
    const int b = bob();
    // Runs 56, 54, 52, 50 while the pointer rises and 50 to 56 while it sinks.
    const int32_t radius = bob_up() ? 50 + 2 * b : 2 * (28 - b);
    const SVector centre = {0, 0, 0, 0};
    // A turn is 4096 units, so steps of 128 make a fan of 32 triangles, and the last rim point, at
    // 4096, meets the first. Sine and cosine are scaled by 4096 too: with radius 50, angle 0 gives
    // (50, 0) and angle 1024 gives (0, 50).
    for (int32_t a = 0; a < 4096; a += 128) {
        const SVector rim0 = {static_cast<int16_t>(plat_geo_cos(a) * radius / 4096),
                              static_cast<int16_t>(plat_geo_sin(a) * radius / 4096), 0, 0};
        const SVector rim1 = {static_cast<int16_t>(plat_geo_cos(a + 128) * radius / 4096),
                              static_cast<int16_t>(plat_geo_sin(a + 128) * radius / 4096), 0, 0};
        auto* tri = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(tri);
        plat_set_semi_transparent(tri, 1);
        int32_t dq = 0;
        plat_geo_project3_z(&centre, &rim0, &rim1, &tri->v0.x, &tri->v1.x, &tri->v2.x, &dq);
        // Grey 128 at the centre shades to black on the rim.
        tri->head.r = tri->head.g = tri->head.b = 128;
        tri->v1.r = tri->v1.g = tri->v1.b = 0;
        tri->v2.r = tri->v2.g = tri->v2.b = 0;
        link_marker_packet(sizeof(PrimGouraudTriangle));
    }
    plat_geo_pop_matrix();
}

// The sprite id of the area's sprite-sheet entry that gives `model_id`; 0xFFFF when none does.
uint16_t sprite_id_of_model(uint16_t model_id) {
    const uint32_t table = fld_image_offset(g_area_sprite_table);
    // The entry count sits 4 bytes before the table, so a smaller offset has no room for it and
    // the subtraction would wrap.
    if (table < 4) return 0xFFFF;
    // Read as signed: a negative count makes the loop run zero times.
    const int16_t count = static_cast<int16_t>(fld_image_u16(table - 4));
    for (int i = 0; i < count; i++) {
        const uint32_t at = table + 8u * static_cast<uint32_t>(i);
        // The count is not relied on alone; the search ends at the first entry that does not fit
        // in the image.
        if (!fld_image_holds(at, sizeof(SpriteSheetEntry))) break;
        SpriteSheetEntry e;
        std::memcpy(&e, g_data_image + at, sizeof e);
        if (e.model_id == model_id) return e.sprite_id;
    }
    return 0xFFFF;
}

const uint16_t k_marker_sprites[] = {3,   31,  34,  42,  44,  52,  53,  54,  74,  75,  76,  77,  78,  79,  81,
                                     84,  85,  95,  102, 183, 221, 250, 258, 303, 362, 490, 608, 633, 677, 699,
                                     0xFFFF};

// 0xFFFF ends the list before it can match, so a model without a sprite entry is reported as not
// listed.
bool on_marker_list(uint16_t sprite_id) {
    for (const uint16_t* s = k_marker_sprites; *s != 0xFFFF; s++)
        if (*s == sprite_id) return true;
    return false;
}

}  // namespace

const uint16_t* const g_marker_sprite_list = k_marker_sprites;

void fld_start_marker_actor() {
    ObjectHead& o = marker();
    // A plain assignment, which also clears the OBJ_HIDDEN that leaving the mode set. Mode 0 makes
    // the next update place the marker afresh.
    o.flags = OBJ_ACTIVE;
    o.mode = o.state = o.sub_state = o.sub_sub_state = 0;
}

// The movement helpers work through these globals, so they must point at the marker and the leader
// before the state runs. They are not put back afterwards.
void fld_update_marker_mode() {
    g_current_object = &marker();
    g_party_member_current = &leader();
    g_leader_input = g_pad1.now;
    dispatch(k_marker_states, marker().mode);
}

// Turns the current object by the signs of the offsets alone: 3 cells in +x and half a cell in +z
// still count as the diagonal, 4. On the marker's own spot the old facing stays. Once the request
// is no longer the marker's, the object goes back to mode 1.
void fld_leader_face_marker() {
    ObjectHead& o = *g_current_object;
    if (g_mode_request != REQUEST_MARKER) {
        o.mode = 1;
        return;
    }
    const int32_t dx = marker().x - o.x, dz = marker().z - o.z;
    uint8_t f;
    if (dx < 0 && dz < 0) f = 0;
    else if (dx > 0 && dz > 0) f = 4;
    else if (dx < 0 && dz > 0) f = 6;
    else if (dx > 0 && dz < 0) f = 2;
    else if (dx > 0) f = 3;
    else if (dx < 0) f = 7;
    else if (dz > 0) f = 5;
    else if (dz < 0) f = 1;
    else return;
    // Only the low three bits hold the direction; the others are kept.
    o.facing = static_cast<uint8_t>((o.facing & ~7) | f);
    fld_set_animation_if_new(f);
}

void fld_draw_marker() {
    ObjectHead& o = marker();
    if (o.flags & OBJ_HIDDEN) return;
    ObjectHead* const current = g_current_object;
    g_current_object = &o;
    // Projects a point 128 height units above the marker; heights are 16.16, hence the shift.
    const int32_t raised[3] = {o.x, o.z, o.height + (128 << 16)};
    const SVector at = sys_world_to_model(raised);
    float screen[2];
    int32_t dq = 0;
    o.depth = plat_geo_project(&at, screen, &dq);
    // draw_pointer places its quad from these fields, so they must be stored first.
    o.screen_x = static_cast<int16_t>(screen[0]);
    o.screen_y = static_cast<int16_t>(screen[1]);
    float depth = PRIM_DEFAULT_Z;
    plat_geo_store_z1(&depth);
    draw_pointer(depth);
    draw_ring();
    g_current_object = current;
}

// Models are queued without consulting the list; it filters the remaining kinds. Chests that
// belong on layer 4 are skipped. Both current-actor pointers are left on the last actor that
// passed the skips.
void fld_queue_marked_actor_sprites() {
    for (FieldActor& a : g_field_actors) {
        if (!(a.head.flags & OBJ_ACTIVE)) continue;
        const uint8_t layer = (a.head.draw_flags & DRAW_MODEL_LAYER4) ? 4 : g_field_sprite_layer;
        if (a.head.kind == ACTOR_KIND_CHEST && layer == 4) continue;
        g_current_object = &a.head;
        g_current_field_actor = &a;
        a.head.layer = layer;
        if (a.head.kind == ACTOR_KIND_MODEL) {
            fld_queue_model();
        } else if (on_marker_list(sprite_id_of_model(a.head.model_id))) {
            fld_queue_sprite();
        }
    }
}
