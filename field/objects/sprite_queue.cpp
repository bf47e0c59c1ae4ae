// Queueing objects for the frame's draw pass: the map row of the object, its depth key and its
// projected point.
#include <cstdlib>

#include "field/objects/draw_pass.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/map/map_window.h"

ObjectHead* g_sprite_list[SPRITE_LIST_MAX];
uint8_t g_sprite_count;
ObjectHead* g_screen_sprite_list[SCREEN_SPRITE_LIST_MAX];
uint8_t g_screen_sprite_count;
uint8_t g_battle_depth_axis;

// Row bias by depth-bias index and by how many of the x and z fractions are 0.
static const int8_t k_depth_bias[6][3] = {
    {0, 0, 0}, {0, 1, 1}, {1, 2, 3}, {2, 2, 3}, {0, 0, 1}, {0, 2, 1},
};

static int zero_fractions(const ObjectHead& o) {
    return ((o.x & 0xFFFF) == 0 ? 1 : 0) + ((o.z & 0xFFFF) == 0 ? 1 : 0);
}

// Row << 8 | sub-key: higher objects sort later on the field; battle orders along one axis.
static uint16_t depth_key(const ObjectHead& o, int row) {
    uint8_t sub;
    if (g_field_sprite_layer != 4) sub = static_cast<uint8_t>((static_cast<int16_t>(o.height >> 16) + 4096) >> 5);
    else sub = static_cast<uint8_t>((g_battle_depth_axis ? o.x : o.z) >> 15);
    return static_cast<uint16_t>(row << 8 | sub);
}

// A projected coordinate as the whole-number screen position: truncated toward zero, and held
// inside the 16-bit range (a point far behind or beside the camera projects far outside it).
static int16_t screen_coordinate(float v) {
    if (!(v > -32768.0f)) return -32768;
    if (!(v < 32767.0f)) return 32767;
    return static_cast<int16_t>(v);
}

// Screen x, y and depth of the object's point under the current matrix.
static void project_object(ObjectHead& o) {
    const SVector v = {static_cast<int16_t>((o.x >> 9) - 16384), static_cast<int16_t>((o.z >> 9) - 16384),
                       static_cast<int16_t>(-(static_cast<int16_t>(o.height >> 16) / 2)), 0};
    float xy[2];
    int32_t dq = 0;
    o.depth = plat_geo_project(&v, xy, &dq);
    o.float_screen_x = xy[0];
    o.float_screen_y = xy[1];
    o.screen_x = screen_coordinate(xy[0]);
    o.screen_y = screen_coordinate(xy[1]);
}

void fld_queue_screen_sprite() {
    if (g_screen_sprite_count < SCREEN_SPRITE_LIST_MAX) g_screen_sprite_list[g_screen_sprite_count++] = g_current_object;
}

void fld_queue_sprite() {
    ObjectHead& o = *g_current_object;
    if (o.draw_flags & DRAW_SCREEN_SPACE) {
        fld_queue_screen_sprite();
        return;
    }
    const int bias = k_depth_bias[o.depth_bias < 6 ? o.depth_bias : 0][zero_fractions(o)];
    const int row = fld_map_row_at(o.x, o.z, bias);
    if (row < 0 || row >= MAP_DRAWN_ROWS) {
        o.flags |= OBJ_OFF_SCREEN;
        return;
    }
    o.depth_key = depth_key(o, row);
    fld_carrier_depth_key();
    project_object(o);
    if (g_sprite_count < SPRITE_LIST_MAX) g_sprite_list[g_sprite_count++] = &o;
}

void fld_queue_sprite_default_layer() {
    g_current_object->layer = g_field_sprite_layer;
    fld_queue_sprite();
}

// The field actor or extra actor of object index 0..33.
static FieldActor* actor_of_index(int i) {
    if (i < FIELD_ACTOR_COUNT) return &g_field_actors[i];
    if (i < FIELD_ACTOR_COUNT + EXTRA_ACTOR_COUNT) return &g_extra_actors[i - FIELD_ACTOR_COUNT];
    return nullptr;
}

uint8_t fld_find_platform_under() {
    const ObjectHead* o = g_current_object;
    if (!o) return ACTOR_NONE;
    for (int i = 0; i < FIELD_ACTOR_COUNT + EXTRA_ACTOR_COUNT; i++) {
        const ObjectHead& p = actor_of_index(i)->head;
        if (&p == o || !(p.flags & OBJ_ACTIVE) || !(p.draw_flags & DRAW_MODEL) || p.kind != ACTOR_KIND_MODEL) continue;
        const AreaModelEntry* e = fld_model_entry(p);
        if (!e || (e->flags & MODEL_NOT_PLATFORM)) continue;
        const int64_t reach = static_cast<int64_t>(static_cast<uint8_t>(e->row_bias)) * 0x8000;
        if (std::llabs(static_cast<int64_t>(p.x) - o->x) > reach || std::llabs(static_cast<int64_t>(p.z) - o->z) > reach) continue;
        if (std::abs(static_cast<int16_t>(p.height >> 16) - static_cast<int16_t>(o->height >> 16)) > 768) continue;
        return static_cast<uint8_t>(i);
    }
    return ACTOR_NONE;
}

void fld_carrier_depth_key() {
    ObjectHead& o = *g_current_object;
    if (o.draw_flags & DRAW_RIDING) {
        if (const FieldActor* c = actor_of_index(o.carrier & 0xFF)) o.depth_key = c->head.depth_key;
        return;
    }
    if (const FieldActor* p = actor_of_index(fld_find_platform_under())) o.depth_key = p->head.depth_key;
}

// Models are on screen inside margins (right, left, bottom, top) chosen by entry flag bit 3.
static const int16_t k_model_margins[2][4] = {{80, 80, 80, 80}, {100, 100, 160, 100}};

void fld_queue_model() {
    ObjectHead& o = *g_current_object;
    const AreaModelEntry* e = fld_model_entry(o);
    if (o.draw_flags & DRAW_MODEL_LAYER4) o.layer = 4;
    else if (e && (e->flags & MODEL_LAYER6)) o.layer = 6;
    else o.layer = g_field_sprite_layer;
    fld_queue_model_sprite();
}

void fld_queue_model_sprite() {
    ObjectHead& o = *g_current_object;
    const AreaModelEntry* e = fld_model_entry(o);
    const int bias = e ? e->row_bias : 0;
    o.depth_key = depth_key(o, fld_map_row_at(o.x, o.z, bias));
    if (!e || !(e->flags & MODEL_NOT_PLATFORM)) fld_carrier_depth_key();
    project_object(o);
    const int16_t* m = k_model_margins[e && (e->flags & MODEL_WIDE_MARGINS) ? 1 : 0];
    const bool on_screen = -m[1] <= o.screen_x && o.screen_x <= 320 + m[0] && -m[3] <= o.screen_y && o.screen_y <= 240 + m[2];
    if (on_screen && g_sprite_count < SPRITE_LIST_MAX) {
        g_sprite_list[g_sprite_count++] = &o;
        o.flags &= static_cast<uint8_t>(~OBJ_OFF_SCREEN);
    } else {
        o.flags |= OBJ_OFF_SCREEN;
    }
}

void fld_queue_extra_models() {
    for (FieldActor& a : g_extra_actors) {
        if (!(a.head.flags & OBJ_ACTIVE) || (a.head.flags & OBJ_HIDDEN)) continue;
        g_current_object = &a.head;
        g_current_field_actor = &a;
        fld_queue_model();
    }
}
