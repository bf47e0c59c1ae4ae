// Span fillers and 24 x 24 glyph blitters. One routine per pixel depth, blend mode and "MMX"
// flavour, so the per-pixel loop has no mode tests. The MMX flavours are plain C++ written with
// saturating byte arithmetic; they give the plain results except where noted (the tinted
// mode-0 textured spans and the tinted glyphs), on every machine.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/gfx/pixels.h"

namespace {

enum Blend { OPAQUE = 0, MODE0 = 1, MODE1 = 2, MODE2 = 3, MODE3 = 4 };

inline uint32_t ch(uint32_t c, int i) { return (c >> (8 * i)) & 0xFF; }

inline uint32_t sat_add(uint32_t a, uint32_t b) {
    const uint32_t s = a + b;
    return s > 255 ? 255 : s;
}
inline uint32_t sat_sub(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }

// One channel of the blend: the plain rule, or the saturating byte operation of the MMX form.
template <int B, bool Mmx>
inline uint32_t blend_channel(uint32_t back, uint32_t front) {
    if constexpr (B == MODE0) return (back + front) >> 1;
    if constexpr (B == MODE1) return Mmx ? sat_add(back, front) : std::min(back + front, 255u);
    if constexpr (B == MODE2) return Mmx ? sat_sub(back, front) : (back > front ? back - front : 0);
    if constexpr (B == MODE3)
        return Mmx ? sat_add(back, front >> 2) : std::min(back + front / 4, 255u);
    return front;
}

template <int B, bool Mmx>
inline uint32_t blend(uint32_t back, uint32_t front) {
    return blend_channel<B, Mmx>(ch(back, 0), ch(front, 0)) |
           blend_channel<B, Mmx>(ch(back, 1), ch(front, 1)) << 8 |
           blend_channel<B, Mmx>(ch(back, 2), ch(front, 2)) << 16;
}

// Texel times tint / 128 per channel, saturated: 128 leaves the texel as it is.
inline uint32_t tinted(uint32_t texel, uint32_t tint) {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) out |= std::min(ch(texel, i) * ch(tint, i) / 128, 255u) << (8 * i);
    return out;
}

// Depth: bytes per screen pixel (2, 3 or 4).
template <int D>
inline uint32_t read_screen(const uint8_t* p) {
    if constexpr (D == 2) return p[0] | p[1] << 8;
    if constexpr (D == 3) return p[0] | p[1] << 8 | p[2] << 16;
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

template <int D>
inline void write_screen(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    if constexpr (D >= 3) p[2] = static_cast<uint8_t>(v >> 16);
    if constexpr (D == 4) p[3] = static_cast<uint8_t>(v >> 24);
}

// The 16-bit unpack and pack pair, as a template argument so that it is inlined into the loop;
// each span picks its instance once from the pair chosen at device start.
enum Pair16 { P565 = 0, P555 = 1, P444 = 2 };

template <int P>
inline uint32_t unpack16(uint32_t p) {
    if constexpr (P == P555) return plat_unpack_555(p);
    if constexpr (P == P444) return plat_unpack_444(p);
    return plat_unpack_565(p);
}

template <int P>
inline uint32_t pack16(uint32_t c) {
    if constexpr (P == P555) return plat_pack_555(c);
    if constexpr (P == P444) return plat_pack_444(c);
    return plat_pack_565(c);
}

inline int current_pair16() {
    if (plat_unpack_pixel16 == plat_unpack_555) return P555;
    if (plat_unpack_pixel16 == plat_unpack_444) return P444;
    return P565;
}

// Runs body<P> for the current 16-bit pair (or P565, unused, on deeper screens).
#define WITH_PAIR16(D, call)                          \
    do {                                              \
        if constexpr (D != 2) {                       \
            call(P565);                               \
        } else {                                      \
            switch (current_pair16()) {               \
                case P555: call(P555); break;         \
                case P444: call(P444); break;         \
                default: call(P565); break;           \
            }                                         \
        }                                             \
    } while (0)

// The back-buffer pixel as 0x00RRGGBB ready for blending.
template <int D, int P>
inline uint32_t back_rgb(const uint8_t* p) {
    if constexpr (D == 2) return unpack16<P>(read_screen<2>(p));
    return read_screen<D>(p) & 0xFCFCFC;
}

template <int D, int P>
inline void write_rgb(uint8_t* p, uint32_t rgb) {
    if constexpr (D == 2) write_screen<2>(p, pack16<P>(rgb));
    else write_screen<D>(p, rgb);
}

// Textures hold 2-byte texels on 16-bit screens, 4-byte ones otherwise (24-bit screens too).
template <int D>
inline uint32_t texel_at(const uint8_t* tex, int32_t u, int32_t v) {
    const int i = ((v >> 16) & 255) * 256 + ((u >> 16) & 255);
    return plat_get_texel(tex, i, D == 2 ? 2 : 4);
}

template <int D, int B, bool Mmx, int P>
void textured_body(const SpanArgs& a) {
    uint8_t* p = a.line + a.x * D;
    int32_t u = a.u, v = a.v;
    for (int n = 0; n < a.count; ++n, p += D, u += a.du, v += a.dv) {
        uint32_t t = texel_at<D>(a.texels, u, v);
        if constexpr (B == OPAQUE) {
            if (t == 0) continue;
            write_screen<D>(p, t);
        } else {
            uint32_t f;
            if constexpr (D == 2) {
                if (t == 0) continue;
                f = unpack16<P>(t);
            } else {
                f = t & 0xFCFCFC;  // channels below 4 count as transparent here
                if (f == 0) continue;
            }
            if constexpr (Mmx && B == MODE0) f = tinted(f, a.tint);
            write_rgb<D, P>(p, blend<B, Mmx>(back_rgb<D, P>(p), f));
        }
    }
}

template <int D, int B, bool Mmx, int P>
void flat_body(const SpanArgs& a) {
    uint8_t* p = a.line + a.x * D;
    for (int n = 0; n < a.count; ++n, p += D) {
        if constexpr (B == OPAQUE) write_screen<D>(p, a.flat);
        else write_rgb<D, P>(p, blend<B, Mmx>(back_rgb<D, P>(p), a.flat_rgb));
    }
}

template <int D, int B, bool Mmx, int P>
void gouraud_body(const SpanArgs& a) {
    uint8_t* p = a.line + a.x * D;
    uint32_t r = static_cast<uint32_t>(a.r), g = static_cast<uint32_t>(a.g),
             b = static_cast<uint32_t>(a.b);
    for (int n = 0; n < a.count; ++n, p += D, r += a.dr, g += a.dg, b += a.db) {
        if constexpr (B == OPAQUE) {
            if constexpr (D == 2) write_screen<2>(p, plat_pack_colour(r, g, b));
            else write_screen<D>(p, g_pack_colour_ordered(r, g, b));
        } else {
            write_rgb<D, P>(p, blend<B, Mmx>(back_rgb<D, P>(p), g_pack_colour_ordered(r, g, b)));
        }
    }
}

template <int D, int B, bool Mmx>
void span_textured(const SpanArgs& a) {
#define CALL(P) textured_body<D, B, Mmx, P>(a)
    WITH_PAIR16(D, CALL);
#undef CALL
}

template <int D, int B, bool Mmx>
void span_flat(const SpanArgs& a) {
#define CALL(P) flat_body<D, B, Mmx, P>(a)
    WITH_PAIR16(D, CALL);
#undef CALL
}

template <int D, int B, bool Mmx>
void span_gouraud(const SpanArgs& a) {
#define CALL(P) gouraud_body<D, B, Mmx, P>(a)
    WITH_PAIR16(D, CALL);
#undef CALL
}

#define SPAN_ROW(fn, D, M) fn<D, OPAQUE, false>, fn<D, MODE0, M>, fn<D, MODE1, M>, \
                           fn<D, MODE2, M>, fn<D, MODE3, M>

}  // namespace

// Opaque MMX entries are the plain opaque routines; the textured mode-0 MMX entry is the tinted
// one; in the flat and Gouraud tables mode 0 with MMX is the plain routine as well.
const SpanFn k_span_textured[30] = {
    SPAN_ROW(span_textured, 2, false), SPAN_ROW(span_textured, 3, false),
    SPAN_ROW(span_textured, 4, false), SPAN_ROW(span_textured, 2, true),
    SPAN_ROW(span_textured, 3, true),  SPAN_ROW(span_textured, 4, true),
};

#define SPAN_ROW_SHARED0(fn, D) fn<D, OPAQUE, false>, fn<D, MODE0, false>, fn<D, MODE1, true>, \
                                fn<D, MODE2, true>, fn<D, MODE3, true>

const SpanFn k_span_flat[30] = {
    SPAN_ROW(span_flat, 2, false), SPAN_ROW(span_flat, 3, false), SPAN_ROW(span_flat, 4, false),
    SPAN_ROW_SHARED0(span_flat, 2), SPAN_ROW_SHARED0(span_flat, 3), SPAN_ROW_SHARED0(span_flat, 4),
};

const SpanFn k_span_gouraud[30] = {
    SPAN_ROW(span_gouraud, 2, false), SPAN_ROW(span_gouraud, 3, false),
    SPAN_ROW(span_gouraud, 4, false), SPAN_ROW_SHARED0(span_gouraud, 2),
    SPAN_ROW_SHARED0(span_gouraud, 3), SPAN_ROW_SHARED0(span_gouraud, 4),
};

namespace {

template <int D, bool Mmx>
void glyph_blit(uint8_t* screen, int pitch, int x, int y, const uint8_t* glyph, uint32_t tint) {
    constexpr int tb = D == 2 ? 2 : 4;
    for (int j = 0; j < 24; ++j) {
        const int sy = y + j;
        if (sy < 0 || sy >= 480) continue;
        uint8_t* row = screen + static_cast<ptrdiff_t>(sy) * pitch;
        const uint8_t* src = glyph + j * 32 * tb;
        for (int i = 0; i < 24; ++i) {
            const int sx = x + i;
            if (sx < 0 || sx >= 640) continue;
            uint32_t t;
            if constexpr (tb == 2) t = src[2 * i] | src[2 * i + 1] << 8;
            else std::memcpy(&t, src + 4 * i, 4);
            if (t == 0) continue;
            if constexpr (Mmx) {
                if constexpr (D == 2) t = plat_pack_pixel16(tinted(plat_unpack_pixel16(t), tint));
                else t = tinted(t, tint);
            }
            write_screen<D>(row + sx * D, t);
        }
    }
}

}  // namespace

const GlyphBlitFn k_glyph_blitters[6] = {
    glyph_blit<2, false>, glyph_blit<3, false>, glyph_blit<4, false>,
    glyph_blit<2, true>,  glyph_blit<3, true>,  glyph_blit<4, true>,
};
