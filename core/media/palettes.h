// Colour tables: the 256 x 32 image uploaded to video memory at (0, 480), its backup as the data
// files delivered it, per-object tinted copies (palette effects) placed in the four dynamic rows
// 28 to 31, and palette cycles that rotate runs of colours on an animation-driven schedule.
//
// An object's palette is its colour_table byte p, its size class k (colour_mode, 4 and above
// count as 4) and the upper-palette flag (DRAW_UPPER_CLUTS): row = p / d (+ 16 with the flag),
// column = (p mod d) x m, from the class table in palettes.cpp.
#pragma once

#include <cstdint>

#include "core/media/object_head.h"

constexpr int CLUT_ROWS = 32;
constexpr int CLUT_WIDTH = 256;
constexpr int CLUT_VRAM_Y = 480;

constexpr int CLUT_DYNAMIC_ROW = 28;  // first of the four rows the slot map stands for
constexpr int CLUT_SLOT_ROWS = 4;
constexpr int CLUT_SLOT_CELLS = 16;   // 16 colours each
constexpr uint8_t CLUT_CELL_FREE = 255;

constexpr int PALETTE_EFFECT_COUNT = 32;
constexpr int PALETTE_CYCLE_COUNT = 8;
constexpr uint8_t PALETTE_NONE = 255;  // no slot, no palette byte

using ClutImage = uint16_t[CLUT_ROWS][CLUT_WIDTH];

extern ClutImage& g_clut_image;   // data image + 0xC000
extern ClutImage& g_clut_backup;  // data image + 0x8000
extern uint8_t g_clut_dirty;

enum : uint8_t {
    PFX_IN_USE = 0x01,
    PFX_FORCE_SEMI = 0x02,
    PFX_FIRST_PENDING = 0x40,
    PFX_SET_UPPER = 0x80,  // this effect gave the owner its upper-palette flag
};

struct PaletteEffectSlot {
    uint8_t flags;
    uint8_t saved_palette;
    int8_t red;
    int8_t green;
    int8_t blue;
    uint8_t size_class;
    uint8_t copy_palette;
    ObjectHead* owner;
};

struct PaletteCycleSlot {
    uint8_t in_use;
    uint8_t frames_left;
    uint8_t animation;  // the step list's animation number; 255 none yet
    uint8_t palette;    // the owner's palette byte at the start
    const uint8_t* const* step_lists;  // one list per animation number of the owner
    const uint8_t* step;               // current 4-byte record
    ObjectHead* owner;
};

extern PaletteEffectSlot g_palette_effects[PALETTE_EFFECT_COUNT];
extern PaletteCycleSlot g_palette_cycles[PALETTE_CYCLE_COUNT];
extern uint8_t g_clut_slot_map[CLUT_SLOT_ROWS][CLUT_SLOT_CELLS];

void sys_upload_clut_image();
void sys_restore_all_cluts();
void sys_restore_clut_row(int row);

void sys_reset_palette_effects();
// Returns the effect index, or 255 when no effect slot or no room in the dynamic rows is free.
uint8_t sys_start_palette_effect(ObjectHead* object, int8_t red, int8_t green, int8_t blue,
                                 uint8_t force_semi);
void sys_stop_palette_effect(uint8_t index);
void sys_stop_object_palette_effects(const ObjectHead* object);
void sys_update_palette_effects();

// Step list: 4-byte records {destination column, source column, count, frames}; a record whose
// first byte is 0xFF sends the list back by its second byte in records.
uint8_t sys_start_palette_cycle(ObjectHead* object, const uint8_t* const* step_lists);
void sys_stop_palette_cycle(uint8_t slot);
void sys_stop_object_palette_cycles(const ObjectHead* object);
void sys_stop_all_palette_cycles();
void sys_update_palette_cycles();

// Bit 15 on colours 1 .. count - 1 of g_current_object's palette.
void sys_set_object_palette_semitransparent();

// allocate 1: place a copy of the class for the effect and return its palette byte, 255 when
// no run is free; allocate 0: free the effect's cells (returns 255).
uint8_t sys_clut_slot_alloc(uint8_t size_class, uint8_t effect, uint8_t allocate);
