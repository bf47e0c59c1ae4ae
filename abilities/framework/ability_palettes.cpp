// Palettes of combatants and copies: the status tint, the work row, translucency.
#include "abilities/ability_framework.h"

#include <cstring>

#include "battle/actors/enemy_records.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/party/character_record.h"

// One way of dividing a palette row: the size of a palette, how many share a row and how many
// columns lie between their starts.
struct PaletteBank {
    uint16_t colours;
    uint8_t per_row;
    uint16_t step;
};
// By the palette-bank byte (colour_mode; 4 and above count as 4).
static const PaletteBank k_palette_banks[5] = {
    {16, 16, 16}, {256, 1, 0}, {32, 8, 32}, {64, 4, 64}, {128, 2, 128},
};

static const PaletteBank& bank_of(const ObjectHead& o) {
    return k_palette_banks[o.colour_mode < 4 ? o.colour_mode : 4];
}

// Where the object's palette starts in g_clut_image, as row x 256 + column; -1 when its palette
// byte points past the image (the caller then touches nothing).
static int32_t palette_start(const ObjectHead& o) {
    const PaletteBank& b = bank_of(o);
    // The byte counts palettes along the rows: with 16 to a row, 35 means row 2, column 48, or row
    // 18 when DRAW_UPPER_CLUTS is set.
    int row = o.colour_table / b.per_row + ((o.draw_flags & DRAW_UPPER_CLUTS) ? 16 : 0);
    int column = (o.colour_table % b.per_row) * b.step;
    if (row >= CLUT_ROWS || column + b.colours > CLUT_WIDTH) return -1;
    return row * CLUT_WIDTH + column;
}

static uint16_t* clut_at(int32_t index) { return &g_clut_image[index / CLUT_WIDTH][index % CLUT_WIDTH]; }

void abl_attach_combatant_tint(uint8_t combatant) {
    const AbilityTarget t = abl_resolve_target(combatant);
    if (!t.head || btl_combatant_is_out(t.combatant)) return;
    const uint16_t status = t.character ? t.character->status : t.enemy ? t.enemy->status : 0;
    if (!(status & 0x80)) return;
    uint8_t slot = 0;
    // The slot number is dropped, so this tint is later removed through its object, as flash_end
    // does, and not by slot.
    abl_palette_slot_start(t.head, -6, -10, 0, 0, &slot);
}

void abl_palette_set_translucent(ObjectHead* object) {
    if (!object) return;
    const int32_t start = palette_start(*object);
    if (start < 0) return;
    uint16_t* colours = clut_at(start);
    // Colour 0 keeps its value. The bit goes into the shared image, so other objects drawn with
    // the same palette change too; abl_take_caster_palette works on a copy for that reason.
    for (int i = 1; i < bank_of(*object).colours; i++) colours[i] |= 0x8000;
    g_clut_dirty = 1;
}

int32_t abl_palette_clear_colour(ObjectHead* object) {
    if (!object) return 0;
    const int32_t start = palette_start(*object);
    if (start < 0) return 0;
    // Colour 31 of a 16-colour palette is the next palette's colour 15: still in the image.
    if (start + 31 < CLUT_ROWS * CLUT_WIDTH) *clut_at(start + 31) = 0;
    g_clut_dirty = 1;
    return start;
}

uint8_t abl_palette_copy_to_work_row(ObjectHead* object) {
    if (!object) return 0;
    const PaletteBank& b = bank_of(*object);
    const int32_t start = palette_start(*object);
    if (start >= 0) std::memcpy(g_clut_image[ABL_WORK_ROW], clut_at(start), b.colours * sizeof(uint16_t));
    g_clut_dirty = 1;
    // Multiplying by per_row undoes the division in palette_start, so the byte names the first
    // palette of the work row in the object's own mode. It is returned even when the copy was
    // skipped.
    return static_cast<uint8_t>(ABL_WORK_ROW * b.per_row);
}

void abl_take_caster_palette(bool clear_colour) {
    ObjectHead& h = *g_current_object;
    ObjectHead* caster = abl_caster();
    if (!caster) return;
    h.colour_table = abl_palette_copy_to_work_row(caster);
    h.colour_mode = caster->colour_mode;
    h.draw_flags = caster->draw_flags;
    // The palette byte, mode and draw flags must all be set by now, since palette_start finds the
    // palette from them.
    abl_palette_set_translucent(&h);
    if (clear_colour) abl_palette_clear_colour(&h);
}

void abl_palette_restore_work_row() {
    std::memcpy(g_clut_image[ABL_WORK_ROW], g_clut_backup[ABL_WORK_ROW], sizeof g_clut_image[0]);
    g_clut_dirty = 1;
}

void abl_clut_row_copy_from_backup() {
    std::memcpy(g_clut_image[ABL_CLUT_ROW], g_clut_backup[ABL_CLUT_ROW], sizeof g_clut_image[0]);
    g_clut_dirty = 1;
}


// The sums wrap at 256 instead of stopping: 250 plus 16 gives 10. A negative step darkens.
void abl_add_colour(int step) {
    ObjectHead& o = *g_current_object;
    o.colour_r = static_cast<uint8_t>(o.colour_r + step);
    o.colour_g = static_cast<uint8_t>(o.colour_g + step);
    o.colour_b = static_cast<uint8_t>(o.colour_b + step);
}

void abl_clut_copy_translucent_rows(int work_colours) {
    abl_clut_copy_range(ABL_CLUT_ROW, 0, CLUT_WIDTH, true);
    abl_clut_copy_range(ABL_WORK_ROW, 0, work_colours, true);
}

void abl_clut_copy_range(int row, int first, int count, bool translucent) {
    // From 1 on, all but column 0 get the translucent bit; from CLUT_WIDTH on, no column does.
    abl_clut_copy_colours(row, first, count, translucent ? 1 : CLUT_WIDTH);
}

void abl_clut_copy_colours(int row, int first, int count, int semi_from) {
    // A range that does not fit is refused whole, not clipped. The source is the backup, so
    // earlier changes to these colours in the image are lost. semi_from is a column of the row,
    // not an offset from first.
    if (row < 0 || row >= CLUT_ROWS || first < 0 || count <= 0 || first + count > CLUT_WIDTH) return;
    for (int i = first; i < first + count; i++) {
        const uint16_t c = g_clut_backup[row][i];
        g_clut_image[row][i] = i >= semi_from ? static_cast<uint16_t>(c | 0x8000) : c;
    }
    g_clut_dirty = 1;
}
