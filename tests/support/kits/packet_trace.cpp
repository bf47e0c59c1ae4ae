/*
 * Turns drawing packets into lines of text that tests can compare or search. trace_packet writes
 * one line, choosing the packet's layout by its kind; trace_ordering_table calls it for the
 * packets of a table in walk order, and trace_map_rows for the lists kept per map row.
 * trace_thread_pass builds a fresh frame by running the threads once and traces the table that
 * results.
 */
#include "packet_trace.h"

#include "platform/threads.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Formats into a fixed buffer and appends, so the text of one call is cut after 159 characters.
// Long lines are therefore put together from several calls.
void add(std::string& s, const char* fmt, ...) {
    char buf[160];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    s += buf;
}

void rgb(std::string& s, uint8_t r, uint8_t g, uint8_t b) { add(s, " rgb=%u,%u,%u", r, g, b); }

void xyz(std::string& s, const VertXYZ& v) { add(s, " (%g,%g,%g)", v.x, v.y, v.z); }
void xyzuv(std::string& s, const VertXYZUV& v) {
    add(s, " (%g,%g,%g uv=%u,%u)", v.x, v.y, v.z, v.u, v.v);
}
void cxyz(std::string& s, const VertCXYZ& v) {
    add(s, " (%g,%g,%g rgb=%u,%u,%u)", v.x, v.y, v.z, v.r, v.g, v.b);
}
void cxyzuv(std::string& s, const VertCXYZUV& v) {
    add(s, " (%g,%g,%g uv=%u,%u rgb=%u,%u,%u)", v.x, v.y, v.z, v.u, v.v, v.r, v.g, v.b);
}
void words(std::string& s, uint16_t clut, uint16_t tpage) {
    add(s, " clut=0x%04X tpage=0x%04X", clut, tpage);
}
// A handle without a rectangle prints "none", so that a missing window still shows in the trace.
void window(std::string& s, uint32_t handle) {
    const RectI16* r = plat_texture_window_rect(handle);
    if (r) add(s, " window=%d,%d,%d,%d", r->x, r->y, r->w, r->h);
    else s += " window=none";
}

template <typename T>
const T* as(const PrimPacket* p) {
    // Nothing is checked here: the caller must have picked T from the packet's kind, as the switch
    // in trace_packet does.
    return reinterpret_cast<const T*>(p);
}

}  // namespace

// The mask drops the flag bits, so a semi or raw packet has the same name as a plain one. An
// unknown kind gives an empty string, not null, which keeps it printable with %s.
const char* trace_kind_name(uint8_t code) {
    switch (code & PRIM_KIND_MASK) {
    case PRIM_FLAT_TRIANGLE: return "flat_triangle";
    case PRIM_TEXTURED_TRIANGLE: return "textured_triangle";
    case PRIM_FLAT_QUAD: return "flat_quad";
    case PRIM_TEXTURED_QUAD: return "textured_quad";
    case PRIM_GOURAUD_TRIANGLE: return "gouraud_triangle";
    case PRIM_GOURAUD_TEXTURED_TRIANGLE: return "gouraud_textured_triangle";
    case PRIM_GOURAUD_QUAD: return "gouraud_quad";
    case PRIM_GOURAUD_TEXTURED_QUAD: return "gouraud_textured_quad";
    case PRIM_FLAT_LINE: return "flat_line";
    case PRIM_FLAT_POLYLINE3: return "flat_polyline3";
    case PRIM_FLAT_POLYLINE4: return "flat_polyline4";
    case PRIM_GOURAUD_LINE: return "gouraud_line";
    case PRIM_GOURAUD_POLYLINE3: return "gouraud_polyline3";
    case PRIM_GOURAUD_POLYLINE4: return "gouraud_polyline4";
    case PRIM_TILE: return "tile";
    case PRIM_SPRITE: return "sprite";
    case PRIM_TILE1: return "tile1";
    case PRIM_GLYPH_QUAD: return "glyph_quad";
    case PRIM_SPRITE8: return "sprite8";
    case PRIM_SPRITE16: return "sprite16";
    case PRIM_PART_SPRITE: return "part_sprite";
    case PRIM_DRAW_MODE_ALT:
    case PRIM_DRAW_MODE: return "draw_mode";
    case PRIM_MOVE_IMAGE: return "move_image";
    case PRIM_TEXTURE_WINDOW: return "texture_window";
    case PRIM_ALPHA_SOURCE: return "alpha_source";
    default: return "";
    }
}

std::string trace_packet(const PrimPacket* p, int layer) {
    std::string s;
    // The line starts with the layer and the kind parted by one space, as in "L3 tile".
    // trace_map_rows cuts at that first space, so keep it if the format changes.
    add(s, "L%d %s", layer, trace_kind_name(p->code));
    const uint8_t kind = p->code & PRIM_KIND_MASK;
    // The kinds from PRIM_DRAW_MODE_ALT up change drawing state or copy images, so no colour or
    // blend flags are printed for them.
    if (kind < PRIM_DRAW_MODE_ALT) {
        if (p->code & PRIM_CODE_SEMI) s += " semi";
        if (p->code & PRIM_CODE_RAW) s += " raw";
        rgb(s, p->r, p->g, p->b);
    }
    switch (kind) {
    case PRIM_FLAT_TRIANGLE:
    // A three-point line is read through the triangle's layout, and a four-point one below through
    // the quad's; the kind name tells them apart in the text.
    case PRIM_FLAT_POLYLINE3:
        for (const VertXYZ& v : as<PrimFlatTriangle>(p)->v) xyz(s, v);
        break;
    case PRIM_FLAT_QUAD:
    case PRIM_FLAT_POLYLINE4:
        for (const VertXYZ& v : as<PrimFlatQuad>(p)->v) xyz(s, v);
        break;
    case PRIM_FLAT_LINE:
        for (const VertXYZ& v : as<PrimFlatLine>(p)->v) xyz(s, v);
        break;
    case PRIM_TEXTURED_TRIANGLE: {
        const auto* q = as<PrimTexturedTriangle>(p);
        // The spare word of vertex 0 holds the colour table and that of vertex 1 the texture page.
        // The other textured polygons are read the same way.
        words(s, q->v[0].word, q->v[1].word);
        for (const VertXYZUV& v : q->v) xyzuv(s, v);
        break;
    }
    case PRIM_TEXTURED_QUAD: {
        const auto* q = as<PrimTexturedQuad>(p);
        words(s, q->v[0].word, q->v[1].word);
        for (const VertXYZUV& v : q->v) xyzuv(s, v);
        break;
    }
    case PRIM_GOURAUD_TRIANGLE:
    case PRIM_GOURAUD_POLYLINE3: {
        const auto* q = as<PrimGouraudTriangle>(p);
        // The first vertex has no colour field of its own: its colour is the packet's, already
        // printed as rgb= above. The later vertices print theirs beside the position.
        xyz(s, q->v0);
        cxyz(s, q->v1);
        cxyz(s, q->v2);
        break;
    }
    case PRIM_GOURAUD_QUAD:
    case PRIM_GOURAUD_POLYLINE4: {
        const auto* q = as<PrimGouraudQuad>(p);
        xyz(s, q->v0);
        cxyz(s, q->v1);
        cxyz(s, q->v2);
        cxyz(s, q->v3);
        break;
    }
    case PRIM_GOURAUD_LINE: {
        const auto* q = as<PrimGouraudLine>(p);
        xyz(s, q->v0);
        cxyz(s, q->v1);
        break;
    }
    case PRIM_GOURAUD_TEXTURED_TRIANGLE: {
        const auto* q = as<PrimGouraudTexturedTriangle>(p);
        words(s, q->v0.word, q->v1.word);
        xyzuv(s, q->v0);
        cxyzuv(s, q->v1);
        cxyzuv(s, q->v2);
        break;
    }
    case PRIM_GOURAUD_TEXTURED_QUAD: {
        const auto* q = as<PrimGouraudTexturedQuad>(p);
        words(s, q->v0.word, q->v1.word);
        xyzuv(s, q->v0);
        cxyzuv(s, q->v1);
        cxyzuv(s, q->v2);
        cxyzuv(s, q->v3);
        break;
    }
    case PRIM_TILE: {
        const auto* q = as<PrimTile>(p);
        add(s, " (%g,%g,%g) size=%g,%g", q->x, q->y, q->z, q->w, q->h);
        break;
    }
    case PRIM_SPRITE: {
        const auto* q = as<PrimSprite>(p);
        add(s, " (%g,%g,%g) uv=%u,%u clut=0x%04X size=%u,%u", q->x, q->y, q->z, q->u, q->v,
            q->clut, q->w, q->h);
        break;
    }
    case PRIM_TILE1: {
        const auto* q = as<PrimTile1>(p);
        add(s, " (%g,%g,%g)", q->x, q->y, q->z);
        break;
    }
    case PRIM_SPRITE8:
    case PRIM_SPRITE16: {
        // Both fixed-size sprites are read through one layout; no size is printed because the kind
        // name gives it.
        const auto* q = as<PrimSprite8>(p);
        add(s, " (%g,%g,%g) uv=%u,%u clut=0x%04X", q->x, q->y, q->z, q->u, q->v, q->clut);
        break;
    }
    case PRIM_GLYPH_QUAD: {
        const auto* q = as<PrimGlyphQuad>(p);
        // Here the word of corner 0 is the colour table and the word of corner 1 the glyph number,
        // not a texture page.
        add(s, " clut=0x%04X glyph=%u", q->c[0].word, q->c[1].word);
        for (const GlyphCorner& c : q->c) add(s, " (%d,%d uv=%u,%u)", c.x, c.y, c.u, c.v);
        break;
    }
    case PRIM_PART_SPRITE: {
        const auto* q = as<PrimPartSprite>(p);
        add(s, " at=%g,%g scale=%g,%g parts=%u+%u clut=0x%04X attr=0x%04X", q->x, q->y,
            q->scale_x, q->scale_y, q->first_part, q->part_count, q->clut, q->attributes);
        break;
    }
    case PRIM_DRAW_MODE_ALT:
    case PRIM_DRAW_MODE: {
        const auto* q = as<PrimDrawMode>(p);
        const uint8_t flags = plat_draw_mode_flags(q);
        // Bit 0 of the flags is draw_on_display and bit 1 is dither: flags of 2 print
        // draw_on_display=0 dither=1.
        add(s, " tpage=0x%04X draw_on_display=%u dither=%u", plat_draw_mode_texture_page(q),
            flags & 1u, (flags >> 1) & 1u);
        window(s, q->window);
        break;
    }
    case PRIM_MOVE_IMAGE: {
        const auto* q = as<PrimMoveImage>(p);
        add(s, " src=%d,%d,%d,%d dest=%u,%u", q->source.x, q->source.y, q->source.w,
            q->source.h, q->dest_x, q->dest_y);
        break;
    }
    case PRIM_TEXTURE_WINDOW:
        window(s, as<PrimTextureWindow>(p)->window);
        break;
    case PRIM_ALPHA_SOURCE:
        add(s, " flag=%u", as<PrimAlphaSource>(p)->flag);
        break;
    // An unlisted kind keeps what was written so far: the layer, an empty name and, below the
    // drawing-state kinds, its flags and colour.
    default:
        break;
    }
    return s;
}

std::vector<std::string> trace_ordering_table(const OrderingTable* table) {
    std::vector<std::string> lines;
    OtWalk walk;
    plat_walk_begin(&walk, table);
    while (const PrimPacket* p = plat_walk_next(&walk)) {
        // Packets whose code has size 0 are left out of the trace.
        if (plat_prim_size(p->code) == 0) continue;
        // The walk keeps the layer of the packet it has just handed out, so it is read after
        // plat_walk_next.
        lines.push_back(trace_packet(p, walk.layer));
    }
    return lines;
}

std::string trace_ordering_table_text(const OrderingTable* table) {
    std::string text;
    for (const std::string& line : trace_ordering_table(table)) text += line + "\n";
    return text;
}

// The order matters: the frame buffers swap first, so the threads draw into the new current frame;
// its table and lists are emptied before they run, or old packets would be traced again; and the
// layers are linked into the table before it is walked.
std::vector<std::string> trace_thread_pass() {
    // Flips between 0 and 1, so two passes come back to the same buffer.
    g_frame_index ^= 1;
    g_cur_frame = g_frame_buffers + g_frame_index;
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    plat_reset_frame_lists();
    plat_run_threads();
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}

// Appends to `out` without clearing it, row by row from 0, reading the lists of the current frame
// index. Call it after the pass that filled them and before the next flip.
void trace_map_rows(std::vector<std::string>& out) {
    for (int row = 0; row < MAP_ROWS; row++) {
        const PacketChain& list = g_row_lists[g_frame_index & 1][row][ROW_LIST_PRIMS];
        const uint32_t* word = &list.head;
        // The chain ends when the link word reached is the tail, so a list whose tail is its own
        // head gives no lines. The guard stops after 4096 packets in a row, which keeps a chain
        // that loops from hanging the test.
        for (int guard = 0; word != list.tail && guard < 4096; guard++) {
            auto* p = static_cast<const PrimPacket*>(plat_link_target(*word));
            std::string line = trace_packet(p, 0);
            // Swaps the layer for the row: in row 5 "L0 tile ..." becomes "R5 tile ...".
            out.push_back("R" + std::to_string(row) + line.substr(line.find(' ')));
            word = &p->link;
        }
    }
}
