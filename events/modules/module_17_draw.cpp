// Module 17's screen elements: the letterbox bars, the still picture, the iris, the end emblem
// and the credits lines, with the credits line table they read.
#include <algorithm>
#include <iterator>

#include "core/media/commit.h"
#include "effects/fx_draw.h"
#include "events/modules/module_17.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Same order as the glyph numbers made by evt_module17_draw_text: capitals from 0, small letters
// from 26, digits from 52.
const uint8_t k_credits_glyph_widths[CREDITS_GLYPH_COUNT] = {
    12, 11, 12, 13, 11, 11, 13, 12, 8,  10, 12, 11, 14, 12, 12, 10, 12, 11, 10, 11, 12,
    13, 16, 11, 12, 12,  // capitals
    9,  10, 9,  10, 9,  8,  11, 11, 8,  8,  10, 8,  15, 10, 9,  10, 11, 8,  8,  8,  9,
    9,  14, 9,  11, 10,  // small letters
    12, 9,  9,  9,  9,  9,  10, 12, 10, 10,  // digits
};

namespace {

constexpr int8_t k_layer_text = 1, k_layer_scene = 2;
constexpr uint16_t k_page_still_left = 0x12B, k_page_still_right = 0x12F, k_page_darken = 0x14B;
constexpr uint16_t k_page_glyphs = 0x3F, k_page_end_emblem = 0xBD, k_page_iris = 0x40;
constexpr uint16_t k_clut_glyphs = 0x7B80, k_clut_emblem_glyph = 0x7B85, k_clut_end_emblem = 0x7B40;

void grey(PrimPacket& head, uint8_t v) { head.r = head.g = head.b = v; }

// Takes a single value for red, green and blue, so everything drawn through it is grey.
void tile(float x, float y, float w, float h, uint8_t colour, bool semi, int8_t layer) {
    fx_draw_tile(FxTarget{layer, 0, 0, 0}, x, y, w, h, FxColour{colour, colour, colour}, semi);
}

void sprite(float x, float y, uint16_t w, uint16_t h, uint8_t u, uint8_t v, uint16_t clut,
            uint8_t colour, bool semi, int8_t layer) {
    fx_draw_sprite(FxTarget{layer, 0, 0, 0}, x, y, w, h, u, v, clut, FxColour{colour, colour, colour}, semi);
}

}  // namespace

// Covers rows 0 to 29 and 210 to 239, which leaves 180 rows of picture.
void evt_module17_draw_bars() {
    tile(0, 0, 320, 30, 0, false, k_layer_text);
    tile(0, 210, 320, 30, 0, false, k_layer_text);
}

// Mode 0 draws the still picture opaque. Mode 1 first darkens the live field, then lays the still
// half transparent over it, so lowering b moves from the still to the field.
void evt_module17_draw_snapshot(uint8_t mode, uint8_t b) {
    // Subtracting 2b darkens the live picture under the still one.
    if (mode) {
        sys_commit_draw_mode(k_layer_scene, k_page_darken);
        // The product must fit a byte, so in mode 1 b may be at most 127; f4 passes 127 down to 0.
        tile(0, 0, 320, 240, static_cast<uint8_t>(2 * b), true, k_layer_scene);
    }
    // The picture is 320 wide but a texture coordinate is one byte, so it takes two sprites of 256
    // and 64, each preceded by its own page.
    sys_commit_draw_mode(k_layer_scene, k_page_still_left);
    sprite(0, 0, 256, 240, 0, 0, 0, b, mode & 1, k_layer_scene);
    sys_commit_draw_mode(k_layer_scene, k_page_still_right);
    sprite(256, 0, 64, 240, 0, 0, 0, b, mode & 1, k_layer_scene);
}

namespace {

// 32 segments of 128 make 4096, the full circle in the geometry library's angle units.
constexpr int k_iris_segments = 32, k_iris_step = 128;
// Larger than the widest radius the ending uses, 1200, so the outer ring keeps some width.
constexpr int32_t k_iris_outer = 1600;

// Sine and cosine are scaled by 4096, so the shift by 12 brings the product back to plain units.
SVector on_circle(int32_t angle, int32_t r) {
    return SVector{static_cast<int16_t>(plat_geo_cos(angle) * r >> 12),
                   static_cast<int16_t>(plat_geo_sin(angle) * r >> 12), 0, 0};
}

// The local frame: the view's rotation about a centre on the ground under the view target.
void iris_frame() {
    // World position to view units: i0's target x of 0x258000 gives 4800 after the shift and
    // -11584 after the offset. The height goes in as the third coordinate, halved and negated.
    const int16_t h = fld_ground_height(g_view_target_x, g_view_target_z);
    const SVector centre{static_cast<int16_t>((g_view_target_x >> 9) - 16384),
                         static_cast<int16_t>((g_view_target_z >> 9) - 16384),
                         static_cast<int16_t>(-(h / 2)), 0};
    Matrix local{};
    LVector t{};
    // Uses the matrix that is still current, so it has to come before the local one is set below.
    plat_geo_rotate_translate(&centre, &t);
    // No turn of its own: the product with the view matrix leaves just the view's rotation.
    const SVector angles{0, 0, 0, 0};
    plat_geo_rotation_xyz(&angles, &local);
    plat_geo_mul_matrix(&g_view_matrix, &local, &local);
    local.t[0] = t.x;
    local.t[1] = t.y;
    local.t[2] = t.z;
    plat_geo_set_rotation(&local);
    plat_geo_set_translation_current(&local);
}

}  // namespace

// Draws a disc of 32 triangles and a ring of 32 quads around it. The triangles shade from 0 at the
// centre to v at the rim, and the ring is v throughout, so the two meet without a visible step.
void evt_module17_draw_iris(uint16_t radius, uint8_t v) {
    // iris_frame replaces the current matrix, so it is saved here and must be restored on the way
    // out.
    plat_geo_push_matrix();
    iris_frame();
    auto* mode = reinterpret_cast<PrimDrawMode*>(g_prim_cursor);
    plat_make_draw_mode(mode, 0, 1, k_page_iris, nullptr);
    sys_commit_primitive(k_layer_scene, sizeof(PrimDrawMode));
    const SVector centre{0, 0, 0, 0};
    int32_t dq = 0;
    for (int s = 0; s < k_iris_segments; ++s) {
        const int32_t a = s * k_iris_step, b = a + k_iris_step;
        const SVector rim_a = on_circle(a, radius), rim_b = on_circle(b, radius);
        auto* tri = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(tri);
        plat_set_semi_transparent(tri, 1);
        grey(tri->head, 0);
        tri->v1.r = tri->v1.g = tri->v1.b = v;
        tri->v2.r = tri->v2.g = tri->v2.b = v;
        plat_geo_project3(&centre, &rim_a, &rim_b, &tri->v0.x, &tri->v1.x, &tri->v2.x, &dq);
        plat_geo_store_z_gouraud_triangle(tri);
        // The projected rim points are reused for the quad, so triangle and ring share the same
        // edge exactly.
        const VertCXYZ ra = tri->v1, rb = tri->v2;
        sys_commit_primitive(k_layer_scene, sizeof(PrimGouraudTriangle));

        auto* quad = reinterpret_cast<PrimFlatQuad*>(g_prim_cursor);
        plat_init_flat_quad(quad);
        plat_set_semi_transparent(quad, 1);
        grey(quad->head, v);
        // Corners go in rows, not round the edge: the two rim points first, then the two outer
        // ones in the same order.
        quad->v[0] = VertXYZ{ra.x, ra.y, ra.z};
        quad->v[1] = VertXYZ{rb.x, rb.y, rb.z};
        const SVector far_a = on_circle(a, k_iris_outer), far_b = on_circle(b, k_iris_outer);
        plat_geo_project(&far_a, &quad->v[2].x, &dq);
        // Taken straight after its projection, before the next one replaces the result.
        plat_geo_store_z1(&quad->v[2].z);
        plat_geo_project(&far_b, &quad->v[3].x, &dq);
        plat_geo_store_z1(&quad->v[3].z);
        sys_commit_primitive(k_layer_scene, sizeof(PrimFlatQuad));
    }
    plat_geo_pop_matrix();
}

void evt_module17_draw_end_emblem(int16_t x, int16_t y, uint8_t b, uint8_t semi) {
    // Draws nothing while the field is off, unlike the iris, which has no such test.
    if (!g_field_draw_flags) return;
    sys_commit_draw_mode(k_layer_scene, k_page_end_emblem);
    sprite(x, y, 64, 32, 0, 0, k_clut_end_emblem, b, semi & 1, k_layer_scene);
}

// The glyphs lie in a grid of 16 by 16 cells, sixteen to a row. Glyph 27 is 0x1B, so u is 0xB0 and
// v is 0x10.
void evt_module17_draw_glyph(int16_t x, int16_t y, uint8_t palette, uint8_t glyph) {
    auto* p = reinterpret_cast<PrimSprite16*>(g_prim_cursor);
    plat_init_sprite16(p);
    grey(p->head, 128);
    p->x = x;
    p->y = y;
    p->u = static_cast<uint8_t>(glyph << 4);
    p->v = static_cast<uint8_t>(glyph & 0xF0);
    // Only the low six bits of the palette count, so a stray value cannot change the rest of the
    // colour table address.
    p->clut = static_cast<uint16_t>(k_clut_glyphs | (palette & 0x3F));
    sys_commit_primitive(k_layer_text, sizeof(PrimSprite16));
}

// Its picture starts at row 64, just below the four rows of 16 that the 62 glyphs take up. It
// relies on the page set by evt_module17_draw_text.
void evt_module17_draw_emblem_glyph(int16_t x, int16_t y) {
    sprite(x, y, 88, 18, 0, 64, k_clut_emblem_glyph, 128, false, k_layer_text);
}

namespace {
constexpr uint8_t k_code_blank = 0x20, k_code_palette = 0x21, k_code_glyph = 0x23;
constexpr uint8_t k_code_emblem = 0x40;
// The emblem's advance equals its drawn width of 88.
constexpr int16_t k_blank_advance = 12, k_emblem_advance = 88;
}  // namespace

// The texts are outside bytes: a line ends at its length as well as at its zero byte, a "!" or
// "#" without its operand ends it, and a glyph past the set draws and advances nothing.
int16_t evt_module17_draw_text(int16_t x, int16_t y, const uint8_t* text, size_t length) {
    sys_commit_draw_mode(k_layer_text, k_page_glyphs);
    uint8_t palette = 0;
    for (size_t i = 0; i < length && text[i] != 0; ++i) {
        const uint8_t c = text[i];
        int glyph;
        if (c == k_code_blank) {
            x = static_cast<int16_t>(x + k_blank_advance);
            continue;
        }
        if (c == k_code_emblem) {
            evt_module17_draw_emblem_glyph(x, y);
            x = static_cast<int16_t>(x + k_emblem_advance);
            continue;
        }
        if (c == k_code_palette || c == k_code_glyph) {
            // Checks that the operand exists before reading it, as the code may be the last byte
            // of the line.
            if (i + 1 >= length || text[i + 1] == 0) break;
            const uint8_t d = text[++i];
            if (c == k_code_palette) {
                // The operand is a digit character: "!2" selects palette 2 for the rest of the
                // line or until the next "!".
                palette = static_cast<uint8_t>(d - 0x30);
                continue;
            }
            // "#0" gives 0x30 + 4 = 52, the first digit glyph, and "#9" gives 61, the last.
            glyph = static_cast<uint8_t>(d + 4);
        } else if (c >= 'A' && c <= 'Z') {
            glyph = c - 'A';
        } else {
            // Wraps in a byte: 'a' is 0x61 and gives 0x1A = 26, 'z' gives 51. A digit without "#"
            // gives 233 or more and is dropped below.
            glyph = static_cast<uint8_t>(c + 0xB9);
        }
        if (glyph >= CREDITS_GLYPH_COUNT) continue;
        evt_module17_draw_glyph(x, y, palette, static_cast<uint8_t>(glyph));
        x = static_cast<int16_t>(x + k_credits_glyph_widths[glyph]);
    }
    return x;
}

namespace {
// 16 lines of 22 make 352 rows, more than the screen's 240, so a new line is already being drawn
// before it rises into view.
constexpr int k_lines_on_screen = 16;
constexpr uint8_t k_line_height = 22;
constexpr int16_t k_text_x = 16;

const CreditsLine k_blank_line{CREDITS_BLANK, 0};
// Past the table's end the roll reads blank lines, so the last lines can scroll off without
// reading beyond the array.
const CreditsLine& credits_entry(uint32_t i) {
    return i < CREDITS_LINE_COUNT ? g_credits_lines[i] : k_blank_line;
}
}  // namespace

// Draws first and moves afterwards. With the stop marker on top it returns before moving, so
// further calls keep drawing the same standing picture and return 1.
uint8_t evt_module17_roll_credits() {
    for (int i = 0; i < k_lines_on_screen; ++i) {
        const CreditsLine& line = credits_entry(g_credits_line + static_cast<uint32_t>(i));
        if (line.offset == CREDITS_BLANK || line.offset == CREDITS_STOP) continue;
        // The top line goes up to y = -21 before it is dropped.
        evt_module17_draw_text(k_text_x, static_cast<int16_t>(k_line_height * i - g_credits_offset),
                               g_credits_bytes.data() + line.offset, line.length);
    }
    if (credits_entry(g_credits_line).offset == CREDITS_STOP) return 1;
    // One pixel a call, 22 calls a line. At offset 21 line i stands at 22i - 21; then it becomes
    // line i - 1 at 22i - 22, so the step is even.
    if (++g_credits_offset >= k_line_height) {
        g_credits_offset = 0;
        ++g_credits_line;
    }
    return 0;
}
