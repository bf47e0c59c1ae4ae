// The dragon gene menu (command 7, reached from ability 151 in the ability list) and the dragon
// forms: up to three of the eighteen genes are combined, freshly on the 3 x 6 grid or recalled
// from the last six combinations or the twelve registered ones; the transformation effect then
// derives the form from them (btl_apply_dragon_genes).
//
// The menu's state lives in the battle state block (g_gene_picks, g_gene_pick_count,
// g_gene_ap_cost, g_dragon_form, g_dragon_variant: battle_state.h) and below; the history and
// the registry in the game state (g_gene_history, g_gene_registry).
#pragma once

#include <cstdint>

struct GeneCombo;

constexpr int GENE_COUNT = 18;
constexpr int GENE_GRID_COLUMNS = 6;
constexpr int GENE_HISTORY_COUNT = 6;
constexpr int GENE_REGISTRY_COUNT = 12;
constexpr uint8_t GENE_NONE = 255;
constexpr uint8_t GENE_DECIDE_ROW = 255;  // the grid row of the decide position above the grid
constexpr uint8_t GENE_MODE_CHOSEN = 0x80;
constexpr int DRAGON_FORM_COUNT = 25;

// Modes of the mode cursor.
enum : uint8_t {
    GENE_MODE_HISTORY = 0,
    GENE_MODE_NEW = 1,
    GENE_MODE_REGISTERED = 2,
};

// The menu's bytes.
extern uint8_t g_gene_mode_cursor;      // mode, | GENE_MODE_CHOSEN while its window is open
extern uint8_t g_gene_grid_row;         // 0..2, or GENE_DECIDE_ROW
extern uint8_t g_gene_grid_column;      // 0..5
extern uint16_t g_gene_overwrite_answer;  // 0 yes, 1 no
// Cell row x 6 + column (= gene): 1 while the gene is owned and not picked.
extern uint8_t g_gene_grid[GENE_COUNT];
// Party positions (bit n) that took a dragon form in this battle: g_party_snapshot holds them as
// they were before it, and only their forms end by changing back.
extern uint8_t g_dragon_members;
// Member `id` is in a dragon form it took in this battle (the flag-word bit alone is also set by
// scripted battles that only forbid items and observing).
bool btl_member_in_dragon_form(int id);

void btl_gene_cost_update();
// The new combination's grid (sub-step 4, part 1), run once a frame.
void btl_gene_grid();
void btl_apply_dragon_genes();

// DragonGeneTable: a gene's AP cost (0 past the genes), a combination's cost (its genes' sum,
// byte arithmetic), the picture of a form on the form sheet and the system text of its name.
uint8_t btl_gene_cost(uint8_t gene);
uint8_t btl_combo_cost(const GeneCombo& combo);
uint8_t btl_form_picture(uint8_t form);
uint16_t btl_form_name_text(uint8_t form);

// What the gene windows show of the menu: whether the grid's cursor is up (the new-combination
// grid runs), and for the history (slot 18) and registry (slot 19) lists their marker.
enum : uint8_t {
    GENE_LIST_NO_MARKER = 0,
    GENE_LIST_CURSOR = 1,
    GENE_LIST_HIGHLIGHT = 2,  // the history record being registered
};
bool btl_gene_grid_cursor_shown();
uint8_t btl_gene_list_marker(int slot);
// The AP of the member choosing.
uint16_t btl_gene_member_ap();
