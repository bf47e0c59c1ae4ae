// The shatter of a 3D model object: its polygons, copied out, fly apart as tumbling fragments
// while eight sparks burst from where it stood. Kind 48 and area code's own model actors use it.
#include <cstring>

#include "core/media/camera.h"
#include "effects/map_gimmicks/map_gimmicks.h"
#include "field/map/area_record.h"
#include "field/map/area_tables.h"
#include "field/objects/draw_pass.h"
#include "platform/packets.h"
#include "platform/random.h"

// Keeps a private copy of the model's polygons and rewrites it every frame, so the area data
// itself stays as loaded. fx_start_model_shatter fills the copy, claims the effect scratch area
// and sets up fragments and sparks there; fx_update_model_shatter then advances both once a frame.
// The fragments are not drawn here but written back into the copy, which the object uses through
// g_model_own_polygons, while the sparks are drawn directly. Copy and scratch area are global, and
// step_frames is only set and read here, so its countdown belongs to the caller.
uint8_t g_shatter_model[SHATTER_MODEL_POLYGONS * AREA_MODEL_POLYGON_SIZE];

namespace {

constexpr uint8_t SHATTER_FRAMES = 16;
constexpr uint8_t SPARKS_FAST_UNTIL = 12;   // timer at or above it: double speed, growing
constexpr uint16_t SPARK_GROWTH = 128;
constexpr uint8_t SPARK_FADE = 5;
constexpr uint8_t SPARK_BRIGHTNESS = 64;
constexpr int FRAGMENT_FALL = 2;
// Leaves multiples of 64 from 0 to 4032; a draw of 1000 becomes 960.
constexpr int32_t ANGLE_MASK = 0xFC0;
constexpr int SPARK_ROW_OFFSET = 2;

// A polygon: word 0 its colour table, words 1-12 its four corners (x, z, height).
int16_t word_at(const uint8_t* polygon, int i) {
    int16_t v;
    std::memcpy(&v, polygon + 2 * i, 2);
    return v;
}
void set_word(uint8_t* polygon, int i, int16_t v) { std::memcpy(polygon + 2 * i, &v, 2); }

// Caps the count kept in frame_table at the 24 records the scratch area has room for. A copy can
// hold up to 127 polygons; those past the 24th get no fragment and stay where they were.
int fragment_count() {
    const uint32_t n = g_current_object->frame_table;
    return n < static_cast<uint32_t>(SHATTER_FRAGMENTS) ? static_cast<int>(n) : SHATTER_FRAGMENTS;
}

// The model's polygon count as the signed count it is, within the copy's room; 0 when the entry
// is missing or its polygons lie outside the area data.
int copyable_polygons(const AreaModelEntry* e) {
    if (!e) return 0;
    // Read as signed, a stored 0xFFFF is -1 and copies nothing instead of being clamped to 127.
    const int n = static_cast<int16_t>(e->polygon_count);
    if (n <= 0) return 0;
    const int count = n < SHATTER_MODEL_POLYGONS ? n : SHATTER_MODEL_POLYGONS;
    const uint32_t bytes = static_cast<uint32_t>(count) * AREA_MODEL_POLYGON_SIZE;
    // The offset is tested first so that the subtraction cannot wrap below zero; adding offset and
    // length instead could overflow 32 bits and pass.
    if (e->polygons > g_area_data_size || bytes > g_area_data_size - e->polygons) return 0;
    return count;
}

}  // namespace

FxShatterFragment* fx_shatter_fragments() {
    if (!g_effect_scratch || g_effect_scratch_owner != FX_SCRATCH_SHATTER) return nullptr;
    return reinterpret_cast<FxShatterFragment*>(g_effect_scratch);
}

FxShatterSparks* fx_shatter_sparks() {
    if (!g_effect_scratch || g_effect_scratch_owner != FX_SCRATCH_SHATTER) return nullptr;
    // The sparks begin 24 * 42 = 1008 bytes in, however few fragments are in use.
    return reinterpret_cast<FxShatterSparks*>(g_effect_scratch + SHATTER_FRAGMENTS * sizeof(FxShatterFragment));
}

void fx_setup_fragments(FxShatterFragment* f, const uint8_t* polygons, int count, int velocity_shift) {
    for (int i = 0; i < count; i++) {
        const uint8_t* p = polygons + i * AREA_MODEL_POLYGON_SIZE;
        FxShatterFragment& r = f[i];
        for (int axis = 0; axis < 3; axis++) {
            int32_t sum = 0;
            for (int k = 0; k < 4; k++) sum += word_at(p, 1 + 3 * k + axis);
            r.centre[axis] = static_cast<int16_t>(sum / 4);
            // Offsets are taken from the rounded centre, so centre plus offset gives back the
            // exact corner: 0, 0, 5, 5 has centre 2 and offsets -2, -2, 3, 3.
            for (int k = 0; k < 4; k++) r.corners[k][axis] = static_cast<int16_t>(word_at(p, 1 + 3 * k + axis) - r.centre[axis]);
            r.angles[axis] = 0;
        }
        const LVector centre = {r.centre[0], r.centre[1], r.centre[2]};
        LVector out = {};
        plat_geo_normalize_lv(&centre, &out);
        r.velocity[0] = static_cast<int16_t>(out.x >> velocity_shift);
        r.velocity[1] = static_cast<int16_t>(out.y >> velocity_shift);
        r.velocity[2] = static_cast<int16_t>(out.z >> velocity_shift);
    }
}

void fx_tumble_fragments(FxShatterFragment* f, uint8_t* polygons, int count, int16_t fall) {
    for (int i = 0; i < count; i++) {
        FxShatterFragment& r = f[i];
        // The fall goes into the speed before the move, so it already counts in the first frame.
        r.velocity[2] = static_cast<int16_t>(r.velocity[2] + fall);
        for (int axis = 0; axis < 3; axis++) r.centre[axis] = static_cast<int16_t>(r.centre[axis] + r.velocity[axis]);
        // The angles are drawn afresh, not added to the last ones, and always turn the original
        // offsets. Rounding therefore never builds up and the fragment keeps its size.
        for (int16_t& a : r.angles) a = static_cast<int16_t>(plat_rand() & ANGLE_MASK);
        const SVector angles = {r.angles[0], r.angles[1], r.angles[2], 0};
        Matrix m = {};
        plat_geo_rotation_xyz(&angles, &m);
        uint8_t* p = polygons + i * AREA_MODEL_POLYGON_SIZE;
        for (int k = 0; k < 4; k++) {
            const SVector offset = {r.corners[k][0], r.corners[k][1], r.corners[k][2], 0};
            LVector turned = {};
            plat_geo_apply_matrix_sv(&m, &offset, &turned);
            // Only words 1 to 12 are replaced; the colour table in word 0 and the bytes after the
            // corners remain from the model.
            set_word(p, 1 + 3 * k, static_cast<int16_t>(r.centre[0] + turned.x));
            set_word(p, 2 + 3 * k, static_cast<int16_t>(r.centre[1] + turned.y));
            set_word(p, 3 + 3 * k, static_cast<int16_t>(r.centre[2] + turned.z));
        }
    }
}

void fx_setup_shatter_fragments() {
    // A shift of 6 turns the length of 4096 into about 64 model units a frame.
    if (FxShatterFragment* f = fx_shatter_fragments()) fx_setup_fragments(f, g_shatter_model, fragment_count(), 6);
}

void fx_move_shatter_fragments() {
    if (FxShatterFragment* f = fx_shatter_fragments())
        fx_tumble_fragments(f, g_shatter_model, fragment_count(), FRAGMENT_FALL);
}

void fx_start_shatter_sparks() {
    FxShatterSparks* s = fx_shatter_sparks();
    if (!s) return;
    s->brightness = SPARK_BRIGHTNESS;
    s->size = 0;
    // With a shift of 9 a spark going straight up gains 4096 << 9, or 32 whole height units, per
    // step; sideways the full 4096 is a sixteenth of a cell.
    for (FxShatterSpark& k : s->sparks) fx_start_spark_from_object(k.position, k.direction, 9);
}

void fx_start_spark_from_object(int32_t position[3], int32_t direction[3], int height_shift) {
    const EffectObject& o = *g_current_object;
    position[0] = o.x;
    position[1] = o.z;
    position[2] = o.height;
    const int32_t dx = (plat_rand() & 255) - 128;
    const int32_t dz = (plat_rand() & 255) - 128;
    const int32_t dh = plat_rand() & 127;
    const LVector d = {dx, dz, dh};
    LVector n = {};
    plat_geo_normalize_lv(&d, &n);
    direction[0] = n.x;
    direction[1] = n.y;
    // Shifted as unsigned because left-shifting a negative signed value is not dependable in C++.
    direction[2] = static_cast<int32_t>(static_cast<uint32_t>(n.z) << height_shift);
}

void fx_draw_shatter_spark(const FxShatterSpark& spark, uint16_t size, uint8_t brightness) {
    const VertXYZ p = fx_project_point(spark.position[0], spark.position[1], spark.position[2]);
    const int16_t extent[2] = {static_cast<int16_t>(size), static_cast<int16_t>(size)};
    int16_t scaled[2] = {};
    sys_scale_by_depth(spark.position, extent, scaled);
    // Half extents, since the rectangle is centred on the projected point.
    const float hw = scaled[0] / 2.0f, hh = scaled[1] / 2.0f;
    const FxColour grey = {brightness, brightness, brightness};
    fx_draw_textured_rect(fx_at_row(spark.position[0], spark.position[1], SPARK_ROW_OFFSET), p.x - hw, p.y - hh,
                          p.x + hw, p.y + hh, 224, 48, 255, 79, plat_texture_page_word(0, 1, 704, 256),
                          plat_clut_word(160, 483), grey, true);
}

void fx_update_shatter_sparks() {
    FxShatterSparks* s = fx_shatter_sparks();
    if (!s) return;
    const bool fast = g_current_object->step_frames >= SPARKS_FAST_UNTIL;
    sys_load_camera_view();
    for (FxShatterSpark& k : s->sparks) {
        fx_draw_shatter_spark(k, s->size, s->brightness);
        // Each spark is drawn before it moves, so the first frame shows it at the object's own
        // place.
        for (int pass = 0; pass < (fast ? 2 : 1); pass++)
            for (int axis = 0; axis < 3; axis++) k.position[axis] = fx_wrap_add(k.position[axis], k.direction[axis]);
    }
    // Growth and fading exclude each other. Five fast frames bring the size to 640; after that
    // brightness drops from 64 by 5 a frame, reaching 4 after twelve and then stopping at 0
    // instead of wrapping.
    if (fast) s->size = static_cast<uint16_t>(s->size + SPARK_GROWTH);
    else s->brightness = s->brightness > SPARK_FADE ? static_cast<uint8_t>(s->brightness - SPARK_FADE) : 0;
}

void fx_start_model_shatter() {
    EffectObject& o = *g_current_object;
    const int count = copyable_polygons(fld_model_entry(o));
    // A positive count also means that the entry was found, so it is dereferenced only then. With
    // a count of 0 the object still switches to its own polygons and the sparks still fly, but
    // there are no fragments.
    if (count > 0) std::memcpy(g_shatter_model, g_area_data + fld_model_entry(o)->polygons, count * AREA_MODEL_POLYGON_SIZE);
    g_model_own_polygons = {g_shatter_model, SHATTER_MODEL_POLYGONS};
    o.sequence = MODEL_OWN_POLYGONS;
    // Must precede the fragment setup, which reads its count from here; likewise the scratch area
    // has to be claimed first, or both setups find null and do nothing.
    o.frame_table = static_cast<uint32_t>(count);
    fx_claim_effect_scratch(FX_SCRATCH_SHATTER);
    fx_setup_shatter_fragments();
    fx_start_shatter_sparks();
    o.step_frames = SHATTER_FRAMES;
}

// If the scratch area has passed to another owner, both calls do nothing and the copy keeps its
// last shape.
void fx_update_model_shatter() {
    fx_move_shatter_fragments();
    fx_update_shatter_sparks();
}
