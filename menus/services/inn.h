// The inn (service kind 1): the price, the rest, and saving into one of the 16 slots. The same
// screen is the save point that story events and some areas open straight at the save step.
// The free rest (service kind 8) sleeps the party where it stands.
#pragma once

#include <cstdint>

#include "core/data/mode_state.h"

enum : uint8_t {
    INN_ROW_REST = 0,
    INN_ROW_SAVE = 1,
    INN_ROW_LEAVE = 2,  // also "saved": set after a successful save
};

extern uint8_t g_inn_cursor;
extern uint8_t g_inn_cancelled;  // the three-way choice was left with cancel
extern uint8_t g_save_done;      // a save through the inn succeeded since the program started
// Set by the scene that opens the first save point; one of the game thread's own bytes, so it
// is cleared whenever the game loop starts (a new game or a load).
inline uint8_t& g_save_reminder = g_thread_slots[GAME_THREAD_SLOT].user[0].u8[1];
// The ending save sequence sets the same byte: the inn's save then takes its ending branch.
inline uint8_t& g_ending_save_flag = g_save_reminder;

// The inn's price for shop number n: 10 n.
constexpr uint32_t menu_inn_price(uint8_t shop_number) { return 10u * shop_number; }

// Restores every character record: HP and AP full, the training boosts and the low-HP mark
// cleared; `full` (the inn) also clears the knock-outs and conditions 0x80 and 0x20 and fills
// the gauge.
void menu_rest_party(uint8_t full);

// Save step 4: builds the image and writes slot g_save_slot.
void menu_save_game_to_slot();

// The rest's dark screen: a black opaque tile over the field, under the windows.
void menu_draw_rest_dark_tile();

// Global flag 119: the free rest (or the camp visit) was used.
constexpr uint8_t FLAG_FREE_REST_USED = 119;

// Where the free rest wakes the party, by variant (0 most areas, 1 area 133, 2 area 191): x and
// z of each party position and the height, in 16.16.
struct RestPlaces {
    int32_t spots[3][2];
    int32_t height;
};
constexpr int REST_PLACE_VARIANTS = 3;
const RestPlaces& menu_rest_places(int variant);
