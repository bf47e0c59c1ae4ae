/*
 * Runs the field's effect objects outside the game loop and records what they queue, draw and
 * request. The reset fills the global pools, map, model data and camera and empties the shared
 * g_fx_kit, so it comes before spawning. Each kit frame then uses the ordering table twice: first
 * to trace what the effect runner committed, then to let the draw pass turn the sprite lists into
 * packets, which are parsed back from trace text. The query functions filter these records.
 */
#include "support/kits/effects_kit.h"

#include "support/doubles/gameloop_doubles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/data/area_state.h"
#include "core/flow/transitions.h"
#include "core/ui/message_window.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/objects/effect_slots.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/actors/view.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/objects/sprite_layer.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "support/kits/packet_trace.h"

EffectsKit g_fx_kit;

static int effect_slot_of(const ObjectHead* o) {
    if (o >= g_effect_objects && o < g_effect_objects + EFFECT_OBJECT_COUNT)
        return static_cast<int>(o - g_effect_objects);
    return -1;
}

void fx_kit_dirty_slot(int n, uint8_t fill) {
    // The fill comes before the clear; the other way round would leave the flags at the fill value
    // instead of marking the slot free.
    std::memset(&g_effect_objects[n], fill, sizeof(EffectObject));
    fld_clear_effect(static_cast<uint8_t>(n));
}

void fx_kit_load_map(const FieldMapBuilder& map) {
    // The whole map region is wiped so that a small map keeps nothing of a larger one before it;
    // opening comes last, on the copied bytes.
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    const std::vector<uint8_t> b = map.bytes();
    std::memcpy(g_field_map, b.data(), b.size());
    fld_open_field_map();
}

// Every animation of the kit's models: one-frame pairs over frames of one part each.
static KitSequence kit_animation() {
    KitSequence s;
    for (int i = 0; i < KIT_ANIMATION_PAIRS; i++) {
        s.pairs.push_back({1, static_cast<uint8_t>(i)});
        // The 8 * i term runs 0, 8, 16, so no two frames hold the same part.
        s.frames.push_back(kit_frame({{0, -8, -16, 8 * i, 0}}));
    }
    return s;
}

static void load_sprite_fixture() {
    // The wipe stops at the field map, which the reset has already loaded by now.
    std::memset(g_data_image + DATA_MODEL_TABLE, 0, DATA_FIELD_MAP - DATA_MODEL_TABLE);
    g_model_table = g_data_image + DATA_MODEL_TABLE;
    g_area_sprite_table = g_data_image + DATA_AREA_SPRITE_TABLE;
    ObjectDataBuilder models;
    for (uint8_t m : {KIT_BALLOON_MODEL, KIT_OTHER_MODEL}) models.model(m).assign(10, kit_animation());
    const KitBytes table = models.bytes();
    std::memcpy(g_data_image + DATA_MODEL_TABLE, table.data(), table.size());
    const KitBytes sheet = kit_sprite_sheet({{KIT_BALLOON_SHEET, 2, 0, KIT_BALLOON_PAGE, 0, 0, KIT_BALLOON_MODEL},
                                             {KIT_OTHER_SHEET, 3, 0, KIT_OTHER_PAGE, 64, 0, KIT_OTHER_MODEL}});
    std::memcpy(g_data_image + DATA_AREA_SPRITE_TABLE - 4, sheet.data(), sheet.size());
}

// The field tests' camera (no rotation, 4500 units away), moved over map position (16, 16).
static void set_camera() {
    plat_geo_init();
    g_view_matrix = Matrix{};
    for (int i = 0; i < 3; i++) g_view_matrix.m[i][i] = 4096;
    g_view_matrix.t[0] = g_view_matrix.t[1] = 16384 - 16 * 128;
    g_view_matrix.t[2] = 4500;
    plat_geo_set_rotation(&g_view_matrix);
    plat_geo_set_translation_current(&g_view_matrix);
    plat_geo_set_offset(160, 120);
}

void fx_kit_reset() {
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) fx_kit_dirty_slot(i);
    std::memset(g_field_actors, 0, sizeof(g_field_actors));
    std::memset(g_extra_actors, 0, sizeof(g_extra_actors));
    std::memset(g_party_actors, 0, sizeof(g_party_actors));
    g_sprite_count = g_screen_sprite_count = 0;
    // Replacing the whole kit also drops both hooks and sets the frame count to 0, so a test
    // installs its hooks after the reset.
    g_fx_kit = EffectsKit{};
    gameloop_doubles_reset();
    g_field_draw_flags = 0x1F;  // everything drawn, as the field starts
    fx_kit_load_map(FieldMapBuilder(32, 32));
    g_window_origin_x = g_window_origin_z = 0;
    load_sprite_fixture();
    // The view angles and offsets that the camera kinds move.
    g_view_angles = {};
    g_view_offset_x = g_view_offset_y = g_view_distance_offset = 0;
    g_map_redraw = 0;
    set_camera();
}

std::pair<int16_t, int16_t> fx_kit_projected(int32_t x, int32_t z, int32_t height) {
    // A throwaway object goes through the real queue function, so the answer follows the camera
    // set at the time of the call. The list count is put back because the probe ends with this
    // function and its pointer must not be drawn.
    ObjectHead probe{};
    probe.x = x;
    probe.z = z;
    probe.height = height;
    ObjectHead* const current = g_current_object;
    const uint8_t count = g_sprite_count;
    g_current_object = &probe;
    fld_queue_sprite();
    g_current_object = current;
    g_sprite_count = count;  // the probe is not left in the list
    return {probe.screen_x, probe.screen_y};
}

EffectObject* fx_kit_spawn(uint8_t kind) { return fx_spawn_effect(kind); }

EffectObject* fx_kit_place(uint8_t kind, uint8_t parameter) {
    // Needs a free slot, as the object is written to at once. Both bytes are set because a spawned
    // slot still carries old contents.
    EffectObject* o = fx_kit_spawn(kind);
    o->mode = 0;
    o->parameter = parameter;
    return o;
}

void fx_kit_world_map(const FieldMapBuilder& map) {
    // The reset loads a flat map of its own, so the caller's map has to follow it.
    fx_kit_reset();
    fx_kit_load_map(map);
    g_area_number = 16;
    g_next_area = 0;
    g_mode_request = 0;
    g_game_mode = 2;
    g_field_flags = 0;
    g_player_flags = 0;
    g_event_scene_flags = 0;
}

// The draw flags of the ground: the map's cells and cell objects (bit 2), the rows' packets (bit 4).
constexpr uint8_t FIELD_DRAW_MAP_BITS = 0x04 | 0x10;

// The sprite packets of a trace: "L6 part_sprite ... at=x,y scale=sx,sy ...".
static void record_drawn(const std::vector<std::string>& trace) {
    for (const std::string& line : trace) {
        if (line.find(" part_sprite") == std::string::npos) continue;
        DrawnSprite d{g_fx_kit.frame, 0, 0, 0, 0, 0, line};
        std::sscanf(line.c_str(), "L%d", &d.layer);
        const size_t at = line.find(" at=");
        // Reading starts at the mark, whatever stands before it: " at=160,120 scale=1,1" gives x
        // 160, y 120 and both scales 1. A line without the mark keeps zeros.
        if (at != std::string::npos)
            std::sscanf(line.c_str() + at, " at=%f,%f scale=%f,%f", &d.x, &d.y, &d.scale_x, &d.scale_y);
        g_fx_kit.drawn.push_back(d);
    }
}

static void record_events() {
    EffectsKit& k = g_fx_kit;
    const uint8_t request = g_mode_request;
    // Only a change is logged: requests 0, 3, 3, 0, 3 over five frames give "request 3" twice, as
    // the 0 between them is remembered too.
    if (request != k.request_before && request != REQUEST_NONE) {
        k.events.push_back("request " + std::to_string(request));
        if (request == REQUEST_MESSAGE) k.events.push_back("message " + std::to_string(g_message_id));
    }
    k.request_before = request;
    const bool fading = g_fade_busy != 0;
    // A fade is logged in the frame that first finds it busy; another kind taking over while the
    // busy flag stays set adds no event.
    if (fading && !k.fading_before) k.events.push_back("fade " + std::to_string(g_fade_kind));
    k.fading_before = fading;
}

void fx_kit_frame() {
    g_fx_kit.frame++;
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    g_sprite_count = g_screen_sprite_count = 0;  // what the draw pass does after each frame
    if (g_fx_kit.queue_hook) g_fx_kit.queue_hook();
    fx_run_effect_objects();
    record_events();
    const auto record = [](ObjectHead* const* list, int n, bool screen_list) {
        for (int i = 0; i < n; i++) {
            const ObjectHead& o = *list[i];
            // Height is 16.16 fixed point, so 0x400000 is recorded as 64.
            g_fx_kit.queued.push_back({g_fx_kit.frame, effect_slot_of(&o), screen_list, o.screen_x, o.screen_y,
                                       static_cast<int16_t>(o.height >> 16), o.flags, o.colour_r, o.layer});
        }
    };
    record(g_sprite_list, g_sprite_count, false);
    record(g_screen_sprite_list, g_screen_sprite_count, true);
    plat_link_layers_into_ot();
    g_fx_kit.last_trace = trace_ordering_table(&g_cur_frame->ot);
    g_fx_kit.last_rows.clear();
    trace_map_rows(g_fx_kit.last_rows);
    if (g_fx_kit.capture_hook) g_fx_kit.capture_hook();
    // The draw pass over the lists, on lists of its own, without the ground: the kit builds no
    // map window.
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    const uint8_t draw_flags = g_field_draw_flags;
    const uint16_t deferred = g_deferred_cell_count;
    // With all five flags on, 0x1F becomes 0x0B. The flags and the deferred count change for this
    // pass only and are put back below.
    g_field_draw_flags = static_cast<uint8_t>(draw_flags & ~(FIELD_DRAW_MAP_BITS));
    g_deferred_cell_count = 0;
    ObjectHead* const current = g_current_object;
    fld_draw_screen_sprites();
    fld_draw_map_rows();
    g_current_object = current;
    g_sprite_count = g_screen_sprite_count = 0;
    g_field_draw_flags = draw_flags;
    g_deferred_cell_count = deferred;
    // From here the table holds the draw pass's packets; the kit keeps the runner's in last_trace
    // and last_rows.
    plat_link_layers_into_ot();
    record_drawn(trace_ordering_table(&g_cur_frame->ot));
}

std::vector<std::string> fx_kit_frame_trace() {
    fx_kit_frame();
    return g_fx_kit.last_trace;
}

// Frame 0 finds nothing, as the count goes up before a frame records anything.
std::vector<DrawnSprite> fx_kit_drawn(int frame) {
    std::vector<DrawnSprite> out;
    for (const DrawnSprite& d : g_fx_kit.drawn)
        if (frame < 0 || d.frame == frame) out.push_back(d);
    return out;
}

// Both values must match exactly: slot -1 picks objects outside the effect pool, but frame -1
// matches nothing here.
std::vector<QueuedSprite> fx_kit_queued(int slot, int frame) {
    std::vector<QueuedSprite> out;
    for (const QueuedSprite& q : g_fx_kit.queued)
        if (q.slot == slot && q.frame == frame) out.push_back(q);
    return out;
}

std::vector<uint8_t> fx_kit_switch_cooldowns() {
    std::vector<uint8_t> left;
    // The slot field is compared with the effect kind, not with a position in the pool. The active
    // flag is tested too, because a freed slot can keep old bytes.
    for (const EffectObject& o : g_effect_objects)
        if ((o.flags & OBJ_ACTIVE) && o.slot == 4) left.push_back(o.step_frames);
    return left;
}
