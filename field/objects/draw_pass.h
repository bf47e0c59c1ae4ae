// Queueing objects for the frame and the draw pass that links them between the map rows, far to
// near, with the 3D model objects whose polygons are transformed and lit here.
#pragma once

#include <cstdint>

#include "field/map/area_record.h"
#include "field/objects/object_head.h"
#include "platform/geometry.h"

constexpr int SPRITE_LIST_MAX = 40;
constexpr int SCREEN_SPRITE_LIST_MAX = 30;
// Both lists are emptied by the draw pass every frame.
extern ObjectHead* g_sprite_list[SPRITE_LIST_MAX];
extern uint8_t g_sprite_count;
extern ObjectHead* g_screen_sprite_list[SCREEN_SPRITE_LIST_MAX];
extern uint8_t g_screen_sprite_count;
// The capture area: a sprite with DRAW_CAPTURE (screen-space or not) is drawn into video memory
// at this point plus its screen position, where an effect takes it up again as a 15-bit texture page.
constexpr int CAPTURE_AREA_X = 832;
constexpr int CAPTURE_AREA_Y = 256;
// In battle (sprite layer 4): sprites are ordered by x when set, else by z.
extern uint8_t g_battle_depth_axis;

// One entry of the row draw list: a sprite (depth bit 31 set, the object's depth in the low 16
// bits) or a model polygon packet (the largest vertex depth) with the model that owns it.
struct SpriteListEntry {
    void* item;
    uint32_t depth;
    ObjectHead* owner;
};
constexpr uint32_t ROW_DRAW_LIST_MAX = 1024;
extern SpriteListEntry g_row_draw_list[ROW_DRAW_LIST_MAX];
extern uint32_t g_row_draw_count;

// Model entry flag bits.
enum : uint8_t {
    MODEL_BLEND_MASK = 0x03,
    MODEL_WIDE_MARGINS = 0x08,
    MODEL_NOT_PLATFORM = 0x10,
    MODEL_LAYER6 = 0x20,
    MODEL_SEMI_TRANSPARENT = 0x40,
    MODEL_LIT = 0x80,
};

// Queueing (the current object).
void fld_queue_sprite();
void fld_queue_sprite_default_layer();
void fld_queue_screen_sprite();
void fld_carrier_depth_key();

// The pass.
void fld_draw_screen_sprites();
void fld_draw_map_rows();
void fld_draw_sprite();
void fld_draw_shade_bar(int x, int y, int width, int dark);

// 3D model objects. A model object's model id is its number in the current area's model list.
const AreaModelEntry* fld_model_entry(const ObjectHead& o);
// Makes the current object a model object of that entry (its own polygon list cleared).
void fld_init_model_object(uint16_t model_number);
// A model object whose polygons were copied out to be rewritten (a shatter tumbles the pieces of
// a copy) is drawn from the copy: its `sequence` word is MODEL_OWN_POLYGONS and its
// `frame_table` word the polygon count; the copy is the one g_model_own_polygons names, of at
// most `room` polygons. The copy's owner sets both.
constexpr uint32_t MODEL_OWN_POLYGONS = 0xFFFFFFFFu;
struct ModelPolygonCopy {
    const uint8_t* polygons;   // AREA_MODEL_POLYGON_SIZE bytes each
    uint32_t room;
};
extern ModelPolygonCopy g_model_own_polygons;
void fld_queue_model();
void fld_queue_model_sprite();
uint32_t fld_add_model_primitives(SpriteListEntry* entries);
void fld_object_matrix(Matrix* out);
// The current object's model transform made current (pushed: the caller pops it): rotation,
// translation, its scale unless model_flag is set, the view; and its light matrix.
void fld_begin_model_transform();
// A model's texture-page word (page (704, 256), 4-bit) with its blend from the entry's flags.
uint16_t fld_model_texture_page(uint8_t model_flags);
// The four vertices of a 40-byte model polygon.
void fld_model_polygon_vertices(const uint8_t* polygon, SVector out[4]);
// Everything of a model polygon's quad but its screen points: texture coordinates, colour
// table, page, blend and the object's colour (through the light for a lit model).
struct PrimTexturedQuad;
void fld_fill_model_quad(PrimTexturedQuad* q, const uint8_t* polygon, uint8_t model_flags, uint16_t page,
                         const ObjectHead& o);
void fld_apply_view_to_matrix(Matrix* m);
void fld_view_relative_point(int16_t out[3], const SVector* angles);
