// The CPU 3D device's rasteriser (rules in platform/gfx/device3d.h); a device made on an OpenGL
// driver hands its calls to the OpenGL device instead (platform/gfx/gl_device.h).
#include "platform/gfx/device3d.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gfx/gl_device.h"
#include "platform/gfx/simd_avx2.h"

namespace {

uint32_t s_draw_count;
bool s_simd_rows = true;

// One channel of a surface format: where its bits sit and how many there are.
struct Channel {
    int shift;
    int bits;
};

Channel channel_of(uint32_t mask) {
    if (mask == 0) return {0, 0};
    int shift = 0;
    while (!(mask & (1u << shift))) ++shift;
    int bits = 0;
    while (shift + bits < 32 && (mask & (1u << (shift + bits)))) ++bits;
    return {shift, bits};
}

inline int expand(uint32_t pixel, Channel c) {
    if (c.bits == 0) return 0;
    const uint32_t v = (pixel >> c.shift) & ((1u << c.bits) - 1);
    // Replicate the top bits so that the largest value becomes 255.
    switch (c.bits) {
        case 5: return static_cast<int>(v << 3 | v >> 2);
        case 6: return static_cast<int>(v << 2 | v >> 4);
        case 4: return static_cast<int>(v * 17);
        case 1: return static_cast<int>(v * 255);
        default: break;
    }
    if (c.bits >= 8) return static_cast<int>(v >> (c.bits - 8));
    uint32_t out = v << (8 - c.bits);
    for (int have = c.bits; have < 8; have += c.bits) out |= out >> c.bits;
    return static_cast<int>(out & 0xFF);
}

inline uint32_t narrow(int v, Channel c) {
    if (c.bits == 0) return 0;
    const uint32_t x = static_cast<uint32_t>(v);
    return (c.bits >= 8 ? x << (c.bits - 8) : x >> (8 - c.bits)) << c.shift;
}

struct Format {
    Channel r, g, b, a;
    int bytes;
};

Format format_of(const SurfaceFormat& f) {
    return {channel_of(f.red_mask), channel_of(f.green_mask), channel_of(f.blue_mask),
            channel_of(f.has_alpha ? f.alpha_mask : 0), plat_format_bytes(f)};
}

inline uint32_t read_raw(const uint8_t* p, int bytes) {
    switch (bytes) {
        case 2: return static_cast<uint32_t>(p[0] | p[1] << 8);
        case 3: return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

inline void write_raw(uint8_t* p, int bytes, uint32_t v) {
    switch (bytes) {
        case 2: p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); break;
        case 3:
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v >> 16);
            break;
        default: std::memcpy(p, &v, 4); break;
    }
}

struct Rgba {
    int r, g, b, a;
};

// A format's channels and, for 16-bit formats, its pixels as packed R, G, B, A bytes (low byte
// red), worked out once per format: draw calls look them up for the target and the texture.
struct KnownFormat {
    SurfaceFormat key;
    Format format;
    std::vector<uint32_t> rgba;  // 65536 entries once a 16-bit texture asked for them
};

inline bool same_format(const SurfaceFormat& a, const SurfaceFormat& b) {
    return a.bits == b.bits && a.has_alpha == b.has_alpha && a.red_mask == b.red_mask &&
           a.green_mask == b.green_mask && a.blue_mask == b.blue_mask && a.alpha_mask == b.alpha_mask;
}

KnownFormat& known_format(const SurfaceFormat& f) {
    static std::vector<KnownFormat> known;
    static size_t last = 0;  // calls mostly alternate between two formats
    if (last < known.size() && same_format(known[last].key, f)) return known[last];
    for (size_t i = 0; i < known.size(); ++i)
        if (same_format(known[i].key, f)) {
            last = i;
            return known[i];
        }
    known.push_back({f, format_of(f), {}});
    last = known.size() - 1;
    return known.back();
}

const uint32_t* unpack_table(KnownFormat& k) {
    if (k.rgba.empty()) {
        const Format& c = k.format;
        k.rgba.resize(65536);
        for (uint32_t p = 0; p < 65536; ++p) {
            const uint32_t a = c.a.bits ? static_cast<uint32_t>(expand(p, c.a)) : 255u;
            k.rgba[p] = static_cast<uint32_t>(expand(p, c.r)) | static_cast<uint32_t>(expand(p, c.g)) << 8 |
                        static_cast<uint32_t>(expand(p, c.b)) << 16 | a << 24;
        }
    }
    return k.rgba.data();
}

}  // namespace

void plat_device_unpack_pixels(const Surface* s, uint32_t* rgba) {
    KnownFormat& k = known_format(s->format);
    const Format& f = k.format;
    const uint32_t* table = f.bytes == 2 ? unpack_table(k) : nullptr;
    const bool keyed = s->has_colour_key;
    for (int y = 0; y < s->height; ++y) {
        const uint8_t* row = s->pixels + static_cast<size_t>(y) * s->pitch;
        uint32_t* out = rgba + static_cast<size_t>(y) * s->width;
        for (int x = 0; x < s->width; ++x) {
            const uint32_t raw = read_raw(row + x * f.bytes, f.bytes);
            if (keyed && raw >= s->key_low && raw <= s->key_high) {
                out[x] = 0;
            } else if (table) {
                out[x] = table[raw];
            } else {
                const uint32_t a = f.a.bits ? static_cast<uint32_t>(expand(raw, f.a)) : 255u;
                out[x] = static_cast<uint32_t>(expand(raw, f.r)) | static_cast<uint32_t>(expand(raw, f.g)) << 8 |
                         static_cast<uint32_t>(expand(raw, f.b)) << 16 | a << 24;
            }
        }
    }
}

void plat_device_pack_pixels(Surface* s, const uint32_t* rgba) {
    const Format f = known_format(s->format).format;
    const uint32_t alpha = f.a.bits ? narrow(255, f.a) : 0;
    for (int y = 0; y < s->height; ++y) {
        uint8_t* row = s->pixels + static_cast<size_t>(y) * s->pitch;
        const uint32_t* in = rgba + static_cast<size_t>(y) * s->width;
        for (int x = 0; x < s->width; ++x) {
            const uint32_t c = in[x];
            write_raw(row + x * f.bytes, f.bytes,
                      narrow(static_cast<int>(c & 255), f.r) | narrow(static_cast<int>((c >> 8) & 255), f.g) |
                          narrow(static_cast<int>((c >> 16) & 255), f.b) | alpha);
        }
    }
}

namespace {

// How stage 0 colours a pixel, chosen once per draw call.
enum class StageKind : uint8_t {
    DIFFUSE,          // the diffuse colour as it is
    MODULATE_PACKED,  // texel x diffuse, bilinear on a 16-bit texture
    GENERIC,
};
// How the pixel meets the back, chosen once per draw call.
enum class BlendKind : uint8_t {
    WRITE,      // the front replaces the back
    SRC_ALPHA,  // front x alpha + back x (1 - alpha)
    GENERIC,
};

// The target's pixels as the SIMD rows take them, in lanes of 32 bits (2-, 3- and 4-byte
// formats with channels of at most 8 bits), read and written as write_pixel does.
struct SimdTarget {
    int shift[3], bits[3];  // R, G, B
    uint32_t alpha;         // or-ed into every pixel written
    bool usable;
};

// Everything a draw call needs, gathered once per call. It holds plain values, not the device's
// records, so that the inner loops keep them in registers: every pixel write goes through a byte
// pointer, which could alias any record it would read through.
struct Pipeline {
    uint8_t* target_pixels;
    int target_pitch;
    Format target_format;
    int clip_x0, clip_y0, clip_x1, clip_y1;  // inclusive-exclusive pixel bounds
    bool textured;
    const uint8_t* tex_pixels;
    int tex_pitch, tex_w, tex_h;
    bool has_key;
    uint32_t key_low, key_high;
    Format texture_format;
    const uint32_t* texture_table;  // 16-bit textures
    int wrap_w, wrap_h;             // width - 1 and height - 1 for power-of-two sizes, else -1
    bool bilinear;
    uint8_t colour_op, colour_arg1, alpha_op, alpha_arg1;
    bool alpha_test;  // alpha greater than alpha_ref passes
    int alpha_ref;
    int src_factor, dest_factor;
    bool blend;
    bool perspective;
    bool reuse_texels;  // the texture's memory is not the target's
    bool xrgb32;          // 8-bit channels at 16, 8 and 0 of a 32-bit pixel
    uint32_t alpha_bits;  // the target's alpha field, full
    StageKind stage;
    BlendKind blend_kind;
    SimdTarget simd;
};

bool make_pipeline(D3dDevice* d, Pipeline* p) {
    if (!d || !d->in_scene || !d->target || !d->target->pixels) return false;
    const Surface* target = d->target;
    p->target_pixels = target->pixels;
    p->target_pitch = target->pitch;
    p->target_format = known_format(target->format).format;
    p->clip_x0 = 0;
    p->clip_y0 = 0;
    p->clip_x1 = target->width;
    p->clip_y1 = target->height;
    if (d->viewport) {
        p->clip_x0 = std::max(p->clip_x0, d->viewport->x);
        p->clip_y0 = std::max(p->clip_y0, d->viewport->y);
        p->clip_x1 = std::min(p->clip_x1, d->viewport->x + d->viewport->width);
        p->clip_y1 = std::min(p->clip_y1, d->viewport->y + d->viewport->height);
    }
    const Surface* tex = d->texture && d->texture->pixels && d->texture->width > 0 ? d->texture : nullptr;
    p->textured = tex != nullptr;
    p->texture_table = nullptr;
    p->wrap_w = p->wrap_h = -1;
    if (tex) {
        p->tex_pixels = tex->pixels;
        p->tex_pitch = tex->pitch;
        p->tex_w = tex->width;
        p->tex_h = tex->height;
        p->has_key = tex->has_colour_key;
        p->key_low = tex->key_low;
        p->key_high = tex->key_high;
        KnownFormat& k = known_format(tex->format);
        p->texture_format = k.format;
        if (p->texture_format.bytes == 2) p->texture_table = unpack_table(k);
        const int w = tex->width, h = tex->height;
        p->wrap_w = (w & (w - 1)) == 0 ? w - 1 : -1;
        p->wrap_h = (h & (h - 1)) == 0 ? h - 1 : -1;
    }
    p->reuse_texels = true;
    if (tex) {
        const uintptr_t t0 = reinterpret_cast<uintptr_t>(tex->pixels), d0 = reinterpret_cast<uintptr_t>(target->pixels);
        const uintptr_t t1 = t0 + static_cast<size_t>(tex->pitch) * tex->height;
        const uintptr_t d1 = d0 + static_cast<size_t>(target->pitch) * target->height;
        p->reuse_texels = t1 <= d0 || d1 <= t0;
    }
    const TextureStage& st = d->stages[0];
    p->bilinear = st.mag_filter == FILTER_LINEAR;
    p->colour_op = st.colour_op;
    p->colour_arg1 = st.colour_arg1;
    p->alpha_op = st.alpha_op;
    p->alpha_arg1 = st.alpha_arg1;
    p->alpha_test = d->alpha_test && d->alpha_func == CMP_GREATER;
    p->alpha_ref = d->alpha_ref;
    p->src_factor = d->src_blend ? int{d->src_blend} : int{BLEND_ONE};
    p->dest_factor = d->dest_blend ? int{d->dest_blend} : int{BLEND_ZERO};
    p->blend = d->alpha_blend != 0;
    p->perspective = d->perspective != 0;
    const SurfaceFormat& tf = target->format;
    p->xrgb32 = tf.bits == 32 && tf.red_mask == 0xFF0000 && tf.green_mask == 0xFF00 && tf.blue_mask == 0xFF;
    p->alpha_bits = tf.has_alpha ? tf.alpha_mask : 0;
    const Format& f = p->target_format;
    const Channel rgb[3] = {f.r, f.g, f.b};
    p->simd.usable = f.bytes >= 2 && f.bytes <= 4;
    for (int i = 0; i < 3; ++i) {
        p->simd.shift[i] = rgb[i].shift;
        p->simd.bits[i] = rgb[i].bits;
        p->simd.usable = p->simd.usable && rgb[i].bits >= 1 && rgb[i].bits <= 8;
    }
    p->simd.alpha = p->xrgb32 ? p->alpha_bits : f.a.bits ? narrow(255, f.a) : 0;
    // Without a texture the texel is opaque white, which modulation leaves as the diffuse.
    const bool samples = p->colour_op != TEXOP_DISABLE &&
                         (tex || p->colour_op != TEXOP_MODULATE || p->alpha_op != TEXOP_MODULATE);
    if (!samples) p->stage = StageKind::DIFFUSE;
    else if (tex && p->colour_op == TEXOP_MODULATE && p->alpha_op == TEXOP_MODULATE && p->bilinear &&
             p->texture_table)
        p->stage = StageKind::MODULATE_PACKED;
    else p->stage = StageKind::GENERIC;
    if (!p->blend || (p->src_factor == BLEND_ONE && p->dest_factor == BLEND_ZERO)) p->blend_kind = BlendKind::WRITE;
    else if (p->src_factor == BLEND_SRC_ALPHA && p->dest_factor == BLEND_INV_SRC_ALPHA)
        p->blend_kind = BlendKind::SRC_ALPHA;
    else p->blend_kind = BlendKind::GENERIC;
    return true;
}

[[gnu::always_inline]] inline int wrap(int v, int size, int mask) {
    if (mask >= 0) return v & mask;
    v %= size;
    return v < 0 ? v + size : v;
}

Rgba texel_at(const Pipeline& p, int x, int y) {
    x = wrap(x, p.tex_w, p.wrap_w);
    y = wrap(y, p.tex_h, p.wrap_h);
    const uint8_t* at = p.tex_pixels + static_cast<size_t>(y) * p.tex_pitch + x * p.texture_format.bytes;
    const uint32_t raw = p.texture_format.bytes == 2 ? static_cast<uint32_t>(at[0] | at[1] << 8)
                                                     : read_raw(at, p.texture_format.bytes);
    if (p.has_key && raw >= p.key_low && raw <= p.key_high) return {0, 0, 0, 0};
    if (p.texture_table) {
        const uint32_t c = p.texture_table[raw];
        return {static_cast<int>(c & 255), static_cast<int>((c >> 8) & 255),
                static_cast<int>((c >> 16) & 255), static_cast<int>(c >> 24)};
    }
    const Format& f = p.texture_format;
    return {expand(raw, f.r), expand(raw, f.g), expand(raw, f.b), f.a.bits ? expand(raw, f.a) : 255};
}

// floor() without the library call; texture coordinates stay far inside int range.
inline int floor_int(float v) {
    const int i = static_cast<int>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}

// Bilinear weights in 1/256ths of the four texels round (s, t); texel centres sit at
// half-integer coordinates.
struct Footprint {
    int ix, iy;
    int w00, w10, w01, w11;
};

[[gnu::always_inline]] inline Footprint footprint(float s, float t) {
    const float fs = s - 0.5f, ft = t - 0.5f;
    const int ix = floor_int(fs), iy = floor_int(ft);
    const int ax = static_cast<int>((fs - ix) * 256 + 0.5f), ay = static_cast<int>((ft - iy) * 256 + 0.5f);
    return {ix, iy, (256 - ax) * (256 - ay), ax * (256 - ay), (256 - ax) * ay, ax * ay};
}

// Texture coordinates scaled to texels; out of int range (or not numbers) they sample the
// first texel.
[[gnu::always_inline]] inline void texel_coords(const Pipeline& p, float tu, float tv, float* s, float* t) {
    *s = tu * p.tex_w;
    *t = tv * p.tex_h;
    if (!(std::fabs(*s) < 1e8f)) *s = 0.5f;
    if (!(std::fabs(*t) < 1e8f)) *t = 0.5f;
}

// Packed R, G, B, A bytes spread to two lanes of 32 bits each: (R, B) and (G, A). A weighted sum
// of four texels with weights totalling 65536 stays below 2^24 in each lane, so two channels
// are mixed per multiplication.
[[gnu::always_inline]] inline uint64_t lanes_rb(uint32_t c) { return (c & 0xFF) | uint64_t{(c >> 16) & 0xFF} << 32; }
[[gnu::always_inline]] inline uint64_t lanes_ga(uint32_t c) { return ((c >> 8) & 0xFF) | uint64_t{c >> 24} << 32; }

// The four texels round a footprint (00, 10, 01, 11), spread to lanes. Magnified rows meet the
// same four again and again.
struct TexelQuad {
    int ix = INT_MIN, iy = INT_MIN;
    uint64_t rb[4] = {}, ga[4] = {};
    uint32_t packed[4] = {};  // the same texels as R, G, B, A bytes (the SIMD rows read these)
};

[[gnu::always_inline]] inline void load_quad(const Pipeline& p, int ix, int iy, TexelQuad* q) {
    const uint8_t* r0 = p.tex_pixels + static_cast<size_t>(wrap(iy, p.tex_h, p.wrap_h)) * p.tex_pitch;
    const uint8_t* r1 = p.tex_pixels + static_cast<size_t>(wrap(iy + 1, p.tex_h, p.wrap_h)) * p.tex_pitch;
    const int x0 = 2 * wrap(ix, p.tex_w, p.wrap_w), x1 = 2 * wrap(ix + 1, p.tex_w, p.wrap_w);
    auto fetch = [&](const uint8_t* row, int x) -> uint32_t {
        const uint32_t raw = static_cast<uint32_t>(row[x] | row[x + 1] << 8);
        if (p.has_key && raw >= p.key_low && raw <= p.key_high) return 0;
        return p.texture_table[raw];
    };
    const uint32_t c[4] = {fetch(r0, x0), fetch(r0, x1), fetch(r1, x0), fetch(r1, x1)};
    for (int i = 0; i < 4; ++i) {
        q->rb[i] = lanes_rb(c[i]);
        q->ga[i] = lanes_ga(c[i]);
        q->packed[i] = c[i];
    }
    // Texels read from the target itself may change under the writes: never kept then.
    q->ix = p.reuse_texels ? ix : INT_MIN;
    q->iy = iy;
}

// The usual case, 16-bit textures, on packed texels.
[[gnu::always_inline]] inline Rgba sample_packed(const Pipeline& p, float tu, float tv, TexelQuad* q) {
    float s, t;
    texel_coords(p, tu, tv, &s, &t);
    const Footprint f = footprint(s, t);
    if (f.ix != q->ix || f.iy != q->iy) load_quad(p, f.ix, f.iy, q);
    const uint64_t w00 = static_cast<uint64_t>(f.w00), w10 = static_cast<uint64_t>(f.w10);
    const uint64_t w01 = static_cast<uint64_t>(f.w01), w11 = static_cast<uint64_t>(f.w11);
    constexpr uint64_t round = uint64_t{32768} | uint64_t{32768} << 32;
    const uint64_t rb = (q->rb[0] * w00 + q->rb[1] * w10 + q->rb[2] * w01 + q->rb[3] * w11 + round) >> 16;
    const uint64_t ga = (q->ga[0] * w00 + q->ga[1] * w10 + q->ga[2] * w01 + q->ga[3] * w11 + round) >> 16;
    return {static_cast<int>(rb & 0xFF), static_cast<int>(ga & 0xFF), static_cast<int>((rb >> 32) & 0xFF),
            static_cast<int>((ga >> 32) & 0xFF)};
}

inline Rgba sample(const Pipeline& p, float tu, float tv) {
    if (!p.textured) return {255, 255, 255, 255};
    float s, t;
    texel_coords(p, tu, tv, &s, &t);
    if (!p.bilinear) return texel_at(p, floor_int(s), floor_int(t));
    if (p.texture_table) {
        TexelQuad q;
        return sample_packed(p, tu, tv, &q);
    }
    const Footprint f = footprint(s, t);
    const Rgba c00 = texel_at(p, f.ix, f.iy), c10 = texel_at(p, f.ix + 1, f.iy);
    const Rgba c01 = texel_at(p, f.ix, f.iy + 1), c11 = texel_at(p, f.ix + 1, f.iy + 1);
    auto mix = [&](int a, int b, int c, int d) { return (a * f.w00 + b * f.w10 + c * f.w01 + d * f.w11 + 32768) >> 16; };
    return {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g),
            mix(c00.b, c10.b, c01.b, c11.b), mix(c00.a, c10.a, c01.a, c11.a)};
}

// Channels and factors are 0..255: unsigned division is the same and cheaper.
[[gnu::always_inline]] inline int div255(int v) { return static_cast<int>((static_cast<uint32_t>(v) + 127) / 255); }
[[gnu::always_inline]] inline int mul255(int a, int b) { return div255(a * b); }

int stage_arg(uint8_t arg, int texel, int diffuse) { return arg == TEXARG_TEXTURE ? texel : diffuse; }

inline int factor(int f, int src_channel, int src_alpha) {
    switch (f) {
        case BLEND_ZERO: return 0;
        case BLEND_SRC_COLOR: return src_channel;
        case BLEND_INV_SRC_COLOR: return 255 - src_channel;
        case BLEND_SRC_ALPHA: return src_alpha;
        case BLEND_INV_SRC_ALPHA: return 255 - src_alpha;
        default: return 255;  // BLEND_ONE
    }
}

// Texturing and the alpha test: false when the pixel is left out.
template <StageKind S>
[[gnu::always_inline]] inline bool stage_colour(const Pipeline& p, Rgba* c, float tu, float tv, TexelQuad* quad) {
    if constexpr (S == StageKind::DIFFUSE) {
        (void)tu;
        (void)tv;
        (void)quad;
    } else if constexpr (S == StageKind::MODULATE_PACKED) {
        const Rgba t = sample_packed(p, tu, tv, quad);
        *c = {mul255(t.r, c->r), mul255(t.g, c->g), mul255(t.b, c->b), mul255(t.a, c->a)};
    } else {
        const Rgba diffuse = *c;
        const Rgba t = sample(p, tu, tv);
        if (p.colour_op == TEXOP_MODULATE) {
            c->r = mul255(t.r, diffuse.r);
            c->g = mul255(t.g, diffuse.g);
            c->b = mul255(t.b, diffuse.b);
        } else {
            c->r = stage_arg(p.colour_arg1, t.r, diffuse.r);
            c->g = stage_arg(p.colour_arg1, t.g, diffuse.g);
            c->b = stage_arg(p.colour_arg1, t.b, diffuse.b);
        }
        if (p.alpha_op == TEXOP_MODULATE) c->a = mul255(t.a, diffuse.a);
        else if (p.alpha_op == TEXOP_SELECT_ARG1) c->a = stage_arg(p.alpha_arg1, t.a, diffuse.a);
    }
    return !p.alpha_test || c->a > p.alpha_ref;
}

// Blending and the write of one pixel at `at`.
template <BlendKind B>
[[gnu::always_inline]] inline void write_pixel(const Pipeline& p, uint8_t* at, Rgba c) {
    const Format& f = p.target_format;
    // Opaque source-alpha blending leaves the front as it is, exactly.
    if (B == BlendKind::GENERIC || (B == BlendKind::SRC_ALPHA && c.a != 255)) {
        const uint32_t raw = p.xrgb32 ? [&] {
            uint32_t v;
            std::memcpy(&v, at, 4);
            return v;
        }()
                                      : read_raw(at, f.bytes);
        const int back[3] = {p.xrgb32 ? static_cast<int>((raw >> 16) & 255) : expand(raw, f.r),
                             p.xrgb32 ? static_cast<int>((raw >> 8) & 255) : expand(raw, f.g),
                             p.xrgb32 ? static_cast<int>(raw & 255) : expand(raw, f.b)};
        int* front[3] = {&c.r, &c.g, &c.b};
        for (int i = 0; i < 3; ++i) {
            const int s = *front[i];
            const int v = B == BlendKind::SRC_ALPHA
                              ? s * c.a + back[i] * (255 - c.a)
                              : s * factor(p.src_factor, s, c.a) + back[i] * factor(p.dest_factor, s, c.a);
            *front[i] = std::min(255, div255(v));
        }
    }
    if (p.xrgb32) {
        const uint32_t out = static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b) | p.alpha_bits;
        std::memcpy(at, &out, 4);
        return;
    }
    uint32_t out = narrow(c.r, f.r) | narrow(c.g, f.g) | narrow(c.b, f.b);
    if (f.a.bits) out |= narrow(255, f.a);
    write_raw(at, f.bytes, out);
}

[[gnu::always_inline]] inline uint8_t* pixel_address(const Pipeline& p, int x, int y) {
    return p.target_pixels + static_cast<size_t>(y) * p.target_pitch + x * p.target_format.bytes;
}

// One pixel of a point or a line, through the general paths.
void shade_pixel(const Pipeline& p, int x, int y, Rgba c, float tu, float tv) {
    if (x < p.clip_x0 || y < p.clip_y0 || x >= p.clip_x1 || y >= p.clip_y1) return;
    if (p.stage == StageKind::DIFFUSE) {
        if (!stage_colour<StageKind::DIFFUSE>(p, &c, tu, tv, nullptr)) return;
    } else if (!stage_colour<StageKind::GENERIC>(p, &c, tu, tv, nullptr)) {
        return;
    }
    write_pixel<BlendKind::GENERIC>(p, pixel_address(p, x, y), c);
}

// Sub-pixel precision of triangle set-up: 8 fraction bits.
constexpr int k_sub = 256;

// Attributes stepped along a triangle's rows: r, g, b, a, then tu, tv and the weight (times rhw
// when perspective-correct).
constexpr int k_attrs = 7;

struct Span {
    int x, y, count;
    bool flat, affine;
    Rgba flat_colour;
};

#if defined(__x86_64__)
// The SIMD rows: eight pixels at a time with the scalar rows' arithmetic, operation for
// operation (the same float sums in the same order, no contraction), so the pixels are equal.
// Texels are fetched by the scalar quad loader; what is done per pixel with them is vector.

bool s_has_avx2 = __builtin_cpu_supports("avx2");

// Eight pixels at `at` (whole ones) as lanes.
template <int Bytes>
TARN_AVX2 inline __m256i simd_load_pixels(const uint8_t* at) {
    if constexpr (Bytes == 4) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    } else if constexpr (Bytes == 2) {
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    } else {
        alignas(32) uint32_t lane[8];
        for (int k = 0; k < 8; ++k) lane[k] = read_raw(at + 3 * k, 3);
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(lane));
    }
}

template <int Bytes>
TARN_AVX2 inline void simd_store_pixels(uint8_t* at, __m256i v) {
    if constexpr (Bytes == 4) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
    } else if constexpr (Bytes == 2) {
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(packed));
    } else {
        alignas(32) uint32_t lane[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lane), v);
        for (int k = 0; k < 8; ++k) write_raw(at + 3 * k, 3, lane[k]);
    }
}

// One channel of the lanes widened to 8 bits as expand() does it (the top bits repeated).
TARN_AVX2 inline __m256i simd_expand(__m256i raw, int shift, int bits) {
    const __m256i v = _mm256_and_si256(_mm256_srl_epi32(raw, _mm_cvtsi32_si128(shift)), _mm256_set1_epi32((1 << bits) - 1));
    if (bits == 8) return v;
    __m256i out = _mm256_sll_epi32(v, _mm_cvtsi32_si128(8 - bits));
    for (int have = bits; have < 8; have += bits) out = _mm256_or_si256(out, _mm256_srl_epi32(out, _mm_cvtsi32_si128(bits)));
    return _mm256_and_si256(out, _mm256_set1_epi32(255));
}

// 8-bit channels back to the target's pixels, as narrow() does it.
TARN_AVX2 inline __m256i simd_narrow(const SimdTarget& t, const __m256i* rgb) {
    __m256i out = _mm256_set1_epi32(static_cast<int>(t.alpha));
    for (int i = 0; i < 3; ++i)
        out = _mm256_or_si256(out, _mm256_sll_epi32(_mm256_srl_epi32(rgb[i], _mm_cvtsi32_si128(8 - t.bits[i])),
                                                    _mm_cvtsi32_si128(t.shift[i])));
    return out;
}

// Eight pixels of a row from `at`, of which the first `left` are the row's: the rest of a short
// last eight is staged in `spare` and only the row's pixels are copied back.
template <int Bytes>
struct SimdRowPart {
    uint8_t* at;
    int left;
    alignas(32) uint8_t spare[32];  // filled only for a short last eight

    SimdRowPart(uint8_t* row_at, int pixels_left) : at(row_at), left(pixels_left) {}

    TARN_AVX2 __m256i load() {
        if (left >= 8) return simd_load_pixels<Bytes>(at);
        std::memset(spare, 0, sizeof spare);
        std::memcpy(spare, at, static_cast<size_t>(left) * Bytes);
        return simd_load_pixels<Bytes>(spare);
    }
    TARN_AVX2 void store(__m256i v) {
        if (left >= 8) {
            simd_store_pixels<Bytes>(at, v);
            return;
        }
        simd_store_pixels<Bytes>(spare, v);
        std::memcpy(at, spare, static_cast<size_t>(left) * Bytes);
    }
};

// The attributes (k_attrs of them) of a row's first eight pixels, one vector an attribute: each
// pixel's are the one before's plus the step, summed one by one as the scalar rows sum them
// (the attributes side by side in a vector, then turned round).
TARN_AVX2 inline void simd_first_eight(const float* value, const float* step, __m256* v) {
    static_assert(k_attrs <= 8);
    const __m256i used = _mm256_cmpgt_epi32(_mm256_set1_epi32(k_attrs), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256 s = _mm256_maskload_ps(step, used);
    __m256 r[8];
    r[0] = _mm256_maskload_ps(value, used);
    for (int k = 1; k < 8; ++k) r[k] = _mm256_add_ps(r[k - 1], s);
    __m256 t[8], u[8];
    for (int k = 0; k < 8; k += 2) {
        t[k] = _mm256_unpacklo_ps(r[k], r[k + 1]);
        t[k + 1] = _mm256_unpackhi_ps(r[k], r[k + 1]);
    }
    for (int k = 0; k < 8; k += 4) {
        u[k] = _mm256_shuffle_ps(t[k], t[k + 2], 0x44);
        u[k + 1] = _mm256_shuffle_ps(t[k], t[k + 2], 0xEE);
        u[k + 2] = _mm256_shuffle_ps(t[k + 1], t[k + 3], 0x44);
        u[k + 3] = _mm256_shuffle_ps(t[k + 1], t[k + 3], 0xEE);
    }
    for (int n = 0; n < 4; ++n) {
        v[n] = _mm256_permute2f128_ps(u[n], u[n + 4], 0x20);
        v[n + 4] = _mm256_permute2f128_ps(u[n], u[n + 4], 0x31);
    }
}

// The textured Gouraud row on a 16-bit texture: the hottest loop. Perspective rows divide by
// the stepped weight per lane, as the scalar rows do per pixel.
template <BlendKind B, bool Flat, bool Perspective, int Bytes>
TARN_AVX2 int packed_rows_avx2(const Pipeline& p, uint8_t* at, int count, Rgba flat, float* value, const float* step) {
    constexpr int attrs = Perspective ? 7 : 6;
    __m256 v[8], st[7];
    simd_first_eight(value, step, v);
#pragma GCC unroll 8
    for (int n = 0; n < attrs; ++n) st[n] = _mm256_set1_ps(step[n]);
    const __m256 half = _mm256_set1_ps(0.5f), k256 = _mm256_set1_ps(256.0f), big = _mm256_set1_ps(1e8f);
    const __m256 one_f = _mm256_set1_ps(1.0f);
    const __m256 abs_mask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 tex_w = _mm256_set1_ps(static_cast<float>(p.tex_w)), tex_h = _mm256_set1_ps(static_cast<float>(p.tex_h));
    const __m256i c255 = _mm256_set1_epi32(255), c256 = _mm256_set1_epi32(256);
    const __m256i round16 = _mm256_set1_epi32(32768), byte = _mm256_set1_epi32(255);
    const __m256i ref = _mm256_set1_epi32(p.alpha_ref);
    const SimdTarget target = p.simd;
    TexelQuad quad;
    const __m256i lane_index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Kept in registers: the pixel writes could alias the pipeline as far as the compiler knows.
    const uint8_t* const tex_pixels = p.tex_pixels;
    const uint32_t* const table = p.texture_table;
    const bool alpha_test = p.alpha_test;
    const bool direct_fetch = p.wrap_w >= 0 && p.wrap_h >= 0 && p.tex_pitch % 2 == 0;
    const __m256i wrap_w = _mm256_set1_epi32(p.wrap_w), wrap_h = _mm256_set1_epi32(p.wrap_h);
    const __m256i row_texels = _mm256_set1_epi32(p.tex_pitch / 2), one = _mm256_set1_epi32(1);
    // raw - key_low <= key_span (unsigned) is key_low <= raw <= key_high; without a key it never holds.
    uint32_t key_low = 0x10000, key_span = 0;
    if (p.has_key && p.key_low <= p.key_high) {
        key_low = p.key_low;
        key_span = p.key_high - p.key_low;
    }
    int i = 0;
    for (; i < count; i += 8, at += 8 * Bytes) {
        // The last eight may be fewer: the lanes past the row are worked out but not written.
        const __m256i in_row = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lane_index);
        __m256i col[4];
        if constexpr (Flat) {
            col[0] = _mm256_set1_epi32(flat.r);
            col[1] = _mm256_set1_epi32(flat.g);
            col[2] = _mm256_set1_epi32(flat.b);
            col[3] = _mm256_set1_epi32(flat.a);
        } else {
            for (int n = 0; n < 4; ++n)
                col[n] = simd_clamp255(_mm256_cvttps_epi32(_mm256_add_ps(v[n], half)));
        }
        __m256 tu = v[4], tv = v[5];
        if constexpr (Perspective) {
            const __m256 q = _mm256_div_ps(one_f, v[6]);
            tu = _mm256_mul_ps(tu, q);
            tv = _mm256_mul_ps(tv, q);
        }
        // The next eight's attributes now: their chain of sums overlaps this eight's work.
        if (i + 8 < count) {
#pragma GCC unroll 8
            for (int n = Flat ? 4 : 0; n < attrs; ++n)
#pragma GCC unroll 8
                for (int k = 0; k < 8; ++k) v[n] = _mm256_add_ps(v[n], st[n]);
        }
        __m256 s = _mm256_mul_ps(tu, tex_w), t = _mm256_mul_ps(tv, tex_h);
        s = _mm256_blendv_ps(half, s, _mm256_cmp_ps(_mm256_and_ps(s, abs_mask), big, _CMP_LT_OQ));
        t = _mm256_blendv_ps(half, t, _mm256_cmp_ps(_mm256_and_ps(t, abs_mask), big, _CMP_LT_OQ));
        const __m256 fs = _mm256_sub_ps(s, half), ft = _mm256_sub_ps(t, half);
        const __m256i ix = simd_floor(fs), iy = simd_floor(ft);
        const __m256i ax = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(fs, _mm256_cvtepi32_ps(ix)), k256), half));
        const __m256i ay = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(ft, _mm256_cvtepi32_ps(iy)), k256), half));
        const __m256i nx = _mm256_sub_epi32(c256, ax), ny = _mm256_sub_epi32(c256, ay);
        const __m256i w00 = _mm256_mullo_epi32(nx, ny), w10 = _mm256_mullo_epi32(ax, ny);
        const __m256i w01 = _mm256_mullo_epi32(nx, ay), w11 = _mm256_mullo_epi32(ax, ay);
        alignas(32) uint32_t texel[4][8];
        if (direct_fetch) {
            // Power-of-two sizes wrap by masking: the four texels' indices are worked out
            // for all eight lanes at once, then each is read and expanded through the table.
            const __m256i x0 = _mm256_and_si256(ix, wrap_w), x1 = _mm256_and_si256(_mm256_add_epi32(ix, one), wrap_w);
            const __m256i y0 = _mm256_mullo_epi32(_mm256_and_si256(iy, wrap_h), row_texels);
            const __m256i y1 = _mm256_mullo_epi32(_mm256_and_si256(_mm256_add_epi32(iy, one), wrap_h), row_texels);
            alignas(32) uint32_t offset[4][8];  // in bytes
            _mm256_store_si256(reinterpret_cast<__m256i*>(offset[0]), _mm256_slli_epi32(_mm256_add_epi32(y0, x0), 1));
            _mm256_store_si256(reinterpret_cast<__m256i*>(offset[1]), _mm256_slli_epi32(_mm256_add_epi32(y0, x1), 1));
            _mm256_store_si256(reinterpret_cast<__m256i*>(offset[2]), _mm256_slli_epi32(_mm256_add_epi32(y1, x0), 1));
            _mm256_store_si256(reinterpret_cast<__m256i*>(offset[3]), _mm256_slli_epi32(_mm256_add_epi32(y1, x1), 1));
            for (int c = 0; c < 4; ++c)
                for (int k = 0; k < 8; ++k) {
                    uint16_t raw;  // little-endian, as the scalar rows read it
                    std::memcpy(&raw, tex_pixels + offset[c][k], 2);
                    const uint32_t colour = table[raw];
                    texel[c][k] = uint32_t{raw} - key_low <= key_span ? 0 : colour;  // keyed texels are 0
                }
        } else {
            alignas(32) int xs[8], ys[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(xs), ix);
            _mm256_store_si256(reinterpret_cast<__m256i*>(ys), iy);
            for (int k = 0; k < 8; ++k) {
                if (xs[k] != quad.ix || ys[k] != quad.iy) load_quad(p, xs[k], ys[k], &quad);
                for (int c = 0; c < 4; ++c) texel[c][k] = quad.packed[c];
            }
        }
        __m256i q[4];
        for (int c = 0; c < 4; ++c) q[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(texel[c]));
        __m256i out[4];
        for (int ch = 0; ch < 4; ++ch) {
            const __m128i shift = _mm_cvtsi32_si128(8 * ch);
            __m256i part[4];
            for (int c = 0; c < 4; ++c) part[c] = _mm256_and_si256(_mm256_srl_epi32(q[c], shift), byte);
            __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(part[0], w00), _mm256_mullo_epi32(part[1], w10));
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(part[2], w01));
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(part[3], w11));
            const __m256i tex = _mm256_srli_epi32(_mm256_add_epi32(sum, round16), 16);
            out[ch] = simd_div255(_mm256_mullo_epi32(tex, col[ch]));  // R, G, B, A
        }
        __m256i keep = alpha_test ? _mm256_cmpgt_epi32(out[3], ref) : _mm256_set1_epi32(-1);
        keep = _mm256_and_si256(keep, in_row);
        SimdRowPart<Bytes> row(at, count - i);
        const __m256i back = row.load();
        if constexpr (B == BlendKind::SRC_ALPHA) {
            // Opaque pixels come out unchanged: (s x 255 + 127) / 255 = s.
            const __m256i a = out[3], na = _mm256_sub_epi32(c255, a);
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = simd_mix(out[ch], simd_expand(back, target.shift[ch], target.bits[ch]), a, na);
        }
        // The pixels left out are written back as they were (the row is this thread's alone).
        row.store(_mm256_blendv_epi8(back, simd_narrow(target, out), keep));
    }
    return count;
}

// A one-colour row blended with constant shares.
template <int Bytes>
TARN_AVX2 int fill_rows_avx2(const Pipeline& p, uint8_t* at, int count, const int* front, const int* back_factor) {
    const SimdTarget target = p.simd;
    const __m256i c255 = _mm256_set1_epi32(255);
    const __m256i f[3] = {_mm256_set1_epi32(front[0]), _mm256_set1_epi32(front[1]), _mm256_set1_epi32(front[2])};
    const __m256i bf[3] = {_mm256_set1_epi32(back_factor[0]), _mm256_set1_epi32(back_factor[1]),
                           _mm256_set1_epi32(back_factor[2])};
    for (int i = 0; i < count; i += 8, at += 8 * Bytes) {
        SimdRowPart<Bytes> row(at, count - i);
        const __m256i back = row.load();
        __m256i ch[3];
        for (int c = 0; c < 3; ++c) {
            const __m256i bk = simd_expand(back, target.shift[c], target.bits[c]);
            ch[c] = _mm256_min_epi32(c255, simd_div255(_mm256_add_epi32(f[c], _mm256_mullo_epi32(bk, bf[c]))));
        }
        row.store(simd_narrow(target, ch));
    }
    return count;
}

// Whether the SIMD rows can write this target.
inline bool simd_writes(const Pipeline& p) { return s_simd_rows && s_has_avx2 && p.simd.usable; }
#endif

// A row of one colour that needs no texel: the colour's share of each channel and the back's
// factor are the same for every pixel.
template <BlendKind B>
void fill_span(const Pipeline& p, uint8_t* at, int count, Rgba c) {
    const int bytes = p.target_format.bytes;
    if (p.alpha_test && !(c.a > p.alpha_ref)) return;
    const bool opaque = B == BlendKind::WRITE || (B == BlendKind::SRC_ALPHA && c.a == 255);
    if (opaque) {
        uint8_t one[4];
        write_pixel<BlendKind::WRITE>(p, one, c);
        for (int i = 0; i < count; ++i, at += bytes) std::memcpy(at, one, static_cast<size_t>(bytes));
        return;
    }
    const int s[3] = {c.r, c.g, c.b};
    int front[3], back_factor[3];
    for (int i = 0; i < 3; ++i) {
        front[i] = s[i] * factor(p.src_factor, s[i], c.a);
        back_factor[i] = factor(p.dest_factor, s[i], c.a);
    }
    const Format& f = p.target_format;
#if defined(__x86_64__)
    if (simd_writes(p)) {
        const int done = bytes == 4   ? fill_rows_avx2<4>(p, at, count, front, back_factor)
                         : bytes == 2 ? fill_rows_avx2<2>(p, at, count, front, back_factor)
                                      : fill_rows_avx2<3>(p, at, count, front, back_factor);
        at += done * bytes;
        count -= done;
    }
#endif
    for (int i = 0; i < count; ++i, at += bytes) {
        const uint32_t raw = read_raw(at, bytes);
        const int back[3] = {p.xrgb32 ? static_cast<int>((raw >> 16) & 255) : expand(raw, f.r),
                             p.xrgb32 ? static_cast<int>((raw >> 8) & 255) : expand(raw, f.g),
                             p.xrgb32 ? static_cast<int>(raw & 255) : expand(raw, f.b)};
        Rgba out = c;
        out.r = std::min(255, div255(front[0] + back[0] * back_factor[0]));
        out.g = std::min(255, div255(front[1] + back[1] * back_factor[1]));
        out.b = std::min(255, div255(front[2] + back[2] * back_factor[2]));
        write_pixel<BlendKind::WRITE>(p, at, out);
    }
}

#if defined(__x86_64__)
template <BlendKind B, bool Flat, bool Perspective>
void packed_rows_in(const Pipeline& p, const Span& span, float* value, const float* step) {
    uint8_t* at = pixel_address(p, span.x, span.y);
    switch (p.target_format.bytes) {
        case 4: packed_rows_avx2<B, Flat, Perspective, 4>(p, at, span.count, span.flat_colour, value, step); break;
        case 2: packed_rows_avx2<B, Flat, Perspective, 2>(p, at, span.count, span.flat_colour, value, step); break;
        default: packed_rows_avx2<B, Flat, Perspective, 3>(p, at, span.count, span.flat_colour, value, step); break;
    }
}

template <BlendKind B>
void packed_rows_for(const Pipeline& p, const Span& span, float* value, const float* step) {
    if (span.flat && span.affine) packed_rows_in<B, true, false>(p, span, value, step);
    else if (span.flat) packed_rows_in<B, true, true>(p, span, value, step);
    else if (span.affine) packed_rows_in<B, false, false>(p, span, value, step);
    else packed_rows_in<B, false, true>(p, span, value, step);
}
#endif

// The pixels of a row; only the attributes the pixel uses are stepped.
template <StageKind S, BlendKind B, bool Flat, bool Affine>
void run_span(const Pipeline& p, uint8_t* at, int count, Rgba flat_colour, float* value, const float* step) {
    const int bytes = p.target_format.bytes;
    auto channel = [](float c) { return std::clamp(static_cast<int>(c + 0.5f), 0, 255); };
    TexelQuad quad;
    for (int i = 0; i < count; ++i, at += bytes) {
        Rgba c = Flat ? flat_colour
                      : Rgba{channel(value[0]), channel(value[1]), channel(value[2]), channel(value[3])};
        float tu = value[4], tv = value[5];
        if (!Affine) {
            const float q = 1.0f / value[6];
            tu *= q;
            tv *= q;
        }
        if (stage_colour<S>(p, &c, tu, tv, &quad)) write_pixel<B>(p, at, c);
        if (!Flat)
            for (int n = 0; n < 4; ++n) value[n] += step[n];
        if (S != StageKind::DIFFUSE)
            for (int n = 4; n < (Affine ? 6 : 7); ++n) value[n] += step[n];
    }
}

// One row of a triangle, inside the clip rectangle. `value` holds the attributes at its first
// pixel and is stepped by `step` per pixel.
template <StageKind S, BlendKind B>
void shade_span(const Pipeline& pipeline, const Span& span, float* value_in, const float* step_in) {
    float value[k_attrs], step[k_attrs];
    std::memcpy(value, value_in, sizeof value);
    std::memcpy(step, step_in, sizeof step);
#if defined(__x86_64__)
    // The SIMD rows take whole rows and keep what they read of the pipeline in registers.
    // Texels read from the target would change under the writes of the same eight.
    if constexpr (S == StageKind::MODULATE_PACKED && (B == BlendKind::WRITE || B == BlendKind::SRC_ALPHA)) {
        if (pipeline.reuse_texels && simd_writes(pipeline)) {
            packed_rows_for<B>(pipeline, span, value, step);
            return;
        }
    }
#endif
    const Pipeline p = pipeline;  // a copy the pixel writes cannot touch
    uint8_t* at = pixel_address(p, span.x, span.y);
    const Rgba c = span.flat_colour;
    if (S == StageKind::DIFFUSE && span.flat) fill_span<B>(p, at, span.count, c);
    else if (S == StageKind::DIFFUSE) run_span<S, B, false, true>(p, at, span.count, c, value, step);
    else if (span.flat && span.affine) run_span<S, B, true, true>(p, at, span.count, c, value, step);
    else if (span.flat) run_span<S, B, true, false>(p, at, span.count, c, value, step);
    else if (span.affine) run_span<S, B, false, true>(p, at, span.count, c, value, step);
    else {
        run_span<S, B, false, false>(p, at, span.count, c, value, step);
    }
}

using SpanFn = void (*)(const Pipeline&, const Span&, float*, const float*);

template <StageKind S>
SpanFn span_for_blend(BlendKind b) {
    switch (b) {
        case BlendKind::WRITE: return shade_span<S, BlendKind::WRITE>;
        case BlendKind::SRC_ALPHA: return shade_span<S, BlendKind::SRC_ALPHA>;
        default: return shade_span<S, BlendKind::GENERIC>;
    }
}

SpanFn span_for(const Pipeline& p) {
    switch (p.stage) {
        case StageKind::DIFFUSE: return span_for_blend<StageKind::DIFFUSE>(p.blend_kind);
        case StageKind::MODULATE_PACKED: return span_for_blend<StageKind::MODULATE_PACKED>(p.blend_kind);
        default: return span_for_blend<StageKind::GENERIC>(p.blend_kind);
    }
}

Rgba unpack_argb(uint32_t c) {
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
            static_cast<int>(c & 0xFF), static_cast<int>(c >> 24)};
}

// n / d for n >= 0 and d > 0, exactly as the integer division gives it: a double estimate
// corrected by integer steps (a 64-bit division costs several times as much, once per edge and row).
inline int64_t quotient(int64_t n, int64_t d) {
    int64_t q = static_cast<int64_t>(static_cast<double>(n) / static_cast<double>(d));
    while (q > 0 && q * d > n) --q;
    while ((q + 1) * d <= n) ++q;
    return q;
}

inline int64_t to_fixed(float v) { return static_cast<int64_t>(std::floor(v * k_sub + 0.5f)); }

void draw_triangle(const Pipeline& p, const RenderVertex& a0, const RenderVertex& b0,
                   const RenderVertex& c0, bool flat) {
    const RenderVertex* v[3] = {&a0, &b0, &c0};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(v[i]->sx) || !std::isfinite(v[i]->sy)) return;
        // Far off-screen vertices would overflow the edge arithmetic.
        if (std::fabs(v[i]->sx) > 1e6f || std::fabs(v[i]->sy) > 1e6f) return;
        X[i] = to_fixed(v[i]->sx);
        Y[i] = to_fixed(v[i]->sy);
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return;
    int order[3] = {0, 1, 2};
    if (area < 0) {
        std::swap(order[1], order[2]);
        area = -area;
    }
    // Edge k runs from vertex order[k] to order[(k + 1) % 3]; its value at a point is the
    // weight of the vertex opposite it.
    int64_t ex[3], ey[3], e0[3], bias[3];
    const int64_t px0 = static_cast<int64_t>(std::max(
        p.clip_x0, static_cast<int>(std::ceil(static_cast<double>(std::min({X[0], X[1], X[2]})) / k_sub))));
    const int64_t py0 = static_cast<int64_t>(std::max(
        p.clip_y0, static_cast<int>(std::ceil(static_cast<double>(std::min({Y[0], Y[1], Y[2]})) / k_sub))));
    const int px1 = std::min(p.clip_x1 - 1, static_cast<int>(std::floor(static_cast<double>(std::max({X[0], X[1], X[2]})) / k_sub)));
    const int py1 = std::min(p.clip_y1 - 1, static_cast<int>(std::floor(static_cast<double>(std::max({Y[0], Y[1], Y[2]})) / k_sub)));
    if (px0 > px1 || py0 > py1) return;
    for (int k = 0; k < 3; ++k) {
        const int a = order[k], b = order[(k + 1) % 3];
        const int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
        // E(p) = dx * (py - ay) - dy * (px - ax)
        ex[k] = -dy * k_sub;
        ey[k] = dx * k_sub;
        e0[k] = dx * (py0 * k_sub - Y[a]) - dy * (px0 * k_sub - X[a]);
        // Top edges (horizontal, interior below) and left edges own their pixels.
        const bool top_left = (dy == 0 && dx > 0) || dy < 0;
        bias[k] = top_left ? 0 : -1;
    }
    // Edge k's value is the weight of the vertex opposite it: edge 1 weighs order[0], edge 2
    // order[1], edge 0 order[2].
    const RenderVertex* V[3] = {v[order[0]], v[order[1]], v[order[2]]};
    const bool affine = !p.perspective || (V[0]->rhw == V[1]->rhw && V[1]->rhw == V[2]->rhw);
    constexpr int N = k_attrs;
    float attr[3][N];
    for (int i = 0; i < 3; ++i) {
        const Rgba c = unpack_argb(flat ? a0.diffuse : V[i]->diffuse);
        const float q = affine ? 1.0f : V[i]->rhw;
        const float row[N] = {float(c.r), float(c.g), float(c.b), float(c.a), V[i]->tu * q, V[i]->tv * q, q};
        std::memcpy(attr[i], row, sizeof row);
    }
    // Edge k's value is the weight of the vertex opposite it: edge 1 weighs V[0], edge 2 V[1],
    // edge 0 V[2].
    const int edge_of[3] = {1, 2, 0};
    const Rgba flat_colour = unpack_argb(a0.diffuse);
    const double inv_area = 1.0 / static_cast<double>(area);
    const SpanFn shade = span_for(p);
    // Only the attributes the rows read: flat rows take no colours, rows without a texel no
    // texture coordinates, affine rows no weight.
    const int first_attr = flat ? 4 : 0;
    const int end_attr = p.stage == StageKind::DIFFUSE ? 4 : affine ? 6 : 7;
    float step[N] = {};
    for (int n = first_attr; n < end_attr; ++n) {
        double d = 0;
        for (int i = 0; i < 3; ++i) d += attr[i][n] * (ex[edge_of[i]] * inv_area);
        step[n] = static_cast<float>(d);
    }
    for (int64_t py = py0; py <= py1; ++py) {
        int64_t e[3];
        for (int k = 0; k < 3; ++k) e[k] = e0[k] + (py - py0) * ey[k];
        // The run of this row where every edge holds: e + bias + ex * i >= 0 for i = 0..n.
        int64_t lo = 0, hi = px1 - px0;
        for (int k = 0; k < 3 && lo <= hi; ++k) {
            const int64_t c = e[k] + bias[k];
            if (ex[k] > 0) lo = std::max(lo, c >= 0 ? 0 : quotient(-c + ex[k] - 1, ex[k]));
            else if (ex[k] < 0) hi = std::min(hi, c < 0 ? int64_t{-1} : quotient(c, -ex[k]));
            else if (c < 0) hi = -1;
        }
        if (lo > hi) continue;
        float value[N] = {};
        for (int n = first_attr; n < end_attr; ++n) {
            double d = 0;
            for (int i = 0; i < 3; ++i) d += attr[i][n] * (e[edge_of[i]] * inv_area);
            value[n] = static_cast<float>(d + step[n] * static_cast<double>(lo));
        }
        const Span span = {static_cast<int>(px0 + lo), static_cast<int>(py), static_cast<int>(hi - lo + 1),
                           flat, affine, flat_colour};
        shade(p, span, value, step);
    }
}

inline int nearest(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

void draw_segment(const Pipeline& p, const RenderVertex& a, const RenderVertex& b, bool flat) {
    const float dx = b.sx - a.sx, dy = b.sy - a.sy;
    const float len = std::max(std::fabs(dx), std::fabs(dy));
    if (!std::isfinite(len) || len > 1e6f) return;
    const int steps = nearest(len);
    const Rgba ca = unpack_argb(a.diffuse), cb = unpack_argb(b.diffuse);
    for (int i = 0; i < steps; ++i) {  // the last pixel belongs to the next segment
        const float t = static_cast<float>(i) / steps;
        Rgba c = ca;
        if (!flat) {
            auto mix = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5f); };
            c = {mix(ca.r, cb.r), mix(ca.g, cb.g), mix(ca.b, cb.b), mix(ca.a, cb.a)};
        }
        shade_pixel(p, nearest(a.sx + dx * t), nearest(a.sy + dy * t), c,
                    a.tu + (b.tu - a.tu) * t, a.tv + (b.tv - a.tv) * t);
    }
}

}  // namespace

bool plat_device_begin_scene(D3dDevice* d) {
    if (!d || d->in_scene) return false;
    d->in_scene = 1;
    return true;
}

bool plat_device_end_scene(D3dDevice* d) {
    if (!d || !d->in_scene) return false;
    // The OpenGL device's picture stays on the card until something reads it.
    if (d->gl) plat_gl_submit(d);
    else plat_device_flush(d);
    d->in_scene = 0;
    return true;
}

void plat_device_clear(D3dDevice* d, uint32_t argb) {
    if (!d || !d->target) return;
    const Format f = format_of(d->target->format);
    const Rgba c = unpack_argb(argb);
    uint32_t raw = narrow(c.r, f.r) | narrow(c.g, f.g) | narrow(c.b, f.b);
    if (f.a.bits) raw |= narrow(c.a, f.a);
    plat_device_fill(d, raw);
}

void plat_device_fill(D3dDevice* d, uint32_t raw) {
    if (!d || !d->target) return;
    if (d->gl) {
        plat_gl_fill(d, raw);
        return;
    }
    plat_device_flush(d);
    plat_surface_fill(d->target, nullptr, raw);
}

void plat_device_set_texture(D3dDevice* d, const Surface* texture) {
    if (d) d->texture = texture;
}

void plat_device_set_render_state(D3dDevice* d, RenderState state, uint32_t value) {
    if (!d) return;
    const uint8_t v = static_cast<uint8_t>(value);
    switch (state) {
        case RS_ALPHA_BLEND: d->alpha_blend = v; break;
        case RS_SRC_BLEND: d->src_blend = v; break;
        case RS_DEST_BLEND: d->dest_blend = v; break;
        case RS_SHADE_MODE: d->shade_mode = v; break;
        case RS_ALPHA_TEST: d->alpha_test = v; break;
        case RS_ALPHA_REF: d->alpha_ref = v; break;
        case RS_ALPHA_FUNC: d->alpha_func = v; break;
        case RS_PERSPECTIVE: d->perspective = v; break;
        case RS_SPECULAR: d->specular = v; break;
        case RS_CULL: d->cull = v; break;
        case RS_FOG: d->fog = v; break;
    }
}

void plat_device_set_stage_state(D3dDevice* d, int stage, StageState state, uint32_t value) {
    if (!d || stage < 0 || stage > 1) return;
    TextureStage& s = d->stages[stage];
    const uint8_t v = static_cast<uint8_t>(value);
    switch (state) {
        case TSS_COLOR_OP: s.colour_op = v; break;
        case TSS_COLOR_ARG1: s.colour_arg1 = v; break;
        case TSS_COLOR_ARG2: s.colour_arg2 = v; break;
        case TSS_ALPHA_OP: s.alpha_op = v; break;
        case TSS_ALPHA_ARG1: s.alpha_arg1 = v; break;
        case TSS_ALPHA_ARG2: s.alpha_arg2 = v; break;
        case TSS_MIN_FILTER: s.min_filter = v; break;
        case TSS_MAG_FILTER: s.mag_filter = v; break;
    }
}

// ---------------------------------------------------------------------------------------------
// Deferred drawing in bands. Calls of a scene are queued with their states and run at the end
// of the scene (or at any earlier point that touches a surface); the target is cut into bands
// of rows and a pool of workers takes bands one by one, running every queued call clipped to
// its band, in order. Each pixel is written by one thread in the order of the calls, so the
// picture is that of the direct path.

namespace {

constexpr int k_band_rows = 16;
// How long a worker looks for the next run, and the calling thread for the last bands, before
// sleeping.
constexpr int k_spin_us = 20;

struct QueuedCall {
    Pipeline pipeline;
    PrimitiveType type;
    bool flat;
    uint32_t first, count;  // vertices in the queue's vertex store
    int y0, y1;             // rows the call can touch, inclusive
};

void run_call(const Pipeline& p, PrimitiveType type, bool flat, const RenderVertex* v, int count) {
    switch (type) {
        case PRIMTYPE_POINT_LIST:
            for (int i = 0; i < count; ++i)
                if (std::isfinite(v[i].sx) && std::isfinite(v[i].sy) && std::fabs(v[i].sx) < 1e6f &&
                    std::fabs(v[i].sy) < 1e6f)
                    shade_pixel(p, nearest(v[i].sx), nearest(v[i].sy), unpack_argb(v[i].diffuse),
                                v[i].tu, v[i].tv);
            break;
        case PRIMTYPE_LINE_STRIP:
            for (int i = 0; i + 1 < count; ++i) draw_segment(p, v[i], v[i + 1], flat);
            break;
        case PRIMTYPE_TRIANGLE_LIST:
            for (int i = 0; i + 2 < count; i += 3) draw_triangle(p, v[i], v[i + 1], v[i + 2], flat);
            break;
        case PRIMTYPE_TRIANGLE_STRIP:
            for (int i = 0; i + 2 < count; ++i) draw_triangle(p, v[i], v[i + 1], v[i + 2], flat);
            break;
    }
}

int s_requested_workers = -1;  // -1: TARN_RENDER_WORKERS, else the cores but one

int default_workers() {
    if (s_requested_workers >= 0) return s_requested_workers;
    if (const char* env = std::getenv("TARN_RENDER_WORKERS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        if (end != env && *end == 0 && n >= 0) return static_cast<int>(std::min(n, 256L));
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? static_cast<int>(cores) - 1 : 0;
}

// Bands are claimed through one word: the run's number (high 32 bits), its band count and the
// next band to take (16 bits each). A band can only be claimed from the current run, so a worker
// that wakes late finds nothing to take, and the calling thread waits only for bands, never for
// a worker to be scheduled.
constexpr uint64_t claim_word(uint64_t run, uint64_t bands, uint64_t next) { return run << 32 | bands << 16 | next; }
constexpr uint32_t claim_run(uint64_t w) { return static_cast<uint32_t>(w >> 32); }
constexpr int claim_bands(uint64_t w) { return static_cast<int>((w >> 16) & 0xFFFF); }
constexpr int claim_next(uint64_t w) { return static_cast<int>(w & 0xFFFF); }

struct BandQueue {
    std::vector<QueuedCall> calls;        // storage kept between frames
    std::vector<RenderVertex> vertices;
    std::vector<std::thread> workers;
    std::mutex lock;
    std::condition_variable wake, finished;
    std::atomic<uint64_t> claim{0};
    std::atomic<int> bands_left{0};  // bands of the current run not finished yet
    std::atomic<bool> quit{false};
    int sleepers = 0;                // workers waiting on `wake` (under `lock`)
    // The current run, written before its claim word is published and kept until every band
    // is finished.
    int rows = 0;
    int band_rows = k_band_rows;
    void (*row_job)(void*, int, int) = nullptr;  // a row job instead of the queue
    void* row_context = nullptr;
    uint32_t runs = 0;

    // The next band of the current run, or -1 when all are taken (`seen` gets the run's number).
    int take_band(uint32_t* seen) {
        uint64_t w = claim.load(std::memory_order_acquire);
        for (;;) {
            *seen = claim_run(w);
            if (claim_next(w) >= claim_bands(w)) return -1;
            if (claim.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel, std::memory_order_acquire))
                return claim_next(w);
        }
    }

    void run_band(int band) {
        const int y0 = band * band_rows, y1 = std::min(rows, y0 + band_rows);
        if (row_job) {
            row_job(row_context, y0, y1);
        } else {
            for (const QueuedCall& c : calls) {
                if (c.y1 < y0 || c.y0 >= y1) continue;
                Pipeline p = c.pipeline;
                p.clip_y0 = std::max(p.clip_y0, y0);
                p.clip_y1 = std::min(p.clip_y1, y1);
                if (p.clip_y0 >= p.clip_y1) continue;
                run_call(p, c.type, c.flat, vertices.data() + c.first, static_cast<int>(c.count));
            }
        }
        if (bands_left.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> l(lock);
            finished.notify_one();
        }
    }

    // Takes bands until none is left; the number of the run it last saw, and whether it took any.
    uint32_t run_bands(bool* took = nullptr) {
        uint32_t seen = 0;
        bool any = false;
        for (int band; (band = take_band(&seen)) >= 0;) {
            run_band(band);
            any = true;
        }
        if (took) *took = any;
        return seen;
    }

    // A worker that has just finished looks for the next run for a short while before it
    // sleeps: the write-back follows the drawing at once, and a wake-up costs more than the wait.
    bool spin_for_run(uint32_t seen) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(k_spin_us);
        for (int i = 1;; ++i) {
            if (claim_run(claim.load(std::memory_order_acquire)) != seen) return true;
#if defined(__x86_64__)
            __builtin_ia32_pause();
#endif
            if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) return false;
        }
    }

    void worker() {
        for (;;) {
            bool took = false;
            const uint32_t seen = run_bands(&took);
            if (quit.load(std::memory_order_acquire)) return;
            // A worker the run had no band for is not needed by runs this small: it sleeps at
            // once rather than spinning beside the few that work.
            if (took && spin_for_run(seen)) continue;
            std::unique_lock<std::mutex> l(lock);
            ++sleepers;
            wake.wait(l, [&] {
                return quit.load(std::memory_order_relaxed) || claim_run(claim.load(std::memory_order_acquire)) != seen;
            });
            --sleepers;
        }
    }

    void start(int count) {
        for (int i = 0; i < count; ++i) workers.emplace_back([this] { worker(); });
    }

    void stop() {
        {
            std::lock_guard<std::mutex> l(lock);
            quit.store(true, std::memory_order_release);
            claim.store(claim_word(++runs, 0, 0), std::memory_order_release);  // ends the spinning too
        }
        wake.notify_all();
        for (std::thread& t : workers) t.join();
        workers.clear();
        quit.store(false, std::memory_order_relaxed);
    }

    // Publishes a run of `total_rows` in bands and takes bands itself until all are finished.
    void dispatch(int total_rows, int rows_per_band) {
        rows = total_rows;
        band_rows = std::max(rows_per_band, (total_rows + 0xFFFE) / 0xFFFF);  // at most 65535 bands
        const int bands = (rows + band_rows - 1) / band_rows;
        if (bands <= 0) return;
        bands_left.store(bands, std::memory_order_relaxed);
        int sleeping;
        {
            std::lock_guard<std::mutex> l(lock);
            claim.store(claim_word(++runs, static_cast<uint64_t>(bands), 0), std::memory_order_release);
            sleeping = sleepers;
        }
        // Only as many workers as there are bands beside the calling thread's are woken.
        if (sleeping >= bands - 1) {
            for (int i = 0; i < bands - 1; ++i) wake.notify_one();
        } else if (sleeping > 0) {
            wake.notify_all();
        }
        run_bands();
        // The others finish their last bands about now: a short look before sleeping.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(k_spin_us);
        for (int i = 1; bands_left.load(std::memory_order_acquire) != 0; ++i) {
            if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) {
                std::unique_lock<std::mutex> l(lock);
                finished.wait(l, [&] { return bands_left.load(std::memory_order_acquire) == 0; });
                break;
            }
#if defined(__x86_64__)
            __builtin_ia32_pause();
#endif
        }
    }

    // Runs every queued call; the calling thread takes bands too.
    void run(int target_rows) {
        if (calls.empty()) return;
        row_job = nullptr;
        dispatch(target_rows, k_band_rows);
        calls.clear();
        vertices.clear();
    }

    void run_rows(int total_rows, int rows_per_band, void (*body)(void*, int, int), void* context) {
        row_job = body;
        row_context = context;
        dispatch(total_rows, rows_per_band);
        row_job = nullptr;
    }
};

// The device whose queue is not empty (one device exists at a time).
D3dDevice* s_pending_device;

void sync_pending(const Surface*, SurfaceAccess) {
    if (s_pending_device) plat_device_flush(s_pending_device);
}

}  // namespace

void plat_set_render_workers(int count) { s_requested_workers = count; }

void plat_set_simd_rows(bool on) { s_simd_rows = on; }

bool plat_simd_rows_available() {
#if defined(__x86_64__)
    return s_has_avx2;
#else
    return false;
#endif
}

void plat_device_open(D3dDevice* d) {
    if (!d || d->bands) return;
    const int workers = default_workers();
    if (workers == 0) return;  // the direct path
    BandQueue* q = new BandQueue;
    q->start(workers);
    d->bands = q;
}

void plat_device_close(D3dDevice* d) {
    if (d && d->gl) plat_gl_device_close(d);
    if (!d || !d->bands) return;
    plat_device_flush(d);
    BandQueue* q = static_cast<BandQueue*>(d->bands);
    q->stop();
    delete q;
    d->bands = nullptr;
}

int plat_device_workers(const D3dDevice* d) {
    return d && d->bands ? static_cast<int>(static_cast<const BandQueue*>(d->bands)->workers.size()) : 0;
}

void plat_device_flush(D3dDevice* d) {
    if (d && d->gl) plat_gl_finish(d);
    if (!d || !d->bands) return;
    BandQueue* q = static_cast<BandQueue*>(d->bands);
    if (q->calls.empty()) return;
    // Nothing below touches a surface through its calls; the hook stays off while it runs.
    g_surface_sync = nullptr;
    s_pending_device = nullptr;
    q->run(d->target ? d->target->height : 0);
}

void plat_device_for_rows(D3dDevice* d, int rows, int rows_per_band, void (*body)(void*, int, int), void* context) {
    if (rows <= 0) return;
    if (!d || !d->bands) {
        body(context, 0, rows);
        return;
    }
    plat_device_flush(d);
    static_cast<BandQueue*>(d->bands)->run_rows(rows, std::max(1, rows_per_band), body, context);
}

bool plat_device_draw(D3dDevice* d, PrimitiveType type, const RenderVertex* v, int count) {
    if (type != PRIMTYPE_POINT_LIST && type != PRIMTYPE_LINE_STRIP && type != PRIMTYPE_TRIANGLE_LIST &&
        type != PRIMTYPE_TRIANGLE_STRIP)
        return false;
    if (d && d->gl) {
        if (!v || count < 1 || !d->in_scene || !d->target) return false;
        ++s_draw_count;
        plat_gl_draw(d, type, v, count);
        return true;
    }
    Pipeline p;
    if (!v || count < 1 || !make_pipeline(d, &p)) return false;
    ++s_draw_count;
    const bool flat = d->shade_mode == SHADE_FLAT;
    BandQueue* q = static_cast<BandQueue*>(d->bands);
    // A draw that samples its own target reads pixels that earlier calls (and its own other
    // rows) write: it runs alone, after everything before it.
    if (!q || !p.reuse_texels) {
        plat_device_flush(d);
        run_call(p, type, flat, v, count);
        return true;
    }
    float lo = v[0].sy, hi = v[0].sy;
    for (int i = 1; i < count; ++i) {
        lo = std::min(lo, v[i].sy);
        hi = std::max(hi, v[i].sy);
    }
    // Rows a call can touch, with a margin for rounding; anything odd is kept everywhere.
    int y0 = p.clip_y0, y1 = p.clip_y1 - 1;
    if (std::isfinite(lo) && std::isfinite(hi) && std::fabs(lo) < 1e6f && std::fabs(hi) < 1e6f) {
        y0 = std::max(y0, static_cast<int>(std::floor(lo)) - 1);
        y1 = std::min(y1, static_cast<int>(std::ceil(hi)) + 1);
    }
    if (y0 > y1) return true;
    q->calls.push_back({p, type, flat, static_cast<uint32_t>(q->vertices.size()), static_cast<uint32_t>(count), y0, y1});
    q->vertices.insert(q->vertices.end(), v, v + count);
    if (!s_pending_device) {
        s_pending_device = d;
        g_surface_sync = sync_pending;
    }
    return true;
}

uint32_t plat_device_draw_count() { return s_draw_count; }
