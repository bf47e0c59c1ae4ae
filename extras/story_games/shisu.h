// Game mode 10: the mixing game. The player puts four ingredients (category-0 items 77, 35, 36
// and 86) into a mix, presses "process" up to eight times and finishes; two turning models show
// the mix, and the score goes back to the story as a result class.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/species/boss_memory.h"
#include "field/objects/object_head.h"

constexpr int SHISU_INGREDIENTS = 4;
constexpr uint16_t SHISU_MODEL_AREA = 130;  // the models are always this area's list entries 0 and 1

// Memory only; the ingredient panel reads the first four bytes as its counts.
struct ShisuState {
    uint8_t on_hand[SHISU_INGREDIENTS];  // items 77, 35, 36, 86 held, less those put in
    uint8_t amounts[SHISU_INGREDIENTS];  // put in: item 77 0..1, the others 0..20
    uint8_t process_count;               // 0..8 presses of "process" that counted
    uint8_t column;                      // 0 process, 1 finish
    uint8_t row;                         // ingredient row 0..3 under the cursor, 255 on the buttons
    uint8_t level;                       // 9..16
    int32_t ratios[4];                   // 0..100 each, worked out at the end
    int32_t score;
};
static_assert(offsetof(ShisuState, amounts) == 4);
static_assert(offsetof(ShisuState, process_count) == 8);
static_assert(offsetof(ShisuState, column) == 9);
static_assert(offsetof(ShisuState, row) == 10);
static_assert(offsetof(ShisuState, level) == 11);
static_assert(offsetof(ShisuState, ratios) == 12);
static_assert(offsetof(ShisuState, score) == 28);
static_assert(sizeof(ShisuState) == 32);
extern ShisuState g_shisu_state;

// The scene that saves the second party list before a solo battle keeps it in the bytes that
// follow this game's state elsewhere; here they have one home, the one the solo battle's end
// restores, and the game never touches them.
inline uint8_t& g_shisu_saved_party_count = g_boss_memory.party_list_length;
inline uint8_t (&g_shisu_saved_party)[3] = g_boss_memory.party_list;

// The two model objects. Head bytes used: `mode` the object's state 0..5, `parameter` the done
// flag of the settle, fall and rise states, `model_id` its entry in area 130's model list,
// `sprite_data` that entry's polygon offset, `scale_x` with `model_flag` 0 its scale, the colour
// bytes, `yaw` the turning angle.
extern ObjectHead g_shisu_objects[2];
extern const int32_t g_shisu_scale_table[21];
// Object 1's r, g, b, then object 0's, during the flash.
extern uint8_t g_shisu_saved_colours[6];

// One frame of the game (the mode-10 frame calls it).
void mini_run_shisu_game();
void mini_shisu_setup();
void mini_shisu_open();
void mini_shisu_play();
void mini_shisu_close();
void mini_shisu_result();

void mini_shisu_open_windows();
void mini_shisu_init_windows();
void mini_shisu_wait_open();
void mini_shisu_button_row();
void mini_shisu_ingredient_rows();
void mini_shisu_process();
void mini_shisu_process_start();
void mini_shisu_process_settle();
void mini_shisu_process_move();
void mini_shisu_flash_up();
void mini_shisu_flash_down();
void mini_shisu_close_windows_fade();
void mini_shisu_close_windows();
void mini_shisu_wait_close();

void mini_count_shisu_items();
uint8_t mini_shisu_level();
// The four ratios and the score into g_shisu_state; answers the score.
int32_t mini_shisu_score();
// The result class 0..5 of a score above 50.
uint8_t mini_shisu_result_class(int32_t score);

// The objects.
void mini_shisu_place_objects();
void mini_shisu_run_object0();
void mini_shisu_run_object1();
void mini_shisu_turn_back_object0();
void mini_shisu_settle_object0();
void mini_shisu_raise_object0();
void mini_shisu_hold_object0();
void mini_shisu_turn_object0();
void mini_shisu_turn_object1();
void mini_shisu_settle_object1();
void mini_shisu_drop_object1();
void mini_shisu_hold_object1();
void mini_shisu_draw_object0();
void mini_shisu_draw_object1();
// Draws the object's model into layer 1, moved right of and below the screen centre; nothing
// when area 130 has no such model or its polygons lie past the area data.
void mini_shisu_draw_model(ObjectHead& object);
// Object 1's scale-table index: item 35's amount less the presses, 1..20.
uint8_t mini_shisu_object1_scale_index();
