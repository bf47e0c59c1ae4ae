// Loading TABLES\AREAS.TBL: every span checked against the file, every list decoded with its
// count, then resolved into the 200 area records in one step, so a damaged file changes nothing.
#include "field/map/area_tables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "areas/areas.h"
#include "core/data/table_file.h"
#include "core/data/area_state.h"

// Turns the area table file into the records that the field code reads, and gives scenes write
// access to the parts they may change. A load fills a new store area by area, and the globals
// switch to it only when every area has resolved. The records hold pointers into that store and
// into its copy of the file, so they live exactly as long as it does. Scenes change models, points
// and polygons in place, and fld_restore_area_models puts the authored values back. The accessors
// answer null or zero for an index out of range.
const AreaRecord* g_area_records[AREA_COUNT];
const uint8_t* g_area_data;
uint32_t g_area_data_size;

namespace {

using ChoiceTable = std::array<AreaRoutine, AREA_CHOICE_KINDS>;

// Everything the records point at; replaced whole by a successful load.
struct AreaStore {
    // Scripts are read straight from these bytes and polygons are changed in them, so the buffer
    // must not be resized or reallocated once an area has been resolved.
    TableFile file;
    AreaRecord records[AREA_COUNT];
    std::vector<AreaScript> scripts[AREA_COUNT][5];  // examine, move, cast, party move, view
    std::vector<AreaModelEntry> models[AREA_COUNT];          // this visit's, scenes change them
    std::vector<AreaModelEntry> authored_models[AREA_COUNT];
    std::vector<uint8_t> authored_polygons[AREA_COUNT];      // the models' polygons, in model order
    std::vector<AreaModelPoint> points[AREA_COUNT];           // this visit's, scenes steer them
    std::vector<AreaModelPoint> authored_points[AREA_COUNT];
    std::vector<AreaExitRecord> exits[AREA_COUNT];
    std::vector<std::vector<ExitAlternative>> alternatives[AREA_COUNT];
    // One pointer per inner list of alternatives, the shape that exit_alternatives needs; it is
    // valid only while those inner lists keep their storage.
    std::vector<const ExitAlternative*> alternative_lists[AREA_COUNT];
    std::vector<uint8_t> alternative_counts[AREA_COUNT];
    std::vector<ExaminePoint> examine_points[AREA_COUNT];
    std::vector<EncounterRegion> regions[AREA_COUNT];
    AreaLightingBlock lighting[AREA_COUNT];
    std::vector<ChoiceTable> choice_tables;  // area handler tables shorter than 128, padded
};

// Null until the first successful load, which is why the region functions and the restore test it
// before use.
std::unique_ptr<AreaStore> s_store;

// The answer for a cell outside the regions. It has static lifetime because
// fld_find_encounter_region returns a reference; its encounter_kind 0 means no random battles.
const EncounterRegion k_no_region = {0, 0, 0, 0, 0, 0, 255, 0};

// The meaning of size depends on the owner: a byte length for a script or the lighting block, a
// number of entries for a list. The two reads must stay in this order, offset first.
AreaFileSpan read_span(TblReader& r) {
    AreaFileSpan s;
    s.offset = tbl_read_u32(r);
    s.size = tbl_read_u32(r);
    return s;
}

// A list of `count` records of `size` bytes at the span's offset lies inside the file.
bool list_ok(const TableFile& f, const AreaFileSpan& s, uint32_t size) {
    // Offset 0 marks an absent list and must come with a count of 0. A list that is present needs
    // 1 to 65535 entries, so its count fits the 16-bit counts of the area record. The product is
    // tested in 64 bits before the 32-bit multiplication is used.
    if (s.offset == 0) return s.size == 0;
    if (s.size == 0 || s.size > 0xFFFF) return false;
    return uint64_t{s.size} * size <= 0xFFFFFFFFu && sys_table_span_ok(f, s.offset, s.size * size);
}

// The reader is bounded by the end of the file, not by the span, so callers check their span first
// and then rely on r.ok.
TblReader reader_at(const TableFile& f, uint32_t offset) {
    return tbl_reader(f.bytes.data(), f.bytes.size(), offset);
}

// Fills out with one AreaScript per entry, pointing into the file's bytes without copying them. On
// false, out may be partly filled; the caller then gives up the whole store.
bool read_scripts(const TableFile& f, const AreaFileSpan& s, std::vector<AreaScript>& out) {
    if (!list_ok(f, s, AREA_FILE_SCRIPT_ENTRY_SIZE)) return false;
    TblReader r = reader_at(f, s.offset);
    for (uint32_t i = 0; s.offset && i < s.size; i++) {
        AreaFileSpan e = read_span(r);
        if (e.offset == 0) {
            // A null entry still takes its place, so the scripts after it keep their index: with
            // entries A, null, B, script 2 is B.
            out.push_back(AreaScript{nullptr, 0});
            continue;
        }
        if (e.size == 0 || !sys_table_span_ok(f, e.offset, e.size)) return false;
        out.push_back(AreaScript{f.bytes.data() + e.offset, e.size});
    }
    return r.ok;
}

// Decodes a list of fixed records field by field (the file is little-endian, the records are
// read through the bounded reader only).
template <typename Record, typename ReadFn>
bool read_list(const TableFile& f, const AreaFileSpan& s, std::vector<Record>& out, ReadFn read_one) {
    // The in-memory size also serves as the file size of one record, so read_one has to consume
    // exactly sizeof(Record) bytes, padding included; otherwise the check and the position of the
    // next record no longer agree.
    if (!list_ok(f, s, sizeof(Record))) return false;
    TblReader r = reader_at(f, s.offset);
    for (uint32_t i = 0; s.offset && i < s.size; i++) out.push_back(read_one(r));
    return r.ok;
}

AreaModelEntry read_model(TblReader& r) {
    AreaModelEntry m;
    m.polygon_count = tbl_read_u16(r);
    m.row_bias = static_cast<int8_t>(tbl_read_u8(r));
    m.flags = tbl_read_u8(r);
    m.polygons = tbl_read_u32(r);
    return m;
}

AreaModelPoint read_point(TblReader& r) {
    AreaModelPoint p;
    p.x = static_cast<int16_t>(tbl_read_u16(r));
    p.z = static_cast<int16_t>(tbl_read_u16(r));
    p.height = static_cast<int16_t>(tbl_read_u16(r));
    return p;
}

AreaExitRecord read_exit(TblReader& r) {
    AreaExitRecord e;
    e.x = tbl_read_u8(r);
    e.z = tbl_read_u8(r);
    e.destination = tbl_read_u16(r);
    e.dest_x = tbl_read_u16(r);
    e.dest_z = tbl_read_u16(r);
    e.run_direction = tbl_read_u8(r);
    e.run_length = tbl_read_u8(r);
    e.entry = tbl_read_u8(r);
    // The pad byte is read as well, so that 12 bytes are consumed and the next exit starts at the
    // right place.
    e.pad = tbl_read_u8(r);
    return e;
}

ExitAlternative read_alternative(TblReader& r) {
    ExitAlternative a;
    a.destination = tbl_read_u16(r);
    a.dest_x = tbl_read_u16(r);
    a.dest_z = tbl_read_u16(r);
    a.module = tbl_read_u8(r);
    a.flag = tbl_read_u8(r);
    a.entry = tbl_read_u8(r);
    a.pad = tbl_read_u8(r);
    return a;
}

template <typename Record>
Record read_bytes_record(TblReader& r) {
    Record rec;
    tbl_read_bytes(r, &rec, sizeof rec);  // all-byte records: no byte order to mind
    return rec;
}

bool read_lighting(const TableFile& f, const AreaFileSpan& s, AreaLightingBlock& out) {
    // The size here is in bytes and must match exactly. The caller leaves out this call when the
    // offset is 0, so an absent block is not an error.
    if (s.size != AREA_FILE_LIGHTING_SIZE || !sys_table_span_ok(f, s.offset, s.size)) return false;
    TblReader r = reader_at(f, s.offset);
    for (auto& row : out.light_colour.m)
        for (int16_t& v : row) v = static_cast<int16_t>(tbl_read_u16(r));
    // The pad word lies between the 16-bit rows and the 32-bit translation in the file too;
    // skipping it would shift every value after it.
    out.light_colour.pad = static_cast<int16_t>(tbl_read_u16(r));
    for (int32_t& t : out.light_colour.t) t = static_cast<int32_t>(tbl_read_u32(r));
    out.base_tilt = static_cast<int16_t>(tbl_read_u16(r));
    out.base_middle = static_cast<int16_t>(tbl_read_u16(r));
    out.base_yaw = static_cast<int16_t>(tbl_read_u16(r));
    out.view_distance = static_cast<int16_t>(tbl_read_u16(r));
    return r.ok;
}

// Reads a list of spans, each of which names a list of alternatives. Unlike a script list, it
// accepts no null entry, because a conditional exit needs at least its default.
bool read_alternatives(const TableFile& f, const AreaFileSpan& s, AreaStore& st, int a) {
    if (!list_ok(f, s, AREA_FILE_SCRIPT_ENTRY_SIZE)) return false;
    TblReader r = reader_at(f, s.offset);
    for (uint32_t i = 0; s.offset && i < s.size; i++) {
        AreaFileSpan e = read_span(r);
        // count alternatives and the default after them
        if (e.offset == 0 || e.size > 255) return false;
        // The stored count leaves out the default: a size of 2 reads three records, and index 2 is
        // the default. A size of 0 is valid and gives the default alone; 255 is the largest that
        // the 8-bit count can hold.
        AreaFileSpan list{e.offset, e.size + 1};
        st.alternatives[a].emplace_back();
        if (!read_list(f, list, st.alternatives[a].back(), read_alternative)) return false;
        st.alternative_counts[a].push_back(static_cast<uint8_t>(e.size));
    }
    // The pointers are collected only after every inner list is complete, since adding records to
    // a list can move its storage.
    for (const auto& list : st.alternatives[a]) st.alternative_lists[a].push_back(list.data());
    return r.ok;
}

template <typename T>
const T* data_or_null(const std::vector<T>& v) {
    // The records use null for "none", while data() of an empty vector may return something else.
    return v.empty() ? nullptr : v.data();
}

// Area code comes from areas/ through its one lookup. A choice table shorter than 128 kinds is
// padded with nulls, since the message window indexes it by any kind up to 127.
void attach_area_code(AreaStore& st, int a) {
    // The record must already have been cleared: for an area without code, or with an empty table,
    // the routine pointers and the count simply keep their zero values.
    AreaRecord& rec = st.records[a];
    const AreaCodeTables* code = area_code_tables(static_cast<uint16_t>(a));
    if (!code) return;
    if (code->choice_handlers && code->choice_handler_count) {
        if (code->choice_handler_count >= AREA_CHOICE_KINDS) {
            rec.choice_handlers = code->choice_handlers;
        } else {
            // The record keeps a pointer into this table, so choice_tables is sized for all areas
            // before the first one is resolved and must not grow afterwards.
            ChoiceTable& t = st.choice_tables[a];
            t.fill(nullptr);
            for (uint16_t k = 0; k < code->choice_handler_count; k++) t[k] = code->choice_handlers[k];
            rec.choice_handlers = t.data();
        }
    }
    if (code->routines && code->routine_count) {
        rec.area_routines = code->routines;
        rec.area_routine_count = code->routine_count;
    }
    rec.entry_hook = code->entry_hook;
}

// Decodes one area from its file record, checks it, and only then fills in the pointers and counts
// of its AreaRecord. False at any step makes the caller drop the whole new store, so no partial
// work needs undoing here.
bool resolve_area(AreaStore& st, int a) {
    const TableFile& f = st.file;
    TblReader r = tbl_reader(f.bytes.data(), f.bytes.size(), f.records_offset + size_t{static_cast<unsigned>(a)} * sizeof(AreaFileRecord));
    AreaFileRecord fr{};
    // These reads follow the field order of the file record; a field added or moved in the file
    // has to be added or moved here at the same place.
    fr.placement_script = read_span(r);
    fr.examine_scripts = read_span(r);
    fr.models = read_span(r);
    fr.model_points = read_span(r);
    fr.move_scripts = read_span(r);
    fr.cast_scripts = read_span(r);
    fr.party_move_scripts = read_span(r);
    fr.view_scripts = read_span(r);
    fr.exits = read_span(r);
    fr.exit_alternatives = read_span(r);
    fr.examine_points = read_span(r);
    fr.lighting = read_span(r);
    fr.encounter_regions = read_span(r);
    fr.area_flags = tbl_read_u8(r);
    fr.last_examine_point = tbl_read_u8(r);
    if (!r.ok) return false;

    AreaRecord& rec = st.records[a];
    rec = AreaRecord{};
    // The placement script is what the area loader always runs.
    if (fr.placement_script.offset == 0 || fr.placement_script.size == 0 ||
        !sys_table_span_ok(f, fr.placement_script.offset, fr.placement_script.size))
        return false;
    rec.placement_script = AreaScript{f.bytes.data() + fr.placement_script.offset, fr.placement_script.size};

    // This order fixes the second index of st.scripts: 0 examine, 1 move, 2 cast, 3 party move, 4
    // view. The assignments to the record further down use the same numbers.
    const AreaFileSpan* script_spans[5] = {&fr.examine_scripts, &fr.move_scripts, &fr.cast_scripts,
                                           &fr.party_move_scripts, &fr.view_scripts};
    for (int k = 0; k < 5; k++)
        if (!read_scripts(f, *script_spans[k], st.scripts[a][k])) return false;
    if (!read_list(f, fr.models, st.models[a], read_model)) return false;
    for (const AreaModelEntry& m : st.models[a])
        if (!sys_table_span_ok(f, m.polygons, m.polygon_count * AREA_MODEL_POLYGON_SIZE) ||
            (m.polygon_count && m.polygons == 0))
            return false;
    // The authored copies are taken before any scene can touch the lists. The polygons are joined
    // without gaps, so models of 2 and 3 polygons give 80 and then 120 bytes.
    st.authored_models[a] = st.models[a];
    for (const AreaModelEntry& m : st.authored_models[a]) {
        const uint8_t* p = f.bytes.data() + m.polygons;
        st.authored_polygons[a].insert(st.authored_polygons[a].end(), p, p + m.polygon_count * AREA_MODEL_POLYGON_SIZE);
    }
    if (!read_list(f, fr.model_points, st.points[a], read_point)) return false;
    st.authored_points[a] = st.points[a];
    // The limit of 256 comes from last_exit, a byte: 256 exits give 255.
    if (!read_list(f, fr.exits, st.exits[a], read_exit) || st.exits[a].size() > 256) return false;
    if (!read_alternatives(f, fr.exit_alternatives, st, a)) return false;
    // A conditional exit names its alternative list by index.
    for (const AreaExitRecord& e : st.exits[a])
        if (e.destination == AREA_EXIT_CONDITIONAL && e.dest_x >= st.alternatives[a].size()) return false;
    if (!read_list(f, fr.examine_points, st.examine_points[a], read_bytes_record<ExaminePoint>)) return false;
    // The file states the last index separately, and it must agree with the list: five points
    // require 4. For an empty list the value is not checked, and the null pointer decides.
    if (!st.examine_points[a].empty() &&
        (st.examine_points[a].size() > 256 || fr.last_examine_point != st.examine_points[a].size() - 1))
        return false;
    if (!read_list(f, fr.encounter_regions, st.regions[a], read_bytes_record<EncounterRegion>)) return false;
    if (fr.lighting.offset != 0 && !read_lighting(f, fr.lighting, st.lighting[a])) return false;

    rec.examine_scripts = data_or_null(st.scripts[a][0]);
    rec.examine_script_count = static_cast<uint16_t>(st.scripts[a][0].size());
    rec.move_scripts = data_or_null(st.scripts[a][1]);
    rec.move_script_count = static_cast<uint16_t>(st.scripts[a][1].size());
    rec.cast_scripts = data_or_null(st.scripts[a][2]);
    rec.cast_script_count = static_cast<uint16_t>(st.scripts[a][2].size());
    rec.party_move_scripts = data_or_null(st.scripts[a][3]);
    rec.party_move_script_count = static_cast<uint16_t>(st.scripts[a][3].size());
    rec.view_scripts = data_or_null(st.scripts[a][4]);
    rec.view_script_count = static_cast<uint16_t>(st.scripts[a][4].size());
    rec.model_list = data_or_null(st.models[a]);
    rec.model_count = static_cast<uint16_t>(st.models[a].size());
    rec.model_points = data_or_null(st.points[a]);
    rec.model_point_count = static_cast<uint16_t>(st.points[a].size());
    rec.exits = data_or_null(st.exits[a]);
    rec.exit_count = static_cast<uint16_t>(st.exits[a].size());
    // Both no exit and a single exit give 0 here; exit_count or the null list tells them apart.
    rec.last_exit = rec.exit_count ? static_cast<uint8_t>(rec.exit_count - 1) : 0;
    rec.exit_alternatives = data_or_null(st.alternative_lists[a]);
    rec.exit_alternative_counts = data_or_null(st.alternative_counts[a]);
    rec.exit_alternative_list_count = static_cast<uint16_t>(st.alternatives[a].size());
    rec.examine_points = data_or_null(st.examine_points[a]);
    rec.examine_point_count = static_cast<uint16_t>(st.examine_points[a].size());
    rec.last_examine_point = fr.last_examine_point;
    rec.area_flags = fr.area_flags;
    rec.lighting = fr.lighting.offset ? &st.lighting[a] : nullptr;
    attach_area_code(st, a);
    return true;
}

}  // namespace

// Returns null on success and the table file's name on failure. After a failure the earlier store
// and all globals are as they were.
const char* fld_load_area_tables() {
    static const TableShape shape = {AREA_TABLE_FILE, sizeof(AreaFileRecord), AREA_COUNT, AREA_COUNT};
    auto st = std::make_unique<AreaStore>();
    if (sys_read_table(shape, &st->file) != TBL_OK) return AREA_TABLE_FILE;
    st->choice_tables.resize(AREA_COUNT);
    for (int a = 0; a < AREA_COUNT; a++)
        if (!resolve_area(*st, a)) return AREA_TABLE_FILE;
    // Only the owning pointer moves, not the store, so the addresses resolved inside it stay
    // valid. The previous store is freed here, which ends every record, script and list pointer
    // taken from it; the globals are therefore reset straight after.
    s_store = std::move(st);
    for (int a = 0; a < AREA_COUNT; a++) g_area_records[a] = &s_store->records[a];
    g_area_data = s_store->file.bytes.data();
    g_area_data_size = static_cast<uint32_t>(s_store->file.bytes.size());
    return nullptr;
}

// The region can be written through this pointer. Regions have no authored copy, so
// fld_restore_area_models does not undo such a change.
EncounterRegion* fld_area_region(uint16_t area, uint32_t index) {
    if (!s_store || area >= AREA_COUNT || index >= s_store->regions[area].size()) return nullptr;
    return &s_store->regions[area][index];
}

uint16_t fld_area_region_count(uint16_t area) {
    if (!s_store || area >= AREA_COUNT) return 0;
    return static_cast<uint16_t>(s_store->regions[area].size());
}

// Works on the current area, so the same n names another point once g_area_number changes.
AreaModelPoint* fld_area_model_point(uint32_t n) {
    const AreaRecord* r = g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr;
    if (!r || !r->model_points || n >= r->model_point_count) return nullptr;
    // The records show the lists read-only; the points lie in storage the loader owns.
    return const_cast<AreaModelPoint*>(&r->model_points[n]);
}

AreaModelEntry* fld_area_model(uint32_t n) {
    const AreaRecord* r = g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr;
    if (!r || !r->model_list || n >= r->model_count) return nullptr;
    // As the points: the list lies in storage the loader owns, put back by the area's next load.
    return const_cast<AreaModelEntry*>(&r->model_list[n]);
}

// Gives the bytes of the first count polygons of model n, for changing in place, or null when the
// model has fewer.
uint8_t* fld_area_model_polygons(uint32_t n, uint32_t count) {
    const AreaModelEntry* m = fld_area_model(n);
    if (!m || !g_area_data || count > m->polygon_count) return nullptr;
    // The entry's offset was checked with its count at the load; a scene may have changed it since.
    if (uint64_t{m->polygons} + uint64_t{count} * AREA_MODEL_POLYGON_SIZE > g_area_data_size) return nullptr;
    return const_cast<uint8_t*>(g_area_data) + m->polygons;
}

// Undoes what scenes did to an area's models, points and polygons. The visit's lists keep the
// length of their authored copies, so copying over them cannot overrun, and the record's pointers
// stay valid.
void fld_restore_area_models(uint16_t area) {
    if (!s_store || area >= AREA_COUNT) return;
    AreaStore& st = *s_store;
    // In place: the area's record points at this list.
    std::copy(st.authored_models[area].begin(), st.authored_models[area].end(), st.models[area].begin());
    std::copy(st.authored_points[area].begin(), st.authored_points[area].end(), st.points[area].begin());
    const uint8_t* from = st.authored_polygons[area].data();
    // Walks the authored entries, not the visit's, because a scene may have changed an offset or a
    // count. The source pointer advances by each model's size, in the order in which the load
    // joined the polygons.
    for (const AreaModelEntry& m : st.authored_models[area]) {
        const uint32_t bytes = m.polygon_count * AREA_MODEL_POLYGON_SIZE;
        if (bytes) std::memcpy(st.file.bytes.data() + m.polygons, from, bytes);
        from += bytes;
    }
}

// The first region in file order that holds the cell wins, so where regions overlap the earlier
// one counts. Both corners are included: x0 = 4 and x1 = 6 cover cells 4, 5 and 6.
const EncounterRegion& fld_find_encounter_region(uint16_t area, int32_t cx, int32_t cz) {
    // The count is 0 without a store or for an area out of range, so the loop reaches s_store only
    // when it can be used.
    const uint16_t count = fld_area_region_count(area);
    for (uint16_t i = 0; i < count; i++) {
        const EncounterRegion& g = s_store->regions[area][i];
        if (cx >= g.x0 && cx <= g.x1 && cz >= g.z0 && cz <= g.z1) return g;
    }
    return k_no_region;
}
