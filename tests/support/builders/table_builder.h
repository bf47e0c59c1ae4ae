// TableBuilder writes table files (the container read by core/data/table_file.h) for test fixtures
// and for the sample data set. It links against nothing but the standard library (it only reads
// the record layouts from the core headers), so a tool can compile it in directly.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct TableBuilder {
    explicit TableBuilder(uint32_t record_size) : record_size(record_size) {}

    // Appends a zeroed record and answers it for filling.
    uint8_t* add_record();
    template <typename Record>
    void add(const Record& record) {
        std::memcpy(add_record(), &record, sizeof record < record_size ? sizeof record : record_size);
    }
    // Appends variable data that records point at; answers its offset within the file.
    uint32_t add_data(const void* bytes, uint32_t size);

    std::vector<uint8_t> bytes() const;
    bool write(const std::string& path) const;

    uint32_t record_size;
    std::vector<uint8_t> records;
    std::vector<uint8_t> data;
    // Written into the header in place of the true values, to build damaged files.
    int64_t count_override = -1;
    int64_t offset_override = -1;
};

// Record `index` (0..7) of the sample's initial characters, as its table holds it.
struct CharacterRecord;
CharacterRecord tbl_sample_character(int index);

// The icon kind the sample gives item `id` of inventory category 0 to 4: 1 the weapons; 2, 3
// and 4 the armour of armour slots 1, 2 and 3 in turn (mail, helm, boots); 5 the accessories,
// 10 the lures and 11 the rods among them; 0 the rest. The kind decides which slot a piece fits.
uint8_t tbl_sample_icon_kind(int category, int id);
// The accessories that are fishing tackle.
constexpr bool tbl_sample_is_lure(int id) { return id >= 28 && id <= 45; }
constexpr bool tbl_sample_is_rod(int id) { return id >= 46 && id <= 51; }

// The sample's split gate quads (49 records in their parts' cells).
TableBuilder tbl_sample_split_gate();

// The sample's credits line table.
TableBuilder tbl_sample_credits();

// Record `number` of area 141's eight scene records in TABLES\AREAOBJ.TBL as the story spawners
// read them: party-model placement records 0 to 4, sprite records 5 to 7.
std::vector<uint8_t> tbl_sample_area_141_record(uint16_t number);

// Writes the small synthetic table set that lets the program start without the game's data:
// every table file the program loads, under `data_root`/TABLES. False on a write failure.
bool tbl_write_sample_tables(const std::string& data_root);
