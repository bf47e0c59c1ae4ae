// The 3D device's packet drawing: colour and blend rules, and the handlers of the drawing
// commands. Every packet is one draw call; states are set per packet.
#include "platform/gfx/render3d.h"

#include <algorithm>

#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/pixels.h"
#include "platform/gfx/texture_cache.h"

// Turns drawing packets into device draw calls. A handler picked by command kind casts the packet
// to its layout and passes it to a shared routine for flat, Gouraud or rectangle shapes, which
// fills this vertex array, sets texture, blend and shade state, and draws. The array is shared and
// overwritten by each packet, so it must be filled and drawn before the next one starts. Textured
// polygons bind their texture before calling the shared routine, which only clears the texture for
// untextured shapes. Shade mode and alpha source are remembered here to skip repeated device
// calls.
RenderVertex g_render_vertices[4];
// Must mirror the device's RS_SHADE_MODE: code that set that state directly would leave this
// stale, and a later request could be dropped.
uint8_t g_cached_shade_mode;
uint8_t g_alpha_modulate = 1;

namespace {

// Looked up at each use rather than kept, so a device created later is picked up.
D3dDevice* dev() { return g_gfx.device; }

// Lines need telling apart because kinds such as 0x4C and 0x5C carry the same bit that separates
// textured 0x24 from flat 0x20, though they have no texture.
inline bool is_line_kind(uint8_t kind) { return kind >= 0x40 && kind <= 0x5C; }

uint32_t argb_of(uint8_t r, uint8_t g, uint8_t b, uint8_t command, uint16_t page, uint32_t* out_specular) {
    uint32_t diffuse, specular;
    plat_console_colour_to_argb(r, g, b, command, page, &diffuse, &specular);
    *out_specular = specular;
    return diffuse;
}

// Nearer vertices weigh more: z = 1 gives 0.1 and z = 0.5 gives 0.2. Anything at or below the
// floor, and a NaN, which fails the comparison, gives 0.1 / 0.0001 = 1000.
float weight_of(float z) { return 0.1f / (z > RENDER_MIN_Z ? z : RENDER_MIN_Z); }

// The flat kinds: n vertices of one colour, from a vertex array of `Vert`.
template <typename Vert>
void draw_flat(PrimPacket* p, const Vert* v, int n, PrimitiveType type, uint16_t page, bool textured) {
    uint32_t specular_colour;
    // One colour serves all vertices, so it is worked out once from the head.
    const uint32_t diffuse = argb_of(p->r, p->g, p->b, p->code, page, &specular_colour);
    for (int i = 0; i < n; ++i) {
        float tu = 0, tv = 0;
        // Decided at compile time by whether the vertex type has a u member; plain vertices keep
        // coordinates of 0. This is separate from the textured argument, since the single-texel
        // shortcut passes vertices with u and v but wants no texture.
        if constexpr (requires { v[i].u; }) {
            tu = plat_tex_coord(v[i].u);
            tv = plat_tex_coord(v[i].v);
        }
        plat_set_render_vertex(i, v[i].x, v[i].y, v[i].z, diffuse, specular_colour, tu, tv);
    }
    // Clears whatever an earlier packet left bound. For a textured draw the caller has already
    // bound the right one.
    if (!textured) plat_device_set_texture(dev(), nullptr);
    plat_set_blend_mode(p->code, page);
    plat_set_shade_mode(SHADE_FLAT);
    plat_draw_render_vertices(type, n);
}

// The Gouraud kinds: vertex 0 takes the head's colour, the others their own.
template <typename V0, typename Vn>
void draw_gouraud(PrimPacket* p, const V0& v0, const Vn* rest, int n, PrimitiveType type,
                  uint16_t page, bool textured) {
    uint32_t specular_colour;
    // The head's command byte governs every vertex, so alpha and texture scaling are the same
    // across the shape and only r, g and b vary.
    uint32_t diffuse = argb_of(p->r, p->g, p->b, p->code, page, &specular_colour);
    float tu = 0, tv = 0;
    if constexpr (requires { v0.u; }) {
        tu = plat_tex_coord(v0.u);
        tv = plat_tex_coord(v0.v);
    }
    plat_set_render_vertex(0, v0.x, v0.y, v0.z, diffuse, specular_colour, tu, tv);
    for (int i = 1; i < n; ++i) {
        // Vertex i sits at rest[i - 1] because vertex 0 has its own type. The packet's later
        // vertices must therefore share one type and follow each other without gaps.
        const Vn& v = rest[i - 1];
        diffuse = argb_of(v.r, v.g, v.b, p->code, page, &specular_colour);
        if constexpr (requires { v.u; }) {
            tu = plat_tex_coord(v.u);
            tv = plat_tex_coord(v.v);
        }
        plat_set_render_vertex(i, v.x, v.y, v.z, diffuse, specular_colour, tu, tv);
    }
    if (!textured) plat_device_set_texture(dev(), nullptr);
    plat_set_blend_mode(p->code, page);
    plat_set_shade_mode(SHADE_GOURAUD);
    plat_draw_render_vertices(type, n);
}

// Tiles and sprites: (x, y) to (x + w, y + h); sprites sample columns u .. u + w - 1.
void draw_rectangle(PrimPacket* p, float x, float y, float z, float w, float h, bool textured,
                    int u, int v, uint16_t clut) {
    // Rectangles carry no texture page of their own; the current draw environment supplies it, for
    // the blend mode as well as the texture.
    const uint16_t page = g_draw_env.texture_page;
    uint32_t specular_colour;
    const uint32_t diffuse = argb_of(p->r, p->g, p->b, p->code, page, &specular_colour);
    const float u0 = plat_tex_coord(u), v0 = plat_tex_coord(v);
    // The last column is u + w - 1, so a 16-wide sprite at u = 32 ends on 47. Beyond 255 the
    // lookup clamps: u = 250 with the same width ends on 255 instead of wrapping to the page's
    // left edge.
    const float u1 = plat_tex_coord(u + static_cast<int>(w) - 1);
    const float v1 = plat_tex_coord(v + static_cast<int>(h) - 1);
    // Corner order is top left, top right, bottom left, bottom right, as a two-triangle strip
    // needs; swapping the last two would fold the rectangle.
    plat_set_render_vertex(0, x, y, z, diffuse, specular_colour, u0, v0);
    plat_set_render_vertex(1, x + w, y, z, diffuse, specular_colour, u1, v0);
    plat_set_render_vertex(2, x, y + h, z, diffuse, specular_colour, u0, v1);
    plat_set_render_vertex(3, x + w, y + h, z, diffuse, specular_colour, u1, v1);
    if (textured) plat_bind_texture(page, clut);
    else plat_device_set_texture(dev(), nullptr);
    plat_set_blend_mode(p->code, page);
    plat_set_shade_mode(SHADE_FLAT);
    plat_draw_render_vertices(PRIMTYPE_TRIANGLE_STRIP, 4);
}

template <typename Sprite>
void draw_fixed_sprite(PrimPacket* packet, int size) {
    // The square sprites hold no width or height, so the size comes from the handler.
    const Sprite* p = reinterpret_cast<const Sprite*>(packet);
    draw_rectangle(packet, p->x, p->y, p->z, static_cast<float>(size), static_cast<float>(size),
                   true, p->u, p->v, p->clut);
}

// Moves the masked channel's top bit to bit 23, then takes bits 16-23 as an 8-bit value. A 5-bit
// blue of 0x1F with shift 19 becomes 0xF80000 and returns 0xF8, so the low bits stay 0. A negative
// shift moves right, for masks that reach above bit 23.
inline int channel(uint32_t texel, uint32_t mask, int32_t shift) {
    const uint32_t m = texel & mask;
    const uint32_t placed = shift >= 0 ? m << shift : m >> -shift;
    return static_cast<int>((placed >> 16) & 0xFF);
}

}  // namespace

void plat_reset_render_state_cache() {
    g_cached_shade_mode = 0;
    g_alpha_modulate = 1;
}

float plat_tex_coord(int i) { return g_tex_coord_table[std::clamp(i, 0, 255)]; }

void plat_set_render_vertex(int i, float x, float y, float z, uint32_t diffuse, uint32_t specular,
                            float tu, float tv) {
    // Only x and y are scaled to the back buffer; z is stored as given and also yields the weight.
    // The index is not checked and must be 0 to 3. The initialiser depends on the member order of
    // RenderVertex.
    g_render_vertices[i] = {static_cast<float>(x * g_screen_scale.x),
                            static_cast<float>(y * g_screen_scale.y), z, weight_of(z), diffuse,
                            specular, tu, tv};
}

void plat_draw_render_vertices(PrimitiveType type, int count) {
    plat_device_draw(dev(), type, g_render_vertices, count);
}

void plat_console_colour_to_argb(uint8_t r, uint8_t g, uint8_t b, uint8_t command,
                                 uint16_t texture_page, uint32_t* diffuse, uint32_t* specular) {
    static const uint8_t k_semi_alpha[4] = {128, 255, 255, 64};  // by semi-transparency mode
    // Bits 5-6 of the page select the mode. The alphas pair with the factors in
    // plat_set_blend_mode: 128 is about half and 64 about a quarter, while modes 1 and 2 use
    // factors that ignore source alpha. Change the two tables together.
    const uint32_t alpha = (command & PRIM_CODE_SEMI) ? k_semi_alpha[(texture_page >> 5) & 3] : 255;
    const uint8_t kind = command & PRIM_KIND_MASK;
    uint32_t c[3] = {r, g, b}, s[3] = {0, 0, 0};
    if ((command & PRIM_CODE_TEXTURED) && !is_line_kind(kind)) {
        for (int i = 0; i < 3; ++i) {
            // Raw texture: white diffuse and no specular, so the packet's colour has no effect.
            if (command & PRIM_CODE_RAW) {
                c[i] = 255;
                continue;
            }
            // 128 is the texture's full brightness.
            const uint32_t twice = c[i] * 2;
            // Diffuse can only darken or keep a texel, so brightening beyond 128 spills into the
            // specular colour. A channel of 100 gives 200 and 0; 128 gives 255 and 0; 200 doubles
            // to 400 and gives 255 and 144.
            c[i] = std::min<uint32_t>(twice, 255);
            // The doubled value is even, so above 255 it is at least 256 and the subtraction
            // cannot wrap.
            s[i] = twice > 255 ? twice - 256 : 0;
        }
    }
    *diffuse = alpha << 24 | c[0] << 16 | c[1] << 8 | c[2];
    // Callers that want only the diffuse colour may pass null.
    if (specular) *specular = s[0] << 16 | s[1] << 8 | s[2];
}

void plat_set_blend_mode(uint8_t command, uint16_t texture_page) {
    static const uint8_t k_factors[5][2] = {
        {BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA},  // opaque
        {BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA},  // mode 0: half and half
        {BLEND_ONE, BLEND_ONE},                  // mode 1: back + front
        {BLEND_ZERO, BLEND_INV_SRC_COLOR},       // mode 2: back x (1 - front)
        {BLEND_SRC_ALPHA, BLEND_ONE},            // mode 3: back + front / 4
    };
    // Row 0 is opaque and rows 1-4 are modes 0-3: a semi-transparent packet on page 0x40 has mode
    // 2 and takes row 3.
    const int row = (command & PRIM_CODE_SEMI) ? 1 + ((texture_page >> 5) & 3) : 0;
    D3dDevice* d = dev();
    // Blending stays on for opaque packets too. A source alpha of 255 replaces the back, while a
    // texel alpha of 0, when modulated in, leaves it showing.
    plat_device_set_render_state(d, RS_ALPHA_BLEND, 1);
    plat_device_set_render_state(d, RS_SRC_BLEND, k_factors[row][0]);
    plat_device_set_render_state(d, RS_DEST_BLEND, k_factors[row][1]);
}

void plat_set_shade_mode(int mode) {
    if (mode == g_cached_shade_mode) return;
    g_cached_shade_mode = static_cast<uint8_t>(mode);
    plat_device_set_render_state(dev(), RS_SHADE_MODE, static_cast<uint32_t>(mode));
}

// Acts only when the choice changes, so g_alpha_modulate must match the device's stage 0 state.
void plat_set_alpha_source(int modulate) {
    D3dDevice* d = dev();
    if (modulate && !g_alpha_modulate) {
        plat_device_set_stage_state(d, 0, TSS_ALPHA_OP, TEXOP_MODULATE);
        // Both arguments are set again because the other branch points argument 1 at the diffuse
        // colour.
        plat_device_set_stage_state(d, 0, TSS_ALPHA_ARG1, TEXARG_TEXTURE);
        plat_device_set_stage_state(d, 0, TSS_ALPHA_ARG2, TEXARG_DIFFUSE);
        g_alpha_modulate = 1;
    } else if (!modulate && g_alpha_modulate) {
        plat_device_set_stage_state(d, 0, TSS_ALPHA_OP, TEXOP_SELECT_ARG1);
        plat_device_set_stage_state(d, 0, TSS_ALPHA_ARG1, TEXARG_DIFFUSE);
        g_alpha_modulate = 0;
    }
}

// Finds the texel in the page's words: bits 0-3 give the page column, bit 4 the upper or lower
// half, bits 7-8 the depth. Page 0x95 is column 5, lower half, 8-bit.
uint32_t plat_texel_lookup(uint16_t texture_page, uint16_t clut, uint8_t u, uint8_t v) {
    const int line = ((texture_page >> 4) & 1) * VRAM_PAGE_HEIGHT + v;
    const int x0 = (texture_page & 15) * VRAM_PAGE_WIDTH;
    const uint16_t* row = &g_vram.pixels[line * VRAM_WIDTH];
    // Read at the page's own depth: a 4-bit read of an 8-bit or 15-bit page gives another texel.
    switch ((texture_page >> 7) & 3) {
        case 0: {
            // Four texels share a word, lowest bits first: u = 6 reads word x0 + 1, bits 8-11. The
            // modulo wraps a page at the right edge back to the start of the same line.
            const uint16_t p = row[(x0 + u / 4) % VRAM_WIDTH];
            return plat_clut_entry(clut, (p >> ((u & 3) * 4)) & 15);
        }
        case 1: {
            // Two texels to a word, the even one in the low byte: u = 7 reads the high byte of
            // word x0 + 3.
            const uint16_t p = row[(x0 + u / 2) % VRAM_WIDTH];
            return plat_clut_entry(clut, (u & 1) ? p >> 8 : p & 0xFF);
        }
        // Depth values 2 and 3 both hold direct colour and need no CLUT, only conversion to the
        // texture format that plat_texel_colour unpacks.
        default: return plat_convert_vram_pixel(row[(x0 + u) % VRAM_WIDTH]);
    }
}

void plat_texel_colour(PrimPacket* head, uint32_t texel) {
    // The texel must be in this record's format, as plat_texel_lookup returns it; another format's
    // masks would pick the wrong bits.
    const PixelFormat& f = g_pixel_formats[PIXFMT_ALPHA];
    const int ch[3] = {channel(texel, f.red_mask, f.red_shift), channel(texel, f.green_mask, f.green_shift),
                       channel(texel, f.blue_mask, f.blue_shift)};
    uint8_t* c[3] = {&head->r, &head->g, &head->b};
    for (int i = 0; i < 3; ++i)
        *c[i] = static_cast<uint8_t>(std::min(255, static_cast<int>(*c[i] * (1.0f / 128) * ch[i])));
    // With the bit cleared, plat_console_colour_to_argb no longer doubles the colour, which
    // already includes the 128 scaling: 64 with a texel channel of 248 gives 124, and 200 gives
    // 387, capped at 255.
    head->code = static_cast<uint8_t>(head->code & ~PRIM_CODE_TEXTURED);
}

// ---------------------------------------------------------------------------------------------
// Handlers

void plat_d3d_draw_flat_triangle(PrimPacket* p) {
    draw_flat(p, reinterpret_cast<PrimFlatTriangle*>(p)->v, 3, PRIMTYPE_TRIANGLE_LIST,
              g_draw_env.texture_page, false);
}

void plat_d3d_draw_textured_triangle(PrimPacket* packet) {
    const PrimTexturedTriangle* p = reinterpret_cast<const PrimTexturedTriangle*>(packet);
    // The CLUT travels in vertex 0's spare word and the page in vertex 1's; the other textured
    // polygons use the same places.
    const uint16_t clut = p->v[0].word, page = p->v[1].word;
    // All three corners on one texel means a single colour over the whole triangle, so no texture
    // has to be bound.
    if ((p->head.code & PRIM_CODE_TEXTURED) && p->v[0].u == p->v[1].u && p->v[1].u == p->v[2].u &&
        p->v[0].v == p->v[1].v && p->v[1].v == p->v[2].v) {
        // One texel: drawn as a flat triangle in its colour. The packet itself stays as it is:
        // pooled packets are walked again in later frames.
        PrimTexturedTriangle flat = *p;
        plat_texel_colour(&flat.head, plat_texel_lookup(page, clut, p->v[0].u, p->v[0].v));
        // The packet's page is still passed, because it selects the semi-transparency mode.
        draw_flat(&flat.head, flat.v, 3, PRIMTYPE_TRIANGLE_LIST, page, false);
        return;
    }
    plat_bind_texture(page, clut);
    draw_flat(packet, p->v, 3, PRIMTYPE_TRIANGLE_LIST, page, true);
}

void plat_d3d_draw_flat_quad(PrimPacket* p) {
    // The four vertices go out in packet order as a strip, making triangles 0-1-2 and 1-2-3, so
    // the packet must store them in zigzag order and not around the outline.
    draw_flat(p, reinterpret_cast<PrimFlatQuad*>(p)->v, 4, PRIMTYPE_TRIANGLE_STRIP,
              g_draw_env.texture_page, false);
}

void plat_d3d_draw_textured_quad(PrimPacket* packet) {
    PrimTexturedQuad* p = reinterpret_cast<PrimTexturedQuad*>(packet);
    plat_bind_texture(p->v[1].word, p->v[0].word);
    // Blending takes the page from the packet here, whereas untextured shapes take it from the
    // draw environment.
    draw_flat(packet, p->v, 4, PRIMTYPE_TRIANGLE_STRIP, p->v[1].word, true);
}

void plat_d3d_draw_gouraud_triangle(PrimPacket* packet) {
    PrimGouraudTriangle* p = reinterpret_cast<PrimGouraudTriangle*>(packet);
    // Passing the address of v1 lets the shared routine step on to v2 as the next array element.
    draw_gouraud(packet, p->v0, &p->v1, 3, PRIMTYPE_TRIANGLE_LIST, g_draw_env.texture_page, false);
}

void plat_d3d_draw_gouraud_textured_triangle(PrimPacket* packet) {
    PrimGouraudTexturedTriangle* p = reinterpret_cast<PrimGouraudTexturedTriangle*>(packet);
    plat_bind_texture(p->v1.word, p->v0.word);
    draw_gouraud(packet, p->v0, &p->v1, 3, PRIMTYPE_TRIANGLE_LIST, p->v1.word, true);
}

void plat_d3d_draw_gouraud_quad(PrimPacket* packet) {
    PrimGouraudQuad* p = reinterpret_cast<PrimGouraudQuad*>(packet);
    draw_gouraud(packet, p->v0, &p->v1, 4, PRIMTYPE_TRIANGLE_STRIP, g_draw_env.texture_page, false);
}

void plat_d3d_draw_gouraud_textured_quad(PrimPacket* packet) {
    PrimGouraudTexturedQuad* p = reinterpret_cast<PrimGouraudTexturedQuad*>(packet);
    plat_bind_texture(p->v1.word, p->v0.word);
    draw_gouraud(packet, p->v0, &p->v1, 4, PRIMTYPE_TRIANGLE_STRIP, p->v1.word, true);
}

void plat_d3d_draw_flat_line(PrimPacket* p) {
    // A line strip of n vertices draws n - 1 joined segments: one here, two and three for the
    // polylines. The end is not joined to the start.
    draw_flat(p, reinterpret_cast<PrimFlatLine*>(p)->v, 2, PRIMTYPE_LINE_STRIP,
              g_draw_env.texture_page, false);
}

void plat_d3d_draw_flat_polyline3(PrimPacket* p) {
    draw_flat(p, reinterpret_cast<PrimFlatPolyline3*>(p)->v, 3, PRIMTYPE_LINE_STRIP,
              g_draw_env.texture_page, false);
}

void plat_d3d_draw_flat_polyline4(PrimPacket* p) {
    draw_flat(p, reinterpret_cast<PrimFlatPolyline4*>(p)->v, 4, PRIMTYPE_LINE_STRIP,
              g_draw_env.texture_page, false);
}

void plat_d3d_draw_gouraud_line(PrimPacket* packet) {
    PrimGouraudLine* p = reinterpret_cast<PrimGouraudLine*>(packet);
    draw_gouraud(packet, p->v0, &p->v1, 2, PRIMTYPE_LINE_STRIP, g_draw_env.texture_page, false);
}

void plat_d3d_draw_gouraud_polyline3(PrimPacket* packet) {
    PrimGouraudPolyline3* p = reinterpret_cast<PrimGouraudPolyline3*>(packet);
    draw_gouraud(packet, p->v0, &p->v1, 3, PRIMTYPE_LINE_STRIP, g_draw_env.texture_page, false);
}

void plat_d3d_draw_gouraud_polyline4(PrimPacket* packet) {
    PrimGouraudPolyline4* p = reinterpret_cast<PrimGouraudPolyline4*>(packet);
    draw_gouraud(packet, p->v0, &p->v1, 4, PRIMTYPE_LINE_STRIP, g_draw_env.texture_page, false);
}

void plat_d3d_draw_tile(PrimPacket* packet) {
    const PrimTile* p = reinterpret_cast<const PrimTile*>(packet);
    // The texture arguments are zeros because no texture is bound for a tile.
    draw_rectangle(packet, p->x, p->y, p->z, p->w, p->h, false, 0, 0, 0);
}

void plat_d3d_draw_sprite(PrimPacket* packet) {
    const PrimSprite* p = reinterpret_cast<const PrimSprite*>(packet);
    draw_rectangle(packet, p->x, p->y, p->z, p->w, p->h, true, p->u, p->v, p->clut);
}

void plat_d3d_draw_tile1(PrimPacket* packet) {
    const PrimTile1* p = reinterpret_cast<const PrimTile1*>(packet);
    const uint16_t page = g_draw_env.texture_page;
    uint32_t specular_colour;
    const uint32_t diffuse = argb_of(p->head.r, p->head.g, p->head.b, p->head.code, page, &specular_colour);
    // A single point has no extent to interpolate over, so it skips the rectangle routine and its
    // texture coordinates stay 0.
    plat_set_render_vertex(0, p->x, p->y, p->z, diffuse, specular_colour, 0, 0);
    plat_device_set_texture(dev(), nullptr);
    plat_set_blend_mode(p->head.code, page);
    plat_set_shade_mode(SHADE_FLAT);
    plat_draw_render_vertices(PRIMTYPE_POINT_LIST, 1);
}

void plat_d3d_draw_sprite8(PrimPacket* p) { draw_fixed_sprite<PrimSprite8>(p, 8); }
void plat_d3d_draw_sprite16(PrimPacket* p) { draw_fixed_sprite<PrimSprite16>(p, 16); }

// Position is the index, kind >> 2, so 0x24 is entry 9 and 0x84 entry 33. Null entries must stay
// as placeholders, since removing one would shift every later handler to the wrong kind. Entries
// after the last one listed are null by initialisation.
const PrimHandler k_d3d_handlers[PRIM_HANDLER_COUNT] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 0x00-0x1C
    plat_d3d_draw_flat_triangle,              // 0x20
    plat_d3d_draw_textured_triangle,          // 0x24
    plat_d3d_draw_flat_quad,                  // 0x28
    plat_d3d_draw_textured_quad,              // 0x2C
    plat_d3d_draw_gouraud_triangle,           // 0x30
    plat_d3d_draw_gouraud_textured_triangle,  // 0x34
    plat_d3d_draw_gouraud_quad,               // 0x38
    plat_d3d_draw_gouraud_textured_quad,      // 0x3C
    plat_d3d_draw_flat_line,                  // 0x40
    nullptr,                                  // 0x44
    plat_d3d_draw_flat_polyline3,             // 0x48
    plat_d3d_draw_flat_polyline4,             // 0x4C
    plat_d3d_draw_gouraud_line,               // 0x50
    nullptr,                                  // 0x54
    plat_d3d_draw_gouraud_polyline3,          // 0x58
    plat_d3d_draw_gouraud_polyline4,          // 0x5C
    plat_d3d_draw_tile,                       // 0x60
    plat_d3d_draw_sprite,                     // 0x64
    plat_d3d_draw_tile1,                      // 0x68
    plat_d3d_draw_glyph_quad,                 // 0x6C
    nullptr,                                  // 0x70
    plat_d3d_draw_sprite8,                    // 0x74
    nullptr,                                  // 0x78
    plat_d3d_draw_sprite16,                   // 0x7C
    nullptr,                                  // 0x80
    plat_d3d_draw_part_sprite,                // 0x84
    // 0x88 and up: nothing to draw (state changes are the walk's own)
};
