// Panel painters: ready-made panels drawn for one frame at a given position.
#pragma once

#include <cstdint>

struct SaveSlotSummary;

// A save-slot panel for slot `slot`; `summary` null draws the empty slot.
void sys_draw_save_slot_panel(uint8_t slot, int16_t x, int16_t y, const SaveSlotSummary* summary);
// An outline with a cut corner; `channels` bits 2, 1, 0 give red, green, blue.
void sys_draw_selection_highlight(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t blink,
                                  uint8_t channels);
