// Colour-table image, palette effects, the dynamic-row allocator and palette cycles.
#include "core/media/palettes.h"

#include <cstring>

#include "core/data/data_files.h"
#include "platform/gfx/vram.h"

// Keeps the colour tables in memory as one image, changes them in place and sends the image to
// video memory when g_clut_dirty is set. A palette effect claims a run of cells in
// g_clut_slot_map, and the update rebuilds a tinted copy there from the owner's saved palette
// before pointing the owner at it. Palette cycles copy colours along a row of the same image on a
// schedule chosen by the owner's animation number. Effects and cycles keep raw owner pointers, so
// they have to be stopped before their object goes away. Updates come before the upload if their
// changes are to show in that frame.
ClutImage& g_clut_image = *reinterpret_cast<ClutImage*>(g_data_image + DATA_CLUT_IMAGE);
ClutImage& g_clut_backup = *reinterpret_cast<ClutImage*>(g_data_image + DATA_CLUT_BACKUP);
uint8_t g_clut_dirty;

PaletteEffectSlot g_palette_effects[PALETTE_EFFECT_COUNT];
PaletteCycleSlot g_palette_cycles[PALETTE_CYCLE_COUNT];
uint8_t g_clut_slot_map[CLUT_SLOT_ROWS][CLUT_SLOT_CELLS];

// ---------------------------------------------------------------------------------------------
// Palette placement by size class

struct PaletteClass {
    uint16_t colours;
    uint8_t per_row;      // palettes per row (d)
    uint16_t column_step; // (m)
    uint8_t cells;        // cells of the slot map a copy takes
    // For classes 1 to 4 this byte divided by per_row gives row 28, as in 224 / 8 or 112 / 4.
    // Class 0 cannot reach row 28 in a byte (28 * 16 = 448), so it starts at 192, row 12, and
    // relies on the 16-row offset of the upper-palette flag.
    uint8_t first_byte;   // palette byte of the first place in the dynamic rows
    uint8_t row_stride;   // palette bytes per dynamic row
};

// Index: size class 0..4.
static const PaletteClass k_palette_classes[] = {
    {16, 16, 16, 1, 12 * 16, 16},
    {256, 1, 0, 16, 28, 1},
    {32, 8, 32, 2, 224, 8},
    {64, 4, 64, 4, 112, 4},
    {128, 2, 128, 8, 56, 2},
};

// Folding larger modes to 4 keeps the result a valid index into k_palette_classes.
static uint8_t palette_class(uint8_t colour_mode) { return colour_mode > 4 ? 4 : colour_mode; }

// First colour of palette byte p of class k in `row_offset` rows further down, or null when the
// palette does not lie inside the image.
static uint16_t* palette_colours(uint8_t k, uint8_t p, int row_offset) {
    const PaletteClass& c = k_palette_classes[k];
    // Class 2 with p = 227 gives row 227 / 8 = 28 and column (227 % 8) * 32 = 96. Class 1 has one
    // palette per row, so its bytes from 32 up fall outside the image and give null.
    int row = p / c.per_row + row_offset;
    int column = (p % c.per_row) * c.column_step;
    if (row < 0 || row >= CLUT_ROWS || column + c.colours > CLUT_WIDTH) return nullptr;
    return &g_clut_image[row][column];
}

static int owner_row_offset(const ObjectHead* o) { return (o->draw_flags & DRAW_UPPER_CLUTS) ? 16 : 0; }

// ---------------------------------------------------------------------------------------------
// The image

void sys_upload_clut_image() {
    if (!g_clut_dirty) return;
    const RectI16 rect = {0, CLUT_VRAM_Y, CLUT_WIDTH, CLUT_ROWS};
    plat_vram_load_rect_changed(&rect, &g_clut_image[0][0]);
    g_clut_dirty = 0;
}

void sys_restore_all_cluts() {
    // The dynamic rows of the backup are zeroed first, so the copy below also empties rows 28 to
    // 31 of the image. Tinted copies return with the next sys_update_palette_effects, since they
    // are rebuilt from their source there.
    std::memset(&g_clut_backup[CLUT_DYNAMIC_ROW][0], 0,
                sizeof(uint16_t) * CLUT_WIDTH * CLUT_SLOT_ROWS);
    std::memcpy(&g_clut_image[0][0], &g_clut_backup[0][0], sizeof(ClutImage));
}

void sys_restore_clut_row(int row) {
    if (row < 0 || row >= CLUT_ROWS) return;
    // Whatever cycles or the semitransparency call changed in this row is lost. A row number
    // outside the image is ignored.
    std::memcpy(g_clut_image[row], g_clut_backup[row], sizeof(g_clut_image[row]));
    g_clut_dirty = 1;
}

// ---------------------------------------------------------------------------------------------
// The dynamic-row allocator

static bool run_is_free(int r, int c, int cells) {
    // The caller keeps c + cells within the row; there is no bound check here.
    for (int i = 0; i < cells; ++i)
        if (g_clut_slot_map[r][c + i] != CLUT_CELL_FREE) return false;
    return true;
}

// Places a copy of class k and marks its cells; false (nothing marked) when no run is free.
// Kept apart from the public answer because a valid place can have palette byte 255.
static bool clut_slot_place(uint8_t k, uint8_t effect, uint8_t* palette) {
    const PaletteClass& pc = k_palette_classes[k];
    for (int r = 0; r < CLUT_SLOT_ROWS; ++r) {
        // The search steps by whole runs because a palette byte can only name columns that are
        // multiples of the class's step. Class 3 at r = 1, c = 8 gets byte 112 + 4 * 1 + 8 / 4 =
        // 118, which reads back as row 118 / 4 = 29 and column (118 % 4) * 64 = 128, the first
        // colour of cell 8.
        for (int c = 0; c + pc.cells <= CLUT_SLOT_CELLS; c += pc.cells) {
            if (!run_is_free(r, c, pc.cells)) continue;
            // The effect number itself is the mark, so it must differ from CLUT_CELL_FREE or the
            // run would still count as free.
            std::memset(&g_clut_slot_map[r][c], effect, pc.cells);
            *palette = static_cast<uint8_t>(pc.first_byte + pc.row_stride * r + c / pc.cells);
            return true;
        }
    }
    return false;
}

// Finds the first cell with the effect's mark and frees one run from there. This needs the same
// size class as at placement, and one run per effect number; an unknown number changes nothing.
static void clut_slot_free(uint8_t k, uint8_t effect) {
    const int cells = k_palette_classes[k].cells;
    for (int r = 0; r < CLUT_SLOT_ROWS; ++r) {
        for (int c = 0; c < CLUT_SLOT_CELLS; ++c) {
            if (g_clut_slot_map[r][c] != effect) continue;
            for (int i = c; i < c + cells && i < CLUT_SLOT_CELLS; ++i)
                g_clut_slot_map[r][i] = CLUT_CELL_FREE;
            return;
        }
    }
}

uint8_t sys_clut_slot_alloc(uint8_t size_class, uint8_t effect, uint8_t allocate) {
    const uint8_t k = palette_class(size_class);
    if (!allocate) {
        clut_slot_free(k, effect);
        return PALETTE_NONE;
    }
    uint8_t palette = PALETTE_NONE;
    return clut_slot_place(k, effect, &palette) ? palette : PALETTE_NONE;
}

// ---------------------------------------------------------------------------------------------
// Palette effects

void sys_reset_palette_effects() {
    // Owners are not given back their saved palettes here, unlike in sys_stop_palette_effect.
    for (PaletteEffectSlot& e : g_palette_effects) e.flags = 0;
    // The map starts out zeroed, which reads as held by effect 0. This fill must run before the
    // first effect starts, or no free run is found.
    std::memset(g_clut_slot_map, CLUT_CELL_FREE, sizeof(g_clut_slot_map));
}

uint8_t sys_start_palette_effect(ObjectHead* object, int8_t red, int8_t green, int8_t blue,
                                 uint8_t force_semi) {
    for (int i = 0; i < PALETTE_EFFECT_COUNT; ++i) {
        PaletteEffectSlot& e = g_palette_effects[i];
        if (e.flags & PFX_IN_USE) continue;
        const uint8_t k = palette_class(object->colour_mode);
        uint8_t copy = PALETTE_NONE;
        // No room in the dynamic rows: refuse and leave the slot free.
        if (!clut_slot_place(k, static_cast<uint8_t>(i), &copy)) return PALETTE_NONE;
        // The owner keeps its old palette while PFX_FIRST_PENDING is set, because the copy holds
        // no tinted colours until the next update.
        e.flags = PFX_IN_USE | PFX_FIRST_PENDING | (force_semi ? PFX_FORCE_SEMI : 0);
        // A class-0 copy is reachable only through the upper-palette flag. The effect records that
        // it must set the flag only when the owner lacks it, so that stopping does not take away a
        // flag the owner had before.
        if (k == 0 && !(object->draw_flags & DRAW_UPPER_CLUTS)) e.flags |= PFX_SET_UPPER;
        e.copy_palette = copy;
        e.saved_palette = object->colour_table;
        e.size_class = k;
        e.owner = object;
        e.red = red;
        e.green = green;
        e.blue = blue;
        return static_cast<uint8_t>(i);
    }
    return PALETTE_NONE;
}

void sys_stop_palette_effect(uint8_t index) {
    // This also catches PALETTE_NONE, so the result of a refused start can be passed in unchecked.
    if (index >= PALETTE_EFFECT_COUNT) return;
    PaletteEffectSlot& e = g_palette_effects[index];
    if (!(e.flags & PFX_IN_USE)) return;
    if (e.flags & PFX_SET_UPPER) e.owner->draw_flags &= ~DRAW_UPPER_CLUTS;
    e.flags = 0;
    e.owner->colour_table = e.saved_palette;
    // The index doubles as the mark in the slot map, and the stored class gives the run length
    // even if the owner's colour_mode has changed since.
    clut_slot_free(e.size_class, index);
}

// Call this before the object's storage is reused, since updating or stopping an effect writes
// through its owner pointer.
void sys_stop_object_palette_effects(const ObjectHead* object) {
    for (int i = 0; i < PALETTE_EFFECT_COUNT; ++i)
        if ((g_palette_effects[i].flags & PFX_IN_USE) && g_palette_effects[i].owner == object)
            sys_stop_palette_effect(static_cast<uint8_t>(i));
}

static int clamp_channel(int v) { return v < 0 ? 0 : (v > 31 ? 31 : v); }

static uint16_t tint_colour(uint16_t c, const PaletteEffectSlot& e) {
    const uint16_t semi = (e.flags & PFX_FORCE_SEMI) ? 0x8000 : (c & 0x8000);
    // Channels are 5 bits wide, red lowest. A red of 28 with a tint of 10 gives 38 and is held at
    // 31; a red of 5 with -20 is held at 0, so nothing spills into the neighbouring channel.
    const int r = clamp_channel((c & 31) + e.red);
    const int g = clamp_channel(((c >> 5) & 31) + e.green);
    const int b = clamp_channel(((c >> 10) & 31) + e.blue);
    return static_cast<uint16_t>(semi | (b << 10) | (g << 5) | r);
}

void sys_update_palette_effects() {
    for (PaletteEffectSlot& e : g_palette_effects) {
        if (!(e.flags & PFX_IN_USE)) continue;
        const uint8_t k = e.size_class;
        // A class-0 copy's byte names rows 12 to 15; its owner draws it 16 rows lower, in the
        // dynamic rows, through the upper-palette flag.
        const uint16_t* src = palette_colours(k, e.saved_palette, 0);
        uint16_t* dst = palette_colours(k, e.copy_palette, k == 0 ? 16 : 0);
        if (src && dst) {
            const int count = k_palette_classes[k].colours;
            // Colour 0 is written as plain 0, with neither tint nor bit 15. The others are
            // computed from the source palette at every update, so the tint does not build up and
            // changes to the source show through.
            dst[0] = 0;
            for (int i = 1; i < count; ++i) dst[i] = tint_colour(src[i], e);
        }
        g_clut_dirty = 1;
        if (e.flags & PFX_FIRST_PENDING) {
            e.flags &= ~PFX_FIRST_PENDING;
            // The owner is switched after the copy has been written, so it does not point at stale
            // colours.
            e.owner->colour_table = e.copy_palette;
            if (e.flags & PFX_SET_UPPER) e.owner->draw_flags |= DRAW_UPPER_CLUTS;
        }
    }
}

void sys_set_object_palette_semitransparent() {
    const ObjectHead* o = g_current_object;
    const uint8_t k = palette_class(o->colour_mode);
    uint16_t* colours = palette_colours(k, o->colour_table, owner_row_offset(o));
    if (colours) {
        // The bits are set in the shared image, so other objects using this palette change too.
        // They stay until the row is restored or rewritten.
        for (int i = 1; i < k_palette_classes[k].colours; ++i) colours[i] |= 0x8000;
    }
    g_clut_dirty = 1;
}

// ---------------------------------------------------------------------------------------------
// Palette cycles

enum : uint8_t { CYCLE_LOOP_MARK = 0xFF };
constexpr int CYCLE_RECORD = 4;

uint8_t sys_start_palette_cycle(ObjectHead* object, const uint8_t* const* step_lists) {
    for (int i = 0; i < PALETTE_CYCLE_COUNT; ++i) {
        PaletteCycleSlot& s = g_palette_cycles[i];
        if (s.in_use) continue;
        s.in_use = 1;
        s.owner = object;
        s.step_lists = step_lists;
        // With no step yet, the first update fetches the list for whatever animation the owner
        // then has.
        s.step = nullptr;
        s.frames_left = 0;
        s.animation = PALETTE_NONE;
        // The byte is captured here, so later changes to the owner's colour_table do not move the
        // cycle to another palette.
        s.palette = object->colour_table;
        return static_cast<uint8_t>(i);
    }
    return PALETTE_NONE;
}

void sys_stop_palette_cycle(uint8_t slot) {
    // Stopping leaves the colours as the last step put them.
    if (slot < PALETTE_CYCLE_COUNT) g_palette_cycles[slot].in_use = 0;
}

void sys_stop_object_palette_cycles(const ObjectHead* object) {
    for (PaletteCycleSlot& s : g_palette_cycles)
        if (s.in_use && s.owner == object) s.in_use = 0;
}

void sys_stop_all_palette_cycles() {
    for (PaletteCycleSlot& s : g_palette_cycles) s.in_use = 0;
}

// The record after `step`, following loop marks. A mark with count 0 is passed over; a mark
// that points before the list or at another mark is refused, and the list holds its step.
static const uint8_t* next_cycle_step(const uint8_t* list, const uint8_t* step) {
    const uint8_t* next = step + CYCLE_RECORD;
    // The first byte is both destination column and mark, so an ordinary step cannot have
    // destination 255.
    if (next[0] != CYCLE_LOOP_MARK) return next;
    const int back = next[1];
    if (back == 0) {
        next += CYCLE_RECORD;
        return next[0] == CYCLE_LOOP_MARK ? step : next;
    }
    // The count is measured back from the mark. With three steps and the mark as record 3, a count
    // of 3 leads to record 0, while 4 would point before the list and keeps the current step.
    if ((next - list) / CYCLE_RECORD < back) return step;
    const uint8_t* target = next - back * CYCLE_RECORD;
    return target[0] == CYCLE_LOOP_MARK ? step : target;
}

static void apply_cycle_step(const PaletteCycleSlot& s, const uint8_t* step) {
    const ObjectHead* o = s.owner;
    const PaletteClass& pc = k_palette_classes[palette_class(o->colour_mode)];
    const int row = s.palette / pc.per_row + owner_row_offset(o);
    const int column = (s.palette % pc.per_row) * pc.column_step;
    if (row >= CLUT_ROWS) return;
    uint16_t* colours = g_clut_image[row];
    // Each copy stays inside the row, whatever the step data says.
    for (int i = 0; i < step[2]; ++i) {
        // Columns count from the start of the palette, but the limit is the end of the row, so a
        // long step can reach the palettes beside it.
        const int to = column + step[0] + i;
        const int from = column + step[1] + i;
        if (to >= CLUT_WIDTH || from >= CLUT_WIDTH) break;
        // Copying runs upward. {1, 2, 14} shifts colours 2 to 15 down by one, whereas {2, 1, 3}
        // spreads colour 1 over colours 2 to 4, because each copy reads the one just written.
        colours[to] = colours[from];
    }
    g_clut_dirty = 1;
}

void sys_update_palette_cycles() {
    for (PaletteCycleSlot& s : g_palette_cycles) {
        if (!s.in_use) continue;
        const uint8_t animation = s.owner->animation;
        // The table needs an entry for each animation number the owner can take. A null entry
        // means no cycling during that animation.
        const uint8_t* list = s.step_lists[animation];
        if (animation != s.animation || !s.step) {
            s.step = list;
            s.animation = animation;
            if (!s.step) continue;
            // The first record is taken without a look for a mark, so a list must begin with an
            // ordinary step.
            s.frames_left = s.step[3];
        } else if (s.frames_left == 0) {
            s.step = next_cycle_step(list, s.step);
            s.frames_left = s.step[3];
        }
        apply_cycle_step(s, s.step);
        // The step is applied again on each call while it lasts: a frames byte of 3 gives three
        // applications, and the fourth call moves on. A byte of 0 wraps to 255 here and holds the
        // step for 256 calls.
        --s.frames_left;
    }
}
