// The packet trace: one diffable text line per packet that an ordering-table walk reaches, the
// oracle for drawing code. Kinds the renderers pass over are left out, as they draw nothing.
//
//   L3 textured_quad semi rgb=128,128,128 clut=0x7800 tpage=0x0005 (10,20,0.01 uv=0,0) ...
#pragma once

#include <string>
#include <vector>

#include "platform/packets.h"

// The kind's name ("flat_triangle", "draw_mode", ...), or "" for a code the walk passes over.
const char* trace_kind_name(uint8_t code);
// One packet's line, without a newline.
std::string trace_packet(const PrimPacket* p, int layer);
// Every packet of the table from entry 7 down, one line each.
std::vector<std::string> trace_ordering_table(const OrderingTable* table);
// The same, joined with newlines (a trailing one after each line).
std::string trace_ordering_table_text(const OrderingTable* table);
// The packets linked into this frame's map-row lists (fld_add_prim_at_row), row by row in list
// order, appended to `out` as "R<row> " and the packet's trace without its layer.
void trace_map_rows(std::vector<std::string>& out);
// One frame-loop pass without the frame loop: the other frame record, its table cleared and
// its lists reset, the threads run, the layers spliced in; the trace of that table.
std::vector<std::string> trace_thread_pass();
