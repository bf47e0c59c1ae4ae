// The OpenGL 3D device (rules and design in platform/gfx/gl_device.h).
#include "platform/gfx/gl_device.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/gfx/gl_functions.h"
#include "platform/gfx/graphics_device.h"

namespace {

// How stage 0 gives a pixel's colour and alpha (the shader's modes).
enum : uint8_t { STAGE_DIFFUSE = 0, STAGE_MODULATE = 1, STAGE_TEXEL = 2 };

// What one batch draws with; consecutive calls of one state share a batch.
struct BatchState {
    GLuint texture;  // 0: none, the texel reads as opaque white
    GLint filter;    // GL_LINEAR or GL_NEAREST
    uint8_t colour_mode;
    uint8_t alpha_mode;
    int16_t alpha_ref;  // a pixel is kept when its alpha is above it; -1: every pixel
    uint8_t blend;      // 0: the front replaces the back
    GLenum src, dst;
    GLenum mode;  // GL_TRIANGLES, GL_LINES or GL_POINTS
    bool operator==(const BatchState&) const = default;
};

struct Batch {
    BatchState state;
    uint32_t first, count;
};

// One vertex as the shader takes it.
struct Vertex {
    float x, y;  // target pixels, centres on integers
    float rhw;
    float u, v;
    uint32_t colour;  // A, R, G, B from the high byte down
};
static_assert(sizeof(Vertex) == 24);

// The card's copy of a surface.
struct Texture {
    GLuint id;
    uint32_t version;
    int width, height;
};

struct GlDevice {
    D3dDevice* device;
    bool es;
    int width, height;
    GLuint framebuffer, colour, program, vao, vbo, linear, nearest;
    GLint u_scale, u_textured, u_colour_mode, u_alpha_mode, u_alpha_ref, u_texture;
    bool ahead;               // the framebuffer holds drawing the target surface does not
    uint32_t target_version;  // the target's version the framebuffer was made equal to
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    std::unordered_map<uint32_t, Texture> textures;  // by surface serial
    std::vector<uint32_t> pixels;                    // on their way to or from the card
    BatchState sent;                                 // what the card draws with now
    bool sent_valid;
    GLuint bound;  // the texture bound on unit 0
};

GlDevice* s_open;  // one device exists at a time
uint32_t s_batches_sent;
bool s_break_additive;

const char k_vertex_shader[] = R"(
in vec2 a_position;
in float a_rhw;
in vec2 a_uv;
in vec4 a_colour;
uniform vec2 u_scale;
out vec2 v_uv;
out vec4 v_colour_w;
out float v_w;
void main() {
    float w = 1.0 / a_rhw;
    // Pixel centres sit on integer coordinates here, half a pixel from the card's.
    gl_Position = vec4(((a_position + 0.5) * u_scale - 1.0) * w, 0.0, w);
    v_uv = a_uv;
    // Colours run linearly across the screen: carried times w and divided by w interpolated.
    v_colour_w = a_colour.zyxw * w;
    v_w = w;
    gl_PointSize = 1.0;
}
)";

const char k_fragment_shader[] = R"(
uniform sampler2D u_texture;
uniform int u_textured;
uniform int u_colour_mode;
uniform int u_alpha_mode;
uniform float u_alpha_ref;
in vec2 v_uv;
in vec4 v_colour_w;
in float v_w;
layout(location = 0) out vec4 o_colour;
void main() {
    vec4 d = v_colour_w / v_w;
    vec4 t = u_textured != 0 ? texture(u_texture, v_uv) : vec4(1.0);
    vec3 c = u_colour_mode == 1 ? t.rgb * d.rgb : (u_colour_mode == 2 ? t.rgb : d.rgb);
    float a = u_alpha_mode == 1 ? t.a * d.a : (u_alpha_mode == 2 ? t.a : d.a);
    if (floor(a * 255.0 + 0.5) <= u_alpha_ref) discard;
    o_colour = vec4(c, a);
}
)";

// The driver's log in one line of ours: its own line breaks (and other control bytes) become
// spaces.
void say_driver_log(const char* what, char* log) {
    for (char* c = log; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = ' ';
    std::fprintf(stderr, "tarn: OpenGL device: %s: %s\n", what, log);
}

GLuint compile(GLenum kind, const char* header, const char* body) {
    const GLuint s = g_gl.CreateShader(kind);
    const char* parts[2] = {header, body};
    g_gl.ShaderSource(s, 2, parts, nullptr);
    g_gl.CompileShader(s);
    GLint ok = 0;
    g_gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        g_gl.GetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        say_driver_log("a shader does not compile", log);
        g_gl.DeleteShader(s);
        return 0;
    }
    return s;
}

bool make_program(GlDevice& g) {
    const char* header = g.es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                "precision highp sampler2D;\n"
                              : "#version 330 core\n";
    const GLuint vs = compile(GL_VERTEX_SHADER, header, k_vertex_shader);
    const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, header, k_fragment_shader) : 0;
    if (!fs) {
        if (vs) g_gl.DeleteShader(vs);
        return false;
    }
    g.program = g_gl.CreateProgram();
    g_gl.AttachShader(g.program, vs);
    g_gl.AttachShader(g.program, fs);
    const char* attributes[] = {"a_position", "a_rhw", "a_uv", "a_colour"};
    for (GLuint i = 0; i < 4; ++i) g_gl.BindAttribLocation(g.program, i, attributes[i]);
    g_gl.LinkProgram(g.program);
    g_gl.DeleteShader(vs);
    g_gl.DeleteShader(fs);
    GLint ok = 0;
    g_gl.GetProgramiv(g.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        g_gl.GetProgramInfoLog(g.program, sizeof log - 1, nullptr, log);
        say_driver_log("the shaders do not link", log);
        return false;
    }
    g.u_scale = g_gl.GetUniformLocation(g.program, "u_scale");
    g.u_textured = g_gl.GetUniformLocation(g.program, "u_textured");
    g.u_colour_mode = g_gl.GetUniformLocation(g.program, "u_colour_mode");
    g.u_alpha_mode = g_gl.GetUniformLocation(g.program, "u_alpha_mode");
    g.u_alpha_ref = g_gl.GetUniformLocation(g.program, "u_alpha_ref");
    g.u_texture = g_gl.GetUniformLocation(g.program, "u_texture");
    g_gl.UseProgram(g.program);
    g_gl.Uniform2f(g.u_scale, 2.0f / static_cast<float>(g.width), 2.0f / static_cast<float>(g.height));
    g_gl.Uniform1i(g.u_texture, 0);
    return true;
}

void make_buffers(GlDevice& g) {
    g_gl.GenVertexArrays(1, &g.vao);
    g_gl.BindVertexArray(g.vao);
    g_gl.GenBuffers(1, &g.vbo);
    g_gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const GLsizei stride = sizeof(Vertex);
    g_gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    g_gl.VertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, rhw)));
    g_gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    g_gl.VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, colour)));
    for (GLuint i = 0; i < 4; ++i) g_gl.EnableVertexAttribArray(i);
    // Texture coordinates wrap, as the console's texture windows do.
    const GLint filters[2] = {GL_LINEAR, GL_NEAREST};
    GLuint* samplers[2] = {&g.linear, &g.nearest};
    for (int i = 0; i < 2; ++i) {
        g_gl.GenSamplers(1, samplers[i]);
        g_gl.SamplerParameteri(*samplers[i], GL_TEXTURE_MIN_FILTER, filters[i]);
        g_gl.SamplerParameteri(*samplers[i], GL_TEXTURE_MAG_FILTER, filters[i]);
        g_gl.SamplerParameteri(*samplers[i], GL_TEXTURE_WRAP_S, GL_REPEAT);
        g_gl.SamplerParameteri(*samplers[i], GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
}

bool make_framebuffer(GlDevice& g) {
    g_gl.ActiveTexture(GL_TEXTURE0);
    g_gl.GenTextures(1, &g.colour);
    g_gl.BindTexture(GL_TEXTURE_2D, g.colour);
    g_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    g_gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.width, g.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    g_gl.BindTexture(GL_TEXTURE_2D, 0);
    g_gl.GenFramebuffers(1, &g.framebuffer);
    g_gl.BindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
    g_gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.colour, 0);
    if (g_gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    // Framebuffer rows run in the target's order: row 0 is the picture's top row. Seen from
    // the card the picture stands upside down, and its bottom-left fill rule is the top-left
    // rule of the picture.
    g_gl.Viewport(0, 0, g.width, g.height);
    g_gl.Disable(GL_DITHER);
    g_gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    g_gl.ClearColor(0, 0, 0, 0);
    g_gl.Clear(GL_COLOR_BUFFER_BIT);
    // Alpha stays 0: a 32-bit target's spare byte reads back as the CPU device leaves it.
    g_gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    return true;
}

bool is_xrgb8888(const SurfaceFormat& f) {
    return f.bits == 32 && !f.has_alpha && f.red_mask == 0xFF0000 && f.green_mask == 0xFF00 && f.blue_mask == 0xFF;
}

void bind_texture(GlDevice& g, GLuint id) {
    if (g.bound == id) return;
    g_gl.BindTexture(GL_TEXTURE_2D, id);
    g.bound = id;
}

void apply(GlDevice& g, const BatchState& s) {
    const BatchState& was = g.sent;
    const bool all = !g.sent_valid;
    bind_texture(g, s.texture);
    if (all || (was.texture != 0) != (s.texture != 0)) g_gl.Uniform1i(g.u_textured, s.texture != 0);
    if (all || was.filter != s.filter) g_gl.BindSampler(0, s.filter == GL_LINEAR ? g.linear : g.nearest);
    if (all || was.colour_mode != s.colour_mode) g_gl.Uniform1i(g.u_colour_mode, s.colour_mode);
    if (all || was.alpha_mode != s.alpha_mode) g_gl.Uniform1i(g.u_alpha_mode, s.alpha_mode);
    if (all || was.alpha_ref != s.alpha_ref) g_gl.Uniform1f(g.u_alpha_ref, s.alpha_ref);
    if (all || was.blend != s.blend) {
        if (s.blend) g_gl.Enable(GL_BLEND);
        else g_gl.Disable(GL_BLEND);
    }
    if (s.blend && (all || was.src != s.src || was.dst != s.dst)) g_gl.BlendFunc(s.src, s.dst);
    g.sent = s;
    g.sent_valid = true;
}

// Sends the gathered batches; the picture stays on the card.
void submit(GlDevice& g) {
    if (g.batches.empty()) return;
    if (plat_gl_make_current()) {
        g_gl.BindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
        g_gl.UseProgram(g.program);
        g_gl.BindVertexArray(g.vao);
        g_gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
        g_gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(Vertex)),
                        g.vertices.data(), GL_STREAM_DRAW);
        for (const Batch& b : g.batches) {
            apply(g, b.state);
            g_gl.DrawArrays(b.state.mode, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            ++s_batches_sent;
        }
    }
    g.batches.clear();
    g.vertices.clear();
}

// The finished picture into the target surface.
void read_back(GlDevice& g) {
    Surface* t = g.device->target;
    g.ahead = false;
    g.target_version = t->version;
    if (!plat_gl_make_current()) return;
    g_gl.BindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
    g_gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    if (!g.es && is_xrgb8888(t->format) && t->pitch % 4 == 0) {
        // The usual screen: read straight into its rows.
        g_gl.PixelStorei(GL_PACK_ROW_LENGTH, t->pitch / 4);
        g_gl.ReadPixels(0, 0, g.width, g.height, GL_BGRA, GL_UNSIGNED_BYTE, t->pixels);
        g_gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        return;
    }
    g.pixels.resize(static_cast<size_t>(g.width) * g.height);
    g_gl.ReadPixels(0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, g.pixels.data());
    plat_device_pack_pixels(t, g.pixels.data());
}

// The target surface was written since the framebuffer last matched it: its pixels go in.
void upload_target(GlDevice& g) {
    Surface* t = g.device->target;
    g.target_version = t->version;
    if (!plat_gl_make_current()) return;
    bind_texture(g, g.colour);
    g_gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (!g.es && is_xrgb8888(t->format) && t->pitch % 4 == 0) {
        g_gl.PixelStorei(GL_UNPACK_ROW_LENGTH, t->pitch / 4);
        g_gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, g.width, g.height, GL_BGRA, GL_UNSIGNED_BYTE, t->pixels);
        g_gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return;
    }
    g.pixels.resize(static_cast<size_t>(g.width) * g.height);
    plat_device_unpack_pixels(t, g.pixels.data());
    g_gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, g.pixels.data());
}

void forget_texture(GlDevice& g, uint32_t serial) {
    auto it = g.textures.find(serial);
    if (it == g.textures.end()) return;
    if (plat_gl_make_current()) {
        if (g.bound == it->second.id) bind_texture(g, 0);
        g_gl.DeleteTextures(1, &it->second.id);
    }
    if (g.sent_valid && g.sent.texture == it->second.id) g.sent_valid = false;
    g.textures.erase(it);
}

// The card's copy of `s`, made or refreshed when its pixels have changed since.
GLuint texture_of(GlDevice& g, Surface* s) {
    Texture& t = g.textures[s->serial];
    // The target as its own texture: the picture drawn so far, read back first.
    const bool own_target = s == g.device->target;
    if (t.id && t.version == s->version && !own_target) return t.id;
    if (!plat_gl_make_current()) return 0;
    // Batches gathered before the change still draw with the old texels.
    submit(g);
    if (own_target && g.ahead) read_back(g);
    if (!t.id) g_gl.GenTextures(1, &t.id);
    bind_texture(g, t.id);
    g.pixels.resize(static_cast<size_t>(s->width) * s->height);
    plat_device_unpack_pixels(s, g.pixels.data());
    g_gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (t.width != s->width || t.height != s->height) {
        g_gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->width, s->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, g.pixels.data());
        t.width = s->width;
        t.height = s->height;
    } else {
        g_gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, s->width, s->height, GL_RGBA, GL_UNSIGNED_BYTE, g.pixels.data());
    }
    t.version = s->version;
    return t.id;
}

GLenum factor_of(uint8_t f) {
    switch (f) {
        case BLEND_ZERO: return GL_ZERO;
        case BLEND_SRC_COLOR: return GL_SRC_COLOR;
        case BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
        case BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
        case BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        default: return GL_ONE;
    }
}

uint8_t stage_source(uint8_t op, uint8_t arg1) {
    if (op == TEXOP_MODULATE) return STAGE_MODULATE;
    return arg1 == TEXARG_TEXTURE ? STAGE_TEXEL : STAGE_DIFFUSE;
}

// The device's states for one call, as the CPU device reads them.
BatchState state_of(GlDevice& g, D3dDevice* d, PrimitiveType type) {
    BatchState s{};
    Surface* tex = const_cast<Surface*>(d->texture);
    if (tex && tex->pixels && tex->width > 0) s.texture = texture_of(g, tex);
    const TextureStage& st = d->stages[0];
    s.filter = st.mag_filter == FILTER_LINEAR ? GL_LINEAR : GL_NEAREST;
    if (st.colour_op != TEXOP_DISABLE) {
        s.colour_mode = stage_source(st.colour_op, st.colour_arg1);
        s.alpha_mode = st.alpha_op == TEXOP_MODULATE || st.alpha_op == TEXOP_SELECT_ARG1
                           ? stage_source(st.alpha_op, st.alpha_arg1)
                           : uint8_t{STAGE_DIFFUSE};
    }
    s.alpha_ref = d->alpha_test && d->alpha_func == CMP_GREATER ? d->alpha_ref : -1;
    const uint8_t src = d->src_blend ? d->src_blend : uint8_t{BLEND_ONE};
    const uint8_t dst = d->dest_blend ? d->dest_blend : uint8_t{BLEND_ZERO};
    s.blend = d->alpha_blend && !(src == BLEND_ONE && dst == BLEND_ZERO);
    if (s.blend) {
        s.src = factor_of(src);
        s.dst = factor_of(dst);
        if (s_break_additive && src == BLEND_ONE && dst == BLEND_ONE) {
            s.src = GL_SRC_ALPHA;
            s.dst = GL_ONE_MINUS_SRC_ALPHA;
        }
    }
    s.mode = type == PRIMTYPE_POINT_LIST ? GL_POINTS : type == PRIMTYPE_LINE_STRIP ? GL_LINES : GL_TRIANGLES;
    return s;
}

// Vertices the CPU device would draw: on-screen numbers it can step through.
bool usable(const RenderVertex& v) {
    return std::isfinite(v.sx) && std::isfinite(v.sy) && std::fabs(v.sx) <= 1e6f && std::fabs(v.sy) <= 1e6f &&
           std::isfinite(v.rhw) && v.rhw > 0;
}

void push(GlDevice& g, const RenderVertex& v, uint32_t colour) {
    const float u = std::isfinite(v.tu) ? v.tu : 0.0f, t = std::isfinite(v.tv) ? v.tv : 0.0f;
    g.vertices.push_back({v.sx, v.sy, v.rhw, u, t, colour});
}

void sync(const Surface* s, SurfaceAccess access) {
    GlDevice* g = s_open;
    if (!g) return;
    submit(*g);
    if (s == g->device->target) {
        if (access != SURFACE_RELEASE && g->ahead) read_back(*g);
    } else if (access == SURFACE_RELEASE) {
        forget_texture(*g, s->serial);
    }
}

}  // namespace

bool plat_gl_probe(DeviceDescription* out) {
    if (!plat_gl_context(nullptr) || !plat_gl_make_current()) return false;
    GLint size = 0;
    g_gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    // Every texture the renderer makes is 256 x 256 or smaller, apart from part sprites.
    if (size < 256) return false;
    const uint16_t side = static_cast<uint16_t>(std::min(size, 8192));
    *out = {DEPTH_16 | DEPTH_32, DEPTH_16, 1, 1, side, side, 0, 0};
    return true;
}

bool plat_gl_device_open(D3dDevice* d) {
    bool es = false;
    if (!d || !d->target || d->gl || !plat_gl_context(&es) || !plat_gl_make_current()) return false;
    GlDevice* g = new GlDevice{};
    g->device = d;
    g->es = es;
    g->width = d->target->width;
    g->height = d->target->height;
    // The framebuffer starts black, as the new target does.
    g->target_version = d->target->version;
    d->gl = g;
    while (g_gl.GetError() != GL_NO_ERROR) {
    }
    if (!make_program(*g) || !make_framebuffer(*g)) {
        plat_gl_device_close(d);
        return false;
    }
    make_buffers(*g);
    if (g_gl.GetError() != GL_NO_ERROR) {
        plat_gl_device_close(d);
        return false;
    }
    s_open = g;
    g_surface_sync = sync;
    return true;
}

void plat_gl_device_close(D3dDevice* d) {
    if (!d || !d->gl) return;
    GlDevice* g = static_cast<GlDevice*>(d->gl);
    if (plat_gl_make_current()) {
        for (auto& [serial, t] : g->textures) g_gl.DeleteTextures(1, &t.id);
        const GLuint samplers[2] = {g->linear, g->nearest};
        g_gl.DeleteSamplers(2, samplers);
        g_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        g_gl.DeleteFramebuffers(1, &g->framebuffer);
        g_gl.DeleteTextures(1, &g->colour);
        g_gl.DeleteBuffers(1, &g->vbo);
        g_gl.DeleteVertexArrays(1, &g->vao);
        g_gl.UseProgram(0);
        if (g->program) g_gl.DeleteProgram(g->program);
    }
    if (s_open == g) {
        s_open = nullptr;
        g_surface_sync = nullptr;
    }
    d->gl = nullptr;
    delete g;
}

void plat_gl_submit(D3dDevice* d) {
    if (d && d->gl) submit(*static_cast<GlDevice*>(d->gl));
}

void plat_gl_finish(D3dDevice* d) {
    if (!d || !d->gl) return;
    GlDevice& g = *static_cast<GlDevice*>(d->gl);
    submit(g);
    if (g.ahead) read_back(g);
}

void plat_gl_draw(D3dDevice* d, PrimitiveType type, const RenderVertex* v, int count) {
    GlDevice& g = *static_cast<GlDevice*>(d->gl);
    // What the surface got meanwhile goes under the new drawing.
    if (!g.ahead && d->target->version != g.target_version) {
        submit(g);
        upload_target(g);
    }
    const BatchState state = state_of(g, d, type);
    const bool flat = d->shade_mode == SHADE_FLAT;
    const size_t first = g.vertices.size();
    switch (type) {
        case PRIMTYPE_POINT_LIST:
            for (int i = 0; i < count; ++i)
                if (usable(v[i])) push(g, v[i], v[i].diffuse);
            break;
        case PRIMTYPE_LINE_STRIP:
            for (int i = 0; i + 1 < count; ++i) {
                if (!usable(v[i]) || !usable(v[i + 1])) continue;
                // The CPU device rounds a minor-axis position of exactly half a pixel up; the
                // card's rule for such ties is its own. A sixty-fourth of a pixel that way
                // makes them the same.
                RenderVertex a = v[i], b = v[i + 1];
                const bool x_major = std::fabs(b.sx - a.sx) >= std::fabs(b.sy - a.sy);
                float* minor[2] = {x_major ? &a.sy : &a.sx, x_major ? &b.sy : &b.sx};
                for (float* m : minor) *m += 1.0f / 64;
                push(g, a, a.diffuse);
                push(g, b, flat ? a.diffuse : b.diffuse);
            }
            break;
        default: {
            const bool strip = type == PRIMTYPE_TRIANGLE_STRIP;
            for (int i = 0; i + 2 < count; i += strip ? 1 : 3) {
                const RenderVertex* t[3] = {&v[i], &v[i + 1], &v[i + 2]};
                if (!usable(*t[0]) || !usable(*t[1]) || !usable(*t[2])) continue;
                // Flat shading takes each triangle's first vertex.
                for (const RenderVertex* x : t) push(g, *x, flat ? t[0]->diffuse : x->diffuse);
            }
            break;
        }
    }
    const uint32_t added = static_cast<uint32_t>(g.vertices.size() - first);
    if (added == 0) return;
    g.ahead = true;
    if (!g.batches.empty() && g.batches.back().state == state &&
        g.batches.back().first + g.batches.back().count == first) {
        g.batches.back().count += added;
    } else {
        g.batches.push_back({state, static_cast<uint32_t>(first), added});
    }
}

void plat_gl_fill(D3dDevice* d, uint32_t raw) {
    if (!d || !d->gl) return;
    GlDevice& g = *static_cast<GlDevice*>(d->gl);
    // Whatever was gathered is covered now.
    g.batches.clear();
    g.vertices.clear();
    Surface one{};
    one.width = one.height = 1;
    one.pitch = 4;
    one.format = d->target->format;
    one.pixels = reinterpret_cast<uint8_t*>(&raw);
    uint32_t rgba = 0;
    plat_device_unpack_pixels(&one, &rgba);
    g.ahead = true;
    g.target_version = d->target->version;
    if (!plat_gl_make_current()) return;
    g_gl.BindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
    g_gl.ClearColor((rgba & 255) / 255.0f, ((rgba >> 8) & 255) / 255.0f, ((rgba >> 16) & 255) / 255.0f, 0.0f);
    g_gl.Clear(GL_COLOR_BUFFER_BIT);
}

uint32_t plat_gl_batches_sent() { return s_batches_sent; }

void plat_gl_break_additive_blend(bool on) { s_break_additive = on; }
