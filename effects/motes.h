// The mote records of the rising dark motes (kind 129) and the rising sparks (kind 171): 256
// motes over the start of g_effect_scratch, the one table the two kinds may share (running
// together, their motes mix in it). Both claim the area under the motes' tag.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t FX_SCRATCH_MOTES = 129;  // g_effect_scratch_owner while motes lie there
constexpr int FX_MOTE_COUNT = 256;

struct FxMote {
    uint8_t active;     // 0 free, 1 in use
    uint8_t state;      // cleared when the mote ends
    uint8_t life;       // frames left
    uint8_t blink;      // toggled each frame
    int32_t point[3];   // x, z, height word (16.16)
    int32_t rise_speed; // grows by 0x20000 a frame and is added to the height word
};
static_assert(sizeof(FxMote) == 20);
static_assert(offsetof(FxMote, point) == 4);

// The dark motes' 16 emitters of 16 bytes follow the motes; the sparks' emitters come after them.
constexpr int FX_MOTE_EMITTER_COUNT = 16;
constexpr uint32_t FX_MOTE_EMITTER_SIZE = 16;
constexpr uint32_t FX_MOTE_EMITTERS_END = FX_MOTE_COUNT * sizeof(FxMote) + FX_MOTE_EMITTER_COUNT * FX_MOTE_EMITTER_SIZE;

// The motes' table: the scratch area claimed under FX_SCRATCH_MOTES, null when the link arena
// had no room (the kind then ends).
FxMote* fx_claim_motes();
// The table once claimed (null before).
FxMote* fx_mote_table();
// Clears active, state and life of all 256.
void fx_clear_motes();
// The first mote not in use, null when all 256 are.
FxMote* fx_find_free_mote();
// An emitter's point: the corner (cx, cz) of a cell and the ground height word there.
void fx_emitter_point(uint8_t cx, uint8_t cz, int32_t point[3]);
// An emitter's countdown: when it was 0, two motes start in the cell whose far corner is
// `point` (x, z, height word) and the countdown restarts at 0..7. A mote that finds no free
// record is skipped.
void fx_emit_mote_pair(uint8_t& countdown, const int32_t point[3]);
// Advances every mote in use (it rises faster each frame, blinks, loses a frame of life) and
// draws it with `draw`; answers whether any was in use at the start of the frame.
bool fx_run_motes(void (*draw)(const FxMote& mote));
