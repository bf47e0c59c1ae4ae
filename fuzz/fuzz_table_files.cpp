// The table-file loader. Input: a byte choosing which table file the rest replaces in a sample
// set that loads; then every program table is loaded, as at start-up.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/program_tables.h"
#include "areas/area_objects.h"
#include "battle/display/battle_display.h"
#include "battle/display/battle_sounds.h"
#include "battle/display/captions.h"
#include "battle/rules/battle_tables.h"
#include "battle/scripted/script_tables.h"
#include "core/flow/area_change.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/flow/settings_screen.h"
#include "core/data/table_file.h"
#include "extras/fishing/fishing_texts.h"
#include "field/objects/animation.h"
#include "field/map/area_tables.h"
#include "field/script/move_script.h"
#include "fuzz_harness.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_labels.h"
#include "menus/services/shop_stock.h"
#include "platform/files.h"
#include "platform/frame_loop.h"
#include "support/builders/table_builder.h"

static const char* const k_tables[] = {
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
    FISHING_TEXT_TABLE_FILE,
};
constexpr size_t k_table_count = sizeof k_tables / sizeof k_tables[0];

static std::string s_paths[k_table_count];
static std::vector<uint8_t> s_samples[k_table_count];

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string root = fuzz_scratch_dir("tables");
    if (!tbl_write_sample_tables(root)) return 1;
    g_drive_prefix = root + "/";
    for (size_t i = 0; i < k_table_count; ++i) {
        s_paths[i] = plat_resolve_path(root, k_tables[i]);
        std::ifstream in(s_paths[i], std::ios::binary);
        s_samples[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t which = data[0] % k_table_count;
    fuzz_write_file(s_paths[which], data + 1, size - 1);
    app_load_program_tables();
    plat_close_all_files();
    fuzz_write_file(s_paths[which], s_samples[which].data(), s_samples[which].size());
    return 0;
}
