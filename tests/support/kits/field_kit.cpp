/*
 * Turns small in-memory descriptions into the byte layouts the field code loads: the area table, a
 * field map block, object models, sprite data, sprite sheets and party palettes. Most of the
 * builders reserve room for offsets, append each piece at the current end and write its position
 * back into the reserved place. The area table differs in that TableBuilder places the data and
 * hands out the offsets. The last functions put a finished map block into an area's DAT file on
 * disk.
 */
#include "support/kits/field_kit.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/data/area_state.h"
#include "core/data/data_files.h"
#include "support/builders/dat_writer.h"

namespace {

// Low byte first: 0x11223344 is stored as 44 33 22 11.
void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// An empty list adds no data and answers offset 0, which together with a count of 0 stands for an
// absent list.
template <typename T>
uint32_t add_array(TableBuilder& t, const std::vector<T>& v) {
    if (v.empty()) return 0;
    return t.add_data(v.data(), static_cast<uint32_t>(v.size() * sizeof(T)));
}

AreaFileSpan add_span(TableBuilder& t, const KitBytes& bytes) {
    if (bytes.empty()) return {0, 0};
    return {t.add_data(bytes.data(), static_cast<uint32_t>(bytes.size())), static_cast<uint32_t>(bytes.size())};
}

// The scripts go in before the list of their spans, because the list needs their offsets. An empty
// script keeps its place as {0, 0}, so the scripts after it keep their numbers. The size answered
// is the number of scripts, not of bytes.
AreaFileSpan add_script_list(TableBuilder& t, const std::vector<KitBytes>& scripts) {
    if (scripts.empty()) return {0, 0};
    std::vector<AreaFileSpan> entries;
    for (const KitBytes& s : scripts) entries.push_back(add_span(t, s));
    return {add_array(t, entries), static_cast<uint32_t>(entries.size())};
}

// Here the span's second value counts elements, whereas add_span stores a length in bytes.
template <typename T>
AreaFileSpan add_list(TableBuilder& t, const std::vector<T>& v) {
    return {add_array(t, v), static_cast<uint32_t>(v.size())};
}

}  // namespace

// The records wait in a local vector while their data is added, since each one holds offsets that
// exist only afterwards. They are then added in area order, the order area_file_record_offset
// relies on.
TableBuilder AreaTableBuilder::table() const {
    TableBuilder t(sizeof(AreaFileRecord));
    std::vector<AreaFileRecord> records(AREA_COUNT);
    for (int a = 0; a < AREA_COUNT; a++) {
        const AreaSpec& s = areas[a];
        AreaFileRecord& r = records[a];
        r = AreaFileRecord{};
        r.placement_script = add_span(t, s.placement_script);
        r.examine_scripts = add_script_list(t, s.examine_scripts);
        r.move_scripts = add_script_list(t, s.move_scripts);
        r.cast_scripts = add_script_list(t, s.cast_scripts);
        r.party_move_scripts = add_script_list(t, s.party_move_scripts);
        r.view_scripts = add_script_list(t, s.view_scripts);
        std::vector<AreaModelEntry> models;
        for (const AreaSpec::Model& m : s.models) {
            // The spec is const, so a copy of the entry takes the offset of the polygons just
            // added.
            AreaModelEntry e = m.entry;
            e.polygons = add_span(t, m.polygons).offset;
            models.push_back(e);
        }
        r.models = add_list(t, models);
        r.model_points = add_list(t, s.model_points);
        r.exits = add_list(t, s.exits);
        std::vector<AreaFileSpan> alternatives;
        // The stored count leaves out the default that closes each list: two alternatives and a
        // default are three entries with a count of 2.
        for (const auto& list : s.exit_alternatives)
            alternatives.push_back({add_array(t, list), static_cast<uint32_t>(list.size() - 1)});
        r.exit_alternatives = add_list(t, alternatives);
        r.examine_points = add_list(t, s.examine_points);
        // Five points give 4; an empty list gives 255, as the subtraction wraps and is cut to a
        // byte. A value set in the spec wins, even if it disagrees with the list.
        r.last_examine_point = s.last_examine_point.value_or(static_cast<uint8_t>(s.examine_points.size() - 1));
        if (s.lighting) {
            // Matrix (nine i16, pad, three i32) and the four view words: the in-memory layout.
            static_assert(sizeof(AreaLightingBlock) == AREA_FILE_LIGHTING_SIZE);
            r.lighting = {t.add_data(&*s.lighting, AREA_FILE_LIGHTING_SIZE), AREA_FILE_LIGHTING_SIZE};
        }
        r.encounter_regions = add_list(t, s.encounter_regions);
        r.area_flags = s.area_flags;
    }
    for (const AreaFileRecord& r : records) t.add(r);
    return t;
}

// The word at byte 12 of the table says where the records start; the area's own record lies `area`
// whole records further on.
uint32_t area_file_record_offset(const std::vector<uint8_t>& table_bytes, int area) {
    uint32_t records = 0;
    std::memcpy(&records, table_bytes.data() + 12, 4);
    return records + static_cast<uint32_t>(area) * sizeof(AreaFileRecord);
}

// Every grid is stored row by row, so cell (x, z) is element x + z * width in each of them.
// Definition 0 is a placeholder: real definitions start at 1, which lets a zero in the index grid
// mean no ground.
FieldMapBuilder::FieldMapBuilder(uint8_t width, uint8_t depth)
    : width(width),
      depth(depth),
      corner_words(size_t{width} * depth),
      index_grid(size_t{width} * depth),
      attributes(size_t{width} * depth),
      height_base(size_t{width} * depth),
      definitions{0} {}

// Each height goes through uint8_t first, or the sign bits of a negative one would spill over the
// bytes above it: -1 as b0 must give 0x000000FF. The top byte is widened to 32 bits before the
// shift so that it can't run into the sign bit of an int. The cell must lie inside the map.
FieldMapBuilder& FieldMapBuilder::corners(int x, int z, int8_t b0, int8_t b1, int8_t b2, int8_t b3) {
    corner_words[x + z * width] = static_cast<uint8_t>(b0) | static_cast<uint8_t>(b1) << 8 |
                                  static_cast<uint8_t>(b2) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b3)) << 24;
    return *this;
}

FieldMapBuilder& FieldMapBuilder::attribute(int x, int z, uint8_t code) {
    attributes[x + z * width] = code;
    return *this;
}

FieldMapBuilder& FieldMapBuilder::raised_floor(int x, int z, int8_t value) {
    height_base[x + z * width] = value;
    return *this;
}

FieldMapBuilder& FieldMapBuilder::cell_index(int x, int z, uint16_t index) {
    index_grid[x + z * width] = index;
    return *this;
}

uint16_t FieldMapBuilder::add_definition(uint32_t word) {
    definitions.push_back(word);
    return static_cast<uint16_t>(definitions.size() - 1);
}

// The codes get consecutive definition numbers and the cell stores the first, so the wall codes
// must follow the ground code directly. On a new map three codes become definitions 1, 2 and 3 and
// the cell gets 1. With no codes the cell goes back to index 0.
FieldMapBuilder& FieldMapBuilder::ground(int x, int z, std::initializer_list<uint32_t> codes) {
    uint16_t first = 0;
    for (uint32_t c : codes) {
        const uint16_t n = add_definition(c);
        if (!first) first = n;
    }
    return cell_index(x, z, first);
}

// All inner cells share one definition. An 8 x 6 map fills x 1 to 6 and z 1 to 4, 24 cells; a map
// less than 3 cells wide or deep gets none.
FieldMapBuilder& FieldMapBuilder::ground_everywhere(uint32_t code) {
    const uint16_t n = add_definition(code);
    for (int z = 1; z + 1 < depth; z++)
        for (int x = 1; x + 1 < width; x++) cell_index(x, z, n);
    return *this;
}

// The corner words have a fixed place; the other parts are appended behind them and their
// positions noted in the header, which is therefore copied to the front last.
std::vector<uint8_t> FieldMapBuilder::bytes() const {
    const size_t cells = size_t{width} * depth;
    std::vector<uint8_t> out(FIELD_MAP_CORNERS + 4 * cells);
    for (size_t i = 0; i < cells; i++) put_u32(&out[FIELD_MAP_CORNERS + 4 * i], corner_words[i]);
    auto align = [&] { out.resize((out.size() + 3) & ~size_t{3}); };
    // Answers the position in 4-byte words, so data at byte 256 is stored as 64. Aligning first
    // keeps that division exact, and the 16-bit result limits the positions it can express to the
    // first 256 KB.
    auto append = [&](const void* p, size_t n) {
        align();
        const size_t at = out.size();
        out.resize(at + n);
        std::memcpy(out.data() + at, p, n);
        align();
        return static_cast<uint16_t>(at / 4);
    };
    // Starting from header_extra keeps the fields not set below. A tile table left empty also
    // keeps its value from there, while an empty record list sets its offset to 0.
    FieldMapHeader h = header_extra;
    h.width = width;
    h.depth = depth;
    std::vector<uint16_t> grid = index_grid;
    // The definitions follow the index grid directly, with no offset of their own set here, so the
    // grid must end on a whole word. An odd cell count is rounded up: 35 cells become 36, or 72
    // bytes.
    grid.resize((cells + 1) & ~size_t{1});
    h.cell_index_grid = append(grid.data(), grid.size() * 2);
    for (uint32_t w : definitions) {
        uint8_t b[4];
        put_u32(b, w);
        out.insert(out.end(), b, b + 4);
    }
    h.attribute_grid = append(attributes.data(), cells);
    h.height_base_grid = append(height_base.data(), cells);
    for (int set = 0; set < 4; set++) {
        if (!tile_a[set].empty()) h.tile_tables[set][0] = append(tile_a[set].data(), 4 * tile_a[set].size());
        if (!tile_b[set].empty()) h.tile_tables[set][1] = append(tile_b[set].data(), 4 * tile_b[set].size());
    }
    // The zero word marks the end of the records. An empty list writes nothing, not even that
    // word, and is told apart by its offset of 0.
    auto list = [&](const std::vector<uint32_t>& words) -> uint16_t {
        if (words.empty()) return 0;
        std::vector<uint32_t> ended = words;
        ended.push_back(0);
        return append(ended.data(), 4 * ended.size());
    };
    h.map_commands = list(map_commands);
    h.frame_commands = list(frame_commands);
    h.cell_changes = list(cell_changes);
    h.cell_objects = list(cell_objects);
    std::memcpy(out.data(), &h, sizeof h);
    return out;
}

// The first row sets the width. Shorter rows leave attribute 0 in their remaining cells, and
// anything past the width in a longer row is dropped.
FieldMapBuilder FieldMapBuilder::from_attribute_rows(const std::vector<std::vector<uint8_t>>& rows) {
    const uint8_t depth = static_cast<uint8_t>(rows.size());
    const uint8_t width = static_cast<uint8_t>(rows.empty() ? 0 : rows[0].size());
    FieldMapBuilder m(width, depth);
    for (int z = 0; z < depth; z++)
        for (int x = 0; x < width && x < static_cast<int>(rows[z].size()); x++) m.attribute(x, z, rows[z][x]);
    return m;
}

namespace {
void put_u16(KitBytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put_u32v(KitBytes& b, size_t at, uint32_t v) {
    put_u16(b, at, static_cast<uint16_t>(v));
    put_u16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
void append(KitBytes& to, const KitBytes& from) { to.insert(to.end(), from.begin(), from.end()); }
void align4(KitBytes& b) {
    while (b.size() % 4) b.push_back(0);
}
}  // namespace

// Values are cut to a byte, so an x of -8 is stored as 248. A frame without parts is a lone 0
// byte.
KitBytes kit_frame(std::initializer_list<std::array<int, 5>> parts) {
    KitBytes b = {static_cast<uint8_t>(parts.size())};
    for (const auto& p : parts)
        for (int v : p) b.push_back(static_cast<uint8_t>(v));
    return b;
}

// Frame offsets count from the frame table, not from the start of the sequence. With two pairs and
// two frames the table sits at byte 6 and the first frame has offset 4; if that frame has one
// part, 6 bytes, the second has offset 10.
KitBytes kit_sequence_bytes(const KitSequence& s) {
    KitBytes b = {0, static_cast<uint8_t>(s.pairs.size())};
    for (const auto& [d, f] : s.pairs) {
        b.push_back(d);
        b.push_back(f);
    }
    const size_t table = b.size();
    b.resize(table + 2 * s.frames.size());
    for (size_t i = 0; i < s.frames.size(); i++) {
        put_u16(b, table + 2 * i, static_cast<uint16_t>(b.size() - table));
        append(b, s.frames[i]);
    }
    return b;
}

// Model offsets count from the start of the block, animation offsets from the start of their
// model. Models begin on a 4-byte boundary; the sequences inside them are packed without padding.
// A model id that was skipped has no animations and the same offset as the model after it.
KitBytes ObjectDataBuilder::bytes() const {
    KitBytes b(4 * models.size());
    for (size_t m = 0; m < models.size(); m++) {
        align4(b);
        put_u32v(b, 4 * m, static_cast<uint32_t>(b.size()));
        const size_t model = b.size();
        b.resize(model + 2 * models[m].size());
        for (size_t a = 0; a < models[m].size(); a++) {
            put_u16(b, model + 2 * a, static_cast<uint16_t>(b.size() - model));
            append(b, kit_sequence_bytes(models[m][a]));
        }
    }
    align4(b);
    return b;
}

// The head is four words: word 0 locates the images, word 2 the sequences and word 3 the
// animations; word 1 stays 0. Entries in the image and sequence tables count from the start of
// their own table, 32 bits wide for images and 16 for sequences, so the sequences must stay within
// 64 KB.
KitBytes SpriteDataBuilder::bytes() const {
    KitBytes b(16);
    put_u32v(b, 0, static_cast<uint32_t>(b.size()));
    const size_t images_at = b.size();
    b.resize(images_at + 4 * images.size());
    for (size_t i = 0; i < images.size(); i++) {
        put_u32v(b, images_at + 4 * i, static_cast<uint32_t>(b.size() - images_at));
        append(b, images[i]);
        align4(b);
    }
    put_u32v(b, 8, static_cast<uint32_t>(b.size()));
    const size_t sequences_at = b.size();
    b.resize(sequences_at + 2 * sequences.size());
    for (size_t i = 0; i < sequences.size(); i++) {
        put_u16(b, sequences_at + 2 * i, static_cast<uint16_t>(b.size() - sequences_at));
        append(b, kit_sequence_bytes(sequences[i]));
    }
    align4(b);
    put_u32v(b, 12, static_cast<uint32_t>(b.size()));
    for (const auto& a : animations) b.insert(b.end(), a.begin(), a.end());
    align4(b);
    return b;
}

// Eight bytes of head, of which the last four stay 0, then two bytes per unit: 2 x 3 units make 20
// bytes.
KitBytes kit_raw_image(int16_t w, int16_t h, uint16_t value) {
    KitBytes b(8 + 2 * static_cast<size_t>(w) * h);
    put_u16(b, 0, static_cast<uint16_t>(w));
    put_u16(b, 2, static_cast<uint16_t>(h));
    for (size_t i = 8; i < b.size(); i += 2) put_u16(b, i, value);
    return b;
}

KitBytes kit_sprite_sheet(const std::vector<SpriteSheetEntry>& entries) {
    KitBytes b(4 + 8 * entries.size());
    put_u16(b, 0, static_cast<uint16_t>(entries.size()));
    // Entries are copied as they lie in memory, eight bytes each. An empty vector may have a null
    // data pointer, which memcpy must not be given.
    if (!entries.empty()) std::memcpy(b.data() + 4, entries.data(), 8 * entries.size());
    return b;
}

// Builds all three members even when fewer lists are given; a missing one gets a palette count of
// 0. Within a member's data the count is at byte 16 and the palettes, 64 bytes each, start at byte
// 20, so colour 3 of palette 1 is at 20 + 64 + 6 = 90.
KitBytes kit_party_model_set(const std::vector<std::vector<std::array<uint16_t, 32>>>& palettes) {
    KitBytes b(12);
    for (size_t m = 0; m < 3; m++) {
        const std::vector<std::array<uint16_t, 32>> none;
        const auto& list = m < palettes.size() ? palettes[m] : none;
        const size_t data = b.size();
        put_u32v(b, 4 * m, static_cast<uint32_t>(data));
        b.resize(data + 16 + 4 + 64 * list.size());
        put_u32v(b, data + 4, 16);  // the palette table follows the four offsets
        put_u32v(b, data + 16, static_cast<uint32_t>(list.size()));
        for (size_t p = 0; p < list.size(); p++)
            for (size_t c = 0; c < 32; c++) put_u16(b, data + 20 + 64 * p + 2 * c, list[p][c]);
    }
    return b;
}

bool kit_write_area_file_with_map(const std::string& folder, int area, const FieldMapBuilder& map) {
    if (area < 0 || area >= AREA_COUNT) return false;
    const char* name = sys_dat_file_name(AREA_FILE_FIRST + area);
    if (!name) return false;
    // With an error code passed in, a folder that can't be made raises no exception; the write
    // that follows decides the result.
    std::error_code error;
    std::filesystem::create_directories(folder + "/DAT", error);
    return DatWriter().copy(DATA_FIELD_MAP, map.bytes()).write(folder + "/DAT/" + name);
}

bool kit_write_smallest_area_file(const std::string& folder, int area, uint8_t width, uint8_t depth) {
    // An empty folder becomes the current one, since "/DAT" on its own would lead to the root of
    // the drive.
    return kit_write_area_file_with_map(folder.empty() ? std::string(".") : folder, area, FieldMapBuilder(width, depth));
}
