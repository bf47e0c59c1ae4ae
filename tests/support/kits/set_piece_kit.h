// The set-piece test kit, over the effects kit: set pieces placed by the real placement creator
// on a map of the test's making, the view moved over them (the kit's straight-down camera, or the
// real map window), per-frame scripts of party positions, the signal, event flags, scratch bytes
// and the mode request, and a record of each frame: the sounds heard, the packets committed to
// layers and map rows, and the world vertices each textured quad was projected from.
//
//   SetPieceKit kit;
//   kit.look_at(20, 12);
//   EffectObject& door = kit.place(41, 0, 0);
//   auto frames = kit.run({{}, {}, {.leader = sp_cell_point(8, 38)}});
//   frames[2].sounds          // {512}
//   frames[2].quads[0].v[0]   // {x, y, z} of vertex 0 in geometry units
//
// Also: the map's kind-35 switches (sp_kit_add_switch), a marked video-memory image and a marked
// colour backup for pieces that copy pictures or colours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "effects/effects.h"
#include "support/kits/effects_kit.h"
#include "support/kits/field_kit.h"

constexpr uint8_t SP_KIND = 24;
// The sounds the kit hears: the set pieces' bank, 512 and the 15 cues after it.
constexpr uint16_t SP_FIRST_SOUND = 512;
constexpr int SP_SOUNDS = 16;

// The 16.16 word of a point in cell c: its centre (c.5), and its low edge (c.0).
inline int32_t sp_cell_centre(int c) { return static_cast<int32_t>(static_cast<uint32_t>(c) << 16 | 0x8000); }
inline int32_t sp_cell_edge(int c) { return static_cast<int32_t>(static_cast<uint32_t>(c) << 16); }
inline std::pair<int32_t, int32_t> sp_cell_point(int x, int z) { return {sp_cell_centre(x), sp_cell_centre(z)}; }

// A textured quad a frame committed.
struct SpQuad {
    std::string where;   // "L6" a layer, "R20" a map row
    int v[4][3];         // world vertices (x = map x, y = map z, z vertical), geometry units
    uint8_t grey;        // the packet's colour (r; g and b alike)
    bool mirrored;       // the texture runs right to left (u of vertex 0 past vertex 1's)
    uint16_t tpage, clut;
};

struct SpFrame {
    int frame;
    std::vector<uint16_t> sounds;     // ids heard, lowest first
    std::vector<std::string> trace;   // layers, as the effects kit's trace
    std::vector<std::string> rows;    // "R<row> kind ..."
    std::vector<SpQuad> quads;        // layers 7 to 0, then rows 0 to 55
    // Of the watched object after the frame.
    uint8_t flags, substate;
    int16_t slide;                    // screen_y
};

// One frame's cues, taken before it runs; what is left unset stays as it was.
struct SpCue {
    std::optional<std::pair<int32_t, int32_t>> leader = {};   // 16.16
    std::optional<std::pair<int32_t, int32_t>> member1 = {};  // makes the party at least two
    std::optional<uint8_t> signal = {};                       // g_set_piece_signal
    std::vector<uint8_t> flags_on = {}, flags_off = {};       // global flags
    std::optional<uint8_t> scratch0 = {};                     // g_script_scratch[0]
    std::optional<uint8_t> request = {};                      // g_mode_request
};

class SetPieceKit {
public:
    // fx_kit_reset, the set pieces' sounds heard, global flags, signal, scratch and request
    // cleared, a party of one whose leader stands far off on cell (250, 250).
    SetPieceKit();
    ~SetPieceKit();

    // Loads and opens a map (the kit's default is the effects kit's flat 32 x 32).
    void map(const FieldMapBuilder& m);
    // The kit's straight-down camera over cell (x, z), 4500 units up, and the window origin 10
    // cells before it, so that map rows round the cell lie inside the window.
    void look_at(int x, int z);
    // The real map window round cell (x, z) (fld_init_map and one scroll), then the kit's camera
    // over it as look_at leaves it (the window's origin stays the map's). From then on each frame
    // ends with the rows' cell objects run, as the draw pass runs them, so switches cycle.
    void build_window(int x, int z);
    // Places a set piece as a placement record (kind 14) does, on a dirty slot.
    EffectObject& place(uint8_t sub_kind, uint8_t tile_x, uint8_t tile_z, bool x_half = false, bool z_half = false);
    // A flat map that holds cell (x, z) with room round it, the view on the cell, then place()
    // and the frames of the dispatch and of the piece's init.
    EffectObject& place_at(uint8_t sub_kind, uint8_t tile_x, uint8_t tile_z, int x, int z);
    // The object whose state each record carries (the last placed).
    void watch(EffectObject& o) { watched_ = &o; }

    SpFrame frame(const SpCue& cue = {});
    std::vector<SpFrame> run(const std::vector<SpCue>& script);
    std::vector<SpFrame> frames(int n);
    // Frames until the watched object's substate is `state` (checked after each); the frames run.
    std::vector<SpFrame> until_substate(uint8_t state, int limit = 60);

private:
    EffectObject* watched_ = nullptr;
    bool window_ = false;
};

// The textured quads standing now in the linked ordering table and this frame's map-row lists,
// as a frame's record lists them (what a test drew itself, outside the kit's frames).
std::vector<SpQuad> sp_kit_quads_now();

// Adds a switch to a map being built: a kind-35 cell object at (x, z) over a cell change that
// gives cell (target_x, target_z) tile word `off` or `on`. Answers the change's word in the list.
uint32_t sp_kit_add_switch(FieldMapBuilder& m, int x, int z, int target_x, int target_z, uint32_t off, uint32_t on);
// Whether the switch whose change is at list word `change` of the loaded map stands on.
bool sp_kit_switch_is_on(uint32_t change);

// Video memory in which each pixel holds a mark of its own place (x in bits 0-7, y in 8-14), and
// the place a pixel's mark names.
void sp_kit_mark_vram();
std::pair<int, int> sp_kit_vram_mark_at(int x, int y);
// The colour backup marked the same way (colour i of row r holds r << 8 | i), the live image
// cleared.
void sp_kit_mark_clut_backup();
