// The party change (service kind 4, and field request 6): field-party members change places
// with present characters outside the party or with each other; on leaving, the new party is
// put on the field.
#pragma once

#include <cstdint>

// The character whose move the last exchange refused (the header names it), 255 none.
extern uint8_t g_party_change_refused;

// The second pick: both picks in one column exchange their places; a party member and a reserve
// character change places everywhere (menu_exchange_with_reserve). Answers -1, or the id of the
// fixed character that may not move.
int menu_swap_party_members();
// The whole screen: background, banner with its header, the party's panels with their position
// numbers, the reserve's cards and the highlights of the pick and the cursor.
void menu_draw_party_change_screen();
