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
#include "field/sprite_layer.h"
#include "platform/packets.h"
#include "support/gameloop_doubles.h"
#include "support/packet_trace.h"

EffectsKit g_fx_kit;

#define WEAK __attribute__((weak))

static int effect_slot_of(const ObjectHead* o) {
    if (o >= g_effect_objects && o < g_effect_objects + EFFECT_OBJECT_COUNT)
        return static_cast<int>(o - g_effect_objects);
    return -1;
}

void fx_kit_dirty_slot(int n, uint8_t fill) {
    std::memset(&g_effect_objects[n], fill, sizeof(EffectObject));
    fld_clear_effect(static_cast<uint8_t>(n));
}

void fx_kit_load_map(const FieldMapBuilder& map) {
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    const std::vector<uint8_t> b = map.bytes();
    std::memcpy(g_field_map, b.data(), b.size());
    fld_open_field_map();
}

void fx_kit_reset() {
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) fx_kit_dirty_slot(i);
    std::memset(g_field_actors, 0, sizeof(g_field_actors));
    std::memset(g_party_actors, 0, sizeof(g_party_actors));
    g_fx_kit = EffectsKit{};
    gameloop_doubles_reset();
    fx_kit_load_map(FieldMapBuilder(32, 32));
}

EffectObject* fx_kit_spawn(uint8_t kind) {
    const uint8_t n = fld_find_free_effect();
    if (n == 255) return nullptr;
    EffectObject& o = g_effect_objects[n];
    o.flags = OBJ_ACTIVE;
    o.slot = kind;
    return &o;
}

void fx_kit_frame() {
    g_fx_kit.frame++;
    fx_run_effect_objects();
}

std::vector<std::string> fx_kit_frame_trace() {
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

static void queue(bool screen_list) {
    ObjectHead& o = *g_current_object;
    g_fx_kit.queued.push_back({g_fx_kit.frame, effect_slot_of(&o), screen_list, o.screen_x,
                               o.screen_y, static_cast<int16_t>(o.height >> 16), o.flags,
                               o.colour_r, o.layer});
}

// Sprite and animation layer: a sequence of `animation_pairs` pairs of one frame each.
WEAK bool fld_set_sprite_sheet(uint16_t sprite_id) {
    call("fld_set_sprite_sheet", sprite_id);
    return false;
}
WEAK void fld_set_animation(uint8_t id) {
    call("fld_set_animation", id);
    g_gameloop_calls.push_back("fld_set_animation(" + std::to_string(id) + ")");
    g_current_object->animation = id;
    g_current_object->sequence_position = 2;
    g_current_object->frame_timer = 1;
}
static bool advance(bool once) {
    ObjectHead& o = *g_current_object;
    if (o.frame_timer > 1) {
        o.frame_timer--;
        return false;
    }
    if (o.sequence_position >= 2 * g_fx_kit.animation_pairs) {
        if (once) return true;
        o.sequence_position = 2;
        return true;
    }
    o.sequence_position += 2;
    return false;
}
WEAK bool fld_advance_animation() { return advance(false); }
WEAK bool fld_advance_animation_once() { return advance(true); }
WEAK void fld_queue_sprite() {
    g_current_object->screen_x = g_fx_kit.projected_x;
    g_current_object->screen_y = g_fx_kit.projected_y;
    queue(false);
}
WEAK void fld_queue_sprite_default_layer() { fld_queue_sprite(); }
WEAK void fld_queue_screen_sprite() { queue(true); }


// The kinds the field starts or watches that are not built yet.
static void run_kind_double() {
    EffectObject& o = *g_current_object;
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
