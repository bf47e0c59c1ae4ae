// The obstacle tests of field actors, their home range, and the tilting and turning of 3D-model
// actors.
#include <cstdlib>

#include "field/actors/actor_modes.h"
#include "field/map/map.h"
#include "field/objects/object_queries.h"
#include "field/party/movement.h"
#include "platform/geometry.h"

// ---- Cells and footprints ----

bool fld_is_cell_blocked(int32_t cx, int32_t cz) {
    if (cx < INT16_MIN || cx > INT16_MAX || cz < INT16_MIN || cz > INT16_MAX) return true;  // off any map
    switch (fld_read_attr_grid(static_cast<int16_t>(cx), static_cast<int16_t>(cz)) & 0xF0) {
    case 0x10:
    case 0x20:
    case 0x30:
    case 0x40:
    case 0x50:
    case 0xA0:
    case 0xB0:
    case 0xF0: return true;
    default: return false;
    }
}

bool fld_is_steep_slope_at(int32_t x, int32_t z, uint8_t facing) {
    const int16_t h = fld_ground_height_slope(x, z, facing);
    return g_slope_flag && h > 64;
}

// The leading line of an axis step at the point: a row for facings 1 and 5, a column for 3 and
// 7. The cells across it start at the point's cell; a small footprint adds the next one when
// the crossing coordinate has a fraction, a large one always adds it and, without a fraction,
// the one before. The slope is sampled across the same width.
static bool footprint_blocked(int32_t x, int32_t z, uint8_t facing, bool large) {
    const uint8_t f = facing & 7;
    if (!(f & 1)) return true;
    const int32_t cx = x >> 16, cz = z >> 16;
    const bool fx = (x & 0xFFFF) != 0, fz = (z & 0xFFFF) != 0;
    const bool row = f == 1 || f == 5;
    int32_t line;
    if (f == 1) line = cz;
    else if (f == 3) line = fx ? cx + 1 : cx;
    else if (f == 5) line = fz ? cz + 1 : cz;
    else line = cx;
    const int32_t first = row ? cx : cz;
    const bool fraction = row ? fx : fz;
    auto cell = [&](int32_t across) { return row ? fld_is_cell_blocked(across, line) : fld_is_cell_blocked(line, across); };
    if (cell(first)) return true;
    if ((large || fraction) && cell(first + 1)) return true;
    if (large && !fraction && cell(first - 1)) return true;
    const int32_t crossing = row ? x : z;
    auto steep = [&](int32_t c) { return row ? fld_is_steep_slope_at(c, z, f) : fld_is_steep_slope_at(x, c, f); };
    if (steep(crossing)) return true;
    if (large) return steep(crossing - 0x8000) || steep(crossing + 0x8000);
    if (fraction) return steep(crossing & ~0xFFFF) || steep(crossing + 0x8000);
    return false;
}

bool fld_test_small_footprint(int32_t x, int32_t z, uint8_t facing) { return footprint_blocked(x, z, facing, false); }
bool fld_test_large_footprint(int32_t x, int32_t z, uint8_t facing) { return footprint_blocked(x, z, facing, true); }

bool fld_is_cell_ahead_blocked(FieldActor* a) {
    const ObjectHead& o = a->head;
    const uint8_t f = o.facing & 7;
    const int32_t n = o.size + 1;
    const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(o.x) + static_cast<uint32_t>(g_facing_half_cells[f][0] * n));
    const int32_t z = static_cast<int32_t>(static_cast<uint32_t>(o.z) + static_cast<uint32_t>(g_facing_half_cells[f][1] * n));
    return o.size == 0 ? fld_test_small_footprint(x, z, f) : fld_test_large_footprint(x, z, f);
}

// ---- Actors ahead ----

static void point_ahead(const ObjectHead& o, int32_t* x, int32_t* z) {
    const uint8_t f = o.facing & 7;
    *x = static_cast<int32_t>(static_cast<uint32_t>(o.x) + static_cast<uint32_t>(g_facing_half_cells[f][0]));
    *z = static_cast<int32_t>(static_cast<uint32_t>(o.z) + static_cast<uint32_t>(g_facing_half_cells[f][1]));
}

bool fld_is_actor_ahead(FieldActor* a) {
    int32_t x, z;
    point_ahead(a->head, &x, &z);
    return fld_find_actor_at_point(x, z, a->head.size) != OBJECT_NONE ||
           fld_find_party_actor_at_point(x, z, a->head.size) != OBJECT_NONE;
}

bool fld_is_actor_path_blocked(FieldActor* a) {
    return fld_is_cell_ahead_blocked(a) || fld_is_actor_ahead(a);
}

bool fld_is_in_home_range(FieldActor* a) {
    int32_t x, z;
    point_ahead(a->head, &x, &z);
    return std::abs((x >> 16) - (a->home_x >> 16)) <= a->range_x && std::abs((z >> 16) - (a->home_z >> 16)) <= a->range_z;
}

// ---- 3D-model turns ----

ModelTurnState g_model_turn_states[MODEL_TURN_STATE_COUNT];

// By facing 0 to 7.
const int16_t g_model_facing_yaw[8] = {1536, 2048, 2560, 3072, 3584, 0, 512, 1024};

ModelTurnState& fld_model_turn_state(const FieldActor* a) {
    if (a >= g_extra_actors && a < g_extra_actors + EXTRA_ACTOR_COUNT) return g_model_turn_states[a - g_extra_actors];
    return g_model_turn_states[EXTRA_ACTOR_COUNT];
}

// A moving model leans with the ground ahead (across its x axis on the z-axis facings, its z
// axis on the x-axis ones) and turns toward the facing's yaw: the tilt over twice the half mark,
// the yaw over four times it.
void fld_start_model_turn(FieldActor* a, uint8_t facing) {
    ModelTurnState& t = fld_model_turn_state(a);
    if (t.busy & 1) return;
    ObjectHead& o = a->head;
    const uint8_t f = facing & 7;
    int32_t x_target = o.angle_x, z_target = o.angle_z;
    if (o.velocity_x != 0 || o.velocity_z != 0) {
        const int32_t h = fld_ground_height(o.x + g_facing_half_cells[f][0], o.z + g_facing_half_cells[f][1]) - (o.height >> 16);
        if (f == 2 || f == 3 || f == 6 || f == 7) {
            x_target = 0;
            z_target = plat_geo_atan2(static_cast<float>((f == 3 ? 1 : -1) * h), 128.0f);
        } else {
            x_target = plat_geo_atan2(static_cast<float>((f == 1 ? 1 : -1) * h), 128.0f);
            z_target = 0;
        }
    }
    int32_t yaw_target = g_model_facing_yaw[f];
    if ((f == 5 || f == 6) && (o.yaw & 0xFFF) > 3072) yaw_target += 4096;
    const int n = o.half_mark;
    if (n == 0) {
        t.tilt_frames = t.yaw_frames = 0;
        t.x_tilt_step = t.z_tilt_step = t.yaw_step = 0;
        o.yaw = g_model_facing_yaw[f];
        return;
    }
    t.tilt_frames = static_cast<uint8_t>(2 * n > 255 ? 255 : 2 * n);
    t.yaw_frames = static_cast<uint8_t>(4 * n > 255 ? 255 : 4 * n);
    t.x_tilt_step = (x_target - o.angle_x) / (2 * n);
    t.z_tilt_step = (z_target - o.angle_z) / (2 * n);
    t.yaw_step = (yaw_target - (o.yaw & 0xFFF)) / (4 * n);
}

void fld_advance_model_turn(FieldActor* a) {
    if (a->head.kind != ACTOR_KIND_MODEL) return;
    ModelTurnState& t = fld_model_turn_state(a);
    ObjectHead& o = a->head;
    if (t.tilt_frames) {
        o.angle_x += t.x_tilt_step;
        o.angle_z += t.z_tilt_step;
        t.tilt_frames--;
    }
    if (t.yaw_frames) {
        o.yaw += t.yaw_step;
        t.yaw_frames--;
    }
}
