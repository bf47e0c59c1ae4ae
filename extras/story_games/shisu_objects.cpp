// The mixing game's two model objects: their set-up, their state routines and their drawing.
#include <cstring>

#include "core/media/camera.h"
#include "core/media/commit.h"
#include "extras/story_games/shisu.h"
#include "extras/story_games/story_windows.h"
#include "field/actors/view.h"
#include "field/map/area_record.h"
#include "field/map/area_tables.h"
#include "field/map/map.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Keeps two models at the view target and runs one state routine per object, picked by its `mode`.
// Each state routine except mode 0 changes yaw or height, or holds still, and then draws the
// object. Drawing takes scale and tint from `g_shisu_state`, so the models follow the mix without
// being told of changes. Placement must come first, since it supplies the model, polygon offset
// and base colours that drawing reads. The objects are linked through object 1's scale, which
// decides how high object 0 rises.
ObjectHead g_shisu_objects[2];
uint8_t g_shisu_saved_colours[6];

// The scale of 4096 set at placement is entry 12. Both draw routines limit their index to 20, the
// last entry.
const int32_t g_shisu_scale_table[21] = {0,    614,  819,  1024, 1433, 1638, 1843, 2048, 2457, 2867, 3276,
                                         3686, 4096, 4505, 4915, 5324, 5734, 6144, 6553, 6963, 7372};

namespace {

constexpr uint8_t MODEL_LAYER = 1;
constexpr int SCREEN_SHIFT_X = 88, SCREEN_SHIFT_Y = 40;
constexpr int32_t TURN_STEP = 32, SETTLE_STEP = 64, SETTLE_MASK = 4032;
// Turns a scale into a 16.16 height: 4096 * 2560 is 160 << 16, so object 0 ends 160 units from the
// ground value at that scale.
constexpr uint32_t HANG_PER_SCALE = 2560;

ObjectHead& object(int i) { return g_shisu_objects[i]; }

// Heights are 16.16 words: shifted and summed as 32-bit words, so no ground value overflows.
int32_t height_of(int32_t units) { return static_cast<int32_t>(static_cast<uint32_t>(units) << 16); }
int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t ground() { return fld_ground_height(g_view_target_x, g_view_target_z); }
int32_t hang_below_object1() { return static_cast<int32_t>(static_cast<uint32_t>(object(1).scale_x) * HANG_PER_SCALE); }

// Area 130's list entry `index`; null unless the list holds both models.
const AreaModelEntry* model_entry(uint16_t index) {
    const AreaRecord* area = g_area_records[SHISU_MODEL_AREA];
    if (!area || !area->model_list || area->model_count < 2 || index >= area->model_count) return nullptr;
    return &area->model_list[index];
}

// The mask rounds yaw down to a multiple of 64, so the exact zero test is sure to be met. With
// step 64, yaw 96 becomes 160, masked to 128; with step -64 it becomes 32, masked to 0.
// `parameter` turns 1 only on the call after yaw reaches 0.
void settle(ObjectHead& o, int32_t step) {
    if (o.yaw & 4095) {
        o.parameter = 0;
        o.yaw = (o.yaw + step) & SETTLE_MASK;
    } else {
        o.parameter = 1;
    }
}

// r, g, b moved by k with 8-bit sums: up to 255 or down to 0.
uint8_t tint_up(uint8_t c, uint8_t k) { return static_cast<uint8_t>(255 - c > k ? c + k : 255); }
// Comparing before subtracting keeps the byte from wrapping: 128 less 60 gives 68, while 40 less
// 60 gives 0.
uint8_t tint_down(uint8_t c, uint8_t k) { return static_cast<uint8_t>(c > k ? c - k : 0); }

// The tint lasts for one draw. Without restoring the colours it would build up frame after frame.
template <typename Tint>
void draw_tinted(ObjectHead& o, Tint tint) {
    const uint8_t r = o.colour_r, g = o.colour_g, b = o.colour_b;
    tint(o);
    mini_shisu_draw_model(o);
    o.colour_r = r;
    o.colour_g = g;
    o.colour_b = b;
}

}  // namespace

void mini_shisu_place_objects() {
    const int32_t g = ground();
    for (int i = 0; i < 2; i++) {
        ObjectHead& o = object(i);
        std::memset(&o, 0, sizeof o);
        o.model_id = static_cast<uint16_t>(i == 1 ? 0 : 1);
        const AreaModelEntry* e = model_entry(o.model_id);
        o.sprite_data = e ? e->polygons : 0;
        o.mode = 0;
        o.model_flag = 0;
        o.scale_x = o.scale_y = 4096;
        o.colour_r = o.colour_g = o.colour_b = 128;
        o.x = g_view_target_x;
        o.z = g_view_target_z;
    }
    // Larger heights are lower: object 1 starts 512 above the ground and falls by adding, object 0
    // starts 512 below and rises by subtracting.
    object(1).height = height_of(g - 512);
    object(0).height = height_of(g + 512);
}

uint8_t mini_shisu_object1_scale_index() {
    // The signed byte keeps a negative difference: amount 2 with 5 presses gives -3, which becomes
    // index 1, so the scale never reaches the table's 0.
    const int8_t i = static_cast<int8_t>(g_shisu_state.amounts[1] - g_shisu_state.process_count);
    return static_cast<uint8_t>(i < 1 ? 1 : i > 20 ? 20 : i);
}

void mini_shisu_draw_object0() {
    ObjectHead& o = object(0);
    o.scale_x = g_shisu_scale_table[g_shisu_state.level <= 20 ? g_shisu_state.level : 20];
    const uint8_t k = static_cast<uint8_t>(3 * g_shisu_state.amounts[3]);
    draw_tinted(o, [k](ObjectHead& h) {
        h.colour_r = tint_down(h.colour_r, k);
        h.colour_g = tint_up(h.colour_g, k);
        h.colour_b = tint_down(h.colour_b, k);
    });
}

void mini_shisu_draw_object1() {
    ObjectHead& o = object(1);
    // The scale stays in the object after the draw, and object 0's rise reads it from there.
    o.scale_x = g_shisu_scale_table[mini_shisu_object1_scale_index()];
    const uint8_t k = static_cast<uint8_t>(3 * g_shisu_state.amounts[2]);
    draw_tinted(o, [k](ObjectHead& h) {
        h.colour_r = tint_up(h.colour_r, k);
        h.colour_g = tint_up(h.colour_g, k);
        h.colour_b = tint_down(h.colour_b, k);
    });
}

// ---- object 1

void mini_shisu_turn_object1() {
    object(1).yaw += TURN_STEP;
    mini_shisu_draw_object1();
}

void mini_shisu_settle_object1() {
    // Positive, the direction of this object's own turn, so it runs on to rest instead of
    // reversing; object 0 settles with a negative step for the same reason.
    settle(object(1), SETTLE_STEP);
    mini_shisu_draw_object1();
}

void mini_shisu_drop_object1() {
    ObjectHead& o = object(1);
    const int32_t floor = height_of(ground());
    o.height = wrap_add(o.height, height_of(32));
    // Strictly past the floor: over unchanged ground, 16 steps of 32 cover the 512 exactly, and
    // the 17th call sets the flag and puts the height back on the floor.
    o.parameter = o.height > floor ? 1 : 0;
    if (o.parameter) o.height = floor;
    mini_shisu_draw_object1();
}

void mini_shisu_hold_object1() { mini_shisu_draw_object1(); }

void mini_shisu_run_object1() {
    static const StoryStepFn k_states[] = {plat_noop, mini_shisu_turn_object1, mini_shisu_settle_object1,
                                           mini_shisu_drop_object1, mini_shisu_hold_object1};
    dispatch(k_states, object(1).mode);
}

// ---- object 0

void mini_shisu_turn_back_object0() {
    object(0).yaw -= TURN_STEP;
    mini_shisu_draw_object0();
}

void mini_shisu_settle_object0() {
    settle(object(0), -SETTLE_STEP);
    mini_shisu_draw_object0();
}

void mini_shisu_raise_object0() {
    ObjectHead& o = object(0);
    const int32_t g = ground();
    const int32_t target = wrap_add(height_of(g), hang_below_object1());
    // A sixteenth of the whole path, worked out afresh each frame from the fixed start, not from
    // the current height, so the speed stays even. With object 1 at scale 4096 the path is 512 -
    // 160 = 352 units and the step 22.
    const int32_t step = static_cast<int32_t>((static_cast<int64_t>(height_of(g + 512)) - target) / 16);
    o.height = wrap_add(o.height, -step);
    o.parameter = o.height < target ? 1 : 0;
    if (o.parameter) o.height = target;
    mini_shisu_draw_object0();
}

void mini_shisu_hold_object0() { mini_shisu_draw_object0(); }

void mini_shisu_turn_object0() {
    object(0).yaw += TURN_STEP;
    mini_shisu_draw_object0();
}

void mini_shisu_run_object0() {
    // Indexed by `mode`. Mode 0 draws nothing, and mode 5, which object 1 lacks, turns the
    // opposite way to mode 1.
    static const StoryStepFn k_states[] = {plat_noop, mini_shisu_turn_back_object0, mini_shisu_settle_object0,
                                           mini_shisu_raise_object0, mini_shisu_hold_object0, mini_shisu_turn_object0};
    dispatch(k_states, object(0).mode);
}

// ---- drawing

void mini_shisu_draw_model(ObjectHead& o) {
    const AreaModelEntry* e = model_entry(o.model_id);
    if (!e) return;
    const uint32_t count = e->polygon_count;
    const uint32_t offset = o.sprite_data;
    // The offset is tested first because the unsigned subtraction after it would wrap for an
    // offset beyond the data.
    if (!g_area_data || offset > g_area_data_size || count * AREA_MODEL_POLYGON_SIZE > g_area_data_size - offset)
        return;
    const uint8_t* polygons = g_area_data + offset;

    // The transform call takes no argument, so the object is made current for the drawing and the
    // caller's object is put back at the end.
    ObjectHead* const saved = g_current_object;
    g_current_object = &o;
    fld_begin_model_transform();
    const uint16_t page = fld_model_texture_page(e->flags);
    // When packet space runs out, the remaining polygons are left out.
    for (uint32_t i = 0; i < count && plat_prim_fits(sizeof(PrimTexturedQuad)); i++) {
        const uint8_t* p = polygons + i * AREA_MODEL_POLYGON_SIZE;
        SVector v[4];
        fld_model_polygon_vertices(p, v);
        auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
        plat_init_textured_quad(q);
        int32_t dq = 0;
        plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v[0].x, &q->v[1].x, &q->v[2].x, &q->v[3].x, &dq);
        // The shift comes after projection and is equal for all four corners, so it moves the
        // picture without altering perspective or the winding test below.
        for (VertXYZUV& vert : q->v) {
            vert.x += SCREEN_SHIFT_X;
            vert.y += SCREEN_SHIFT_Y;
        }
        fld_fill_model_quad(q, p, e->flags, page, o);
        const float a[2] = {q->v[0].x, q->v[0].y}, b[2] = {q->v[1].x, q->v[1].y}, c[2] = {q->v[2].x, q->v[2].y};
        // Back faces are dropped; the next polygon is written over the packet.
        if (sys_winding_cross2d(a, b, c) > 0) sys_commit_primitive(MODEL_LAYER, sizeof(PrimTexturedQuad));
    }
    plat_geo_pop_matrix();
    g_current_object = saved;
}
