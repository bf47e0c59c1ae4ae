// World-map modules, slots 3 and 4: the action panel with its compass, the area-name plate, and
// the drifting clouds with their shadows.
#include <cstdlib>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/commit.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "effects/world_map.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/object_head.h"
#include "field/party/free_walk.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// ---------------------------------------------------------------------------------------------
// HUD sprites

constexpr uint16_t HUD_TEXTURE_PAGE = 0x9C;
constexpr uint16_t HUD_CLUT = 0x7B80;
constexpr uint8_t HUD_LAYER = 1;
constexpr uint8_t HUD_FIELD_DRAW_BITS = 0x1B;

// Size and texture origin of one sprite, in texels. Width and height also serve as the size on
// screen, because the sprite is drawn unscaled.
struct HudSprite {
    uint8_t w, h, u, v;
};

// Glyph entries 6 to 21 are 8 by 8 cells in two blocks of eight, the second block 16 texels to the
// right. Within a block, even entries take the left column and odd ones the right, and the row
// advances every two entries. Entry 13 gives i = 7, so u = 72 and v = 104; entry 18 gives i = 12,
// so u = 80 and v = 96.
static constexpr HudSprite glyph_sprite(int entry) {
    const int i = entry - 6;  // 0..15
    const uint8_t u = static_cast<uint8_t>((i < 8 ? 64 : 80) + (i & 1) * 8);
    const uint8_t v = static_cast<uint8_t>(80 + ((i & 7) >> 1) * 8);
    return {8, 8, u, v};
}

// The index is the entry number passed to area_world_map_hud_sprite, so the order matters: 0 is
// the panel, 1 to 3 the covers of its action rows, 4 and 5 the two parts of the plate, and 6
// onward the glyphs in lit and unlit pairs.
static constexpr HudSprite k_hud_sprites[WORLD_MAP_HUD_SPRITE_COUNT] = {
    {112, 48, 0, 0},  {56, 16, 8, 80},  {56, 8, 8, 96},   {56, 16, 8, 104}, {128, 24, 0, 56},
    {8, 24, 0, 80},   glyph_sprite(6),  glyph_sprite(7),  glyph_sprite(8),  glyph_sprite(9),
    glyph_sprite(10), glyph_sprite(11), glyph_sprite(12), glyph_sprite(13), glyph_sprite(14),
    glyph_sprite(15), glyph_sprite(16), glyph_sprite(17), glyph_sprite(18), glyph_sprite(19),
    glyph_sprite(20), glyph_sprite(21),
};

// Builds the sprite in place at the packet cursor and then commits it with its size. An entry
// outside the table draws nothing.
void area_world_map_hud_sprite(int16_t x, int16_t y, uint8_t entry) {
    if (entry >= WORLD_MAP_HUD_SPRITE_COUNT) return;
    sys_commit_draw_mode(HUD_LAYER, HUD_TEXTURE_PAGE);
    const HudSprite& s = k_hud_sprites[entry];
    auto* p = reinterpret_cast<PrimSprite*>(g_prim_cursor);
    plat_init_sprite(p);
    // The panel background, entry 0, is the one opaque sprite; the covers, plate parts and glyphs
    // are blended.
    plat_set_semi_transparent(p, entry != 0);
    p->head.r = p->head.g = p->head.b = 128;
    p->x = x;
    p->y = y;
    p->u = s.u;
    p->v = s.v;
    p->w = s.w;
    p->h = s.h;
    p->clut = HUD_CLUT;
    sys_commit_primitive(HUD_LAYER, sizeof(PrimSprite));
}

// The lit glyph entry of a binding: the first pad button the binding's mask holds.
struct GlyphEntry {
    uint16_t mask;
    uint8_t lit;
};
// Each lit entry is even and its unlit twin follows it. The order is also the priority: a binding
// that holds both 0x10 and 0x40 shows entry 6, not 12.
static const GlyphEntry k_glyphs[] = {{0x10, 6}, {0x80, 8}, {0x20, 10}, {0x40, 12}, {0x08, 14}, {0x04, 18}};
constexpr uint8_t NO_GLYPH = 255;

static uint8_t glyph_of(int binding) {
    for (const GlyphEntry& g : k_glyphs)
        if (g_button_map[binding] & g.mask) return g.lit;
    return NO_GLYPH;
}

// A binding on the 0x20 button shows entry 10 when lit and 11 when not. A binding with none of the
// listed buttons draws no glyph at all.
static void draw_glyph(int16_t x, int16_t y, int binding, bool lit) {
    const uint8_t e = glyph_of(binding);
    if (e != NO_GLYPH) area_world_map_hud_sprite(x, y, static_cast<uint8_t>(lit ? e : e + 1));
}

// ---------------------------------------------------------------------------------------------
// The compass: a needle turned by the camera's angles around a fixed screen point.

void area_world_map_draw_compass(int16_t x, int16_t y) {
    // The compass loads its own rotation and translation, so the current matrix is saved here and
    // must be restored by the pop at the end, or later projections would use the needle's matrix.
    plat_geo_push_matrix();
    Matrix m = {};
    plat_geo_rotation_xyz(&g_view_angles, &m);
    const LVector zero = {0, 0, 0};
    plat_geo_set_translation(&m, &zero);
    plat_geo_set_rotation(&m);
    plat_geo_set_translation_current(&m);
    // A flat diamond, 20 units long and 8 wide, centred on the origin so that it turns in place.
    // The corners are in strip order: one tip, the two sides, the other tip.
    const SVector v[4] = {{-10, 0, 0, 0}, {0, -4, 0, 0}, {0, 4, 0, 0}, {10, 0, 0, 0}};
    auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
    plat_init_gouraud_quad(q);
    int32_t dq = 0;
    plat_geo_project4_z(&v[0], &v[1], &v[2], &v[3], &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &dq);
    // The projected needle is moved by the distance from screen point (158, 118) to the wanted
    // one. For the fully open panel the call passes (40, 40), which gives a shift of -118 and -78.
    const float dx = static_cast<float>(x - 158), dy = static_cast<float>(y - 118);
    VertXYZ* p0 = &q->v0;
    p0->x += dx;
    p0->y += dy;
    // The first corner has a different vertex type, since its colour sits in the packet head, so
    // it is shifted separately from the other three.
    VertCXYZ* rest[3] = {&q->v1, &q->v2, &q->v3};
    for (VertCXYZ* r : rest) {
        r->x += dx;
        r->y += dy;
    }
    // The tip at -10 is red and the tip at +10 blue, with the sides a purple halfway between, so
    // the two ends of the needle can be told apart.
    q->head.r = 255;
    q->head.g = q->head.b = 0;
    q->v1.r = q->v2.r = 128;
    q->v1.g = q->v2.g = 0;
    q->v1.b = q->v2.b = 128;
    q->v3.r = q->v3.g = 0;
    q->v3.b = 255;
    sys_commit_primitive(HUD_LAYER, sizeof(PrimGouraudQuad));
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// The action panel: which of the three cell actions are possible where the leader is heading.

constexpr uint16_t FIELD_FLAG_WORLD_MAP_WINDOW = 0x1000;
constexpr uint16_t PLAYER_FLAG_NO_ESCAPE = 0x4000;
constexpr uint16_t PLAYER_FLAG_LOCKED = 0x100;
constexpr uint8_t PARTY_FILE_NO_ESCAPE = 12;
constexpr int BINDING_CONFIRM = 0;
constexpr int BINDING_INFORMATION = 6;

static bool field_draws_hud() { return (g_field_draw_flags & HUD_FIELD_DRAW_BITS) != 0; }

// Draws the background first, then covers the rows of actions that are not possible, then puts the
// glyphs on top. The covers are 16, 8 and 16 high at offsets 0, 16 and 24, so they stack without
// overlapping.
void area_world_map_draw_panel(int16_t x, int16_t y) {
    if (!field_draws_hud()) return;
    sys_commit_draw_mode(HUD_LAYER, HUD_TEXTURE_PAGE);
    area_world_map_hud_sprite(x, y, 0);
    // The cell tested is the one at the view target, taken from the whole part of the 16.16
    // position, not the leader's own head position.
    const int16_t cx = static_cast<int16_t>(g_view_target_x >> 16);
    const int16_t cz = static_cast<int16_t>(g_view_target_z >> 16);
    const uint8_t code = fld_read_attr_grid(cx, cz);
    const bool window = (g_field_flags & FIELD_FLAG_WORLD_MAP_WINDOW) != 0;

    // The window flag makes the confirm action possible on any cell, while the information action
    // below still needs a fishing or entrance cell.
    const bool confirm = code == CELL_FISHING_SPOT || code == CELL_ENTRANCE_INFO || code == CELL_ROUTINE_55 || window;
    if (!confirm) area_world_map_hud_sprite(static_cast<int16_t>(x + 48), y, 1);
    draw_glyph(static_cast<int16_t>(x + 56), static_cast<int16_t>(y + 8), BINDING_CONFIRM, confirm);

    const bool information = code == CELL_FISHING_SPOT || code == CELL_ENTRANCE_INFO;
    if (!information) area_world_map_hud_sprite(static_cast<int16_t>(x + 48), static_cast<int16_t>(y + 16), 2);
    draw_glyph(static_cast<int16_t>(x + 56), static_cast<int16_t>(y + 16), BINDING_INFORMATION, information);

    // Four separate conditions rule out the third action. The party file is compared without its
    // top bit, so a file value of 0x8C counts as 12 too. This row has a cover but no button glyph.
    const bool no_escape = fld_is_blocking_cell(cx, cz) || window || (g_party_file & 127) == PARTY_FILE_NO_ESCAPE ||
                           (g_player_flags & PLAYER_FLAG_NO_ESCAPE);
    if (no_escape) area_world_map_hud_sprite(static_cast<int16_t>(x + 48), static_cast<int16_t>(y + 24), 3);

    area_world_map_draw_compass(static_cast<int16_t>(x + 24), static_cast<int16_t>(y + 24));
}

// The area-name plate: the plate's two parts and the area's own name text.
void area_world_map_draw_plate(int16_t x, int16_t y) {
    if (!field_draws_hud()) return;
    area_world_map_hud_sprite(x, y, 4);
    // The first part is 128 wide, so the second, 8 wide, continues exactly at its right edge.
    area_world_map_hud_sprite(static_cast<int16_t>(x + 128), y, 5);
    const WorldMapAreaData* data = area_world_map_data(g_area_number);
    // An area without a record falls back to text 0. If no text is found, the empty plate is still
    // drawn.
    const uint8_t* text = sys_area_text(data ? data->plate_text : 0);
    if (text) sys_draw_text(static_cast<uint16_t>(x + 4), static_cast<uint16_t>(y + 4), 0, 255, text);
}

// ---------------------------------------------------------------------------------------------
// Slot 3: the panel's machine (state byte) and the plate's machine (sub-state byte), after a
// set-up state that clears the plate's first-showing timer (step_frames) and mark (parameter).

constexpr int16_t PANEL_X = 16;
// The panel is 48 high, so at -48 it lies just above the top edge. From there it needs four steps
// of 16 to reach its shown height.
constexpr int16_t PANEL_HIDDEN_Y = -48;
constexpr int16_t PANEL_SHOWN_Y = 16;
constexpr int16_t PANEL_STEP = 16;
constexpr int16_t PLATE_X = 92;
constexpr int16_t PLATE_HIDDEN_Y = 240;
constexpr int16_t PLATE_SHOWN_Y = 200;
constexpr int16_t PLATE_STEP = 10;
constexpr uint8_t PLATE_FIRST_SHOWING = 90;
constexpr uint8_t HUD_MODE_NO_PANEL = 2;
constexpr uint8_t MODE_REQUEST_MESSAGE = 2;

static bool player_locked() { return (g_player_flags & PLAYER_FLAG_LOCKED) != 0; }

// The object's screen_x field holds the panel's y, while run_plate keeps the plate's y in
// screen_y. State 0 is hidden and draws nothing, 1 slides in, 2 is open and 3 slides out. The
// player lock is tested in state 0 alone, so a panel that is already open stays up when the player
// is locked.
static void run_panel(ObjectHead& o) {
    int16_t& y = o.screen_x;
    const bool hidden_mode = g_world_map_hud_mode == HUD_MODE_NO_PANEL;
    switch (o.state) {
    case 0:
        if (!hidden_mode && !player_locked()) {
            y = PANEL_HIDDEN_Y;
            o.state = 1;
        }
        return;
    case 1:
        y = static_cast<int16_t>(y + PANEL_STEP);
        if (y >= PANEL_SHOWN_Y) o.state = 2;
        // Until the panel is fully down it just gets drawn, and the hidden mode is not looked at.
        // On the frame it arrives, control falls into state 2, so closing can be chosen without a
        // frame's delay.
        if (o.state != 2) break;
        [[fallthrough]];
    case 2:
        if (hidden_mode) o.state = 3;
        break;
    case 3:
        y = static_cast<int16_t>(y - PANEL_STEP);
        if (y <= PANEL_HIDDEN_Y) o.state = 0;
        // This test comes last and overrides state 0. When the mode changes back during the slide,
        // the panel turns round from its current height instead of starting again at the top.
        if (!hidden_mode) o.state = 1;
        break;
    default: return;
    }
    area_world_map_draw_panel(PANEL_X, y);
}

// Until the first showing is marked complete (parameter 0) the plate may appear in any HUD mode;
// after that it needs mode 0. An open message or a locked player holds it back in both cases.
static bool plate_may_show(const ObjectHead& o) {
    return (g_world_map_hud_mode == 0 || o.parameter == 0) && g_mode_request != MODE_REQUEST_MESSAGE &&
           !player_locked();
}

// Same four states as the panel, but sliding up from the bottom: 240, then 230, 220, 210 and 200.
// The draw call is skipped in state 0.
static void run_plate(ObjectHead& o) {
    int16_t& y = o.screen_y;
    switch (o.sub_state) {
    case 0:
        if (plate_may_show(o)) {
            y = PLATE_HIDDEN_Y;
            o.sub_state = 1;
        }
        return;
    case 1:
        y = static_cast<int16_t>(y - PLATE_STEP);
        if (y <= PLATE_SHOWN_Y) o.sub_state = 2;
        // Tested after the arrival check so that it wins: a plate that is no longer allowed turns
        // back even on the frame it reaches its shown height.
        if (!plate_may_show(o)) o.sub_state = 3;
        break;
    case 2:
        // Counts fully shown frames of the first showing, up to 90. The counter is not reset when
        // a message or lock interrupts, so a plate stopped after 50 frames needs 40 more. Once
        // marked, the next test sends it away in the same frame unless the HUD mode is 0.
        if (o.parameter == 0 && ++o.step_frames >= PLATE_FIRST_SHOWING) o.parameter = 1;
        if (!plate_may_show(o)) o.sub_state = 3;
        break;
    case 3:
        y = static_cast<int16_t>(y + PLATE_STEP);
        if (y >= PLATE_HIDDEN_Y) o.sub_state = 0;
        // Stricter than plate_may_show, because the first-showing exception is left out. In
        // another HUD mode an interrupted first showing must slide fully out before state 0 can
        // bring it back.
        if (g_world_map_hud_mode == 0 && g_mode_request != MODE_REQUEST_MESSAGE && !player_locked())
            o.sub_state = 1;
        break;
    default: return;
    }
    area_world_map_draw_plate(PLATE_X, y);
}

// Moves on to hud_run through the object's mode, which indexes k_hud_states. Nothing is drawn on
// the set-up call.
static void hud_setup(ObjectHead& o) {
    o.step_frames = 0;
    o.parameter = 0;
    o.mode = 1;
}

static void hud_run(ObjectHead& o) {
    run_panel(o);
    run_plate(o);
}

using ObjectStateFn = void (*)(ObjectHead&);
static const ObjectStateFn k_hud_states[] = {hud_setup, hud_run};

void area_world_map_hud() { dispatch(k_hud_states, g_current_object->mode, *g_current_object); }

// ---------------------------------------------------------------------------------------------
// Slot 4: one cloud per set piece (sub-kind 2 large, 3 small), drifting toward increasing z
// high above the map, with its shadow on the map's cells or flat on the ground.

constexpr uint8_t FIELD_DRAW_MAP_ROWS = 0x10;
constexpr int16_t CLOUD_HEIGHT = -768;
constexpr uint32_t CLOUD_SPRITE = 0xBB509100;
constexpr uint32_t FLAT_SHADOW_SPRITE = 0xBB28A100;
constexpr uint8_t CLOUD_LAYER = 4;
constexpr uint8_t FLAT_SHADOW_LAYER = 5;
constexpr int CLOUD_VISIBLE_CELLS = 25;
constexpr uint16_t SHADOW_TEXTURE_PAGE = 0x5B;
constexpr uint16_t SHADOW_CLUT = 0x78CB;
constexpr uint8_t SHADOW_COLOUR = 40;

// The step is the number of texels per map cell. There is one row more than there are columns,
// because the texture slides along z by up to a cell. The highest texture coordinates are 160 + 9
// * 10 = 250 and 192 + 5 * 12 = 252, which still fit in a byte.
struct CloudShadow {
    int step, u_origin, v_origin, rows, columns;
};
static const CloudShadow k_cloud_shadows[2] = {{10, 0, 160, 9, 8}, {12, 80, 192, 5, 4}};

static int32_t cell_part(int32_t p) { return p >> 16; }

// Steps common to both forms; false when nothing is drawn this frame. Leaves the variant and the
// cloud's centre in view units.
static bool cloud_move(ObjectHead& o, int* variant, int16_t* cx, int16_t* cz) {
    // On its first call a cloud is moved ahead by 0 to 15 whole cells taken from the frame
    // counter. This happens before the drawing test, so it takes place even when the map is not
    // drawn.
    if (o.state == 0) {
        o.z = static_cast<int32_t>(static_cast<uint32_t>(o.z) + ((g_frame_counter & 15u) << 16));
        o.state = 1;
    }
    if (!(g_field_draw_flags & FIELD_DRAW_MAP_ROWS)) return false;
    const int v = o.parameter == 3 ? 1 : 0;
    // The large cloud moves 2048 per call, 1/32 of a cell, and the small one 3072, 3/64 of a cell.
    // The sums use unsigned arithmetic to avoid signed overflow.
    o.z = static_cast<int32_t>(static_cast<uint32_t>(o.z) + (static_cast<uint32_t>(v + 2) << 10));
    // Past eight cells beyond the far edge the cloud returns to cell -8. With a depth of 64 that
    // happens at cell 73. The fraction is kept, so the movement stays even. The distance test
    // comes later, so clouds that are not drawn for distance still drift.
    if (cell_part(o.z) > g_map_info.depth + 8)
        o.z = static_cast<int32_t>(static_cast<uint32_t>(-8) << 16 | (static_cast<uint32_t>(o.z) & 0xFFFF));
    const int dx = std::abs(cell_part(g_view_target_x) - cell_part(o.x));
    const int dz = std::abs(cell_part(g_view_target_z) - cell_part(o.z));
    if (dx > CLOUD_VISIBLE_CELLS && dz > CLOUD_VISIBLE_CELLS) return false;
    *variant = v;
    *cx = static_cast<int16_t>((o.x >> 9) - 16320);
    *cz = static_cast<int16_t>((o.z >> 9) - 16320);
    return true;
}

// Projects a square lying parallel to the ground, with half side s around the centre and corners
// in strip order, into a quad at the packet cursor. Negative heights are above the ground.
static void commit_square(int16_t cx, int16_t cz, int16_t s, int16_t height, uint32_t sprite, uint8_t layer) {
    const SVector v[4] = {{static_cast<int16_t>(cx - s), static_cast<int16_t>(cz - s), height, 0},
                          {static_cast<int16_t>(cx + s), static_cast<int16_t>(cz - s), height, 0},
                          {static_cast<int16_t>(cx - s), static_cast<int16_t>(cz + s), height, 0},
                          {static_cast<int16_t>(cx + s), static_cast<int16_t>(cz + s), height, 0}};
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_raw_texture(q, 0);
    int32_t dq = 0;
    plat_geo_project4_z(&v[0], &v[1], &v[2], &v[3], &q->v[0].x, &q->v[1].x, &q->v[2].x, &q->v[3].x, &dq);
    fld_draw_map_sprite(sprite, q, 1);
    sys_commit_primitive(layer, sizeof(PrimTexturedQuad));
}

static void draw_cloud(int v, int16_t cx, int16_t cz) {
    // The half side swings between 0 and 16 units above its base of 512 or 256, one unit per count
    // of the frame counter: count 0 adds 15, count 15 adds 0 and count 31 adds 16. A cell is 128
    // view units, so the clouds are about eight and four cells wide.
    const int16_t s = static_cast<int16_t>(std::abs(15 - static_cast<int>(g_frame_counter & 31)) + ((2 - v) << 8));
    commit_square(cx, cz, s, CLOUD_HEIGHT, CLOUD_SPRITE + static_cast<uint32_t>(v), CLOUD_LAYER);
}

// The shadow: a darkening copy of every drawn map cell under the cloud, its texture sliding with
// the cloud's fraction of a cell.
static void draw_cell_shadows(const ObjectHead& o, int v) {
    const CloudShadow& t = k_cloud_shadows[v];
    const int32_t ccx = cell_part(o.x), ccz = cell_part(o.z);
    // The cloud's z fraction scaled to texels: half a cell at step 10 gives 5. When the cloud
    // enters the next cell the slide drops back to 0 and the rows move on by one cell, so the
    // shadow does not jump.
    const int slide = static_cast<int>(((static_cast<uint32_t>(o.z) & 0xFFFF) * static_cast<uint32_t>(t.step)) >> 16);
    for (int r = 0; r < t.rows; ++r) {
        for (int c = 0; c < t.columns; ++c) {
            // The covered block starts two cells before the cloud's cell for the large cloud and
            // one before for the small. Cells without a primitive are skipped.
            const int32_t x = ccx + c + v - 2, z = ccz + r + v - 2;
            const PrimTexturedQuad* cell = fld_cell_prim(x, z);
            if (!cell) continue;
            auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
            plat_init_textured_quad(q);
            plat_set_semi_transparent(q, 1);
            plat_set_raw_texture(q, 0);
            q->head.r = q->head.g = q->head.b = SHADOW_COLOUR;
            static const int corner_c[4] = {0, 1, 0, 1}, corner_r[4] = {0, 0, 1, 1};
            for (int i = 0; i < 4; ++i) {
                // The corners come from the cell's own primitive, so the shadow follows the shape
                // of the ground with no projection of its own.
                q->v[i].x = cell->v[i].x;
                q->v[i].y = cell->v[i].y;
                q->v[i].z = cell->v[i].z;
                q->v[i].u = static_cast<uint8_t>((c + corner_c[i]) * t.step + t.u_origin);
                q->v[i].v = static_cast<uint8_t>((r + corner_r[i]) * t.step - slide + t.v_origin);
            }
            q->v[0].word = SHADOW_CLUT;
            q->v[1].word = SHADOW_TEXTURE_PAGE;
            // Queued at the cell's own row rather than on a fixed layer like the cloud, so it
            // sorts along with the map cell it darkens.
            fld_add_prim_at_row(x << 16, z << 16, 1, sizeof(PrimTexturedQuad));
        }
    }
}

void area_world_map_clouds() {
    ObjectHead& o = *g_current_object;
    int v = 0;
    int16_t cx = 0, cz = 0;
    if (!cloud_move(o, &v, &cx, &cz)) return;
    draw_cloud(v, cx, cz);
    draw_cell_shadows(o, v);
}

void area_world_map_clouds_flat() {
    ObjectHead& o = *g_current_object;
    int v = 0;
    int16_t cx = 0, cz = 0;
    if (!cloud_move(o, &v, &cx, &cz)) return;
    // The flat shadow keeps the base size without the cloud's pulsing and lies at height 0. The
    // variant is added to the sprite value to pick the large or small picture, as in draw_cloud.
    commit_square(cx, cz, static_cast<int16_t>((2 - v) << 8), 0, FLAT_SHADOW_SPRITE + static_cast<uint32_t>(v),
                  FLAT_SHADOW_LAYER);
    draw_cloud(v, cx, cz);
}
