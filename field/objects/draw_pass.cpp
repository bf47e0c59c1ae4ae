// The draw pass: screen sprites, then the map rows far to near with the sprites and model
// polygons standing on each row and its water cells, merged by depth key.
#include "field/objects/draw_pass.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/upload_queue.h"
#include "field/objects/animation.h"
#include "field/map/cell_objects.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_commands.h"
#include "field/map/map_window.h"
#include "platform/gfx/glyphs.h"
#include "platform/packets.h"

uint8_t g_field_draw_flags = 0x1F;
uint8_t g_field_sprite_layer = 6;
SpriteListEntry g_row_draw_list[ROW_DRAW_LIST_MAX];
uint32_t g_row_draw_count;

enum : uint8_t {
    FIELD_DRAW_SCREEN_SPRITES = 0x01,
    FIELD_DRAW_SPRITES = 0x02,
    FIELD_DRAW_MAP = 0x04,
    FIELD_DRAW_MODELS = 0x08,
    FIELD_DRAW_ROW_PRIMS = 0x10,
};

// Colour-table word of a sprite: the table's place in its row set by colour mode.
static uint16_t sprite_clut(const ObjectHead& o) {
    const int base = (o.draw_flags & DRAW_UPPER_CLUTS) ? 496 : 480;
    const int t = o.colour_table;
    switch (o.colour_mode) {
    case 0: return plat_clut_word((t & 15) * 16, base + (t >> 4));
    case 1: return plat_clut_word(0, base + t);
    case 2: return plat_clut_word((t & 7) * 32, base + (t >> 3));
    case 3: return plat_clut_word((t & 3) * 64, base + (t >> 2));
    default: return plat_clut_word((t & 1) * 128, base + (t >> 1));
    }
}

// Where a sprite is drawn: its whole-number screen position, which effects and scripts may move
// after the queue projected it (an emote's offsets, an actor's lift), plus the sub-pixel part of
// that projection. Screen sprites have no such part.
static float drawn_coordinate(int16_t screen, float projected) {
    if (!(projected > -32768.0f && projected < 32767.0f)) return screen;
    return static_cast<float>(screen) + (projected - std::trunc(projected));
}

void fld_draw_sprite() {
    ObjectHead& o = *g_current_object;
    if (o.flags & OBJ_HIDDEN) return;
    // Model flag 1 scales a world sprite by its depth; 2 draws it at the scale the effect or
    // script set.
    bool scaled = false;
    if (o.model_flag == 1) {
        if (!(o.draw_flags & DRAW_SCREEN_SPACE)) {
            const int32_t s = o.depth > 0 ? (73728000 / o.depth) & ~0xFF : 0;
            o.scale_x = o.scale_y = s;
            if (s == 0) return;
        }
        scaled = true;
    } else if (o.model_flag == 2) {
        scaled = true;
    }
    if (o.screen_x < -64 || o.screen_x >= 385 || o.screen_y < -64 || o.screen_y >= 305) {
        o.flags |= OBJ_OFF_SCREEN;
        return;
    }
    o.flags &= static_cast<uint8_t>(~OBJ_OFF_SCREEN);
    const uint32_t frame = o.frame_table + o.frame;
    const uint8_t count = fld_image_u8(frame);
    if (!o.frame_table || count == 0 || !fld_image_holds(frame + 1, 5u * count)) return;
    const bool wide = o.colour_mode != 0;
    uint16_t first = SPRITE_PART_REFUSED, added = 0;
    for (int i = 0; i < count; i++) {
        const uint8_t* p = g_data_image + frame + 1 + 5 * i;
        const uint8_t c = p[0] & 15;
        const uint16_t attributes = static_cast<uint16_t>(((p[0] & 0x80) | (wide ? 32 : 0)) * 4 | (o.texture_page & 31));
        const uint16_t index = plat_add_sprite_part(static_cast<int8_t>(p[1]), static_cast<int8_t>(p[2]), attributes, p[3],
                                                    static_cast<uint8_t>(o.sprite_v_offset + p[4]), 8 * ((c & 3) + 1), 8 * ((c >> 2) + 1));
        if (index == SPRITE_PART_REFUSED) break;
        if (added++ == 0) first = index;
    }
    if (added == 0) return;
    // A world sprite is captured too: the glow over a field actor marks it and sets its screen
    // point to the image's place after the queue projected it.
    if (o.draw_flags & DRAW_CAPTURE) {
        // The capture takes the colours as they are now, not as the next frame's upload leaves them,
        // and the images queued so far: a copy that chose its animation this frame draws from them.
        sys_flush_vram_uploads();
        sys_upload_clut_image();
        plat_capture_part_sprite(first, added, sprite_clut(o), CAPTURE_AREA_X + o.screen_x, CAPTURE_AREA_Y + o.screen_y,
                                 o.variant != 0);
        return;
    }
    if (!plat_prim_fits(sizeof(PrimPartSprite))) return;
    auto* s = reinterpret_cast<PrimPartSprite*>(g_prim_cursor);
    plat_init_part_sprite(s);
    s->x = drawn_coordinate(o.screen_x, o.float_screen_x);
    s->y = drawn_coordinate(o.screen_y, o.float_screen_y);
    s->scale_x = scaled ? static_cast<float>(o.scale_x) / 65536.0f : 1.0f;
    s->scale_y = scaled ? static_cast<float>(o.scale_y) / 65536.0f : 1.0f;
    s->first_part = first;
    s->part_count = added;
    s->clut = sprite_clut(o);
    s->attributes = static_cast<uint16_t>(((o.blend_mode & 3) | (wide ? 4 : 0)) * 32 | (o.texture_page & 31) | (o.variant ? 0x400 : 0));
    s->head.r = static_cast<uint8_t>(128 + static_cast<int8_t>(o.colour_r));
    s->head.g = static_cast<uint8_t>(128 + static_cast<int8_t>(o.colour_g));
    s->head.b = static_cast<uint8_t>(128 + static_cast<int8_t>(o.colour_b));
    plat_set_semi_transparent(s, (o.flags & OBJ_SEMI_TRANSPARENT) ? 1 : 0);
    sys_commit_primitive(o.layer < OT_LAYERS ? o.layer : 6, sizeof(PrimPartSprite));
}

void fld_draw_screen_sprites() {
    if (!(g_field_draw_flags & FIELD_DRAW_SCREEN_SPRITES)) return;
    ObjectHead** list = g_screen_sprite_list;
    const int n = g_screen_sprite_count;
    for (int i = 0; i < n; i++)
        for (int j = 0; j + 1 < n - i; j++)
            if (list[j]->height > list[j + 1]->height) std::swap(list[j], list[j + 1]);
    for (int i = 0; i < n; i++) {
        g_current_object = list[i];
        list[i]->float_screen_x = list[i]->screen_x;
        list[i]->float_screen_y = list[i]->screen_y;
        fld_draw_sprite();
    }
}

// Sprite order: depth key, then x + z, then height.
static bool sprite_after(const ObjectHead* a, const ObjectHead* b) {
    if (a->depth_key != b->depth_key) return a->depth_key > b->depth_key;
    const int64_t sa = static_cast<int64_t>(a->x) + a->z, sb = static_cast<int64_t>(b->x) + b->z;
    if (sa != sb) return sa > sb;
    return a->height > b->height;
}

static void splice(uint8_t layer, PacketChain& chain) {
    if (!chain.tail || chain.tail == &chain.head) return;
    *g_layer_tails[layer] = chain.head;
    g_layer_tails[layer] = chain.tail;
}

static uint8_t sprite_layer() { return g_field_sprite_layer < OT_LAYERS ? g_field_sprite_layer : 6; }

// Adds one queued object to the row draw list.
static void gather(ObjectHead* o) {
    if (o->draw_flags & DRAW_MODEL) {
        g_current_object = o;
        g_row_draw_count += fld_add_model_primitives(&g_row_draw_list[g_row_draw_count]);
    } else if (g_row_draw_count < ROW_DRAW_LIST_MAX) {
        g_row_draw_list[g_row_draw_count++] = {o, 0x80000000u | (static_cast<uint32_t>(o->depth) & 0xFFFF), o};
    }
}

// Farthest first; equal depths keep their order.
static void emit_row_draw_list() {
    SpriteListEntry* l = g_row_draw_list;
    const uint32_t n = g_row_draw_count;
    for (uint32_t i = 0; i < n; i++)
        for (uint32_t j = 0; j + 1 < n - i; j++)
            if ((l[j].depth & 0xFFFF) < (l[j + 1].depth & 0xFFFF)) std::swap(l[j], l[j + 1]);
    for (uint32_t i = 0; i < n; i++) {
        if (l[i].depth & 0x80000000u) {
            if (!(g_field_draw_flags & FIELD_DRAW_SPRITES)) continue;
            g_current_object = static_cast<ObjectHead*>(l[i].item);
            fld_draw_sprite();
        } else if (g_field_draw_flags & FIELD_DRAW_MODELS) {
            plat_chain_append(&g_layer_tails[l[i].owner->layer < OT_LAYERS ? l[i].owner->layer : 6], l[i].item);
        }
    }
    g_row_draw_count = 0;
}

void fld_draw_map_rows() {
    ObjectHead** list = g_sprite_list;
    const int n = g_sprite_count;
    for (int i = 0; i < n; i++)
        for (int j = 0; j + 1 < n - i; j++)
            if (sprite_after(list[j], list[j + 1])) std::swap(list[j], list[j + 1]);
    plat_make_draw_mode(reinterpret_cast<PrimDrawMode*>(g_prim_cursor), 0, 0, 149, nullptr);
    sys_commit_primitive(6, sizeof(PrimDrawMode));

    const uint8_t layer = sprite_layer();
    const int frame = g_frame_index & 1;
    int s = 0, d = 0;
    const int dn = g_deferred_cell_count;
    auto deferred_key = [](int i) { return g_deferred_cells[i] >> 16; };
    for (int r = 0; r < MAP_DRAWN_ROWS; r++) {
        if (g_field_draw_flags & FIELD_DRAW_MAP) fld_draw_row_cell_objects(r);
        if (g_field_draw_flags & FIELD_DRAW_ROW_PRIMS) splice(layer, g_row_lists[frame][r][ROW_LIST_PRIMS]);
        while (d < dn && static_cast<int>(deferred_key(d) >> 8) < r) d++;
        auto sprite_here = [&] { return s < n && (list[s]->depth_key >> 8) == r; };
        auto deferred_here = [&] { return d < dn && static_cast<int>(deferred_key(d) >> 8) == r; };
        while (sprite_here() || deferred_here()) {
            while (deferred_here() && (!sprite_here() || deferred_key(d) <= list[s]->depth_key)) {
                if (g_field_draw_flags & FIELD_DRAW_MAP)
                    fld_append_cell_quad(&g_layer_tails[layer], static_cast<uint16_t>(g_deferred_cells[d] & CELL_PRIM_INDEX_MASK), frame);
                d++;
            }
            const uint16_t first_key = sprite_here() ? list[s]->depth_key : 0;
            while (sprite_here() && (d >= dn || list[s]->depth_key < deferred_key(d))) {
                if (g_field_sprite_layer == 4 && list[s]->depth_key != first_key) break;
                gather(list[s++]);
            }
            emit_row_draw_list();
        }
        if (g_field_draw_flags & FIELD_DRAW_MAP) fld_draw_row_cells(r);
    }
}

void fld_draw_field_objects() {
    fld_run_frame_map_commands();
    fld_draw_screen_sprites();
    fld_draw_map_rows();
    g_sprite_count = 0;
    g_screen_sprite_count = 0;
}

void fld_draw_shade_bar(int x, int y, int width, int dark) {
    auto* line = reinterpret_cast<PrimFlatLine*>(g_prim_cursor);
    plat_init_flat_line(line);
    line->head.r = line->head.g = line->head.b = dark ? 40 : 140;
    line->v[0].x = static_cast<float>(x);
    line->v[0].y = line->v[1].y = static_cast<float>(y);
    line->v[1].x = static_cast<float>(x + width);
    sys_commit_primitive(1, sizeof(PrimFlatLine));
}
