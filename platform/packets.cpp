/*
 * Builds the packets of a frame and the linked lists that put them in drawing order. Links are
 * 32-bit offsets into one arena rather than pointers, so whatever is linked has to lie in that
 * arena. A pass starts with plat_reset_frame_lists, which rewinds the packet cursor; packets are
 * then filled in place and appended to layer chains, plat_link_layers_into_ot splices those chains
 * into a cleared ordering table, and plat_walk_next hands the packets back one at a time.
 * g_frame_index picks which of the two halves is built. Texture windows go into packets as handles
 * of a hashed table.
 */
#include "platform/packets.h"

#include <cassert>
#include <cstdio>

#include "platform/game_hooks.h"

namespace {

// The fixed part of the arena. The end word sits at offset 0 so that a link value of 0 never
// names a packet (the field's empty row chains hold 0).
struct LinkArenaFixed {
    uint32_t end_word;
    uint32_t unused_4[3];
    FrameBuffer frame_buffers[2];
    uint32_t layer_heads[2][OT_LAYERS];
    PacketChain row_lists[2][MAP_ROWS][ROW_LISTS];
    alignas(16) uint8_t packet_buffers[2][PACKET_BUFFER_SIZE];
    PrimTexturedQuad cell_prims[CELL_PRIM_PAIRS][2];
};

// A walk reads a whole packet at any 24-bit offset; the guard keeps the largest one in memory.
constexpr uint32_t ARENA_GUARD = 128;

// The pool takes what the fixed part leaves, so the guard begins exactly at LINK_ARENA_SIZE; a
// larger fixed part shrinks the pool.
struct alignas(16) LinkArena {
    LinkArenaFixed fixed;
    alignas(16) uint8_t pool[LINK_ARENA_SIZE - sizeof(LinkArenaFixed)];
    uint8_t guard[ARENA_GUARD];
};
static_assert(offsetof(LinkArena, guard) == LINK_ARENA_SIZE);

LinkArena s_arena;
uint32_t s_pool_used;
uint32_t s_presents;

// The comma expression stores the end word during static initialisation, so a link to it ends a
// walk even before a table has been cleared.
const bool s_end_word_ready = (s_arena.fixed.end_word = LINK_END, true);

// Texture windows by handle (index + 1). An entry named or drawn in this pass or the one before
// is never given to another rectangle; with room for two frames' worth of window packets that
// always leaves one to recycle, so every packet keeps its window however many a run makes.
constexpr int TEXTURE_WINDOW_SLOTS = 2 * (PACKET_BUFFER_SIZE / 12) + 1024;
constexpr int TEXTURE_WINDOW_BUCKETS = 4096;
struct TextureWindowEntry {
    RectI16 rect;
    uint32_t last_pass;  // s_window_pass when last named or drawn
    int32_t next;        // next entry of its bucket + 1, 0 ends
};
TextureWindowEntry s_texture_windows[TEXTURE_WINDOW_SLOTS];
int32_t s_window_buckets[TEXTURE_WINDOW_BUCKETS];  // first entry + 1, 0 = none
int s_texture_window_count;
int s_window_clock;      // where the search for an entry to recycle goes on
uint32_t s_window_pass = 2;  // moves with every pass's reset of the lists

inline bool same_rect(const RectI16& a, const RectI16& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

inline int window_bucket(const RectI16& r) {
    // The casts to uint16_t keep negative coordinates from being sign-extended, and unsigned
    // products wrap harmlessly. The rectangle {1, 0, 0, 0} hashes to 73856093, which falls in
    // bucket 1117.
    const uint32_t h = (uint16_t(r.x) * 73856093u) ^ (uint16_t(r.y) * 19349663u) ^
                       (uint16_t(r.w) * 83492791u) ^ (uint16_t(r.h) * 2654435761u);
    return static_cast<int>(h % TEXTURE_WINDOW_BUCKETS);
}

void unlink_window(int index) {
    // The bucket is worked out from the stored rectangle, so this has to run before the entry is
    // overwritten. Walking a pointer to the link removes a first entry and a later one in the same
    // way.
    int32_t* link = &s_window_buckets[window_bucket(s_texture_windows[index].rect)];
    while (*link != 0 && *link != index + 1) link = &s_texture_windows[*link - 1].next;
    if (*link == index + 1) *link = s_texture_windows[index].next;
}

// An entry for a new rectangle: a never-used one, else one not named or drawn for two passes;
// -1 when none is left.
int take_window_entry() {
    if (s_texture_window_count < TEXTURE_WINDOW_SLOTS) return s_texture_window_count++;
    for (int n = 0; n < TEXTURE_WINDOW_SLOTS; ++n) {
        const int i = s_window_clock;
        s_window_clock = (s_window_clock + 1) % TEXTURE_WINDOW_SLOTS;
        // Unsigned subtraction keeps the age right when the pass counter wraps. An entry last used
        // in pass 5 is kept in pass 6 (age 1) and may be recycled in pass 7 (age 2).
        if (s_window_pass - s_texture_windows[i].last_pass >= 2) {
            unlink_window(i);
            return i;
        }
    }
    return -1;
}

// Byte size by code >> 2; 0 for codes the walk passes over.
const uint8_t k_prim_sizes[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,                 // 0x00 .. 0x1C
    44, 56, 56, 72, 52, 64, 68, 84,         // 0x20 .. 0x3C
    32, 0, 44, 56, 36, 0, 52, 68,           // 0x40 .. 0x5C
    28, 28, 20, 40, 0, 24, 0, 24,           // 0x60 .. 0x7C
    0, 32, 0, 0, 0, 0, 0, 0,                // 0x80 .. 0x9C
    0, 0, 0, 0, 0, 0, 0, 0,                 // 0xA0 .. 0xBC
    0, 0, 0, 0, 0, 0, 0, 0,                 // 0xC0 .. 0xDC
    12, 0, 12, 24, 12, 12, 0, 0,            // 0xE0 .. 0xFC
};

template <typename Vertex, size_t N>
void set_default_z(Vertex (&v)[N]) {
    for (Vertex& x : v) x.z = PRIM_DEFAULT_Z;
}

}  // namespace

FrameBuffer (&g_frame_buffers)[2] = s_arena.fixed.frame_buffers;
uint8_t g_frame_index;
FrameBuffer* g_cur_frame = s_arena.fixed.frame_buffers;
uint8_t* g_prim_cursor = s_arena.fixed.packet_buffers[0];
uint32_t (&g_layer_heads)[2][OT_LAYERS] = s_arena.fixed.layer_heads;
// Each points at the link word the next append will fill; plat_reset_frame_lists has to set them
// before a layer is appended to.
uint32_t* g_layer_tails[OT_LAYERS];
uint8_t (&g_packet_buffers)[2][PACKET_BUFFER_SIZE] = s_arena.fixed.packet_buffers;
PacketChain (&g_row_lists)[2][MAP_ROWS][ROW_LISTS] = s_arena.fixed.row_lists;
PrimTexturedQuad (&g_cell_prims)[CELL_PRIM_PAIRS][2] = s_arena.fixed.cell_prims;

DisplayEnv g_display_env;
DrawEnv g_draw_env;

// ---------------------------------------------------------------------------------------------
// Arena

uint8_t* plat_link_arena() { return reinterpret_cast<uint8_t*>(&s_arena); }

uint32_t plat_link_offset(const void* p) {
    // An address below the arena wraps to a huge unsigned value, so the one comparison catches
    // both sides.
    uintptr_t d = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(&s_arena);
    assert(d < LINK_ARENA_SIZE && "only arena memory can be linked");
    return static_cast<uint32_t>(d) & LINK_OFFSET_MASK;
}

uint32_t* plat_link_end_word() { return &s_arena.fixed.end_word; }

// Hands out pool memory that is never given back. Starts are rounded up to 16 bytes: with 20 bytes
// used, the next block begins at 32. Null when the rest is too small, and s_pool_used then stays
// as it was.
void* plat_link_arena_reserve(uint32_t size) {
    uint32_t start = (s_pool_used + 15u) & ~15u;
    // The size is compared with the pool first so that the subtraction after it cannot wrap.
    if (size > sizeof(s_arena.pool) || start > sizeof(s_arena.pool) - size) return nullptr;
    s_pool_used = start + size;
    return s_arena.pool + start;
}

// ---------------------------------------------------------------------------------------------
// Packets

uint32_t plat_prim_size(uint8_t code) { return k_prim_sizes[code >> 2]; }

// Equal rectangles share one handle, and asking again marks the entry as used in this pass. The
// result is 0 for a null window and also when no entry can be recycled.
uint32_t plat_texture_window_handle(const RectI16* window) {
    if (!window) return 0;
    const int bucket = window_bucket(*window);
    for (int32_t link = s_window_buckets[bucket]; link != 0; link = s_texture_windows[link - 1].next) {
        if (same_rect(s_texture_windows[link - 1].rect, *window)) {
            s_texture_windows[link - 1].last_pass = s_window_pass;
            return static_cast<uint32_t>(link);
        }
    }
    const int i = take_window_entry();
    if (i < 0) return 0;
    // The bucket's head is read only now, after take_window_entry: recycling may have unlinked the
    // head of this same bucket, and an earlier copy would link the entry to itself.
    s_texture_windows[i] = {*window, s_window_pass, s_window_buckets[bucket]};
    s_window_buckets[bucket] = i + 1;
    return static_cast<uint32_t>(i + 1);
}

const RectI16* plat_texture_window_rect(uint32_t handle) {
    // Zero and handles beyond the entries taken so far give null.
    if (handle == 0 || handle > static_cast<uint32_t>(s_texture_window_count)) return nullptr;
    // A kept packet drawn every frame keeps its window from being recycled.
    s_texture_windows[handle - 1].last_pass = s_window_pass;
    return &s_texture_windows[handle - 1].rect;
}

// The plat_init functions assign the whole code byte, so semi-transparency and raw texture have to
// be set afterwards. Coordinates, colours and the link are left for the caller.
void plat_init_flat_triangle(PrimFlatTriangle* p) {
    p->head.code = PRIM_FLAT_TRIANGLE;
    set_default_z(p->v);
}
void plat_init_textured_triangle(PrimTexturedTriangle* p) {
    p->head.code = PRIM_TEXTURED_TRIANGLE;
    set_default_z(p->v);
}
void plat_init_flat_quad(PrimFlatQuad* p) {
    p->head.code = PRIM_FLAT_QUAD;
    set_default_z(p->v);
}
void plat_init_textured_quad(PrimTexturedQuad* p) {
    p->head.code = PRIM_TEXTURED_QUAD;
    set_default_z(p->v);
}
void plat_init_gouraud_triangle(PrimGouraudTriangle* p) {
    p->head.code = PRIM_GOURAUD_TRIANGLE;
    p->v0.z = p->v1.z = p->v2.z = PRIM_DEFAULT_Z;
}
void plat_init_gouraud_quad(PrimGouraudQuad* p) {
    p->head.code = PRIM_GOURAUD_QUAD;
    p->v0.z = p->v1.z = p->v2.z = p->v3.z = PRIM_DEFAULT_Z;
}
void plat_init_gouraud_textured_quad(PrimGouraudTexturedQuad* p) {
    p->head.code = PRIM_GOURAUD_TEXTURED_QUAD;
    p->v0.z = p->v1.z = p->v2.z = p->v3.z = PRIM_DEFAULT_Z;
}
void plat_init_flat_line(PrimFlatLine* p) {
    p->head.code = PRIM_FLAT_LINE;
    set_default_z(p->v);
}
void plat_init_flat_polyline3(PrimFlatPolyline3* p) {
    p->head.code = PRIM_FLAT_POLYLINE3;
    set_default_z(p->v);
}
void plat_init_flat_polyline4(PrimFlatPolyline4* p) {
    p->head.code = PRIM_FLAT_POLYLINE4;
    set_default_z(p->v);
}
void plat_init_gouraud_line(PrimGouraudLine* p) {
    p->head.code = PRIM_GOURAUD_LINE;
    p->v0.z = p->v1.z = PRIM_DEFAULT_Z;
}
void plat_init_gouraud_polyline3(PrimGouraudPolyline3* p) {
    p->head.code = PRIM_GOURAUD_POLYLINE3;
    p->v0.z = p->v1.z = p->v2.z = PRIM_DEFAULT_Z;
}
void plat_init_gouraud_polyline4(PrimGouraudPolyline4* p) {
    p->head.code = PRIM_GOURAUD_POLYLINE4;
    p->v0.z = p->v1.z = p->v2.z = p->v3.z = PRIM_DEFAULT_Z;
}
void plat_init_tile(PrimTile* p) {
    p->head.code = PRIM_TILE;
    p->z = PRIM_DEFAULT_Z;
}
void plat_init_sprite(PrimSprite* p) {
    p->head.code = PRIM_SPRITE;
    p->z = PRIM_DEFAULT_Z;
}
void plat_init_tile1(PrimTile1* p) {
    p->head.code = PRIM_TILE1;
    p->z = PRIM_DEFAULT_Z;
}
void plat_init_sprite8(PrimSprite8* p) {
    p->head.code = PRIM_SPRITE8;
    p->z = PRIM_DEFAULT_Z;
}
void plat_init_sprite16(PrimSprite16* p) {
    p->head.code = PRIM_SPRITE16;
    p->z = PRIM_DEFAULT_Z;
}
void plat_init_glyph_quad(PrimGlyphQuad* p) { p->head.code = PRIM_GLYPH_QUAD; }
void plat_init_part_sprite(PrimPartSprite* p) { p->head.code = PRIM_PART_SPRITE; }

void plat_set_semi_transparent(void* packet, int on) {
    auto* p = static_cast<PrimPacket*>(packet);
    // Only bit 0 of the argument counts, so 2 switches the flag off; plat_set_raw_texture does the
    // same.
    if (on & 1) p->code |= PRIM_CODE_SEMI;
    else p->code &= static_cast<uint8_t>(~PRIM_CODE_SEMI);
}

void plat_set_raw_texture(void* packet, int on) {
    auto* p = static_cast<PrimPacket*>(packet);
    if (on & 1) p->code |= PRIM_CODE_RAW;
    else p->code &= static_cast<uint8_t>(~PRIM_CODE_RAW);
}

void plat_make_draw_mode(PrimDrawMode* p, int draw_on_display, int dither, uint16_t texture_page,
                         const RectI16* window) {
    // The colour bytes carry the settings: page 0x01A5 is stored as r = 0xA5 and g = 0x01, and b
    // holds draw-on-display in bit 0 and dither in bit 1.
    p->head.r = static_cast<uint8_t>(texture_page & 0xFF);
    p->head.g = static_cast<uint8_t>(texture_page >> 8);
    p->head.b = static_cast<uint8_t>((draw_on_display ? 1 : 0) | (dither ? 2 : 0));
    p->head.code = PRIM_DRAW_MODE;
    p->window = plat_texture_window_handle(window);
}

void plat_make_move_image(PrimMoveImage* p, const RectI16* source, uint32_t dest_x,
                          uint32_t dest_y) {
    p->head.r = p->head.g = p->head.b = 0;
    p->head.code = PRIM_MOVE_IMAGE;
    p->source = *source;
    p->dest_x = dest_x;
    p->dest_y = dest_y;
}

void plat_make_texture_window(PrimTextureWindow* p, const RectI16* window) {
    p->head.r = p->head.g = p->head.b = 0;
    p->head.code = PRIM_TEXTURE_WINDOW;
    p->window = plat_texture_window_handle(window);
}

void plat_set_link(void* packet, uint32_t value) { static_cast<PrimPacket*>(packet)->link = value; }

uint16_t plat_texture_page_word(int colour_mode, int blend_mode, int x, int y) {
    // Bits 0-3 hold x / 64, bit 4 is bit 8 of y, bits 5-6 the blend mode, bits 7-8 the colour mode
    // and bit 11 is bit 9 of y. Colour mode 1, blend mode 1, x 640, y 256 gives 128 + 32 + 10 + 16
    // = 0xBA.
    return static_cast<uint16_t>(((colour_mode & 3) << 7) | ((blend_mode & 3) << 5) |
                                 ((y & 0x200) << 2) | ((x >> 6) & 15) | ((y >> 4) & 16));
}

uint16_t plat_clut_word(int x, int y) {
    // x counts in steps of 16 and y starts at bit 6: x 320, y 100 gives 20 + 6400 = 0x1914. The
    // 16-bit result has room for ten bits of y.
    return static_cast<uint16_t>(((x >> 4) & 63) | (y << 6));
}

// ---------------------------------------------------------------------------------------------
// Environments

void plat_init_display_env(DisplayEnv* env, int16_t x, int16_t y, int16_t w, int16_t h) {
    env->display = {x, y, w, h};
}

void plat_init_draw_env(DrawEnv* env, int16_t x, int16_t y, int16_t w, int16_t h) {
    env->clip = {x, y, w, h};
    env->texture_window = {0, 0, 256, 256};
    env->dither = 1;
    env->draw_on_display = 1;
    env->clear_background = 0;
    env->bg_r = env->bg_g = env->bg_b = 0;
}

void plat_set_display_env(const DisplayEnv* env) {
    // The two frame records show rows 240 and 0 by turns, so each drawn frame presents once.
    if (env->display.y != g_display_env.display.y) {
        s_presents++;
        plat_present_display_change();
    }
    // Stored after the presentation, during which g_display_env still holds the previous
    // environment.
    g_display_env = *env;
}

void plat_set_draw_env(const DrawEnv* env) {
    if (env->bg_r != g_draw_env.bg_r || env->bg_g != g_draw_env.bg_g ||
        env->bg_b != g_draw_env.bg_b)
        plat_set_background_colour(env->bg_r, env->bg_g, env->bg_b);
    g_draw_env = *env;
}

uint32_t plat_display_env_presents() { return s_presents; }

// ---------------------------------------------------------------------------------------------
// Ordering tables and frame lists

void plat_clear_ordering_table(uint32_t* table, int n) {
    uint32_t* end = plat_link_end_word();
    *end = LINK_END;
    if (n <= 0) return;
    // Each entry links to the one below it and entry 0 to the end word, so a table of three runs
    // 2, 1, 0, end. A walk therefore has to start at the last entry.
    table[0] = plat_link_to_word(end);
    for (int i = 1; i < n; i++) table[i] = plat_link_to_word(&table[i - 1]);
}

void plat_splice_chain_into_ot(uint32_t* entry, uint32_t* head, uint32_t* tail) {
    *tail = *entry;
    *entry = plat_link_to_word(head);
}

void plat_init_frame_buffer(FrameBuffer* frame) {
    plat_clear_ordering_table(frame->ot.entry, OT_LAYERS);
    // plat_init_draw_env switches clearing off, so it has to come before this call, not after.
    frame->draw.clear_background = 1;
    frame->draw.bg_r = frame->draw.bg_g = frame->draw.bg_b = 0;
}

void plat_reset_frame_lists() {
    ++s_window_pass;
    const int f = g_frame_index & 1;
    // Rewinding reuses the half built when this index was last current; the other half's packets
    // stay untouched.
    g_prim_cursor = g_packet_buffers[f];
    // Layer heads need no clearing: with the tail at the head, the first append or the splice
    // overwrites the old value.
    for (int i = 0; i < OT_LAYERS; i++) g_layer_tails[i] = &g_layer_heads[f][i];
    for (int r = 0; r < MAP_ROWS; r++) {
        PacketChain& c = g_row_lists[f][r][ROW_LIST_PRIMS];
        c.head = 0;
        c.tail = &c.head;
    }
    plat_call_hook(g_game_hooks.frame_lists_reset);
}

void plat_link_layers_into_ot() {
    // Runs after the pass's last append. A later append would overwrite the tail link that now
    // leads to the lower layers and cut them off.
    const int f = g_frame_index & 1;
    for (int i = 0; i < OT_LAYERS; i++)
        plat_splice_chain_into_ot(&g_cur_frame->ot.entry[i], &g_layer_heads[f][i], g_layer_tails[i]);
}

bool plat_prim_fits(uint32_t size) {
    // A cursor outside this pass's buffer gives a huge offset, so nothing is linked from it.
    uintptr_t used = reinterpret_cast<uintptr_t>(g_prim_cursor) -
                     reinterpret_cast<uintptr_t>(g_packet_buffers[g_frame_index & 1]);
    // The first test keeps the subtraction from wrapping. A packet that would end exactly at the
    // limit is refused, and the cursor is not moved here.
    return used < PACKET_COMMIT_LIMIT && size < PACKET_COMMIT_LIMIT - used;
}

void plat_chain_append(uint32_t** tail, void* packet) {
    **tail = plat_link_to_packet(packet);
    *tail = &static_cast<PrimPacket*>(packet)->link;
}

// ---------------------------------------------------------------------------------------------
// Walk

static int layer_of(const OtWalk* walk, const uint32_t* word) {
    if (!walk->table) return walk->layer;
    uintptr_t d = reinterpret_cast<uintptr_t>(word) - reinterpret_cast<uintptr_t>(walk->table);
    // A word 12 bytes into the table is layer 3. Words outside it, such as a chain's head, keep
    // the current layer, so spliced packets count as part of the entry they hang from.
    if (d < sizeof(uint32_t) * OT_LAYERS) return static_cast<int>(d / sizeof(uint32_t));
    return walk->layer;
}

void plat_walk_begin_at(OtWalk* walk, const uint32_t* entry, const OrderingTable* table) {
    walk->word = entry;
    walk->steps = 0;
    walk->table = table ? table->entry : nullptr;
    // Set before layer_of, which returns this value when there is no table or the entry lies
    // outside it.
    walk->layer = -1;
    walk->layer = layer_of(walk, entry);
}

void plat_walk_begin(OtWalk* walk, const OrderingTable* table) {
    plat_walk_begin_at(walk, &table->entry[OT_LAYERS - 1], table);
}

PrimPacket* plat_walk_next(OtWalk* walk) {
    for (;;) {
        const uint32_t w = *walk->word;
        // The end value is tested before the high byte, which otherwise tells a link to a plain
        // word from a link to a packet.
        if (w == LINK_END) return nullptr;
        // Plain words count as steps too, so a loop holding no packet is also caught.
        if (++walk->steps > OT_WALK_STEP_LIMIT) {
            static bool s_said;
            if (!s_said) std::fprintf(stderr, "tarn: an ordering-table walk went round a loop; ended\n");
            s_said = true;
            assert(!"ordering-table walk loops");
            // Parked on the end word, the walk gives null again on further calls.
            walk->word = plat_link_end_word();
            return nullptr;
        }
        if (w & 0xFF000000u) {
            walk->word = static_cast<const uint32_t*>(plat_link_target(w));
            walk->layer = layer_of(walk, walk->word);
            continue;
        }
        auto* p = static_cast<PrimPacket*>(plat_link_target(w));
        // The packet's link is read on the next call, so the packet has to stay intact until then.
        walk->word = &p->link;
        return p;
    }
}
