// The software renderer: packets to RasterSetup records, edges into scanline tables, spans into
// the back buffer. All per-pixel work is integer: 16.16 x, u and v, 8.16 colour channels.
#include "platform/gfx/render_soft.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/pixels.h"
#include "platform/gfx/texture_cache.h"

// Turns drawing packets into pixels on a 640 x 480 back buffer. A handler fills g_raster_setup
// through begin_setup and the point helpers, then draw_flat, draw_gouraud or plat_sw_draw_textured
// locks the surfaces and calls a rasteriser. The rasteriser walks the outline into s_lines, and
// fill_lines hands each line to a span filler and empties it again. Scaled glyphs and part sprites
// bypass the tables and copy texels straight to the screen. The set-up record and the tables are
// single shared objects, so one primitive must be finished before the next is begun.
RasterSetup g_raster_setup;

namespace {

// This is 32767.0 in 16.16. to_screen stops at 32766, so the first edge to reach an empty line has
// a smaller x and replaces the marker.
constexpr int32_t EMPTY_LEFT = 0x7FFF0000;
constexpr int32_t EMPTY_RIGHT = INT32_MIN;
constexpr int NO_TOP_LINE = 0x7FFF;

// Scanline tables, index = screen line. Every drawn line is emptied again, so the tables are
// empty between primitives.
struct ScanLine {
    // The smallest and largest 16.16 x that edges have given this line so far. The values below
    // belong to the edges that set those two extremes.
    int32_t left_x, right_x;
    int32_t left_u, left_v, right_u, right_v;
    // Only the values of the kind being walked are written; the others keep leftovers of earlier
    // primitives. That does no harm as long as walk_outline and fill_lines are used with the same
    // K.
    int32_t left_c[3], right_c[3];
};
ScanLine s_lines[SW_SCREEN_HEIGHT];
// The first line fill_lines visits. It is lowered only by edges that also write that line, so the
// line it names is filled.
int s_top_line = NO_TOP_LINE;

bool empty_all_lines() {
    for (ScanLine& l : s_lines) {
        l.left_x = EMPTY_LEFT;
        l.right_x = EMPTY_RIGHT;
    }
    return true;
}
// Runs the emptying during static initialisation. Zeroed tables would not do, because a left_x of
// 0 differs from EMPTY_LEFT and would count as a filled line.
[[maybe_unused]] const bool s_lines_ready = empty_all_lines();

enum EdgeKind { EDGE_FLAT, EDGE_GOURAUD, EDGE_TEXTURED };

// Vertex 0 has its colour in the head fields and vertices 1 to 3 in colour[0] to colour[2], hence
// the vertex - 1.
int vertex_channel(const RasterSetup* s, int vertex, int channel) {
    if (vertex == 0) return channel == 0 ? s->r : channel == 1 ? s->g : s->b;
    const RasterColour& c = s->colour[vertex - 1];
    return channel == 0 ? c.r : channel == 1 ? c.g : c.b;
}

// The values interpolated along an edge or a span besides x: u, v or r, g, b.
template <EdgeKind K>
constexpr int value_count() {
    return K == EDGE_FLAT ? 0 : K == EDGE_TEXTURED ? 2 : 3;
}

template <EdgeKind K>
void walk_edge(const RasterSetup* s, int a, int b) {
    int dy = s->pos[b].y - s->pos[a].y;
    // A horizontal edge adds nothing, since its ends are reached by the edges next to it, and it
    // would divide by zero below.
    if (dy == 0) return;
    if (dy < 0) {
        std::swap(a, b);
        dy = -dy;
    }
    const int upper_y = s->pos[a].y, lower_y = s->pos[b].y;
    // This must come before s_top_line is changed, or an edge wholly off the screen could name a
    // line that nothing was written to.
    if (lower_y <= 0 || upper_y >= SW_SCREEN_HEIGHT) return;
    s_top_line = std::min(s_top_line, std::max(upper_y, 0));

    // 64-bit steps: coordinates span the whole i16 range, whose differences overflow 16.16.
    int64_t x = int64_t{s->pos[a].x} * 65536;
    const int64_t dx = (int64_t{s->pos[b].x - s->pos[a].x} * 65536) / dy;
    constexpr int N = value_count<K>();
    int64_t val[N > 0 ? N : 1] = {}, step[N > 0 ? N : 1] = {};
    if constexpr (K == EDGE_TEXTURED) {
        const int ends[2][2] = {{s->uv[a].u, s->uv[b].u}, {s->uv[a].v, s->uv[b].v}};
        for (int i = 0; i < 2; ++i) {
            // The 0x8000 spreads half a texel over the whole edge. A coordinate equal at both ends
            // therefore drifts by less than half a texel on the lines drawn and keeps its texel.
            step[i] = (int64_t{ends[i][1] - ends[i][0]} * 65536 + 0x8000) / dy;
            // A falling coordinate starts at the far end of its texel so that it does not drop out
            // at the first step. Going from 1 to 0 over 2 lines, the step is -16384 and the start
            // 131071, so both lines read texel 1; starting from 65536, the second would read texel
            // 0.
            val[i] = int64_t{ends[i][0]} * 65536 + (step[i] < 0 ? 0xFFFF : 0);
        }
    } else if constexpr (K == EDGE_GOURAUD) {
        for (int i = 0; i < 3; ++i) {
            const int c0 = vertex_channel(s, a, i), c1 = vertex_channel(s, b, i);
            val[i] = int64_t{c0} * 65536;
            step[i] = (int64_t{c1 - c0} * 65536) / dy;
        }
    }
    int y = upper_y;
    if (y < 0) {
        x += dx * -y;
        for (int i = 0; i < N; ++i) val[i] += step[i] * -y;
        y = 0;
    }
    const int end = std::min(lower_y, SW_SCREEN_HEIGHT);
    for (; y < end; ++y) {
        ScanLine& l = s_lines[y];
        // The step was truncated towards zero, so x stays between the two end points and fits
        // 16.16 in 32 bits.
        const int32_t xi = static_cast<int32_t>(x);
        // Both tests are made on each line, because the first edge to reach it has to set both
        // sides. The comparisons are strict, so at equal x the edge walked first keeps its values.
        if (xi < l.left_x) {
            l.left_x = xi;
            if constexpr (K == EDGE_TEXTURED) {
                l.left_u = static_cast<int32_t>(val[0]);
                l.left_v = static_cast<int32_t>(val[1]);
            } else if constexpr (K == EDGE_GOURAUD) {
                for (int i = 0; i < 3; ++i) l.left_c[i] = static_cast<int32_t>(val[i]);
            }
        }
        if (xi > l.right_x) {
            l.right_x = xi;
            if constexpr (K == EDGE_TEXTURED) {
                l.right_u = static_cast<int32_t>(val[0]);
                l.right_v = static_cast<int32_t>(val[1]);
            } else if constexpr (K == EDGE_GOURAUD) {
                for (int i = 0; i < 3; ++i) l.right_c[i] = static_cast<int32_t>(val[i]);
            }
        }
        x += dx;
        for (int i = 0; i < N; ++i) val[i] += step[i];
    }
}

// Closes the polygon 0-1-2-0 or 0-1-2-3-0, which is why vertices must be in polygon order. Only
// the outermost crossings of a line survive, so an outline that crosses itself is filled from its
// leftmost to its rightmost edge.
template <EdgeKind K>
void walk_outline(const RasterSetup* s) {
    s_top_line = NO_TOP_LINE;
    walk_edge<K>(s, 0, 1);
    walk_edge<K>(s, 1, 2);
    if (s->flags & RASTER_FOUR_VERTICES) {
        walk_edge<K>(s, 2, 3);
        walk_edge<K>(s, 3, 0);
    } else {
        walk_edge<K>(s, 2, 0);
    }
}

// A start value moved on by n steps; u and v wrap as the fillers read only their texel bits.
inline int32_t advance(int32_t v, int32_t step, int n) {
    return static_cast<int32_t>(static_cast<int64_t>(v) + int64_t{step} * n);
}

// Fills the lines the outline touched with `span`, `args` holding what is constant per primitive.
template <EdgeKind K>
void fill_lines(uint8_t* screen, SpanFn span, SpanArgs args) {
    // All edges were horizontal or off the screen, so no line was written and none needs emptying.
    if (s_top_line == NO_TOP_LINE) return;
    const int pitch = g_gfx.back_pitch;
    // A closed outline covers an unbroken run of lines, so the first empty one marks its end and
    // no bottom line has to be stored.
    for (int y = s_top_line; y < SW_SCREEN_HEIGHT && s_lines[y].left_x != EMPTY_LEFT; ++y) {
        ScanLine& l = s_lines[y];
        // The right column is not drawn: an extent of 10.0 to 17.5 gives columns 10 to 16, 7
        // pixels. Shapes sharing an edge therefore do not both paint its column.
        const int left = l.left_x >> 16, right = l.right_x >> 16;
        const int width = right - left;
        // A nonzero width protects the divisions below, and the two screen tests leave at least
        // one pixel after clipping.
        if (width != 0 && right > 0 && left < SW_SCREEN_WIDTH) {
            int x = left, count = width;
            if constexpr (K == EDGE_TEXTURED) {
                // The steps come from the full width, before clipping, so a shape partly off the
                // screen keeps the same gradient.
                args.du = (l.right_u - l.left_u) / width;
                args.dv = (l.right_v - l.left_v) / width;
                args.u = l.left_u;
                args.v = l.left_v;
            } else if constexpr (K == EDGE_GOURAUD) {
                args.dr = (l.right_c[0] - l.left_c[0]) / width;
                args.dg = (l.right_c[1] - l.left_c[1]) / width;
                args.db = (l.right_c[2] - l.left_c[2]) / width;
                args.r = l.left_c[0];
                args.g = l.left_c[1];
                args.b = l.left_c[2];
            }
            // Clips on the left and moves the start values along with x. With left at -5 and right
            // at 20, the values advance by 5 steps, x becomes 0 and count goes from 25 to 20.
            if (left < 0) {
                if constexpr (K == EDGE_TEXTURED) {
                    args.u = advance(args.u, args.du, -left);
                    args.v = advance(args.v, args.dv, -left);
                } else if constexpr (K == EDGE_GOURAUD) {
                    args.r = advance(args.r, args.dr, -left);
                    args.g = advance(args.g, args.dg, -left);
                    args.b = advance(args.b, args.db, -left);
                }
                count += left;
                x = 0;
            }
            // The start values stay as they are here; a right edge at 650 only takes 10 pixels off
            // the count.
            if (right > SW_SCREEN_WIDTH) count -= right - SW_SCREEN_WIDTH;
            args.line = screen + static_cast<ptrdiff_t>(y) * pitch;
            args.x = x;
            args.count = count;
            span(args);
        }
        // Done even for lines that drew nothing, since an extent left behind would merge into the
        // next primitive.
        l.left_x = EMPTY_LEFT;
        l.right_x = EMPTY_RIGHT;
    }
}

// Widens a byte to the 8.16 form used for interpolated colours.
inline uint32_t channel_word(uint8_t c) { return uint32_t{c} << 16; }

bool screen_is_16bit() { return g_pixel_formats[PIXFMT_SCREEN].bytes_per_pixel == 2; }

// ---------------------------------------------------------------------------------------------
// Packet conversion

// Screen coordinates are held as i16; the top value is kept clear of the empty-line marker.
int16_t to_screen(double v) {
    // The test is written negated so that NaN, which fails every comparison, also lands here and
    // becomes 0. Values between -32769 and -32768 go on to the cast, which truncates them to
    // -32768.
    if (!(v > -32769.0)) return v != v ? 0 : INT16_MIN;
    if (v >= 32766.0) return 32766;
    return static_cast<int16_t>(static_cast<int>(v));
}
// Scaling comes before truncation, so fractions count: 10.5 at a scale of 2 becomes 21, not 20.
int16_t screen_x(double x) { return to_screen(x * g_screen_scale.x); }
int16_t screen_y(double y) { return to_screen(y * g_screen_scale.y); }

// Sizes and positions of blits, bounded well inside int.
int to_int(double v) {
    // Takes NaN to 0 in the same way as to_screen. With the limit at 1e9, two results can be added
    // or one negated without overflowing an int.
    if (!(v > -1e9)) return v != v ? 0 : -1000000000;
    if (v > 1e9) return 1000000000;
    return static_cast<int>(v);
}

// Page bits 5 and 6 hold the blend mode, and the added 1 keeps 0 free for opaque. Page 0x40 gives
// mode 2 and so the flag value 3.
uint8_t blend_flags(uint8_t code, uint16_t page) {
    return (code & PRIM_CODE_SEMI) ? static_cast<uint8_t>(((page >> 5) & 3) + 1) : 0;
}

// Clears the shared record first, so no vertex, texel or colour of the previous primitive remains.
// The page is used only for its blend mode; the caller still has to pass it on for texturing.
RasterSetup& begin_setup(const PrimPacket* p, uint16_t page, bool four) {
    RasterSetup& s = g_raster_setup;
    std::memset(&s, 0, sizeof s);
    s.r = p->r;
    s.g = p->g;
    s.b = p->b;
    s.flags = static_cast<uint8_t>(blend_flags(p->code, page) | (four ? RASTER_FOUR_VERTICES : 0));
    return s;
}

// Quads arrive in strip order; the rasterisers want polygon order.
constexpr int k_polygon_order[4] = {0, 1, 3, 2};

// One template serves the different vertex types: texel and colour are copied only when the type
// has those members. A type with r must not be used for vertex 0, because its colour would go to
// colour[-1]; that vertex takes the head's colour.
template <typename V>
void set_point(RasterSetup& s, int i, const V& v) {
    // RasterPoint stores y before x, so the order of this initialiser matters.
    s.pos[i] = {screen_y(v.y), screen_x(v.x)};
    if constexpr (requires { v.u; }) s.uv[i] = {v.u, v.v};
    if constexpr (requires { v.r; }) s.colour[i - 1] = {v.r, v.g, v.b, 0};
}

template <typename V>
void set_points(RasterSetup& s, const V* v, int n) {
    // For quads the last two corners trade places; in strip order the edges 1-2 and 3-0 would
    // cross.
    for (int i = 0; i < n; ++i) set_point(s, i, v[n == 4 ? k_polygon_order[i] : i]);
}

// The back buffer locked, or null when there is none the rasterisers can fill.
uint8_t* lock_screen() {
    Surface* b = g_gfx.back_buffer;
    // The size test is needed because fill_lines clips to the 640 x 480 constants and not to the
    // surface's own size.
    if (!b || b->width < SW_SCREEN_WIDTH || b->height < SW_SCREEN_HEIGHT) return nullptr;
    int pitch = 0;
    return plat_surface_lock(b, &pitch);
}
void unlock_screen() { plat_surface_unlock(g_gfx.back_buffer); }

// Expects g_raster_setup to be complete. Without a usable back buffer the primitive is dropped.
void draw_flat() {
    if (uint8_t* screen = lock_screen()) {
        plat_sw_raster_flat(screen, &g_raster_setup);
        unlock_screen();
    }
}

void draw_gouraud() {
    if (uint8_t* screen = lock_screen()) {
        plat_sw_raster_gouraud(screen, &g_raster_setup);
        unlock_screen();
    }
}

// Tiles and sprites: corners (x, y), (x + w, y), (x + w, y + h), (x, y + h); sprites sample
// u .. u + w - 1 and v .. v + h - 1, each held in a byte.
void set_rectangle(RasterSetup& s, double x, double y, double w, double h, int u, int v) {
    // Each corner is scaled and truncated on its own, so neighbours meet exactly. At a scale of
    // 1.5, a tile at x 1 with width 1 covers columns 1 and 2, and the tile at x 2 starts at column
    // 3.
    const int16_t x0 = screen_x(x), x1 = screen_x(x + w), y0 = screen_y(y), y1 = screen_y(y + h);
    s.pos[0] = {y0, x0};
    s.pos[1] = {y0, x1};
    s.pos[2] = {y1, x1};
    s.pos[3] = {y1, x0};
    const uint8_t u0 = static_cast<uint8_t>(u), u1 = static_cast<uint8_t>(u + w - 1);
    const uint8_t v0 = static_cast<uint8_t>(v), v1 = static_cast<uint8_t>(v + h - 1);
    s.uv[0] = {u0, v0};
    s.uv[1] = {u1, v0};
    s.uv[2] = {u1, v1};
    s.uv[3] = {u0, v1};
}

// The packet supplies only the CLUT; the page comes from the drawing environment and decides both
// the texture and the blend mode.
void draw_sprite(PrimPacket* p, float x, float y, int w, int h, int u, int v, uint16_t clut) {
    const uint16_t page = g_draw_env.texture_page;
    RasterSetup& s = begin_setup(p, page, true);
    set_rectangle(s, x, y, w, h, u, v);
    plat_sw_draw_textured(page, clut);
}

template <typename Sprite>
void draw_fixed_sprite(PrimPacket* packet, int size) {
    const Sprite* p = reinterpret_cast<const Sprite*>(packet);
    draw_sprite(packet, p->x, p->y, size, size, p->u, p->v, p->clut);
}

// The low `bytes` bytes of the texel: 24-bit screens take 3 of a 4-byte texel.
inline void write_pixel(uint8_t* p, uint32_t v, int bytes) {
    // The lowest byte is stored first, whatever the byte order of the machine.
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Edges and rasterisers

void plat_sw_walk_edge_flat(const RasterSetup* s, int a, int b) { walk_edge<EDGE_FLAT>(s, a, b); }
void plat_sw_walk_edge_gouraud(const RasterSetup* s, int a, int b) {
    walk_edge<EDGE_GOURAUD>(s, a, b);
}
void plat_sw_walk_edge_textured(const RasterSetup* s, int a, int b) {
    walk_edge<EDGE_TEXTURED>(s, a, b);
}

void plat_sw_raster_flat(uint8_t* screen, const RasterSetup* s) {
    const int blend = s->flags & RASTER_BLEND_MASK;
    // Flag values 5 to 7 draw nothing. The test has to precede the outline walk, or lines would
    // stay filled with nobody to empty them.
    if (blend > 4) return;
    SpanArgs args{};
    args.flat = plat_pack_colour(channel_word(s->r), channel_word(s->g), channel_word(s->b));
    if (args.flat == 0) return;  // black packs to the transparent value
    // On a 16-bit screen the colour is taken back from the packed pixel; otherwise the low two
    // bits of each byte are cleared, so 0xFFFFFF becomes 0xFCFCFC.
    args.flat_rgb = screen_is_16bit() ? plat_unpack_pixel16(args.flat) : args.flat & 0xFCFCFC;
    walk_outline<EDGE_FLAT>(s);
    // The blend value picks one of five consecutive fillers starting at g_span_base.
    fill_lines<EDGE_FLAT>(screen, k_span_flat[blend + g_span_base], args);
}

void plat_sw_raster_gouraud(uint8_t* screen, const RasterSetup* s) {
    const int blend = s->flags & RASTER_BLEND_MASK;
    if (blend > 4) return;
    walk_outline<EDGE_GOURAUD>(s);
    // The arguments start empty because every colour value is set line by line in fill_lines.
    fill_lines<EDGE_GOURAUD>(screen, k_span_gouraud[blend + g_span_base], SpanArgs{});
}

void plat_sw_raster_textured(uint8_t* screen, const uint8_t* texels, const RasterSetup* s) {
    const int blend = s->flags & RASTER_BLEND_MASK;
    if (blend > 4) return;
    SpanArgs args{};
    args.texels = texels;
    // The tint is the same for the whole primitive, so it is packed once here and not per span.
    args.tint = g_pack_colour_ordered(channel_word(s->r), channel_word(s->g), channel_word(s->b));
    walk_outline<EDGE_TEXTURED>(s);
    fill_lines<EDGE_TEXTURED>(screen, k_span_textured[blend + g_span_base], args);
}

uint8_t* plat_sw_prepare_texture(uint16_t texture_page, uint16_t clut, Surface** surface) {
    *surface = nullptr;
    // Bits 0 to 4 are the page and bits 7 and 8 the mode: 0x105 means page 5, mode 2. Bits 5 and 6
    // between them are the blend mode read by blend_flags.
    const int page = texture_page & 31;
    const int mode = (texture_page >> 7) & 3;
    int slot = plat_find_cached_texture(page, clut, mode);
    // The slot count itself, one past the last valid slot, is the answer for "not cached".
    if (slot == TEXTURE_SLOTS_PER_PAGE) {
        slot = plat_build_texture(page, clut, mode);
        // A full page draws with its first texture; a texture that could not be made, nothing.
        if (slot == TEXTURE_NONE) {
            if (plat_texture_slots_used(page) < TEXTURE_SLOTS_PER_PAGE) return nullptr;
            slot = 0;
        }
    } else if (g_texture_cache[page][slot].state == TEXSLOT_STALE) {
        // A stale texture is rebuilt in its own slot before its surface is fetched below.
        plat_rebuild_texture(page, slot);
    }
    Surface* s = g_texture_cache[page][slot].surface;
    // Texel coordinates are bytes and can reach 255, so a smaller surface would be read past its
    // edge.
    if (!s || s->width < 256 || s->height < 256) return nullptr;
    int pitch = 0;
    uint8_t* texels = plat_surface_lock(s, &pitch);
    // Set only once the lock has succeeded, so the caller can take a non-null surface as one it
    // must unlock.
    if (texels) *surface = s;
    return texels;
}

// The screen is locked first, so without one no texture is looked up or built. After that, a
// missing texture skips only the drawing and the screen is still unlocked.
void plat_sw_draw_textured(uint16_t texture_page, uint16_t clut) {
    uint8_t* screen = lock_screen();
    if (!screen) return;
    Surface* texture = nullptr;
    const uint8_t* texels = plat_sw_prepare_texture(texture_page, clut, &texture);
    if (texels) plat_sw_raster_textured(screen, texels, &g_raster_setup);
    if (texture) plat_surface_unlock(texture);
    unlock_screen();
}

void plat_sw_blit_glyph24(uint8_t* screen, const uint8_t* glyph, const RasterSetup* s) {
    if (!g_glyph_blit24) return;
    const uint32_t tint = g_pack_colour_ordered(channel_word(s->r), channel_word(s->g), channel_word(s->b));
    g_glyph_blit24(screen, g_gfx.back_pitch, s->pos[0].x, s->pos[0].y, glyph, tint);
}

// ---------------------------------------------------------------------------------------------
// Handlers

void plat_sw_draw_flat_triangle(PrimPacket* p) {
    // Untextured kinds have no page of their own; the environment's page supplies just the blend
    // mode.
    RasterSetup& s = begin_setup(p, g_draw_env.texture_page, false);
    set_points(s, reinterpret_cast<const PrimFlatTriangle*>(p)->v, 3);
    draw_flat();
}

void plat_sw_draw_flat_quad(PrimPacket* p) {
    RasterSetup& s = begin_setup(p, g_draw_env.texture_page, true);
    set_points(s, reinterpret_cast<const PrimFlatQuad*>(p)->v, 4);
    draw_flat();
}

void plat_sw_draw_textured_triangle(PrimPacket* packet) {
    const PrimTexturedTriangle* p = reinterpret_cast<const PrimTexturedTriangle*>(packet);
    // Textured polygons carry their page in the word of vertex 1 and the CLUT in that of vertex 0.
    // The blend mode follows this page too, not the one in g_draw_env.
    const uint16_t page = p->v[1].word;
    RasterSetup& s = begin_setup(packet, page, false);
    set_points(s, p->v, 3);
    plat_sw_draw_textured(page, p->v[0].word);
}

void plat_sw_draw_textured_quad(PrimPacket* packet) {
    const PrimTexturedQuad* p = reinterpret_cast<const PrimTexturedQuad*>(packet);
    const uint16_t page = p->v[1].word;
    RasterSetup& s = begin_setup(packet, page, true);
    set_points(s, p->v, 4);
    plat_sw_draw_textured(page, p->v[0].word);
}

void plat_sw_draw_gouraud_triangle(PrimPacket* packet) {
    const PrimGouraudTriangle* p = reinterpret_cast<const PrimGouraudTriangle*>(packet);
    RasterSetup& s = begin_setup(packet, g_draw_env.texture_page, false);
    // The vertices are separate members and not an array, so set_points cannot be used here.
    set_point(s, 0, p->v0);
    set_point(s, 1, p->v1);
    set_point(s, 2, p->v2);
    draw_gouraud();
}

void plat_sw_draw_gouraud_quad(PrimPacket* packet) {
    const PrimGouraudQuad* p = reinterpret_cast<const PrimGouraudQuad*>(packet);
    RasterSetup& s = begin_setup(packet, g_draw_env.texture_page, true);
    set_point(s, 0, p->v0);
    set_point(s, 1, p->v1);
    // v3 goes before v2 by hand, doing what k_polygon_order does for array quads.
    set_point(s, 2, p->v3);
    set_point(s, 3, p->v2);
    draw_gouraud();
}

// Gouraud-textured kinds are drawn like flat textured ones: only the head's colour counts.
void plat_sw_draw_gouraud_textured_triangle(PrimPacket* packet) {
    const PrimGouraudTexturedTriangle* p = reinterpret_cast<const PrimGouraudTexturedTriangle*>(packet);
    const uint16_t page = p->v1.word;
    RasterSetup& s = begin_setup(packet, page, false);
    set_point(s, 0, p->v0);
    set_point(s, 1, p->v1);
    set_point(s, 2, p->v2);
    // Must follow the set_point calls, which may have filled these colours from the vertices.
    std::memset(s.colour, 0, sizeof s.colour);
    plat_sw_draw_textured(page, p->v0.word);
}

void plat_sw_draw_gouraud_textured_quad(PrimPacket* packet) {
    const PrimGouraudTexturedQuad* p = reinterpret_cast<const PrimGouraudTexturedQuad*>(packet);
    const uint16_t page = p->v1.word;
    RasterSetup& s = begin_setup(packet, page, true);
    set_point(s, 0, p->v0);
    set_point(s, 1, p->v1);
    set_point(s, 2, p->v3);
    set_point(s, 3, p->v2);
    std::memset(s.colour, 0, sizeof s.colour);
    plat_sw_draw_textured(page, p->v0.word);
}

void plat_sw_draw_tile(PrimPacket* packet) {
    const PrimTile* p = reinterpret_cast<const PrimTile*>(packet);
    RasterSetup& s = begin_setup(packet, g_draw_env.texture_page, true);
    // The texel origin is a mere filler, since the flat path does not read uv.
    set_rectangle(s, p->x, p->y, p->w, p->h, 0, 0);
    draw_flat();
}

void plat_sw_draw_sprite(PrimPacket* packet) {
    const PrimSprite* p = reinterpret_cast<const PrimSprite*>(packet);
    draw_sprite(packet, p->x, p->y, p->w, p->h, p->u, p->v, p->clut);
}

// The size is in packet units; set_rectangle scales it to the screen like any other sprite.
void plat_sw_draw_sprite8(PrimPacket* p) { draw_fixed_sprite<PrimSprite8>(p, 8); }
void plat_sw_draw_sprite16(PrimPacket* p) { draw_fixed_sprite<PrimSprite16>(p, 16); }

// One-pixel tiles are not drawn by this renderer.
void plat_sw_draw_tile1(PrimPacket*) {
    if (lock_screen()) unlock_screen();
}

void plat_sw_draw_glyph_quad(PrimPacket* packet) {
    const PrimGlyphQuad* p = reinterpret_cast<const PrimGlyphQuad*>(packet);
    const double sx = g_screen_scale.x, sy = g_screen_scale.y;
    const int x0 = to_int(p->c[0].x * sx), y0 = to_int(p->c[0].y * sy);
    // The size comes from the unrounded corner difference, so a glyph's width does not change with
    // its position.
    const int width = to_int((p->c[1].x - p->c[0].x) * sx);
    const int height = to_int((p->c[2].y - p->c[0].y) * sy);
    // Zero would divide by zero in the steps below. Negative sizes get through, but the scaled
    // loops then run no pass.
    if (width == 0 || height == 0) return;
    const int entry = plat_find_glyph_surface(p->c[1].word, p->c[0].word);
    Surface* glyph = entry >= 0 ? g_glyph_entries[entry].surface : nullptr;
    if (!glyph) return;
    uint8_t* screen = lock_screen();
    if (!screen) return;
    int glyph_pitch = 0;
    const uint8_t* texels = plat_surface_lock(glyph, &glyph_pitch);
    if (texels && width == 24 && height == 24) {
        RasterSetup& s = begin_setup(packet, 0, true);
        s.flags = 0;  // glyphs are never blended
        // Clamped before narrowing, because a plain cast would wrap: 40000 would turn into -25536.
        s.pos[0] = {static_cast<int16_t>(std::clamp(y0, -32768, 32767)),
                    static_cast<int16_t>(std::clamp(x0, -32768, 32767))};
        plat_sw_blit_glyph24(screen, texels, &s);
    } else if (texels) {
        // Scaled: nearest texel, no tint.
        const int bytes = plat_format_bytes(glyph->format);
        const int screen_bytes = g_pixel_formats[PIXFMT_SCREEN].bytes_per_pixel;
        // Source texels per screen pixel in 16.16, over twice the corner's u. With u at 12 and a
        // width of 48 the step is 32768, so each texel covers two columns.
        const int64_t step_x = (int64_t{p->c[3].u} * 2 * 65536) / width;
        const int64_t step_y = (int64_t{p->c[3].v} * 2 * 65536) / height;
        // Starting at -y0 skips the rows above the screen, while the source row is still computed
        // from j and stays aligned.
        for (int j = std::max(0, -y0); j < height && y0 + j < SW_SCREEN_HEIGHT; ++j) {
            const int64_t ty = (j * step_y) >> 16;
            if (ty >= glyph->height) break;  // the steps never leave the surface
            const uint8_t* row = texels + ty * glyph_pitch;
            uint8_t* out = screen + static_cast<ptrdiff_t>(y0 + j) * g_gfx.back_pitch;
            for (int i = std::max(0, -x0); i < width && x0 + i < SW_SCREEN_WIDTH; ++i) {
                const int64_t tx = (i * step_x) >> 16;
                if (tx >= glyph->width) break;
                const uint32_t t = plat_get_texel(row, static_cast<int>(tx), bytes);
                if (t != 0) write_pixel(out + (x0 + i) * screen_bytes, t, screen_bytes);
            }
        }
    }
    // The glyph is unlocked only if its lock succeeded; the screen is locked by now in either
    // case.
    if (texels) plat_surface_unlock(glyph);
    unlock_screen();
}

void plat_sw_draw_part_sprite(PrimPacket* packet) {
    const PrimPartSprite* p = reinterpret_cast<const PrimPartSprite*>(packet);
    const int entry = plat_find_part_sprite_surface(p->first_part, p->part_count, p->clut, p->attributes);
    if (entry < 0) return;
    const PartSpriteEntry& e = g_part_sprites[entry];
    Surface* image = e.surface;
    if (!image) return;
    const double sx = g_screen_scale.x, sy = g_screen_scale.y;
    // The smaller of the recorded and the real size keeps the reads inside the image.
    const int w = std::min<int>(e.width, image->width), h = std::min<int>(e.height, image->height);
    const int dest_w = to_int(w * static_cast<double>(p->scale_x) * sx);
    const int dest_h = to_int(h * static_cast<double>(p->scale_y) * sy);
    if (dest_w <= 0 || dest_h <= 0) return;  // nothing to step over
    const bool mirrored = (p->attributes & 0x400) != 0;
    // Mirroring reflects the extents about the packet's x. With x 100, min_x -10, max_x 30 and
    // both scales 1, the left edge is 90 normally and 70 mirrored.
    const int left = mirrored ? to_int((p->x - e.max_x * static_cast<double>(p->scale_x)) * sx)
                              : to_int((p->x + e.min_x * static_cast<double>(p->scale_x)) * sx);
    const int top = to_int((p->y + e.min_y * static_cast<double>(p->scale_y)) * sy);
    const int screen_w = std::min(g_gfx.width, SW_SCREEN_WIDTH);
    const int screen_h = std::min(g_gfx.height, SW_SCREEN_HEIGHT);
    // Off-screen sprites are dropped before anything is locked, so the loops below have at least
    // one pixel to visit.
    if (left >= screen_w || top >= screen_h || int64_t{left} + dest_w <= 0 || int64_t{top} + dest_h <= 0)
        return;
    uint8_t* screen = lock_screen();
    if (!screen) return;
    int image_pitch = 0;
    if (const uint8_t* texels = plat_surface_lock(image, &image_pitch)) {
        const int bytes = plat_format_bytes(image->format);
        const int screen_bytes = g_pixel_formats[PIXFMT_SCREEN].bytes_per_pixel;
        const int64_t step_x = (int64_t{w} << 16) / dest_w, step_y = (int64_t{h} << 16) / dest_h;
        // A mirrored row starts just below the right end of the image and steps back. With w 32
        // and dest_w 64, pixels 0 and 1 read texel 31 and pixel 2 reads texel 30.
        const int64_t start_x = mirrored ? (int64_t{w} << 16) - 1 : 0;
        const int64_t dir = mirrored ? -1 : 1;
        // The loop bounds do all the clipping, so no pixel needs its own screen test. With top at
        // -8 and dest_h at 20, j runs from 8 to 19.
        const int j0 = std::max(0, -top), j1 = static_cast<int>(std::min<int64_t>(dest_h, screen_h - top));
        const int i0 = std::max(0, -left), i1 = static_cast<int>(std::min<int64_t>(dest_w, screen_w - left));
        for (int j = j0; j < j1; ++j) {
            const int ty = static_cast<int>(std::min<int64_t>((j * step_y) >> 16, h - 1));
            const uint8_t* row = texels + static_cast<ptrdiff_t>(ty) * image_pitch;
            uint8_t* out = screen + static_cast<ptrdiff_t>(top + j) * g_gfx.back_pitch;
            for (int i = i0; i < i1; ++i) {
                // The clamp bounds the column to the image for both directions.
                const int tx = static_cast<int>(std::clamp<int64_t>((start_x + dir * i * step_x) >> 16, 0, w - 1));
                const uint32_t t = plat_get_texel(row, tx, bytes);
                if (t != 0) write_pixel(out + (left + i) * screen_bytes, t, screen_bytes);
            }
        }
        // Inside the if, so the image is unlocked only after a successful lock, while the screen
        // is unlocked either way.
        plat_surface_unlock(image);
    }
    unlock_screen();
}

// Lines, polylines and the alpha-source packet have no software drawing.
const PrimHandler k_sw_handlers[PRIM_HANDLER_COUNT] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 0x00-0x1C
    plat_sw_draw_flat_triangle,              // 0x20
    plat_sw_draw_textured_triangle,          // 0x24
    plat_sw_draw_flat_quad,                  // 0x28
    plat_sw_draw_textured_quad,              // 0x2C
    plat_sw_draw_gouraud_triangle,           // 0x30
    plat_sw_draw_gouraud_textured_triangle,  // 0x34
    plat_sw_draw_gouraud_quad,               // 0x38
    plat_sw_draw_gouraud_textured_quad,      // 0x3C
    nullptr, nullptr, nullptr, nullptr,      // 0x40-0x4C
    nullptr, nullptr, nullptr, nullptr,      // 0x50-0x5C
    plat_sw_draw_tile,                       // 0x60
    plat_sw_draw_sprite,                     // 0x64
    plat_sw_draw_tile1,                      // 0x68
    plat_sw_draw_glyph_quad,                 // 0x6C
    nullptr,                                 // 0x70
    plat_sw_draw_sprite8,                    // 0x74
    nullptr,                                 // 0x78
    plat_sw_draw_sprite16,                   // 0x7C
    nullptr,                                 // 0x80
    plat_sw_draw_part_sprite,                // 0x84
};
