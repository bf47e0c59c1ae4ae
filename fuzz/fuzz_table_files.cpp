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
#include "battle/display/gene_menu_table.h"
#include "battle/rules/battle_tables.h"
#include "battle/scripted/script_tables.h"
#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/flow/settings_screen.h"
#include "core/data/table_file.h"
#include "events/modules/module_17.h"
#include "extras/fishing/fishing_texts.h"
#include "field/objects/animation.h"
#include "field/map/area_tables.h"
#include "field/script/move_script.h"
#include "fuzz_harness.h"
#include "fuzz_table_list.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_labels.h"
#include "menus/services/shop_stock.h"
#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/packets.h"
#include "support/builders/table_builder.h"

// Start-up writes a sample set into a scratch directory, points the drive prefix at it, and keeps
// each file's path and original bytes. An input then overwrites one of those files, runs the whole
// start-up load, closes the files and puts the original bytes back. The path and sample arrays
// share their index with k_fuzz_tables, so one choice number serves for all three.
constexpr size_t k_table_count = k_fuzz_table_count;

static std::string s_paths[k_table_count];
static std::vector<uint8_t> s_samples[k_table_count];

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string root = fuzz_scratch_dir("tables");
    if (!tbl_write_sample_tables(root)) return 1;
    g_drive_prefix = root + "/";
    for (size_t i = 0; i < k_table_count; ++i) {
        s_paths[i] = plat_resolve_path(root, k_fuzz_tables[i]);
        std::ifstream in(s_paths[i], std::ios::binary);
        s_samples[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return 0;
}

// Every line of the loaded credits table drawn, the roll standing at each entry in turn.
static void roll_every_line() {
    for (uint32_t i = 0; i < CREDITS_LINE_COUNT; ++i) {
        // Each pass starts from an emptied ordering table and frame lists, so what one line draws
        // does not pile up on the line before it.
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();
        g_credits_line = static_cast<uint16_t>(i);
        g_credits_offset = 0;
        evt_module17_roll_credits();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The remainder keeps the choice in range for any byte: with the 42 names listed, 41 and 83
    // both pick the last one, the credits table.
    const size_t which = data[0] % k_table_count;
    fuzz_write_file(s_paths[which], data + 1, size - 1);
    app_load_program_tables();
    plat_close_all_files();
    if (k_fuzz_tables[which] == CREDITS_TABLE_FILE) roll_every_line();
    // Without this the damage of one input would stay for the next, and a failure could not be
    // repeated from its input alone.
    fuzz_write_file(s_paths[which], s_samples[which].data(), s_samples[which].size());
    return 0;
}
