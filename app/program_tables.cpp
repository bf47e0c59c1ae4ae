/*
 * Keeps one array of loader functions and hands it, with its length, to the table-file code in two
 * forms: one gives the caller a file name to deal with, the other reports the failure itself and
 * gives a bool. Both forms pass the same array, so a loader added to it reaches both, and
 * std::size keeps the length right. The position in the array is the order of loading, so a loader
 * that needs another's table has to stand after it.
 */
#include "app/program_tables.h"

#include <iterator>

#include "abilities/rules/rules.h"
#include "areas/area_objects.h"
#include "battle/rules/battle_tables.h"
#include "battle/scripted/script_tables.h"
#include "core/data/table_file.h"
#include "core/flow/area_change.h"
#include "core/flow/settings_screen.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/panel_painters.h"
#include "core/ui/window_toolkit.h"
#include "effects/games/games.h"
#include "effects/set_pieces/channel_gate.h"
#include "events/modules/module_17.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/community/game_house.h"
#include "extras/fishing/fishing_texts.h"
#include "extras/story_games/mode9.h"
#include "field/map/area_tables.h"
#include "field/objects/animation.h"
#include "field/script/move_script.h"
#include "menus/battle_lists/battle_lists.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_labels.h"
#include "menus/services/shop_stock.h"
#include "menus/trade/trade_tables.h"

// A new table adds its owner's loader here (and its row in docs/table_files.md).
static const TableLoaderFn k_program_table_loaders[] = {
    sys_load_item_tables,
    sys_load_level_table,
    sys_load_character_tables,
    sys_load_frame_glyph_tables,
    sys_load_list_title_table,
    sys_load_panel_tables,
    btl_load_battle_tables,
    btl_load_script_table,
    menu_load_shop_stock_table,
    sys_load_pause_prompt_table,
    fld_load_area_tables,
    sys_load_settings_table,
    fld_load_sprite_id_table,
    fld_load_member_animation_table,
    fld_load_member_script_tables,
    menu_load_camp_choice_table,
    sys_load_zone_music_table,
    area_load_object_table,
    menu_load_label_table,
    mini_load_fishing_text_table,
    menu_load_battle_list_table,
    menu_load_trade_tables,
    abl_load_info_text_table,
    fx_load_text_table,
    fx_load_split_gate_table,
    mini_load_commu_text_table,
    mini_load_commu_frame_table,
    mini_load_game_text_table,
    mini_load_bate_name_table,
    evt_load_credits_table,
};

// A non-null result means failure here, so a plain truth test reads the opposite way from the bool
// form below.
const char* app_load_program_tables() {
    return sys_load_tables(k_program_table_loaders, std::size(k_program_table_loaders));
}

// True means that every table loaded.
bool app_load_program_tables_or_report() {
    return sys_load_tables_or_report(k_program_table_loaders, std::size(k_program_table_loaders));
}
