// What the two story games share: a menu window record put in place for one of them.
#pragma once

#include <cstdint>

#include "core/ui/menu_windows.h"

// A routine of the games' state tables.
using StoryStepFn = void (*)();

// Window `slot` cleared and opened as `type` in `state` at (x, y) with the slide sub-state and
// the list pointer; its layer stays.
MenuWindow& mini_open_story_window(uint8_t slot, uint8_t type, uint8_t state, int16_t x, int16_t y, uint8_t slide,
                                   void* list = nullptr);
