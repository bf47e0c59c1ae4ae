// Map conditions, the map and per-frame command lists, conditional cell changes and the tint.
// The lists are outside data: every word read stays inside the map block, and a record that
// cannot be decoded ends its list.
#include "field/map/map_commands.h"

#include <cstdio>

#include "core/data/area_state.h"
#include "core/media/commit.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/actors/marker_actor.h"
#include "field/party/party_actor.h"
#include "field/actors/view.h"
#include "platform/frame_loop.h"

// Interprets word records held in the map block and turns them into palette, shade, tile, corner
// and attribute changes or into drawing primitives. At map start fld_run_map_commands copies the
// scene bit into g_alt_map_state first, because conditions and commands choose their variant from
// it, then runs the command list, the palette refresh and the cell changes. On draw passes
// fld_run_frame_map_commands walks a second list with the same record framing, while cell changes
// use a framing of their own. fld_eval_map_condition is the shared test, and its 0 or 1 also
// serves as an index to one of two alternatives. Tints start from g_clut_backup, so palette copies
// made on top of them have to be made again afterwards.
uint8_t g_alt_map_state;

static constexpr int MODULE_FLAG_BYTES = STORY_MODULE_COUNT * MODULE_FLAG_BLOCK_SIZE;

static uint32_t map_word(uint32_t w) { return fld_map_word(w); }
static void set_map_word(uint32_t w, uint32_t value) { fld_set_map_word(w, value); }

// Module flags above 63 reach on into the later blocks and the global flags after them; a byte
// past the global flags reads as clear.
static bool map_flag(uint32_t block, uint32_t flag) {
    // Condition 0x0245 gives block 2 and flag 0x45 (69): byte 8 * 2 + 69 / 8 = 24, bit 69 & 7 = 5.
    const uint32_t byte = 8 * block + flag / 8;
    const uint8_t mask = static_cast<uint8_t>(1u << (flag & 7));
    if (byte < static_cast<uint32_t>(MODULE_FLAG_BYTES))
        return (g_module_flag_blocks[byte / MODULE_FLAG_BLOCK_SIZE][byte % MODULE_FLAG_BLOCK_SIZE] & mask) != 0;
    if (byte < static_cast<uint32_t>(MODULE_FLAG_BYTES + GLOBAL_FLAG_BYTES))
        return (g_global_flags[byte - MODULE_FLAG_BYTES] & mask) != 0;
    return false;
}

// Returns exactly 0 or 1, which apply_cell_change_at relies on when it adds the result to a word
// index. Below 0x4000 the high byte names a flag block and the low byte a flag. From 0xFA up the
// high byte picks a special test, whose low byte is either a value to compare or, in bit 0, an
// inversion.
uint8_t fld_eval_map_condition(uint16_t c) {
    const uint8_t low = static_cast<uint8_t>(c);
    const uint8_t inv = c & 1;
    if (c < 0x2000) return map_flag(c >> 8, low);
    // Masking with 31 strips the 0x20 that marks the inverted form: 0x2103 is true while flag 3 of
    // block 1 is clear.
    if (c < 0x4000) return !map_flag((c >> 8) & 31, low);
    switch (c >> 8) {
    case 0xFA: return static_cast<uint8_t>(g_event_module) == low;
    // The subtraction wraps at 4096, so the half turn is one range: yaws 512 to 2560 inclusive
    // pass, and bit 0 of the condition swaps the halves.
    case 0xFB: return static_cast<uint8_t>((((g_view_yaw - 512) & 0xFFF) <= 0x800) ^ inv);
    case 0xFC: return static_cast<uint8_t>((g_game_mode == 7 || g_mode_request == 4) ^ inv);
    // This one holds when the zone differs, unlike the equality tests for the module and the
    // stage.
    case 0xFD: return g_area_entry_zone != low;
    case 0xFE: return g_map_stage == low;
    case 0xFF: return static_cast<uint8_t>((g_alt_map_state & 1) ^ inv);
    // Since the answer is the condition's own bit 0, a condition such as 0x8000 works as a stored
    // switch: rewriting that bit in the block changes the result.
    default: return inv;  // 0x40xx and anything else: the constant bit 0
    }
}

// Walks a list of records framed by word 0 (length in bits 16-23, the record included) until a
// zero word; `run` gets the record's first word index and length.
template <typename Fn>
static void walk_records(uint16_t list, const char* what, Fn run) {
    // Width 0 means that no map was accepted, so the header's list position must not be followed.
    if (list == 0 || g_map_info.width == 0) return;
    uint32_t w = list;
    const uint32_t end = g_map_info.size / 4;
    while (w < end) {
        const uint32_t head = map_word(w);
        if (head == 0) return;
        const uint32_t length = (head >> 16) & 0xFF;
        // The length counts the head, so 0 is never valid and would keep the loop on the same word
        // for ever. A record may end exactly at the block's end but not beyond it.
        if (length == 0 || w + length > end) {
            std::fprintf(stderr, "tarn: field map: %s record at word %u cannot be decoded\n", what, w);
            return;
        }
        run(w, length);
        w += length;
    }
}

// Writes definition word (cell index + offset) of cell (x, z), inside the block only.
static void run_map_command(uint32_t w, uint32_t length) {
    // Operand words outside the record's own length read as 0, so a short record does not take its
    // operands from the record after it.
    const uint32_t w0 = map_word(w), w1 = length > 1 ? map_word(w + 1) : 0, w2 = length > 2 ? map_word(w + 2) : 0;
    // Only six bits select the command, so the top two bits of the head do not affect which case
    // runs. fld_find_map_command compares the whole top byte instead.
    switch ((w0 >> 24) & 0x3F) {
    case 0: {
        const bool on = fld_eval_map_condition(static_cast<uint16_t>(w0)) != 0;
        // A false condition still runs the tint with zero deltas, which puts the chosen rows back
        // to their backup colours rather than leaving an earlier tint. With w2 = 0x00F805F8 the
        // deltas are -8, 5 and -8.
        fld_tint_map_palettes(static_cast<uint16_t>(w1), static_cast<uint16_t>(w1 >> 16),
                              on ? static_cast<int8_t>(w2) : 0, on ? static_cast<int8_t>(w2 >> 8) : 0,
                              on ? static_cast<int8_t>(w2 >> 16) : 0);
        break;
    }
    case 1:
        // Each word packs both variants: the low halves are the normal colours, the high halves
        // those of the alternate state.
        if (g_alt_map_state == 0) fld_set_shade_colours(static_cast<uint16_t>(w1), static_cast<uint16_t>(w2));
        else fld_set_shade_colours(static_cast<uint16_t>(w1 >> 16), static_cast<uint16_t>(w2 >> 16));
        break;
    case 2:
        // Head 0x02030105 addresses cell x = 1, z = 5, layer 0. The word order is reversed from
        // case 1: the alternate state takes the first operand.
        fld_set_cell_tile_word((w0 >> 8) & 0xFF, w0 & 0xFF, 0, g_alt_map_state == 1 ? w1 : w2);
        break;
    default: break;
    }
}

// The cell-change record at word `w`: head, then `count` words of entries.
static void apply_cell_change_at(uint32_t w) {
    // The count in the high half leaves out the head, unlike the length in walk_records. Head
    // 0x00038001 has three entry words and a constant true condition, and the next head stands
    // four words on.
    const uint32_t head = map_word(w);
    const uint32_t count = head >> 16;
    const uint8_t a = fld_eval_map_condition(static_cast<uint16_t>(head));
    uint32_t e = w + 1;
    const uint32_t end = w + 1 + count;
    while (e < end) {
        const uint32_t first = map_word(e);
        const uint32_t type = first >> 24;
        const uint32_t words = type == 0 || type == 2 ? 3 : 2;
        // An entry cut off by the record's end is not applied, but the entries before it stay
        // applied.
        if (e + words > end) return;
        const int32_t x = (first >> 8) & 0xFF, z = first & 0xFF;
        const uint32_t part = (first >> 20) & 15, offset = (first >> 16) & 15;
        // The condition result steps to the second alternative. In a three-word entry, e + 1 holds
        // the word for false and e + 2 the word for true.
        const uint32_t alternative = map_word(e + 1 + a);
        auto retexture = [&](uint32_t code) { fld_refill_cell_quad(x, z, part == 0 ? 0 : part == 1 ? 1 : 2, code, false); };
        switch (type) {
        case 0:
            // The definition word is stored as well as the quad retextured, so the change remains
            // when the cell is later drawn afresh from the map data.
            fld_set_cell_tile_word(x, z, offset, alternative);
            retexture(alternative);
            break;
        case 1: retexture(alternative); break;
        case 2:
            fld_set_corner_word(x, z, alternative);
            // Corner heights shape the cell's geometry, so the cell primitives are rebuilt on the
            // next two passes through fld_scroll_map.
            g_map_redraw = 2;
            break;
        default:
            // Both attribute codes share one word: 0x00050001 gives code 1 when the condition is
            // false and code 5 when it is true.
            fld_set_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z),
                              static_cast<uint8_t>(map_word(e + 1) >> (16 * a)));
            break;
        }
        e += words;
    }
}

// Cell-change records until a zero head; `run` gets each record's word index.
template <typename Fn>
static void walk_cell_changes(Fn run) {
    const uint16_t list = g_map_info.header.cell_changes;
    if (list == 0 || g_map_info.width == 0) return;
    const uint32_t end = g_map_info.size / 4;
    for (uint32_t w = list; w < end;) {
        const uint32_t head = map_word(w);
        if (head == 0) return;
        const uint32_t count = head >> 16;
        if (w + 1 + count > end) {
            std::fprintf(stderr, "tarn: field map: cell change at word %u runs past the block\n", w);
            return;
        }
        run(w);
        // Steps over the head and its entries. The count may be 0, and the walk still moves
        // forward by one word.
        w += 1 + count;
    }
}

// Takes bytes where the walkers use word indices. An offset past the block reads a zero head,
// hence a count of 0, and nothing is changed.
void fld_apply_cell_change(uint32_t record) { apply_cell_change_at(record / 4); }

// Must run before fld_apply_all_cell_changes, which then finds the switch conditions false and
// applies their first alternatives. The writes here go to the definition words only and leave the
// quads alone.
void fld_apply_initial_cell_changes() {
    walk_cell_changes([](uint32_t w) {
        const uint32_t head = map_word(w);
        // Accepts 0x8000 and 0x8001, the two states of a switch. Records tied to flags or other
        // tests keep their heads.
        if ((head & 0xFFFE) != 0x8000) return;  // not a switch
        set_map_word(w, head & ~1u);             // every switch starts off
        const uint32_t count = head >> 16;
        // The first entry's type decides for the whole record. Corner and attribute switches are
        // left to the later full pass.
        const uint32_t type = map_word(w + 1) >> 24;
        if (type > 1) return;
        for (uint32_t e = w + 1; e < w + 1 + count;) {
            const uint32_t first = map_word(e);
            const uint32_t words = (first >> 24) == 0 || (first >> 24) == 2 ? 3 : 2;
            if (e + words > w + 1 + count) return;
            fld_set_cell_tile_word((first >> 8) & 0xFF, first & 0xFF, (first >> 16) & 15, map_word(e + 1));
            e += words;
        }
    });
}

// The table copy of a palette switch's entry current at frame t.
static void palette_switch(uint32_t w, uint32_t length, bool exact) {
    // The low half of the head is the cycle length in frames, and 0 would divide by zero below.
    // Entries start at word 2 because word 1 holds the condition.
    const uint32_t period = map_word(w) & 0xFFFF;
    if (period == 0) return;
    const uint32_t t = g_frame_counter % period;
    for (uint32_t i = 2; i < length; i++) {
        const uint32_t e = map_word(w + i);
        const uint32_t frame = e >> 24;
        // Stopping here relies on entries being stored in rising frame order. Frame numbers in the
        // list count from 1, hence t + 1.
        if (exact ? frame > t + 1 : false) return;
        // With entries at frames 10, 20 and 30 and t = 12, the exact form copies nothing, while
        // the other form takes the entry at 20, the first one not below 13.
        if (exact ? frame != t + 1 : frame < t + 1) continue;
        // Entry 0x0A052031 is for frame 10 and copies row 5, table 2 to row 3, table 1: columns
        // 32-47 go to columns 16-31.
        const uint32_t from_row = (e >> 16) & 0xFF, from_table = (e >> 12) & 15;
        const uint32_t to_row = (e >> 4) & 0xFF, to_table = e & 15;
        // Rows are eight bits of outside data and need the check. Tables are four bits, so the
        // column cannot pass 255.
        if (from_row >= CLUT_ROWS || to_row >= CLUT_ROWS) return;
        for (int k = 0; k < 16; k++) g_clut_image[to_row][to_table * 16 + k] = g_clut_image[from_row][from_table * 16 + k];
        g_clut_dirty = 1;
        return;
    }
}

// Scales 0-31 up to 0-248, so full intensity comes out as 248 and not 255.
static uint8_t colour_5_to_8(uint32_t c, int shift) { return static_cast<uint8_t>(((c >> shift) & 31) * 8); }

static void frame_gradient(uint32_t w, uint32_t length) {
    // Four words are required because either colour word, 2 or 3, may be read below.
    if (g_map_draw_state == 0 || length < 4) return;
    const uint32_t rect = map_word(w + 1);
    // Undoes the mapping from target to view position in fld_init_map. A target of 0x140000 gives
    // position 0x7FFF - 0x1400, and this line turns it back into cell 20.
    const int32_t cx = ((0x7FFF - g_view_pos_x) << 8) >> 16, cz = ((0x8000 - g_view_pos_z) << 8) >> 16;
    // The rectangle's bytes are, from the lowest, least x, least z, greatest x and greatest z, and
    // cells on its edges count as inside.
    if (cx < static_cast<int32_t>(rect & 0xFF) || cz < static_cast<int32_t>((rect >> 8) & 0xFF) ||
        cx > static_cast<int32_t>((rect >> 16) & 0xFF) || cz > static_cast<int32_t>(rect >> 24))
        return;
    // The low half is the colour of the top edge and the high half that of the bottom edge, five
    // bits a component.
    const uint32_t colours = map_word(w + (g_alt_map_state ? 3 : 2));
    auto* mode = reinterpret_cast<PrimDrawMode*>(g_prim_cursor);
    plat_make_draw_mode(mode, 0, 0, 0, nullptr);
    sys_commit_primitive(7, sizeof(PrimDrawMode));
    auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
    plat_init_gouraud_quad(q);
    q->head.r = colour_5_to_8(colours, 0);
    q->head.g = colour_5_to_8(colours, 5);
    q->head.b = colour_5_to_8(colours, 10);
    q->v0 = {0, 0, PRIM_DEFAULT_Z};
    VertCXYZ* rest[3] = {&q->v1, &q->v2, &q->v3};
    const float xs[3] = {320, 0, 320}, ys[3] = {0, 240, 240};
    for (int i = 0; i < 3; i++) {
        const int shift = i == 0 ? 0 : 16;  // v1 top right; v2 and v3 the bottom
        rest[i]->r = colour_5_to_8(colours, shift);
        rest[i]->g = colour_5_to_8(colours, shift + 5);
        rest[i]->b = colour_5_to_8(colours, shift + 10);
        rest[i]->x = xs[i];
        rest[i]->y = ys[i];
        rest[i]->z = PRIM_DEFAULT_Z;
    }
    sys_commit_primitive(7, sizeof(PrimGouraudQuad));
}

static void frame_move_image(uint32_t w, uint32_t length) {
    const uint32_t w0 = map_word(w);
    if (!fld_eval_map_condition(static_cast<uint16_t>(map_word(w + 1)))) return;
    // Adding 1 makes the cycle 1 to 256 frames long, so the divisor is never zero.
    const uint32_t t = g_frame_counter % ((w0 & 0xFF) + 1);
    for (uint32_t i = 2; i + 1 < length; i += 2) {
        const uint32_t e0 = map_word(w + i), e1 = map_word(w + i + 1);
        // The top byte is the last frame of a step. In a cycle of 30 with steps ending at 9, 19
        // and 29, frame 12 passes over the first and uses the second.
        if ((e0 >> 24) < t) continue;
        // For e0 = 0x0A320000 and e1 = 0x100F0240 the source is x = 2 * 128 + 1 + 320 = 577, y =
        // 320, 16 by 16, and the target is x = 704, y = 256. The height is stored less one, the
        // width as it is.
        RectI16 src = {static_cast<int16_t>(((e0 >> 16) & 15) * 128 + ((e1 >> 9) & 127) + 320),
                       static_cast<int16_t>((e1 & 0xFF) + 256), static_cast<int16_t>(e1 >> 24),
                       static_cast<int16_t>(((e1 >> 16) & 0xFF) + 1)};
        auto* p = reinterpret_cast<PrimMoveImage*>(g_prim_cursor);
        plat_make_move_image(p, &src, ((e0 >> 20) & 15) * 128 + ((e0 >> 9) & 127) + 320, (e0 & 0xFF) + 256);
        sys_commit_primitive(6, sizeof(PrimMoveImage));
        return;
    }
}

static bool in_zone(uint32_t zone, int32_t x, int32_t z) {
    // Rounds to the nearest cell, where the ground queries cut the fraction off.
    const int32_t cx = (x + 0x8000) >> 16, cz = (z + 0x8000) >> 16;
    // Zone 0x0A140611 covers x 10-12 and z 20-23 (width 3, depth 4) with the raised bit set. A
    // width or depth of 0 matches nothing.
    const int32_t x0 = zone >> 24, z0 = (zone >> 16) & 0xFF;
    const int32_t width = (zone >> 9) & 0x7F, depth = (zone >> 2) & 0x7F;
    return cx >= x0 && cx < x0 + width && cz >= z0 && cz < z0 + depth;
}

// Keeps the raised bits that fld_set_actor_height_scale reads. An actor outside every zone keeps
// its last state, so leaving a raised floor takes a zone with bit 0 clear. Where zones overlap,
// the later one wins.
static void frame_raised_floors(uint32_t w, uint32_t length) {
    if (g_field_sprite_layer == 4) return;  // not in battle
    for (uint32_t i = 1; i < length; i++) {
        const uint32_t zone = map_word(w + i);
        const uint8_t raised = zone & 1;
        for (PartyActor& p : g_party_actors) {
            if (!in_zone(zone, p.head.x, p.head.z)) continue;
            p.party_flags = static_cast<uint8_t>((p.party_flags & ~PARTY_ON_RAISED_FLOOR) | raised);
            p.head.layer = raised ? 4 : g_field_sprite_layer;
        }
        if (in_zone(zone, g_marker_actor.head.x, g_marker_actor.head.z))
            g_marker_actor.head.parameter = static_cast<uint8_t>((g_marker_actor.head.parameter & ~1) | raised);
    }
}

static void run_frame_command(uint32_t w, uint32_t length) {
    // Bit 7 is masked off here, so heads 0x00 and 0x80 both run as palette switches. The bit only
    // matters to fld_refresh_palette_switches.
    switch ((map_word(w) >> 24) & 0x7F) {
    case 0:
        if (length > 1 && fld_eval_map_condition(static_cast<uint16_t>(map_word(w + 1)))) palette_switch(w, length, true);
        break;
    case 1: frame_gradient(w, length); break;
    case 2: frame_move_image(w, length); break;
    case 3: frame_raised_floors(w, length); break;
    default: break;
    }
}

void fld_run_frame_map_commands() {
    if (!(g_field_draw_flags & 4)) return;
    walk_records(g_map_info.header.frame_commands, "per-frame command", run_frame_command);
}

// Makes again the copies that a tint overwrites. It takes only heads with top byte 0x80, does not
// test their condition, and does not wait for an entry's exact frame.
void fld_refresh_palette_switches() {
    walk_records(g_map_info.header.frame_commands, "per-frame command", [](uint32_t w, uint32_t length) {
        if ((map_word(w) >> 24) == 0x80) palette_switch(w, length, false);
    });
}

void fld_run_map_commands() {
    g_alt_map_state = g_event_scene_flags & 1;
    walk_records(g_map_info.header.map_commands, "map command", run_map_command);
    // Has to follow the command list, whose tint commands rewrite palette rows from the backup.
    fld_refresh_palette_switches();
    fld_apply_all_cell_changes();
}

// The outputs are written only when a record is found. The walk cannot stop early, so later
// matches are ignored, and a broken record further on is still reported.
bool fld_find_map_command(uint8_t kind, uint32_t* word, uint32_t* length) {
    bool found = false;
    walk_records(g_map_info.header.map_commands, "map command", [&](uint32_t w, uint32_t n) {
        if (found || (map_word(w) >> 24) != kind) return;
        found = true;
        *word = w;
        *length = n;
    });
    return found;
}

void fld_apply_all_cell_changes() { walk_cell_changes(apply_cell_change_at); }

// Keeps bit 15 and moves each five-bit part separately. A part that was not zero is held within
// 1-31, so it never becomes zero: 28 + 5 gives 31, and 3 - 8 gives 1.
static uint16_t tint_colour(uint16_t c, int dr, int dg, int db) {
    auto part = [](int v, int d) {
        if (v == 0) return 0;  // a zero component stays 0
        v += d;
        return v < 1 ? 1 : v > 31 ? 31 : v;
    };
    return static_cast<uint16_t>((c & 0x8000) | part(c & 31, dr) | part((c >> 5) & 31, dg) << 5 |
                                 part((c >> 10) & 31, db) << 10);
}

// Reads from the backup and writes to the live image, so repeated tints do not add up and zero
// deltas restore the colours.
void fld_tint_map_palettes(uint16_t table_mask, uint16_t row_mask, int8_t dr, int8_t dg, int8_t db) {
    for (int row = 3; row <= 14; row++) {
        // Bit 0 stands for row 3: a mask of 0x0005 selects rows 3 and 5, and bits above 11 have no
        // row.
        if (!(row_mask & (1u << (row - 3)))) continue;
        for (int table = 0; table < 16; table++) {
            // The table mask narrows row 3 only; the other selected rows are tinted over all 16
            // tables.
            if (row == 3 && !(table_mask & (1u << table))) continue;
            for (int k = 0; k < 16; k++) {
                const int col = table * 16 + k;
                g_clut_image[row][col] = tint_colour(g_clut_backup[row][col], dr, dg, db);
            }
        }
    }
    g_clut_dirty = 1;
}

void fld_tint_map(int8_t d) {
    // Tests the live scene flag, not the copy in g_alt_map_state, and leaves the palettes
    // untouched while it is set.
    if (g_event_scene_flags & 1) return;
    fld_tint_map_palettes(0xFFFF, 0xFFFF, d, d, d);
    fld_refresh_palette_switches();
}
