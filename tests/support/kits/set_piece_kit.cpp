/*
 * Plays set pieces frame by frame and records what they draw, sound and change. The constructor
 * hooks capture_frame into the effect kit; the caller then loads a map, aims the camera and places
 * an object, and each frame applies a cue, runs the effect kit and gathers an SpFrame. Captured
 * quads pass through the shared g_captured, which every capture overwrites. They are turned back
 * into world vertices, which holds only for the unrotated camera of camera_over.
 */
#include "support/kits/set_piece_kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "platform/geometry.h"
#include "platform/gfx/vram.h"
#include "platform/packets.h"
#include "platform/sound/sound_output.h"
#include "support/builders/sound_bank_builder.h"

namespace {

std::vector<SpQuad> g_captured;

// The world vertex a packet vertex was projected from, with the kit's camera (no rotation):
// depth = view z, screen = view x, y times h / depth plus the offset.
void unproject(const VertXYZUV& p, int out[3]) {
    const GeometryState& g = g_geo_state;
    // A packet's z is the view depth divided by 16384, so 4500 is stored as about 0.2747 and comes
    // back as world z 0 under the kit's camera. Depths below g.half use g.half for x and y, while
    // z keeps the real depth.
    const double depth = std::round(static_cast<double>(p.z) * 16384.0);
    const double d = depth >= g.half ? depth : g.half;
    const double x = (p.x - g.offset_x) * d / g.h, y = (p.y - g.offset_y) * d / g.h;
    out[0] = static_cast<int>(std::lround(x)) - g.matrix.t[0];
    out[1] = static_cast<int>(std::lround(y)) - g.matrix.t[1];
    out[2] = static_cast<int>(depth) - g.matrix.t[2];
}

void capture(const PrimPacket* p, const std::string& where) {
    if ((p->code & PRIM_KIND_MASK) != PRIM_TEXTURED_QUAD) return;
    const auto* q = reinterpret_cast<const PrimTexturedQuad*>(p);
    // A u that falls from vertex 0 to vertex 1 marks a texture drawn mirrored left to right.
    SpQuad s{where, {}, q->head.r, q->v[0].u > q->v[1].u, q->v[1].word, q->v[0].word};
    for (int k = 0; k < 4; k++) unproject(q->v[k], s.v[k]);
    g_captured.push_back(s);
}

void capture_frame() {
    g_captured.clear();
    OtWalk walk;
    plat_walk_begin(&walk, &g_cur_frame->ot);
    while (const PrimPacket* p = plat_walk_next(&walk)) capture(p, "L" + std::to_string(walk.layer));
    for (int row = 0; row < MAP_ROWS; row++) {
        const PacketChain& list = g_row_lists[g_frame_index & 1][row][ROW_LIST_PRIMS];
        const uint32_t* word = &list.head;
        // In an empty list the tail is the head word itself, so nothing is read. Otherwise the
        // walk stops at the last packet's link without following it, and the guard ends a chain
        // that never meets its tail.
        for (int guard = 0; word != list.tail && guard < 4096; guard++) {
            const auto* p = static_cast<const PrimPacket*>(plat_link_target(*word));
            capture(p, "R" + std::to_string(row));
            word = &p->link;
        }
    }
}

}  // namespace

std::vector<SpQuad> sp_kit_quads_now() {
    capture_frame();
    return g_captured;
}

namespace {

// The kit's camera: no rotation, 4500 units above map cell (x, z)'s centre.
void camera_over(int x, int z) {
    plat_geo_init();
    g_view_matrix = Matrix{};
    for (int i = 0; i < 3; i++) g_view_matrix.m[i][i] = 4096;
    // Cells are 128 units wide and cell 0 is centred on -16320. Cell 250 is centred on 32000 -
    // 16320 = 15680, so a translation of -15680 brings it to the screen offset (160, 120).
    g_view_matrix.t[0] = -(x * 128 - 16320);
    g_view_matrix.t[1] = -(z * 128 - 16320);
    g_view_matrix.t[2] = 4500;
    plat_geo_set_rotation(&g_view_matrix);
    plat_geo_set_translation_current(&g_view_matrix);
    plat_geo_set_offset(160, 120);
}

void set_point(ObjectHead& h, const std::pair<int32_t, int32_t>& at) {
    h.flags |= OBJ_ACTIVE;
    h.x = at.first;
    h.z = at.second;
    h.velocity_x = h.velocity_z = 0;
    h.step_frames = 0;
}

}  // namespace

SetPieceKit::SetPieceKit() {
    fx_kit_reset();
    g_fx_kit.capture_hook = capture_frame;
    std::memset(g_global_flags, 0, sizeof g_global_flags);
    std::memset(g_script_scratch, 0, sizeof g_script_scratch);
    g_set_piece_signal = 0;
    g_mode_request = REQUEST_NONE;
    g_party_count = 1;
    // The leader waits at cell (250, 250) until a cue moves it, so that it does not trigger a
    // piece placed at low cell numbers.
    set_point(g_party_actors[0].head, sp_cell_point(250, 250));
    // Each of the set pieces' cues loops on a channel of its own.
    plat_init_sound(nullptr);
    SoundBankBuilder bank;
    bank.sample(0, wave_image(16));
    for (int c = 0; c < SP_SOUNDS; c++) bank.cue(c, {sound_voice(0, static_cast<uint32_t>(c), true)});
    bank.install(SP_FIRST_SOUND >> 8);
    sys_stop_sound_effects();
}

SetPieceKit::~SetPieceKit() {
    g_fx_kit.capture_hook = nullptr;
    g_mode_request = REQUEST_NONE;
    g_set_piece_signal = 0;
    sys_reset_sound_driver();
}

void SetPieceKit::map(const FieldMapBuilder& m) { fx_kit_load_map(m); }

// Moves only the window origin and the camera. build_window also makes the map's cell packets and
// has every later frame run the cell objects.
void SetPieceKit::look_at(int x, int z) {
    g_window_origin_x = x - 10;
    g_window_origin_z = z - 10;
    camera_over(x, z);
}

void SetPieceKit::build_window(int x, int z) {
    g_view_target_x = sp_cell_centre(x);
    g_view_target_z = sp_cell_centre(z);
    std::memset(&g_cell_prims[0][0], 0, sizeof(g_cell_prims));  // a fresh area's packets
    fld_init_map();
    fld_scroll_map();
    // Placed last so that the kit's camera, which unproject depends on, is the one left in force.
    camera_over(x, z);
    window_ = true;
}

EffectObject& SetPieceKit::place(uint8_t sub_kind, uint8_t tile_x, uint8_t tile_z, bool x_half, bool z_half) {
    const uint8_t record[7] = {14, SP_KIND, static_cast<uint8_t>(x_half), tile_x, static_cast<uint8_t>(z_half), tile_z, sub_kind};
    // Asked before the object is created, while the slot it will take is still the free one. With
    // no slot free, the index falls back to 0 to stay inside the array.
    const uint8_t slot = fld_find_free_effect();
    fld_create_effect_from_record(record);
    watched_ = &g_effect_objects[slot < EFFECT_OBJECT_COUNT ? slot : 0];
    return *watched_;
}

// The map reaches 6 cells past the piece and its size is cut to 8 bits, so x and z may be at most
// 249. The two frames run here are not returned, so the caller's first frame is the third.
EffectObject& SetPieceKit::place_at(uint8_t sub_kind, uint8_t tile_x, uint8_t tile_z, int x, int z) {
    map(FieldMapBuilder(static_cast<uint8_t>(x + 6), static_cast<uint8_t>(z + 6)));
    look_at(x, z);
    EffectObject& o = place(sub_kind, tile_x, tile_z);
    frames(2);
    return o;
}

// Unset cue fields leave their globals alone, so a position, signal or flag given once lasts into
// later frames unless the game code changes it.
SpFrame SetPieceKit::frame(const SpCue& cue) {
    if (cue.leader) set_point(g_party_actors[0].head, *cue.leader);
    if (cue.member1) {
        set_point(g_party_actors[1].head, *cue.member1);
        g_party_count = std::max<uint8_t>(g_party_count, 2);
    }
    if (cue.signal) g_set_piece_signal = *cue.signal;
    for (uint8_t f : cue.flags_on) sys_set_flag(g_global_flags, f);
    for (uint8_t f : cue.flags_off) sys_clear_flag(g_global_flags, f);
    if (cue.scratch0) g_script_scratch[0] = *cue.scratch0;
    if (cue.request) g_mode_request = *cue.request;
    fx_kit_frame();
    if (window_) {
        // What they draw is not this kit's record; only the switches' cycle matters.
        for (int r = 0; r < MAP_ROWS; r++) fld_draw_row_cell_objects(r);
        // Emptied so that the cell objects' packets do not linger; after a window frame
        // sp_kit_quads_now finds none of them.
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();
    }
    SpFrame f{g_fx_kit.frame, {}, g_fx_kit.last_trace, g_fx_kit.last_rows, g_captured, 0, 0, 0};
    // Cue c loops on channel c, so an occupied channel names its sound. Stopping all of them
    // afterwards keeps a sound out of the next frame's list unless it is started again.
    for (int c = 0; c < SP_SOUNDS; c++)
        if (g_sound_channels[c]) f.sounds.push_back(static_cast<uint16_t>(SP_FIRST_SOUND + c));
    sys_stop_sound_effects();
    if (watched_) {
        f.flags = watched_->flags;
        f.substate = watched_->state;
        f.slide = watched_->screen_y;
    }
    return f;
}

std::vector<SpFrame> SetPieceKit::run(const std::vector<SpCue>& script) {
    std::vector<SpFrame> out;
    for (const SpCue& c : script) out.push_back(frame(c));
    return out;
}

std::vector<SpFrame> SetPieceKit::frames(int n) {
    std::vector<SpFrame> out;
    for (int i = 0; i < n; i++) out.push_back(frame());
    return out;
}

// The frame that reaches `state` is the last one returned. If the limit runs out first, the last
// frame's substate differs from `state`, which is how a caller can tell.
std::vector<SpFrame> SetPieceKit::until_substate(uint8_t state, int limit) {
    std::vector<SpFrame> out;
    for (int i = 0; i < limit; i++) {
        out.push_back(frame());
        if (out.back().substate == state) break;
    }
    return out;
}

// Returns the word index of the switch's head, for sp_kit_switch_is_on. Each switch adds four
// words, so in an empty builder the first gets 0 and the second 4; a target of (5, 7) packs to
// 0x0507. The cell record keeps the index in 16 bits, so it must not pass 65535.
uint32_t sp_kit_add_switch(FieldMapBuilder& m, int x, int z, int target_x, int target_z, uint32_t off, uint32_t on) {
    const uint32_t change = static_cast<uint32_t>(m.cell_changes.size());
    // A switch's head: entry words in the high half, 0x8000 and its on bit below; one tile entry
    // (type 0, the target's word 0) with the word while off and while on.
    m.cell_changes.insert(m.cell_changes.end(),
                          {3u << 16 | 0x8000u, static_cast<uint32_t>(target_x) << 8 | static_cast<uint32_t>(target_z), off, on});
    m.cell_objects.push_back(FieldMapBuilder::cell_record(x, z, 2));
    m.cell_objects.push_back(FieldMapBuilder::record_head(35, 1, static_cast<uint16_t>(change)));
    return change;
}

// Reads bit 0 of the head in the loaded map, not in the builder, so the map must be loaded first.
bool sp_kit_switch_is_on(uint32_t change) {
    return fld_map_word(g_map_info.header.cell_changes + change) & 1;
}

// Pixel (300, 130) gets 0x022C: 300 & 0xFF is 0x2C and 130 & 0x7F is 2. Marks repeat every 256
// columns and 128 rows, so positions that far apart look the same.
void sp_kit_mark_vram() {
    for (int y = 0; y < VRAM_HEIGHT; y++)
        for (int x = 0; x < VRAM_WIDTH; x++)
            g_vram.pixels[y * VRAM_WIDTH + x] = static_cast<uint16_t>((x & 0xFF) | (y & 0x7F) << 8);
    // The pixels were written directly, so the change has to be reported by hand for anything that
    // tracks video memory writes.
    plat_vram_note_written(0, 0, VRAM_WIDTH, VRAM_HEIGHT);
}

std::pair<int, int> sp_kit_vram_mark_at(int x, int y) {
    const uint16_t p = g_vram.pixels[(y & (VRAM_HEIGHT - 1)) * VRAM_WIDTH + (x & (VRAM_WIDTH - 1))];
    return {p & 0xFF, (p >> 8) & 0x7F};
}

// Entry 5 of row 3 holds 0x0305, so a value found in the cleared g_clut_image tells where it was
// copied from. Entry 0 of row 0 is 0 and cannot be told from a blank.
void sp_kit_mark_clut_backup() {
    for (int r = 0; r < CLUT_ROWS; r++)
        for (int i = 0; i < CLUT_WIDTH; i++) g_clut_backup[r][i] = static_cast<uint16_t>(r << 8 | i);
    std::memset(g_clut_image, 0, sizeof(ClutImage));
}
