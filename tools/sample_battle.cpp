#include "tools/sample_battle.h"

#include <filesystem>

#include "core/data/data_files.h"
#include "support/builders/dat_writer.h"
#include "support/builders/system_sheet.h"
#include "support/builders/system_texts.h"

namespace {

// Numbers of the files, as the battle mode and the battle end load them.
constexpr int FILE_FIELD_COMMON = 2;
constexpr int FILE_BATTLE = 210;
constexpr int FILE_BATTLE_LATE = 211;
constexpr int FILE_FIRST_SCRIPTED_BATTLE = 212;  // formation 1's battle set: the prologue's first battle

bool write(const std::string& root, int file, const DatWriter& dat) {
    return dat.write((std::filesystem::path(root) / "DAT" / sys_dat_file_name(file)).string());
}

}  // namespace

bool sample_write_battle_files(const std::string& root, TextRenderer render) {
    DatWriter battle;
    // The battle's texts, its command icons and its labels on the system sheet, where the camp
    // menu's file puts its small icons.
    battle.copy(DATA_SYSTEM_TEXT, sample_battle_texts())
        .tiles(256 / 32, 480 / 32, 2, command_icon_tiles(render))
        .tiles(SYSTEM_SHEET_X32, SHEET_BAND_ROWS / 32, 2, sheet_band_tiles(render, false));
    DatWriter common;
    common.copy(DATA_SYSTEM_TEXT, sample_system_texts());
    return write(root, FILE_BATTLE, battle) && write(root, FILE_BATTLE_LATE, battle) &&
           write(root, FILE_FIRST_SCRIPTED_BATTLE, battle) &&
           write(root, FILE_FIELD_COMMON, common);
}
