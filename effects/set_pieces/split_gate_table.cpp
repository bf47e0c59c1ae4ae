// The split gate's quad table.
#include <cstddef>

#include "core/data/table_file.h"
#include "effects/set_pieces/channel_gate.h"

// Fills the gate's quad array from a table file, accepting it only if every record lies in the
// part of the gate that its index belongs to.
SplitGateQuad g_split_gate_quads[SPLIT_GATE_QUADS];
int g_split_gate_quad_count;

namespace {

struct GatePart {
    int first, last;  // records
    uint8_t z, x0, x1;
};
// Bounds are inclusive. The x ranges overlap, so the index decides the part: record 20 must have z
// 113 and x from 48 to 53, record 28 z 112.
const GatePart k_gate_parts[3] = {{0, 14, 113, 44, 48}, {15, 27, 113, 48, 53}, {28, 48, 112, 44, 53}};
constexpr uint8_t GATE_MAX_DH = 6;

bool record_in_part(int index, const SplitGateQuad& q) {
    for (const GatePart& p : k_gate_parts) {
        if (index < p.first || index > p.last) continue;
        if (q.z != p.z || q.x < p.x0 || q.x > p.x1) return false;
        for (const auto& c : q.corner)
            if (c[2] > GATE_MAX_DH) return false;
        return true;
    }
    // An index above 48 belongs to no part and is refused.
    return false;
}

}  // namespace

// Record layout: u8 cell x, u8 cell z, 4 x (u8 dx, dz, dh), two bytes to align, u32 code.
const char* fx_load_split_gate_table() {
    const TableShape shape{SPLIT_GATE_TABLE_FILE, SPLIT_GATE_RECORD_SIZE, SPLIT_GATE_QUADS, SPLIT_GATE_QUADS};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return SPLIT_GATE_TABLE_FILE;
    // Records collect here first, so a bad one leaves the global array and count as they were.
    // Failure returns the file's name, success null.
    SplitGateQuad read[SPLIT_GATE_QUADS];
    for (int i = 0; i < SPLIT_GATE_QUADS; i++) {
        TblReader r = tbl_reader(t.bytes.data(), t.bytes.size(), t.records_offset + static_cast<size_t>(i) * SPLIT_GATE_RECORD_SIZE);
        SplitGateQuad& q = read[i];
        q.x = tbl_read_u8(r);
        q.z = tbl_read_u8(r);
        tbl_read_bytes(r, q.corner, sizeof q.corner);
        tbl_read_u16(r);
        q.code = tbl_read_u32(r);
        if (!r.ok || !record_in_part(i, q)) return SPLIT_GATE_TABLE_FILE;
    }
    for (int i = 0; i < SPLIT_GATE_QUADS; i++) g_split_gate_quads[i] = read[i];
    g_split_gate_quad_count = SPLIT_GATE_QUADS;
    return nullptr;
}
