// The dragon gene menu: entering (the gene pictures' data file and colours), the windows, the
// mode choice and the new combination on the grid. The history and the registry are in
// gene_lists.cpp.
#include "battle/menus/dragon_menu.h"

#include "battle/display/battle_windows.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/command_input.h"
#include "battle/menus/command_menus.h"
#include "battle/menus/gene_menu_steps.h"
#include "battle/menus/menu_common.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

// Runs the menu as a two-level state machine: g_battle_substep picks the stage, g_battle_substep2
// the part within it, and a handler moves on by writing these numbers. Entry loads the gene
// pictures, then the grid is filled from the owned genes and the mode choice leads to the grid or
// to a list. On the grid a pick moves a gene from g_gene_grid to g_gene_picks, a cancel moves it
// back, and the cost is summed again after either. Leaving waits for the panel to close and the
// battle pictures to load.
uint8_t g_gene_mode_cursor;
uint8_t g_gene_grid_row;
uint8_t g_gene_grid_column;
uint16_t g_gene_overwrite_answer;
uint8_t g_gene_grid[GENE_COUNT];

namespace {

using Step = void (*)();

constexpr int FILE_GENE_PICTURES = 204;
constexpr int FILE_BATTLE_PICTURES = 207;
// First of three consecutive help texts, one per mode: 66, 67 and 68.
constexpr uint16_t TEXT_MODE_HELP = 66;
// First of eighteen consecutive help texts, one per gene: cell 17 gives 86, just below
// TEXT_DECIDE.
constexpr uint16_t TEXT_GENE_HELP = 69;
constexpr uint16_t TEXT_GENE_NAME = 0x4172;
constexpr uint16_t TEXT_NOTHING = 0x4000;
constexpr uint16_t TEXT_DECIDE = 87;
constexpr uint16_t TEXT_PICK_FIRST = 88;
constexpr uint32_t FLAG_GENE_POSE = 0x4;
constexpr int MODE_COUNT = 3;
constexpr int MAX_PICKS = 3;

// The mode without its chosen flag, so 0x81 and 0x01 both read as 1 and the value can be used in
// arithmetic.
uint8_t mode() { return g_gene_mode_cursor & static_cast<uint8_t>(~GENE_MODE_CHOSEN); }

// Sub-step 0: the ability list out, the gene pictures in.
void enter_wait() {
    // The pictures are not requested until the list window's sub_state is back to 0; until then
    // this part simply runs again next frame.
    if (menu_window(MENU_SLOT_LIST).sub_state != 0) return;
    sys_load_dat_file(FILE_GENE_PICTURES);
    g_battle_substep2 = 1;
}

void enter_colours() {
    if (!sys_poll_load_done()) return;
    sys_restore_clut_row(26);
    sys_restore_clut_row(27);
    g_clut_dirty = 1;
    g_battle_substep = 1;
    g_battle_substep2 = 0;
}

const Step k_enter_steps[] = {enter_wait, enter_colours};
void enter() { dispatch(k_enter_steps, g_battle_substep2); }

// Sub-step 1: the grid panel and the mode bar.
void open_windows() {
    gene_open_grid_panel(322, false);
    menu_open_window(MENU_SLOT_SLOT_ITEMS, MENU_WINDOW_TYPE_GENES, GENE_WINDOW_MODES, 0);
    menu_sound(MENU_SOUND_OPEN);
    // Bit g of g_owned_genes becomes cell g: a value of 5 makes genes 0 and 2 available and leaves
    // the other cells empty.
    for (int g = 0; g < GENE_COUNT; g++) g_gene_grid[g] = (g_owned_genes >> g) & 1;
    menu_reset_repeat();
    g_gene_mode_cursor = GENE_MODE_NEW;
    g_gene_grid_row = g_gene_grid_column = 0;
    g_gene_overwrite_answer = 0;
    g_gene_pick_count = 0;
    g_gene_ap_cost = 0;
    g_battle_substep = 2;
    g_battle_substep2 = 0;
}

// Sub-step 2: the mode choice.
void mode_choose() {
    menu_help_system_text(static_cast<uint16_t>(TEXT_MODE_HELP + mode()));
    if (menu_cancel()) {
        menu_sound(MENU_SOUND_CANCEL);
        g_battle_substep2 = 2;
        return;
    }
    if (menu_confirm()) {
        menu_sound(MENU_SOUND_DONE);
        g_battle_substep2 = 1;
        return;
    }
    // Down is a shortcut: it goes straight to the new combination, whichever mode the cursor was
    // on.
    if (menu_pressed() & PAD_DOWN) {
        menu_sound(MENU_SOUND_DONE);
        g_gene_mode_cursor = GENE_MODE_NEW;
        g_battle_substep2 = 1;
        return;
    }
    const uint16_t keys = menu_repeat(PAD_LEFT | PAD_RIGHT);
    if (!keys) return;
    // Left adds 2 instead of subtracting 1, which keeps the sum from going negative: from mode 0
    // it gives 2 % 3 = 2, and right from mode 2 gives 3 % 3 = 0.
    g_gene_mode_cursor = static_cast<uint8_t>((mode() + ((keys & PAD_RIGHT) ? 1 : MODE_COUNT - 1)) % MODE_COUNT);
    menu_sound(MENU_SOUND_TARGET);
}

void mode_go() {
    g_gene_mode_cursor |= GENE_MODE_CHOSEN;
    // Modes 0, 1 and 2 become sub-steps 3, 4 and 5, so the order of k_dragon_steps must match the
    // mode values.
    g_battle_substep = static_cast<uint8_t>(3 + mode());
    g_battle_substep2 = 0;
    g_gene_grid_row = 0;
}

void mode_close() {
    // Asks the grid panel to leave; the next part waits until the window is no longer active
    // before it rebuilds the ability list.
    menu_window(MENU_SLOT_CHOICE).sub_state = 2;
    g_battle_substep2 = 3;
}

void mode_back_to_list() {
    if (menu_window(MENU_SLOT_CHOICE).active) return;
    btl_open_dragon_ability_list();
    menu_close_window(MENU_SLOT_SLOT_ITEMS);
    menu_close_window(MENU_SLOT_CHOICE);
    btl_caption_actor_name(&menu_member().head);
    menu_window(MENU_SLOT_CAPTION).sub_state = 1;
    sys_load_dat_file(FILE_BATTLE_PICTURES);
    g_battle_substep2 = 4;
}

void mode_list_loaded() {
    if (!sys_poll_load_done()) return;
    sys_restore_clut_row(27);
    g_clut_dirty = 1;
    g_battle_step = 1;
    g_battle_substep = 1;
    g_battle_substep2 = 0;
}

const Step k_mode_steps[] = {mode_choose, mode_go, mode_close, mode_back_to_list, mode_list_loaded};
void mode_choice() { dispatch(k_mode_steps, g_battle_substep2); }

// Sub-step 4: the new combination.
void new_hide_bar() {
    menu_window(MENU_SLOT_SLOT_ITEMS).sub_state = 2;
    menu_window(MENU_SLOT_CAPTION).sub_state = 1;
    g_battle_substep2 = 1;
}

bool on_cell() { return g_gene_grid_row < 3; }
// Row 2, column 5 gives 2 x 6 + 5 = 17, the last gene. The result is a valid index only while
// on_cell() holds.
uint8_t cell() { return static_cast<uint8_t>(g_gene_grid_row * GENE_GRID_COLUMNS + g_gene_grid_column); }
// The position tests must come before the array access: at the decide row, 255 x 6 = 1530 is cut
// to 250 for column 0, far past the eighteen cells.
bool cell_available() { return on_cell() && g_gene_grid_column < GENE_GRID_COLUMNS && g_gene_grid[cell()]; }

void grid_cancel() {
    menu_sound(MENU_SOUND_CANCEL);
    // With nothing picked, cancel leaves the grid for the mode choice. Otherwise it takes back the
    // latest pick and stays, so the grid is whole again by the time the mode choice returns.
    if (g_gene_pick_count == 0) {
        menu_window(MENU_SLOT_SLOT_ITEMS).sub_state = 1;
        menu_window(MENU_SLOT_CAPTION).sub_state = 2;
        g_gene_mode_cursor &= static_cast<uint8_t>(~GENE_MODE_CHOSEN);
        g_battle_substep = 2;
        g_battle_substep2 = 0;
        return;
    }
    const uint8_t gene = g_gene_picks[--g_gene_pick_count];
    if (gene < GENE_COUNT) g_gene_grid[gene] = 1;
    btl_gene_cost_update();
}

void grid_confirm() {
    if (!on_cell()) {
        // AP is checked here and not while picking, so a combination may be put together that the
        // member cannot pay for; it is refused at the decide position.
        if (g_gene_pick_count > 0 && btl_gene_member_ap() >= g_gene_ap_cost)
            g_battle_substep2 = 2;
        else
            menu_sound(MENU_SOUND_REFUSED);
        return;
    }
    if (!cell_available()) {
        menu_sound(MENU_SOUND_REFUSED);
        return;
    }
    if (g_gene_pick_count >= MAX_PICKS) {
        menu_sound(MENU_SOUND_CANCEL);
        return;
    }
    // Clearing the cell stops the same gene from being picked twice.
    g_gene_grid[cell()] = 0;
    g_gene_picks[g_gene_pick_count++] = cell();
    btl_gene_cost_update();
    menu_sound(MENU_SOUND_ACCEPT);
    // The third pick sends the cursor to the decide position. This has to follow the uses of
    // cell(), which depend on the row.
    if (g_gene_pick_count == MAX_PICKS) g_gene_grid_row = GENE_DECIDE_ROW;
}

void grid_move() {
    const uint16_t keys = menu_repeat(PAD_DIRECTIONS);
    // Read as signed, 255 becomes -1, so up from row 0 stores 255 and down from there returns to
    // row 0. The column is kept meanwhile, and left and right do nothing until the cursor is back
    // on a cell.
    const int8_t row = static_cast<int8_t>(g_gene_grid_row);  // the decide position counts as -1
    if ((keys & PAD_UP) && row >= 0)
        g_gene_grid_row = static_cast<uint8_t>(row - 1);
    else if ((keys & PAD_DOWN) && row < 2)
        g_gene_grid_row = static_cast<uint8_t>(row + 1);
    else if ((keys & PAD_RIGHT) && on_cell() && g_gene_grid_column < GENE_GRID_COLUMNS - 1)
        g_gene_grid_column++;
    else if ((keys & PAD_LEFT) && on_cell() && g_gene_grid_column > 0)
        g_gene_grid_column--;
    else
        return;
    menu_sound(MENU_SOUND_TARGET);
}

void new_chosen() {
    menu_sound(MENU_SOUND_DONE);
    menu_window(MENU_SLOT_CHOICE).sub_state = 2;
    menu_member().flag_word |= FLAG_GENE_POSE;
    g_battle_substep2 = 3;
}

void new_close() {
    // Recalled combinations also enter here, through gene_new_combination_complete; their grid
    // panel has already gone, so this test lets them through.
    if (menu_window(MENU_SLOT_CHOICE).active) return;
    btl_open_dragon_ability_list();
    // The ability list opened just above is closed again at once, along with the menu's other
    // windows.
    for (int slot : {MENU_SLOT_LIST, MENU_SLOT_SLOT_ITEMS, MENU_SLOT_CURSOR, MENU_SLOT_CHOICE}) menu_close_window(slot);
    sys_load_dat_file(FILE_BATTLE_PICTURES);
    g_battle_substep2 = 4;
}

// The command is ability 151 on the member itself, its AP cost the combination's.
void new_complete() {
    if (!sys_poll_load_done()) return;
    sys_restore_clut_row(27);
    g_clut_dirty = 1;
    g_target_cursor_on = 0;
    menu_action().kind = ACTION_ABILITY;
    // The action and the member's mode are set first; then g_input_member advances and the step
    // counters return to zero, which ends this menu.
    menu_member().head.mode = 2;
    g_input_member++;
    g_battle_subphase = 1;
    g_battle_step = g_battle_substep = g_battle_substep2 = 0;
    menu_help_close();
}

const Step k_new_steps[] = {new_hide_bar, btl_gene_grid, new_chosen, new_close, new_complete};
void new_combination() { dispatch(k_new_steps, g_battle_substep2); }

// Indexed by g_battle_substep. The handlers and btl_gene_list_marker use these positions as plain
// numbers, so an entry cannot move without changing them too.
const Step k_dragon_steps[] = {enter, open_windows, mode_choice, gene_history, new_combination, gene_registered,
                               gene_registering};

}  // namespace

// Sub-step 4 part 1, each frame: the grid's caption, input and help line.
void btl_gene_grid() {
    // Set before the input is read, so after a move the caption follows one frame later, while the
    // help line below already uses the new cell.
    btl_set_caption_slot(0, 1, 1, 0, CAPTION_UNTIL_REMOVED,
                         sys_system_text(cell_available() ? static_cast<uint16_t>(TEXT_GENE_NAME + cell()) : TEXT_NOTHING));
    if (menu_cancel()) {
        grid_cancel();
    } else if (menu_confirm()) {
        grid_confirm();
    } else {
        grid_move();
    }
    // grid_cancel may have just gone back to the mode choice; without this test the grid's help
    // text would still be put up for that frame.
    if (g_battle_step != 7 || g_battle_substep != 4) return;
    if (on_cell())
        menu_help_system_text(cell_available() ? static_cast<uint16_t>(TEXT_GENE_HELP + cell()) : TEXT_NOTHING);
    else
        menu_help_system_text(g_gene_pick_count ? TEXT_DECIDE : TEXT_PICK_FIRST);
}

void btl_menu_dragon() { dispatch(k_dragon_steps, g_battle_substep); }

void btl_gene_cost_update() {
    uint8_t cost = 0;
    // Summed afresh from the picks, so adding and taking back share one path. The sum is kept in a
    // byte and wraps past 255.
    for (int i = 0; i < g_gene_pick_count && i < MAX_PICKS; i++) cost = static_cast<uint8_t>(cost + btl_gene_cost(g_gene_picks[i]));
    g_gene_ap_cost = cost;
}

uint16_t btl_gene_member_ap() { return menu_member().character.ap; }

bool btl_gene_grid_cursor_shown() { return g_battle_step == 7 && g_battle_substep == 4 && g_battle_substep2 == 1; }

// Callers pair the starting x with the side: 322 with false, -190 with true.
void gene_open_grid_panel(int16_t x, bool from_left) {
    menu_open_window(MENU_SLOT_CHOICE, MENU_WINDOW_TYPE_GENES, GENE_WINDOW_GRID, 0);
    MenuWindow& w = menu_window(MENU_SLOT_CHOICE);
    w.x = x;
    w.y = 63;
    w.bytes[GENE_SLIDE_FROM_LEFT] = from_left ? 1 : 0;
}

void gene_new_combination_complete() {
    // Continues at new_close, so a recalled combination ends through the same steps as a freshly
    // picked one.
    g_battle_substep = 4;
    g_battle_substep2 = 3;
}
