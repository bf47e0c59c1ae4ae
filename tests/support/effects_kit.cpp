/*
 * Runs the effect objects a frame at a time and records in g_fx_kit the sprites they queue, the
 * script steps they begin and the doubled kinds that run. A test calls fx_kit_reset first, then
 * sets its controls, spawns effects and steps with fx_kit_frame. Each frame refreshes the
 * animation data if needed, sets a flat projection, runs the effects and copies both sprite lists
 * into the record.
 */
#include "support/effects_kit.h"

#include "support/gameloop_doubles.h"

#include <algorithm>
#include <cstring>

#include "field/effect_slots.h"
#include "field/field_actor.h"
#include "core/data_files.h"
#include "field/map.h"
#include "field/movement.h"
#include "field/party_actor.h"
#include "field/draw_pass.h"
#include "field/field.h"
#include "field/map_window.h"
#include "field/sprite_layer.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "support/gameloop_doubles.h"
#include "support/packet_trace.h"

EffectsKit g_fx_kit;

#define WEAK __attribute__((weak))

static int effect_slot_of(const ObjectHead* o) {
    // The place in the pool is the slot number; an object from elsewhere gives -1.
    if (o >= g_effect_objects && o < g_effect_objects + EFFECT_OBJECT_COUNT)
        return static_cast<int>(o - g_effect_objects);
    return -1;
}

static void record_queued(const ObjectHead& o, bool screen_list) {
    // The values are copied because the object may change in the next frame. Height is 16.16 fixed
    // point, and the shift keeps the whole part: 0x30000 gives 3.
    g_fx_kit.queued.push_back({g_fx_kit.frame, effect_slot_of(&o), screen_list, o.screen_x,
                               o.screen_y, static_cast<int16_t>(o.height >> 16), o.flags,
                               o.colour_r, o.layer});
}

// The real animation layer over kit data: sprite id s is model s of the sheet, and every
// animation of every model is `animation_pairs` one-frame pairs (positions run 2, 4, ...).
static int s_built_pairs = -1;
static void build_object_data() {
    // Data is rebuilt only when the pair count differs from the last one built, so a test may
    // change it between frames.
    if (s_built_pairs == g_fx_kit.animation_pairs) return;
    s_built_pairs = g_fx_kit.animation_pairs;
    KitSequence sequence;
    for (int i = 0; i < g_fx_kit.animation_pairs; i++) {
        sequence.pairs.push_back({1, static_cast<uint8_t>(i)});
        sequence.frames.push_back(kit_frame({{0, -8, -8, 0, 0}}));
    }
    const KitBytes seq = kit_sequence_bytes(sequence);
    // 256 four-byte model offsets and 256 two-byte sequence offsets make 1536 bytes. The sequence
    // appended behind them is therefore at 1024 + 512, where every model and animation entry
    // leads.
    KitBytes models(4 * 256 + 2 * 256);
    const uint32_t model = 1024;  // one model after the table, its sequence after its 256 offsets
    for (int m = 0; m < 256; m++) std::memcpy(models.data() + 4 * m, &model, 4);
    for (int a = 0; a < 256; a++) {
        const uint16_t at = 512;
        std::memcpy(models.data() + 1024 + 2 * a, &at, 2);
    }
    models.insert(models.end(), seq.begin(), seq.end());
    std::memcpy(g_data_image + DATA_MODEL_TABLE, models.data(), models.size());
    std::vector<SpriteSheetEntry> sheet;
    for (int s = 0; s < 256; s++) sheet.push_back({static_cast<uint16_t>(s), 0, 0, 0, 0, 0, static_cast<uint8_t>(s)});
    const KitBytes sheet_bytes = kit_sprite_sheet(sheet);
    // The sheet's first 4 bytes go in front of the table address, so g_area_sprite_table points
    // just past them.
    std::memcpy(g_data_image + DATA_AREA_SPRITE_TABLE - 4, sheet_bytes.data(), sheet_bytes.size());
    g_model_table = g_data_image + DATA_MODEL_TABLE;
    g_area_sprite_table = g_data_image + DATA_AREA_SPRITE_TABLE;
}

// A current matrix without rotation: every world point projects to the screen centre.
static void flat_projection() {
    Matrix m = {};
    // The rotation part stays all zero, so a point's own coordinates drop out and the translation,
    // at depth 1000, is what remains.
    m.t[2] = 1000;
    plat_geo_init();
    plat_geo_set_offset(g_fx_kit.projected_x, g_fx_kit.projected_y);
    plat_geo_set_rotation(&m);
    plat_geo_set_translation_current(&m);
}

void fx_kit_dirty_slot(int n, uint8_t fill) {
    // Filling the slot first makes any field that fld_clear_effect leaves alone show the fill
    // byte.
    std::memset(&g_effect_objects[n], fill, sizeof(EffectObject));
    fld_clear_effect(static_cast<uint8_t>(n));
}

void fx_kit_load_map(const FieldMapBuilder& map) {
    // Clears the whole map area, so a small map leaves no bytes of a larger one behind it. The
    // map's bytes must fit this range.
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    const std::vector<uint8_t> b = map.bytes();
    std::memcpy(g_field_map, b.data(), b.size());
    fld_open_field_map();
}

void fx_kit_reset() {
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) fx_kit_dirty_slot(i);
    std::memset(g_field_actors, 0, sizeof(g_field_actors));
    std::memset(g_party_actors, 0, sizeof(g_party_actors));
    // Controls set before the reset are lost here, so a test sets them afterwards.
    g_fx_kit = EffectsKit{};
    s_built_pairs = -1;
    gameloop_doubles_reset();
    fx_kit_load_map(FieldMapBuilder(32, 32));
}

EffectObject* fx_kit_spawn(uint8_t kind) {
    const uint8_t n = fld_find_free_effect();
    // With no free slot the result is null, which the caller must check.
    if (n == 255) return nullptr;
    EffectObject& o = g_effect_objects[n];
    // Nonzero flags are what claim the slot; the slot field holds the kind, not the index.
    o.flags = OBJ_ACTIVE;
    o.slot = kind;
    return &o;
}

void fx_kit_frame() {
    g_fx_kit.frame++;
    build_object_data();
    flat_projection();
    g_window_origin_x = g_window_origin_z = 0;
    // Zeroed before the run so that only this frame's sprites are recorded, and again after it so
    // that none stay queued.
    g_sprite_count = g_screen_sprite_count = 0;
    fx_run_effect_objects();
    for (int i = 0; i < g_sprite_count; i++) record_queued(*g_sprite_list[i], false);
    for (int i = 0; i < g_screen_sprite_count; i++) record_queued(*g_screen_sprite_list[i], true);
    g_sprite_count = g_screen_sprite_count = 0;
}

std::vector<std::string> fx_kit_frame_trace() {
    // The current frame must be set up before this call, since its table is cleared here and
    // traced at the end.
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    fx_kit_frame();
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}

std::vector<QueuedSprite> fx_kit_queued(int slot, int frame) {
    std::vector<QueuedSprite> out;
    for (const QueuedSprite& q : g_fx_kit.queued)
        if (q.slot == slot && q.frame == frame) out.push_back(q);
    return out;
}

int fx_kit_count_calls(const std::string& call) {
    return static_cast<int>(std::count(g_fx_kit.calls.begin(), g_fx_kit.calls.end(), call));
}

static void call(const std::string& name, int arg) {
    g_fx_kit.calls.push_back(name + "(" + std::to_string(arg) + ")");
}


// Half a cell in the facing at the move-script speeds, down or up to the ground there.
WEAK void fld_begin_script_step(MoveScriptState* state, uint8_t facing) {
    // 0x8000 is half a cell in 16.16 fixed point. Facing 1 goes towards -z and 3 towards +x; the
    // even facings are the diagonals.
    static const int32_t half_x[8] = {-0x8000, 0, 0x8000, 0x8000, 0x8000, 0, -0x8000, -0x8000};
    static const int32_t half_z[8] = {-0x8000, -0x8000, -0x8000, 0, 0x8000, 0x8000, 0x8000, 0};
    static const int speeds[6] = {0, 1, 2, 4, 8, 16};
    // Both values share one number: speed index 3 with facing 4 logs as 34.
    call("fld_begin_script_step", state->speed_index * 10 + facing);
    ObjectHead& o = *g_current_object;
    // Index 0 has speed 0, which is raised to 1 to avoid a division by zero; indexes above 5 use
    // the last speed, 16.
    const int speed = std::max(1, speeds[std::min<int>(state->speed_index, 5)]);
    // Facings 2 and 6 take twice as long: at speed 4 they need 8 frames, the others 4. A velocity
    // of 0x8000 / 4 = 0x2000 then covers the half cell in exactly those 4 frames.
    const int frames = std::max(1, ((facing & 7) == 2 || (facing & 7) == 6 ? 32 : 16) / speed);
    o.velocity_x = half_x[facing & 7] / frames;
    o.velocity_z = half_z[facing & 7] / frames;
    const int32_t ground = fld_ground_height(o.x + half_x[facing & 7], o.z + half_z[facing & 7]);
    // The ground height is scaled to the object's 16.16 height and the difference spread over the
    // step: from 0x10000 to ground 3 in 8 frames is 0x4000 a frame.
    o.vertical_velocity =
        state->flags & SCRIPT_KEEP_HEIGHT ? 0 : (ground * 0x10000 - o.height) / frames;
    o.step_frames = static_cast<uint8_t>(frames);
    o.flags |= OBJ_MOVING;
}

// The kinds the field starts or watches that are not built yet.
static void run_kind_double() {
    EffectObject& o = *g_current_object;
    // Recorded before the hook, which may change the object's kind.
    g_fx_kit.kinds_run.push_back({effect_slot_of(&o), o.slot});
    if (g_fx_kit.kind_hook) g_fx_kit.kind_hook(o);
}
WEAK void fx_run_camera_pan() { run_kind_double(); }
WEAK void fx_run_rolling_object() { run_kind_double(); }
WEAK void fx_run_party_shot() { run_kind_double(); }
WEAK void fx_run_pushable_model() { run_kind_double(); }
WEAK void fx_run_camera_pan_height() { run_kind_double(); }
WEAK void fx_run_tile_effect() { run_kind_double(); }
WEAK void fx_run_thrown_object() { run_kind_double(); }
