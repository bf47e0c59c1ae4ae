/*
 * Builds a table file in memory: a 16-byte header of tag, record size, record count and records
 * offset, then the loose data, then the records.
 */
#include "table_builder.h"

#include <cstdio>

// The record starts zeroed. Fill it before the next call, which may move the storage and leave
// this pointer dangling.
uint8_t* TableBuilder::add_record() {
    records.resize(records.size() + record_size, 0);
    return records.data() + records.size() - record_size;
}

uint32_t TableBuilder::add_data(const void* bytes, uint32_t size) {
    // Offsets count from the file's start: the first block gets 16, and after 5 bytes the next
    // gets 21.
    uint32_t offset = 16 + static_cast<uint32_t>(data.size());
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    data.insert(data.end(), p, p + size);
    return offset;
}

static void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> TableBuilder::bytes() const {
    std::vector<uint8_t> out = {'T', 'T', 'B', 'L'};
    uint32_t count = record_size ? static_cast<uint32_t>(records.size() / record_size) : 0;
    uint32_t offset = 16 + static_cast<uint32_t>(data.size());
    put_u32(out, record_size);
    // A negative override keeps the computed value; zero already replaces it.
    put_u32(out, count_override >= 0 ? static_cast<uint32_t>(count_override) : count);
    put_u32(out, offset_override >= 0 ? static_cast<uint32_t>(offset_override) : offset);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

bool TableBuilder::write(const std::string& path) const {
    std::vector<uint8_t> b = bytes();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose comes first so the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}
