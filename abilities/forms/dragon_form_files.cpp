// The dragon forms' model files: by form, a down-facing and an up-facing list of 19 data-file
// numbers by party composition, built once from the families' file names and the file-name
// table, so no number is written down twice.
#include <cstdio>
#include <cstring>

#include "abilities/forms/forms.h"
#include "core/data/data_files.h"

namespace {

using List = uint16_t[DRAGON_FORM_FILE_COMPOSITIONS];

// Which file of its family each composition takes; -1: data-file number 0 (nothing loaded).
// The five-file families (_00 .. _04), the forms 4, 7 and 8 (RYU 10 .. 13) and form 25 (the two
// CRYU files, then RYU 00 .. 03, counted on from 2).
const int8_t k_five_files[DRAGON_FORM_FILE_COMPOSITIONS] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, -1, 3, 3, 4, 3, 4, 4};
const int8_t k_ryu_files[DRAGON_FORM_FILE_COMPOSITIONS] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, -1, 2, 2, 3, 2, 3, 3};
const int8_t k_cryu_files[DRAGON_FORM_FILE_COMPOSITIONS] = {0, 0, 0, 0, 0, 1, 0, 2, 2, 2, 3, 3, -1, 4, 4, 5, 4, 5, 5};

enum Family : uint8_t { NONE, FIVE, RYU, CRYU, MERGED };

// By form: the family, its down-facing and up-facing name patterns (one %d for the file).
struct FormFiles {
    Family family;
    const char* down;
    const char* up;
};
const FormFiles k_forms[DRAGON_FORM_FILE_FORMS] = {
    {FIVE, "PAPYD0%d.DAT", "PAPYU0%d.DAT"},    // 0
    {FIVE, "DRG00_0%d.DAT", "DRG00_0%d.DAT"},  // 1
    {FIVE, "DRG07_0%d.DAT", "DRG07_0%d.DAT"},  // 2
    {MERGED, "DRG06_00.DAT", "DRG06_00.DAT"},  // 3
    {RYU, "RYUD1%d.DAT", "RYUU1%d.DAT"},       // 4
    {FIVE, "DRG00_0%d.DAT", "DRG00_0%d.DAT"},  // 5
    {FIVE, "PAPYD0%d.DAT", "PAPYU0%d.DAT"},    // 6
    {RYU, "RYUD1%d.DAT", "RYUU1%d.DAT"},       // 7
    {RYU, "RYUD1%d.DAT", "RYUU1%d.DAT"},       // 8
    {FIVE, "PAPYD0%d.DAT", "PAPYU0%d.DAT"},    // 9
    {NONE, nullptr, nullptr},                  // 10
    {MERGED, "DRG04_00.DAT", "DRG04_00.DAT"},  // 11
    {FIVE, "DRG07_0%d.DAT", "DRG07_0%d.DAT"},  // 12
    {MERGED, "DRG06_00.DAT", "DRG06_00.DAT"},  // 13
    {FIVE, "DRG01_0%d.DAT", "DRG01_0%d.DAT"},  // 14
    {FIVE, "DRG03_0%d.DAT", "DRG03_0%d.DAT"},  // 15
    {FIVE, "DRG03_0%d.DAT", "DRG03_0%d.DAT"},  // 16
    {FIVE, "DRG05_0%d.DAT", "DRG05_0%d.DAT"},  // 17
    {FIVE, "DRG05_0%d.DAT", "DRG05_0%d.DAT"},  // 18
    {NONE, nullptr, nullptr},                  // 19
    {NONE, nullptr, nullptr},                  // 20
    {FIVE, "DRG02_0%d.DAT", "DRG02_0%d.DAT"},  // 21
    {FIVE, "DRG02_0%d.DAT", "DRG02_0%d.DAT"},  // 22
    {FIVE, "DRG08_0%d.DAT", "DRG08_0%d.DAT"},  // 23
    {FIVE, "DRG08_0%d.DAT", "DRG08_0%d.DAT"},  // 24
    {CRYU, "CRYUD0%d.DAT", "CRYUU0%d.DAT"},    // 25: CRYU 00, 01, then RYU 00 .. 03
};

// File `k` of a family's pattern; form 25's files from 2 on are the plain RYU ones.
uint16_t family_file(const FormFiles& f, bool up, int k) {
    char name[16];
    if (f.family == CRYU && k >= 2) {
        std::snprintf(name, sizeof name, up ? "RYUU0%d.DAT" : "RYUD0%d.DAT", k - 2);
    } else {
        std::snprintf(name, sizeof name, up ? f.up : f.down, k);
    }
    return abl_dat_file_number(name);
}

void fill(List& list, const FormFiles& f, bool up) {
    for (uint16_t& n : list) n = 0;
    if (f.family == NONE) return;
    if (f.family == MERGED) {
        list[0] = abl_dat_file_number(up ? f.up : f.down);
        return;
    }
    const int8_t* by = f.family == FIVE ? k_five_files : f.family == RYU ? k_ryu_files : k_cryu_files;
    for (int c = 0; c < DRAGON_FORM_FILE_COMPOSITIONS; c++)
        if (by[c] >= 0) list[c] = family_file(f, up, by[c]);
}

struct Table {
    List lists[DRAGON_FORM_FILE_FORMS][2];
    Table() {
        for (int form = 0; form < DRAGON_FORM_FILE_FORMS; form++)
            for (int up = 0; up < 2; up++) fill(lists[form][up], k_forms[form], up != 0);
    }
};

const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

uint16_t abl_dat_file_number(const char* name) {
    for (int n = 1; n < DAT_FILE_COUNT; n++)
        if (const char* f = sys_dat_file_name(n); f && std::strcmp(f, name) == 0) return static_cast<uint16_t>(n);
    return 0;
}

uint16_t abl_dragon_form_model_file(uint8_t form, uint8_t facing, uint8_t composition) {
    const uint8_t c = composition & 127;
    if (form >= DRAGON_FORM_FILE_FORMS || c >= DRAGON_FORM_FILE_COMPOSITIONS) return 0;
    return table().lists[form][abl_up_facing(facing) ? 1 : 0][c];
}
