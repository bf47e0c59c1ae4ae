// Panel painters: ready-made panels drawn for one frame at a given position.
#pragma once

#include <cstdint>

struct SaveSlotSummary;

// A save-slot panel for slot `slot`; `summary` null draws the empty slot.
void sys_draw_save_slot_panel(uint8_t slot, int16_t x, int16_t y, const SaveSlotSummary* summary);
// An outline with a cut corner; `channels` bits 2, 1, 0 give red, green, blue.
void sys_draw_selection_highlight(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t blink,
                                  uint8_t channels);

struct MenuWindow;

// The box of sys_draw_window_box in its semi-transparent form with a raised border inside.
void sys_draw_menu_frame(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour);
// Row `row` of the button rows table with the cursor on button `cursor`.
void sys_draw_button_row(int16_t x, int16_t y, uint8_t row, uint8_t cursor);
// The equipment choice list of a window.
void sys_draw_equip_choice_window(MenuWindow* window);
// Stats of `record` now and with the six equipment ids; `no_preview` leaves out the new values.
void sys_draw_equip_compare_panel(uint8_t record, int16_t x, int16_t y, const uint8_t* ids,
                                  uint8_t no_preview, MenuWindow* window);
