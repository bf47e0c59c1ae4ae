// The members of the door template: one row of fixed data per sub-kind, each with its area,
// and the sub-kind routines that run the engine over it.
#include "effects/set_pieces/doors.h"

namespace {

constexpr uint32_t FACING_21 = 0x200000;  // facing << 21 lifts the grey of a panel along x

// 39, area 139.
const DoorCell k_cells_39[] = {{88, 11}, {63, 64}};
// The tile rule adds the leaf number to 306, which is 0x132, and ORs it into the code, so leaf 0
// gets 0x01500132 before the facing bits.
const int16_t k_screen_x_39[] = {306, 306};
// 41, area 167 (the signal doors 72 and 73 borrow it).
const DoorCell k_cells_41[] = {{8, 37}, {26, 84}, {10, 105}, {35, 90}};
// One entry per cell of k_cells_41, in the same order. The base is -(g / 2) minus this value and
// the layout subtracts the base again, so over even ground the ground term cancels: -512 puts a
// leaf's bottom at -512 and its top at -896.
const int16_t k_bases_41[] = {-512, -576, -448, -64};
// An entry is the whole code of leaf 0, and leaf 1 adds one to it: 0x1450010C, then 0x1450010D.
// Along x the facing bit turns the first into 0x1470010C.
const uint32_t k_aux_c_41[] = {0x1450010C, 0x14500108, 0x01500130, 0x01500132};
// 42, area 170.
const DoorCell k_cells_42[] = {{2, 4}, {14, 2}, {30, 2}, {44, 2}, {1, 143}};
const int16_t k_bases_42[] = {-1408, -1408, -1408, -1408, 768};
// 44, area 168 (the gates 74 borrow it).
const DoorCell k_cells_44[] = {{14, 3}, {6, 37}, {16, 37}, {160, 20}, {160, 34}};
const int16_t k_bases_44[] = {-384, -384, 0, 0, 0};
const uint32_t k_aux_c_44[] = {0x01500108, 0x01500108, 0x01500125, 0x16500108, 0x16500108};
// 45, area 157.
const DoorCell k_cells_45[] = {{48, 60}, {42, 62}, {16, 60}, {34, 50}, {32, 52}, {28, 50}, {24, 52}, {16, 40},
                               {40, 37}, {42, 32}, {38, 32}, {36, 34}, {46, 18}, {32, 18}, {27, 24}};
// Used directly as the base: -128 gives a panel from -448 to -128, -512 one from -832 to -512. The
// fifteen entries must stay in step with the fifteen cells.
const int16_t k_bases_45[] = {-128, -128, -128, -128, -128, -512, -512, -512, -128, -128, -512, -512, -128, -512, -512};
// 46 to 53, areas 158 to 166.
const DoorCell k_cells_46[] = {{7, 14}, {2, 16}, {28, 2}, {26, 10}};
const DoorCell k_cells_47[] = {{38, 2}};
const DoorCell k_cells_48[] = {{4, 14}, {30, 4}};
const DoorCell k_cells_49[] = {{4, 14}, {28, 12}};
const DoorCell k_cells_50[] = {{12, 14}};
const DoorCell k_cells_51[] = {{12, 14}, {34, 2}};
const DoorCell k_cells_52[] = {{30, 2}, {38, 2}};
const DoorCell k_cells_53[] = {{8, 14}, {62, 2}, {69, 2}};
// 59, area 169.
const DoorCell k_cells_59[] = {{5, 28}, {1, 31}};
const int16_t k_bases_59[] = {-128, -128};
// 62, area 157: approached from two lines before the door, drawn by nothing.
const DoorCell k_cells_62[] = {{33, 62}, {34, 57}, {43, 52}, {16, 51}, {25, 42},
                               {46, 51}, {48, 25}, {22, 33}, {28, 33}, {33, 30}};
// 93, area 174.
const DoorCell k_cells_93[] = {{51, 1}, {15, 39}};
const int16_t k_bases_93[] = {-640, -896};
// Stored in the row's screen_x slot, which is free because this member's tile rule reads aux_c.
// The first door reaches from -640 - 512 = -1152 down to -640, the second from -1280 to -896.
const int16_t k_leaf_heights_93[] = {512, 384};
const uint32_t k_aux_c_93[] = {0x0180011D, 0x15600109};

// Takes the cell count from the array type, so a new cell is counted by itself. The tables beside
// it go into the rows as bare pointers and need an entry for the same index. The cast holds up to
// 255 cells.
template <size_t N>
constexpr uint8_t count(const DoorCell (&)[N]) {
    return static_cast<uint8_t>(N);
}

constexpr DoorCode fixed(uint32_t bits, DoorMirror mirror = DOOR_MIRROR_NONE, uint32_t facing_bits = FACING_21) {
    return {bits, 0, DOOR_TILE_FIXED, facing_bits, mirror};
}
constexpr DoorCode from_aux_c() { return {0, 0, DOOR_TILE_AUX_C, FACING_21, DOOR_MIRROR_NONE}; }
// Leaf 1 takes the tile before leaf 0's: 295 is 0x127, so bits 0x25510000 give 0x25510127 and then
// 0x25510126.
constexpr DoorCode down_from(uint16_t tile, uint32_t bits, uint32_t facing_bits = FACING_21) {
    return {bits, tile, DOOR_TILE_DOWN, facing_bits, DOOR_MIRROR_NONE};
}

constexpr bool ROW = true, LAYER6 = false;

}  // namespace

// The code is written out because none of the helpers sets the screen_x rule. The slide takes -256
// / -32 = 8 frames; a step of the other sign would move away from the limit.
const DoorMember k_door_39 = {39, DOOR_PANEL, -256, -32, ROW, -2, {0x01500000, 0, DOOR_TILE_SCREEN_X, FACING_21, DOOR_MIRROR_NONE},
                              k_cells_39, count(k_cells_39), DOOR_BASE_NONE, nullptr, k_screen_x_39, nullptr, 0};
const DoorMember k_door_41 = {41, DOOR_HALVES, 128, 16, ROW, -1, from_aux_c(),
                              k_cells_41, count(k_cells_41), DOOR_BASE_FROM_GROUND, k_bases_41, nullptr, k_aux_c_41, 0};
const DoorMember k_door_42 = {42, DOOR_FULL, 192, 16, LAYER6, 0, down_from(295, 0x25510000),
                              k_cells_42, count(k_cells_42), DOOR_BASE_FROM_GROUND, k_bases_42, nullptr, nullptr,
                              DOOR_HOLD_HIDDEN};
const DoorMember k_door_44 = {44, DOOR_HALVES, 128, 16, ROW, -1, from_aux_c(),
                              k_cells_44, count(k_cells_44), DOOR_BASE_FROM_GROUND, k_bases_44, nullptr, k_aux_c_44, 0};
// Tile z carries two choices here and the mirror depends on both: facing 0 with counter 0 sets bit
// 16 and gives 0x01510117, while facing 0 with counter 1 cancels out and leaves 0x01500117.
const DoorMember k_door_45 = {45, DOOR_PANEL_ON_BASE, 256, 32, ROW, -2, fixed(0x01500117, DOOR_MIRROR_BY_DIRECTION),
                              k_cells_45, count(k_cells_45), DOOR_BASE_DIRECT, k_bases_45, nullptr, nullptr,
                              DOOR_SELECTOR_2BIT};
// These facing bits hold bit 16 as well as bit 21, so the code is 0x0171010F along x and
// 0x0150010F along z.
const DoorMember k_door_46 = {46, DOOR_PANEL, -256, -32, LAYER6, 0, fixed(0x0150010F, DOOR_MIRROR_NONE, 0x210000),
                              k_cells_46, count(k_cells_46), DOOR_BASE_NONE, nullptr, nullptr, nullptr, 0};
const DoorMember k_door_47 = {47, DOOR_PANEL, 256, 32, LAYER6, 0, fixed(0x0150010F),
                              k_cells_47, count(k_cells_47), DOOR_BASE_NONE, nullptr, nullptr, nullptr, 0};
const DoorMember k_door_48 = {48, DOOR_PANEL, -256, -32, LAYER6, 0, fixed(0x0150010F, DOOR_MIRROR_ALONG_Z),
                              k_cells_48, count(k_cells_48), DOOR_BASE_NONE, nullptr, nullptr, nullptr, 0};
const DoorMember k_door_49 = {49, DOOR_PANEL, -256, -32, LAYER6, 0, fixed(0x0150010F, DOOR_MIRROR_ALONG_Z),
                              k_cells_49, count(k_cells_49), DOOR_BASE_NONE, nullptr, nullptr, nullptr, 0};
const DoorMember k_door_50 = {50, DOOR_PANEL, 256, 32, LAYER6, 0, fixed(0x0150010F),
                              k_cells_50, count(k_cells_50), DOOR_BASE_NONE, nullptr, nullptr, nullptr, 0};
const DoorMember k_door_51 = {51, DOOR_PANEL, 256, 32, LAYER6, 0, fixed(0x0150010F),
                              k_cells_51, count(k_cells_51), DOOR_BASE_NONE, nullptr, nullptr, nullptr, 0};
const DoorMember k_door_52 = {52, DOOR_PANEL, 256, 32, LAYER6, 0, fixed(0x0150010F),
                              k_cells_52, count(k_cells_52), DOOR_BASE_NONE, nullptr, nullptr, nullptr, 0};
const DoorMember k_door_53 = {53, DOOR_PANEL, -256, -32, LAYER6, 0, fixed(0x0151010F),
                              k_cells_53, count(k_cells_53), DOOR_BASE_NONE, nullptr, nullptr, nullptr, 0};
const DoorMember k_door_59 = {59, DOOR_FULL_ON_BASE, 192, 16, LAYER6, 0, down_from(268, 0x12510000),
                              k_cells_59, count(k_cells_59), DOOR_BASE_DIRECT, k_bases_59, nullptr, nullptr, 0};
// The zero code is not drawn, but limit and step still time the states: the slide takes 256 / 32 =
// 8 frames.
const DoorMember k_door_62 = {62, DOOR_NOT_DRAWN, 256, 32, LAYER6, 0, fixed(0),
                              k_cells_62, count(k_cells_62), DOOR_BASE_NONE, nullptr, nullptr, nullptr,
                              DOOR_APPROACH_BEHIND};
const DoorMember k_door_93 = {93, DOOR_HALVES_ON_BASE, 128, 16, ROW, -1, from_aux_c(),
                              k_cells_93, count(k_cells_93), DOOR_BASE_DIRECT, k_bases_93, k_leaf_heights_93, k_aux_c_93, 0};
// The null cell table and the count of 0 go together with DOOR_PLACEMENT_CELL. The facing bits are
// 0 because the facing byte is not written for this door, so it must not reach the code.
const DoorMember k_door_94 = {94, DOOR_FULL_ON_GROUND, 192, 16, LAYER6, 0, down_from(285, 0x01790000, 0),
                              nullptr, 0, DOOR_BASE_NONE, nullptr, nullptr, nullptr,
                              DOOR_ALWAYS_ALONG_X | DOOR_PLACEMENT_CELL};

// The sub-kind routines pass a constant row to the engine, which keeps the changing state in
// g_current_object, so one call runs one state of one door.
void fx_set_piece_39() { fx_run_door(k_door_39); }
void fx_set_piece_41() { fx_run_door(k_door_41); }
void fx_set_piece_42() { fx_run_door(k_door_42); }
void fx_set_piece_44() { fx_run_door(k_door_44); }
void fx_set_piece_45() { fx_run_door(k_door_45); }
void fx_set_piece_46() { fx_run_door(k_door_46); }
void fx_set_piece_47() { fx_run_door(k_door_47); }
void fx_set_piece_48() { fx_run_door(k_door_48); }
void fx_set_piece_49() { fx_run_door(k_door_49); }
void fx_set_piece_50() { fx_run_door(k_door_50); }
void fx_set_piece_51() { fx_run_door(k_door_51); }
void fx_set_piece_52() { fx_run_door(k_door_52); }
void fx_set_piece_53() { fx_run_door(k_door_53); }
void fx_set_piece_59() { fx_run_door(k_door_59); }
void fx_set_piece_62() { fx_run_door(k_door_62); }
void fx_set_piece_93() { fx_run_door(k_door_93); }
void fx_set_piece_94() { fx_run_door(k_door_94); }
