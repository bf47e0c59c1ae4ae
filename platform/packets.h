// Drawing packets, the ordering table and the link arena.
//
// Game code writes a packet at g_prim_cursor, fills it, and links it into one of eight layers;
// the renderer walks the frame's ordering table from layer 7 (back) to layer 0 (front), packets
// of a layer in link order. Every packet starts with a 32-bit link word:
//
//   0xFFFFFFFF   end of the walk
//   bit 31 set   a bare link: the low 24 bits address another link word that is not a packet
//                (an ordering-table entry, a chain head, the end word); followed without drawing
//   top byte 0   the address of the next packet
//
// Addresses are 24-bit offsets into one link arena that holds everything ever chained: both
// packet buffers, both ordering tables, the layer heads, the map-row chains and cell quads of the
// field, and any other packet pool (plat_link_arena_reserve). Offset 0 is the end word, so a link
// value of 0 never names a packet. Packet structs keep their byte sizes exactly: game code passes
// those sizes to the commit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/vram.h"

// ---------------------------------------------------------------------------------------------
// Link words

constexpr uint32_t LINK_END = 0xFFFFFFFFu;
constexpr uint32_t LINK_BARE = 0x80000000u;
constexpr uint32_t LINK_OFFSET_MASK = 0x00FFFFFFu;

// ---------------------------------------------------------------------------------------------
// Packets

// Command code: bits 2-7 the kind, bit 1 semi-transparent, bit 0 raw texture (texels not
// modulated by the packet colour).
enum : uint8_t {
    PRIM_CODE_RAW = 0x01,
    PRIM_CODE_SEMI = 0x02,
    PRIM_CODE_TEXTURED = 0x04,
    PRIM_KIND_MASK = 0xFC,
};

enum PrimKind : uint8_t {
    PRIM_FLAT_TRIANGLE = 0x20,
    PRIM_TEXTURED_TRIANGLE = 0x24,
    PRIM_FLAT_QUAD = 0x28,
    PRIM_TEXTURED_QUAD = 0x2C,
    PRIM_GOURAUD_TRIANGLE = 0x30,
    PRIM_GOURAUD_TEXTURED_TRIANGLE = 0x34,
    PRIM_GOURAUD_QUAD = 0x38,
    PRIM_GOURAUD_TEXTURED_QUAD = 0x3C,
    PRIM_FLAT_LINE = 0x40,
    PRIM_FLAT_POLYLINE3 = 0x48,
    PRIM_FLAT_POLYLINE4 = 0x4C,
    PRIM_GOURAUD_LINE = 0x50,
    PRIM_GOURAUD_POLYLINE3 = 0x58,
    PRIM_GOURAUD_POLYLINE4 = 0x5C,
    PRIM_TILE = 0x60,
    PRIM_SPRITE = 0x64,
    PRIM_TILE1 = 0x68,
    PRIM_GLYPH_QUAD = 0x6C,
    PRIM_SPRITE8 = 0x74,
    PRIM_SPRITE16 = 0x7C,
    PRIM_PART_SPRITE = 0x84,
    PRIM_DRAW_MODE_ALT = 0xE0,  // acts as PRIM_DRAW_MODE
    PRIM_DRAW_MODE = 0xE8,
    PRIM_MOVE_IMAGE = 0xEC,
    PRIM_TEXTURE_WINDOW = 0xF0,
    PRIM_ALPHA_SOURCE = 0xF4,
};

// The depth the initialisers put in every vertex.
constexpr float PRIM_DEFAULT_Z = 0.01f;

struct PrimPacket {
    uint32_t link;
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t code;
};
static_assert(sizeof(PrimPacket) == 8);

// Vertex groups. x, y in the 320 x 240 screen; z the depth for the renderer; u, v texels inside
// the 256 x 256 page. In textured kinds the word of vertex 0 is the colour-table word and that
// of vertex 1 the texture-page word.
struct VertXYZ {
    float x, y, z;
};
struct VertXYZUV {
    float x, y, z;
    uint8_t u, v;
    uint16_t word;
};
struct VertCXYZ {
    uint8_t r, g, b, unused;
    float x, y, z;
};
struct VertCXYZUV {
    uint8_t r, g, b, unused;
    float x, y, z;
    uint8_t u, v;
    uint16_t word;
};
static_assert(sizeof(VertXYZ) == 12 && sizeof(VertXYZUV) == 16);
static_assert(sizeof(VertCXYZ) == 16 && sizeof(VertCXYZUV) == 20);

struct PrimFlatTriangle { PrimPacket head; VertXYZ v[3]; };
struct PrimTexturedTriangle { PrimPacket head; VertXYZUV v[3]; };
struct PrimFlatQuad { PrimPacket head; VertXYZ v[4]; };
struct PrimTexturedQuad { PrimPacket head; VertXYZUV v[4]; };
// Gouraud kinds: the colour of vertex 0 is the head's.
struct PrimGouraudTriangle { PrimPacket head; VertXYZ v0; VertCXYZ v1, v2; };
struct PrimGouraudTexturedTriangle { PrimPacket head; VertXYZUV v0; VertCXYZUV v1, v2; };
struct PrimGouraudQuad { PrimPacket head; VertXYZ v0; VertCXYZ v1, v2, v3; };
struct PrimGouraudTexturedQuad { PrimPacket head; VertXYZUV v0; VertCXYZUV v1, v2, v3; };
struct PrimFlatLine { PrimPacket head; VertXYZ v[2]; };
struct PrimFlatPolyline3 { PrimPacket head; VertXYZ v[3]; };
struct PrimFlatPolyline4 { PrimPacket head; VertXYZ v[4]; };
struct PrimGouraudLine { PrimPacket head; VertXYZ v0; VertCXYZ v1; };
struct PrimGouraudPolyline3 { PrimPacket head; VertXYZ v0; VertCXYZ v1, v2; };
struct PrimGouraudPolyline4 { PrimPacket head; VertXYZ v0; VertCXYZ v1, v2, v3; };
// Untextured rectangle.
struct PrimTile { PrimPacket head; float x, y, z; float w, h; };
struct PrimSprite {
    PrimPacket head;
    float x, y, z;
    uint8_t u, v;
    uint16_t clut;
    uint16_t w, h;
};
// One-pixel rectangle.
struct PrimTile1 { PrimPacket head; float x, y, z; };
struct GlyphCorner {
    int16_t x, y;
    uint8_t u, v;
    uint16_t word;  // corner 0: colour-table word; corner 1: glyph number
};
struct PrimGlyphQuad { PrimPacket head; GlyphCorner c[4]; };
struct PrimSprite8 { PrimPacket head; float x, y, z; uint8_t u, v; uint16_t clut; };
struct PrimSprite16 { PrimPacket head; float x, y, z; uint8_t u, v; uint16_t clut; };
struct PrimPartSprite {
    PrimPacket head;
    float x, y;
    float scale_x, scale_y;
    uint16_t first_part;
    uint16_t part_count;
    uint16_t clut;
    uint16_t attributes;
};
// The head's r and g bytes hold the texture-page word, its b byte the flags (bit 0 draw on
// display, bit 1 dither). The texture window is a handle (plat_texture_window_handle), 0 = none.
struct PrimDrawMode { PrimPacket head; uint32_t window; };
struct PrimMoveImage {
    PrimPacket head;
    RectI16 source;
    uint32_t dest_x;
    uint32_t dest_y;
};
struct PrimTextureWindow { PrimPacket head; uint32_t window; };
struct PrimAlphaSource { PrimPacket head; uint8_t flag; uint8_t unused[3]; };

static_assert(sizeof(PrimFlatTriangle) == 44);
static_assert(sizeof(PrimTexturedTriangle) == 56);
static_assert(sizeof(PrimFlatQuad) == 56);
static_assert(sizeof(PrimTexturedQuad) == 72);
static_assert(sizeof(PrimGouraudTriangle) == 52);
static_assert(sizeof(PrimGouraudTexturedTriangle) == 64);
static_assert(sizeof(PrimGouraudQuad) == 68);
static_assert(sizeof(PrimGouraudTexturedQuad) == 84);
static_assert(sizeof(PrimFlatLine) == 32);
static_assert(sizeof(PrimFlatPolyline3) == 44);
static_assert(sizeof(PrimFlatPolyline4) == 56);
static_assert(sizeof(PrimGouraudLine) == 36);
static_assert(sizeof(PrimGouraudPolyline3) == 52);
static_assert(sizeof(PrimGouraudPolyline4) == 68);
static_assert(sizeof(PrimTile) == 28);
static_assert(sizeof(PrimSprite) == 28);
static_assert(sizeof(PrimTile1) == 20);
static_assert(sizeof(PrimGlyphQuad) == 40);
static_assert(sizeof(PrimSprite8) == 24);
static_assert(sizeof(PrimSprite16) == 24);
static_assert(sizeof(PrimPartSprite) == 32);
static_assert(sizeof(PrimDrawMode) == 12);
static_assert(sizeof(PrimMoveImage) == 24);
static_assert(sizeof(PrimTextureWindow) == 12);
static_assert(sizeof(PrimAlphaSource) == 12);
static_assert(offsetof(PrimGouraudTriangle, v1) == 20);
static_assert(offsetof(PrimGouraudTexturedQuad, v1) == 24);
static_assert(offsetof(PrimSprite, clut) == 22);
static_assert(offsetof(PrimPartSprite, first_part) == 24);
static_assert(offsetof(PrimMoveImage, dest_x) == 16);

// The byte size of a known kind (code AND 0xFC), 0 for a code the walk passes over.
uint32_t plat_prim_size(uint8_t code);

inline uint16_t plat_draw_mode_texture_page(const PrimDrawMode* p) {
    return static_cast<uint16_t>(p->head.r | (p->head.g << 8));
}
inline uint8_t plat_draw_mode_flags(const PrimDrawMode* p) { return p->head.b; }

// Texture windows are referred to by a 32-bit handle (packets have a 4-byte field). The
// rectangle is copied when the handle is made; equal rectangles share a handle; 0 = none. A
// handle stays its rectangle's while packets name or draw it; one unused for two passes may be
// given to another rectangle.
uint32_t plat_texture_window_handle(const RectI16* window);
// The rectangle of a handle, or null for 0 or an unknown handle.
const RectI16* plat_texture_window_rect(uint32_t handle);

// Initialisers: the command code and a z of 0.01 in every vertex; the game fills the rest.
void plat_init_flat_triangle(PrimFlatTriangle* p);
void plat_init_textured_triangle(PrimTexturedTriangle* p);
void plat_init_flat_quad(PrimFlatQuad* p);
void plat_init_textured_quad(PrimTexturedQuad* p);
void plat_init_gouraud_triangle(PrimGouraudTriangle* p);
void plat_init_gouraud_quad(PrimGouraudQuad* p);
void plat_init_gouraud_textured_quad(PrimGouraudTexturedQuad* p);
void plat_init_flat_line(PrimFlatLine* p);
void plat_init_flat_polyline3(PrimFlatPolyline3* p);
void plat_init_flat_polyline4(PrimFlatPolyline4* p);
void plat_init_gouraud_line(PrimGouraudLine* p);
void plat_init_gouraud_polyline3(PrimGouraudPolyline3* p);
void plat_init_gouraud_polyline4(PrimGouraudPolyline4* p);
void plat_init_tile(PrimTile* p);
void plat_init_sprite(PrimSprite* p);
void plat_init_tile1(PrimTile1* p);
void plat_init_sprite8(PrimSprite8* p);
void plat_init_sprite16(PrimSprite16* p);
// These two write the code only.
void plat_init_glyph_quad(PrimGlyphQuad* p);
void plat_init_part_sprite(PrimPartSprite* p);

// Only bit 0 of `on` counts.
void plat_set_semi_transparent(void* packet, int on);
void plat_set_raw_texture(void* packet, int on);

void plat_make_draw_mode(PrimDrawMode* p, int draw_on_display, int dither, uint16_t texture_page,
                         const RectI16* window);
void plat_make_move_image(PrimMoveImage* p, const RectI16* source, uint32_t dest_x,
                          uint32_t dest_y);
void plat_make_texture_window(PrimTextureWindow* p, const RectI16* window);
void plat_set_link(void* packet, uint32_t value);

// Texture-page word: bits 0-3 x / 64, bit 4 bit 8 of y, bits 5-6 blend, bits 7-8 colour mode
// (0 4-bit, 1 8-bit, 2 15-bit), bit 11 bit 9 of y.
uint16_t plat_texture_page_word(int colour_mode, int blend_mode, int x, int y);
// Colour-table word: bits 0-5 x / 16, bits 6-15 y.
uint16_t plat_clut_word(int x, int y);

// ---------------------------------------------------------------------------------------------
// Environments and frame records

struct DisplayEnv {
    RectI16 display;  // the part of video memory that is shown
};

struct DrawEnv {
    RectI16 clip;
    int16_t offset_x;
    int16_t offset_y;
    RectI16 texture_window;
    uint16_t texture_page;
    uint8_t dither;
    uint8_t draw_on_display;  // 0: the walk draws nothing
    uint8_t clear_background;
    uint8_t bg_r;
    uint8_t bg_g;
    uint8_t bg_b;
};
static_assert(sizeof(DisplayEnv) == 8);
static_assert(sizeof(DrawEnv) == 28);
static_assert(offsetof(DrawEnv, texture_page) == 20);

constexpr int OT_LAYERS = 8;

struct OrderingTable {
    uint32_t entry[OT_LAYERS];  // entry i for layer i
};

struct FrameBuffer {
    DisplayEnv display;
    DrawEnv draw;
    OrderingTable ot;
};

// The environments made current last.
extern DisplayEnv g_display_env;
extern DrawEnv g_draw_env;

void plat_init_display_env(DisplayEnv* env, int16_t x, int16_t y, int16_t w, int16_t h);
// Clip area, texture window 0, 0, 256, 256, dither 1, draw on display 1, no background clear;
// the offset and the texture-page word are left as they are.
void plat_init_draw_env(DrawEnv* env, int16_t x, int16_t y, int16_t w, int16_t h);
// A change of the display area's y presents the finished picture first.
void plat_set_display_env(const DisplayEnv* env);
void plat_set_draw_env(const DrawEnv* env);
// How many presents plat_set_display_env has asked for since start-up.
uint32_t plat_display_env_presents();

// The graphics device's: a new display area presents the finished picture.
void plat_present_display_change();
void plat_set_background_colour(uint8_t r, uint8_t g, uint8_t b);

// Entry i (1..n-1) links bare to entry i-1, entry 0 bare to the end word.
void plat_clear_ordering_table(uint32_t* table, int n);
// The chain's last link word (tail) takes the entry's old value; the entry becomes a bare link
// to the chain's head word.
void plat_splice_chain_into_ot(uint32_t* entry, uint32_t* head, uint32_t* tail);

// ---------------------------------------------------------------------------------------------
// The link arena and the per-frame lists

constexpr uint32_t LINK_ARENA_SIZE = 1u << 24;  // every 24-bit offset is inside
constexpr uint32_t PACKET_BUFFER_SIZE = 0x10000;
// A packet that would reach the last 84 bytes of the buffer is not linked.
constexpr uint32_t PACKET_COMMIT_LIMIT = PACKET_BUFFER_SIZE - 84;

constexpr int MAP_ROWS = 56;
constexpr int ROW_LIST_GROUND = 0;  // ground quads and walls behind objects
constexpr int ROW_LIST_UPPER = 1;   // upper cells and walls in front of objects
constexpr int ROW_LIST_PRIMS = 2;   // packets linked by map row, emptied every pass
constexpr int ROW_LISTS = 3;
constexpr int CELL_PRIM_PAIRS = 1024;

// A chain being built: its head link word and a pointer at its last link word (at the head
// while it is empty).
struct PacketChain {
    uint32_t head;
    uint32_t* tail;
};

// Base of the arena (LINK_ARENA_SIZE bytes, then a guard so that a packet read at the highest
// offsets stays in memory).
uint8_t* plat_link_arena();

// Offset of a pointer into the arena; the pointer must lie inside it.
uint32_t plat_link_offset(const void* p);
inline uint32_t plat_link_to_packet(const void* packet) { return plat_link_offset(packet); }
inline uint32_t plat_link_to_word(const uint32_t* word) {
    return LINK_BARE | plat_link_offset(word);
}
// The link word or packet a (non-end) link value addresses.
inline void* plat_link_target(uint32_t link) {
    return plat_link_arena() + (link & LINK_OFFSET_MASK);
}
// The end word (its value is LINK_END).
uint32_t* plat_link_end_word();

// Room for a packet pool that lives in the arena, 16-byte aligned; null when the
// arena is full. Pools are reserved once, at start-up.
void* plat_link_arena_reserve(uint32_t size);

extern FrameBuffer (&g_frame_buffers)[2];
extern uint8_t g_frame_index;      // which frame record, packet buffer and chains this pass fills
extern FrameBuffer* g_cur_frame;   // g_frame_buffers + g_frame_index
extern uint8_t* g_prim_cursor;     // next free byte of this pass's packet buffer
extern uint32_t (&g_layer_heads)[2][OT_LAYERS];
extern uint32_t* g_layer_tails[OT_LAYERS];
extern uint8_t (&g_packet_buffers)[2][PACKET_BUFFER_SIZE];
// Per frame index, per map row, the field's three row lists.
extern PacketChain (&g_row_lists)[2][MAP_ROWS][ROW_LISTS];
// The field's pre-built cell quads, one per frame index of each pair.
extern PrimTexturedQuad (&g_cell_prims)[CELL_PRIM_PAIRS][2];

// Clears the record's ordering table and sets its draw environment to clear to black.
void plat_init_frame_buffer(FrameBuffer* frame);
// Start of a pass's drawing: the cursor at this frame index's buffer, the eight layer chains
// and the map-row packet chains empty, the video-memory staging area reset.
void plat_reset_frame_lists();
// Splices each layer's chain behind ordering-table entry i of g_cur_frame, layers 0 to 7.
void plat_link_layers_into_ot();

// Whether a packet of `size` bytes at the cursor stays below the commit limit of this pass's
// buffer.
bool plat_prim_fits(uint32_t size);
// Links `packet` after the chain's last link word and makes the packet's link word the last.
void plat_chain_append(uint32_t** tail, void* packet);

// ---------------------------------------------------------------------------------------------
// Walking an ordering table

// Both renderers and the packet trace walk through this. It yields every packet in drawing
// order; kinds the renderers do not know are yielded too (plat_prim_size tells them apart).
struct OtWalk {
    const uint32_t* word;    // the link word to read next
    const uint32_t* table;   // the ordering table being walked (for the layer)
    int layer;               // layer of the last ordering-table entry passed
    uint32_t steps;          // link words read so far
};

// Every link word lives in the arena, so a walk that reads more words than the arena holds has
// gone round a loop (a chain linked back into itself): it ends there, with one log line (and an
// assertion in builds that check them).
constexpr uint32_t OT_WALK_STEP_LIMIT = LINK_ARENA_SIZE / sizeof(uint32_t);

// From entry 7 of the table.
void plat_walk_begin(OtWalk* walk, const OrderingTable* table);
// From any link word (layer stays -1 until an entry of `table` is passed; table may be null).
void plat_walk_begin_at(OtWalk* walk, const uint32_t* entry, const OrderingTable* table);
// The next packet, or null at the end word.
PrimPacket* plat_walk_next(OtWalk* walk);
