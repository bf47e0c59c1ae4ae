// TABLES\AREAOBJ.TBL: the loader and the lookup.
#include "areas/area_objects.h"

#include <cstdio>
#include <vector>

#include "core/data/table_file.h"
#include "field/map/area_record.h"

namespace {

// Loads variable-length byte records for areas and finds them again by area and record number. The
// loader checks each entry, gathers the data in one byte vector and replaces the shared vectors
// only when the whole table has passed. Lookups search the entries in turn and return pointers
// into that shared vector, so a later successful load ends the life of earlier pointers. Frame
// lists get a further check before they are handed out.
struct LoadedObject {
    AreaObjectEntry entry;
    uint32_t first;  // into s_bytes
};

std::vector<LoadedObject> s_objects;
std::vector<uint8_t> s_bytes;

bool known(const std::vector<LoadedObject>& objects, uint16_t area, uint16_t number) {
    for (const LoadedObject& o : objects)
        if (o.entry.area == area && o.entry.number == number) return true;
    return false;
}

// A step list is read by the cycle until it loops back.
bool cycle_list_sound(const uint8_t* list, uint32_t length) {
    // Steps are four bytes long. The last must start with 0xFF, and its second byte must lie
    // between 1 and the number of steps before it: a list of 16 bytes allows 1 to 3. This keeps
    // the jump inside the list.
    if (!list || length < 8 || length % 4 != 0) return false;
    const uint8_t* last = list + length - 4;
    return list[0] != 0xFF && last[0] == 0xFF && last[1] != 0 && last[1] <= (length - 4) / 4;
}

}  // namespace

const char* area_load_object_table() {
    static const TableShape shape{AREA_OBJECT_TABLE_FILE, sizeof(AreaObjectEntry), 0, AREA_OBJECT_MAX_RECORDS};
    TableFile t;
    // The file name is returned as the error and null means success.
    if (sys_read_table(shape, &t) != TBL_OK) return AREA_OBJECT_TABLE_FILE;
    std::vector<LoadedObject> objects;
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < t.record_count; i++) {
        TblReader r = tbl_reader(t.bytes.data(), t.bytes.size(), t.records_offset + size_t{i} * sizeof(AreaObjectEntry));
        AreaObjectEntry e;
        e.area = tbl_read_u16(r);
        e.number = tbl_read_u16(r);
        e.offset = tbl_read_u32(r);
        e.length = tbl_read_u32(r);
        // One bad or repeated entry refuses the whole table. The duplicate test looks at the
        // entries read so far in this load, not at those in use.
        if (!r.ok || e.area >= AREA_COUNT || e.offset == 0 || e.length == 0 || !sys_table_span_ok(t, e.offset, e.length) ||
            known(objects, e.area, e.number))
            return AREA_OBJECT_TABLE_FILE;
        // The start is taken before the bytes are appended: a first record of 12 bytes starts at 0
        // and the next at 12.
        objects.push_back({e, static_cast<uint32_t>(bytes.size())});
        bytes.insert(bytes.end(), t.bytes.begin() + e.offset, t.bytes.begin() + e.offset + e.length);
    }
    s_objects = std::move(objects);
    s_bytes = std::move(bytes);
    return nullptr;
}

const uint8_t* area_object_record(uint16_t area, uint16_t number, uint32_t* length) {
    for (const LoadedObject& o : s_objects) {
        if (o.entry.area != area || o.entry.number != number) continue;
        *length = o.entry.length;
        return s_bytes.data() + o.first;
    }
    *length = 0;
    return nullptr;
}

// Fills the lists from consecutive record numbers beginning at first. An absent record gives a
// null entry silently, a malformed one gives null and a message, and true means that at least one
// list can be used.
bool area_object_cycle_lists(uint16_t area, uint16_t first, AreaCycleLists& lists) {
    bool any = false;
    for (int n = 0; n < AREA_CYCLE_LIST_COUNT; n++) {
        uint32_t length = 0;
        const uint8_t* list = area_object_record(area, static_cast<uint16_t>(first + n), &length);
        if (list && !cycle_list_sound(list, length)) {
            std::fprintf(stderr, "tarn: area %u: frame list %d refused (it does not loop back)\n", static_cast<unsigned>(area),
                         first + n);
            list = nullptr;
        }
        lists[n] = list;
        any = any || list;
    }
    return any;
}
