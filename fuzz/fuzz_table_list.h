// The table files the fuzz target rewrites, in the order of its choice byte; the corpus tool
// seeds them in the same order.
#pragma once

#include "abilities/rules/rules.h"
#include "app/program_tables.h"
#include "areas/area_objects.h"
#include "battle/display/battle_display.h"
#include "battle/display/battle_sounds.h"
#include "battle/display/captions.h"
#include "battle/display/gene_menu_table.h"
#include "battle/rules/battle_tables.h"
#include "battle/scripted/script_tables.h"
#include "core/flow/area_change.h"
#include "core/flow/settings_screen.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/community/game_house.h"
#include "extras/fishing/fishing_texts.h"
#include "extras/story_games/mode9.h"
#include "effects/games/games.h"
#include "effects/set_pieces/channel_gate.h"
#include "events/modules/module_17.h"
#include "field/map/area_tables.h"
#include "field/objects/animation.h"
#include "field/script/move_script.h"
#include "menus/battle_lists/battle_lists.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_labels.h"
#include "menus/services/shop_stock.h"
#include "menus/trade/trade_tables.h"
#include "platform/frame_loop.h"

// Gives the fuzz target and the corpus tool one shared numbering of the table files. The tool
// writes a table's index as the first byte of its seed, and the target takes that byte modulo the
// count to find the file to overwrite. The order is therefore part of the input format: moving an
// entry makes inputs already saved replace a different table. The tool names each seed after the
// file name without its directory, so two entries with the same file name would overwrite each
// other's seed.
inline constexpr const char* k_fuzz_tables[] = {
    ITEM_TABLE_FILE,     WEAPON_TABLE_FILE, ARMOUR_TABLE_FILE,           ACCESSORY_TABLE_FILE,
    KEY_ITEM_TABLE_FILE, LEVEL_TABLE_FILE,  INITIAL_CHARACTER_TABLE_FILE, RESISTANCE_BONUS_TABLE_FILE,
    BATTLE_FORMATION_TABLE_FILE, BATTLE_SET_TABLE_FILE, ABILITY_TABLE_FILE,
    SHOP_STOCK_TABLE_FILE,
    PAUSE_PROMPT_TABLE_FILE,    AREA_TABLE_FILE,
    BATTLE_SOUND_TABLE_FILE,    CAST_VOICE_TABLE_FILE,
    SETTINGS_TEXT_TABLE_FILE,
    SPRITE_ID_TABLE_FILE, MEMBER_ANIMATION_TABLE_FILE, SCRIPT_ANIMATION_TABLE_FILE, MEMBER_BUBBLE_TABLE_FILE,
    CAMP_CHOICE_TABLE_FILE, MENU_LABEL_TABLE_FILE,
    ZONE_MUSIC_TABLE_FILE,
    COMMAND_NAME_TABLE_FILE, FIXED_CAPTION_TABLE_FILE,
    GAME_OVER_TABLE_FILE,
    AREA_OBJECT_TABLE_FILE,
    BATTLE_SCRIPT_TABLE_FILE,
    GENE_MENU_TABLE_FILE,
    FISHING_TEXT_TABLE_FILE,
    BATTLE_LIST_TABLE_FILE,
    TRADE_OFFER_TABLE_FILE, TRADE_LIST_TABLE_FILE,
    INFO_TEXT_TABLE_FILE,
    FX_TEXT_TABLE_FILE,
    SPLIT_GATE_TABLE_FILE,
    COMMU_TEXT_TABLE_FILE, COMMU_FRAME_TABLE_FILE,
    GAME_TEXT_TABLE_FILE,
    BATE_NAME_TABLE_FILE,
    CREDITS_TABLE_FILE,
};
// Taken from the array, so a new entry is counted by itself. It has to stay below 256: the corpus
// tool's loop counts in a uint8_t and would never reach a larger bound.
inline constexpr size_t k_fuzz_table_count = sizeof k_fuzz_tables / sizeof k_fuzz_tables[0];
