#include "table_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "areas/area_objects.h"
#include "battle/display/battle_display.h"
#include "battle/display/battle_sounds.h"
#include "battle/display/captions.h"
#include "battle/display/gene_menu_table.h"
#include "battle/rules/battle_tables.h"
#include "battle/scripted/script_tables.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/panel_painters.h"
#include "field/script/move_script.h"
#include "abilities/rules/rules.h"
#include "core/flow/area_change.h"
#include "core/flow/settings_screen.h"
#include "core/ui/window_toolkit.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/community/game_house.h"
#include "extras/fishing/fishing_texts.h"
#include "extras/story_games/mode9.h"
#include "menus/battle_lists/battle_lists.h"
#include "effects/games/games.h"
#include "effects/set_pieces/channel_gate.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_labels.h"
#include "menus/services/shop_stock.h"
#include "menus/trade/trade_tables.h"
#include "events/modules/module_17.h"
#include "platform/frame_loop.h"
#include "field/objects/animation.h"
#include "support/kits/field_kit.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/sample_art.h"
#include "support/builders/system_sheet.h"
#include "support/builders/system_texts.h"
#include "tools/sample_battle.h"

uint8_t* TableBuilder::add_record() {
    records.resize(records.size() + record_size, 0);
    return records.data() + records.size() - record_size;
}

uint32_t TableBuilder::add_data(const void* bytes, uint32_t size) {
    uint32_t offset = 16 + static_cast<uint32_t>(data.size());
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    data.insert(data.end(), p, p + size);
    return offset;
}

static void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> TableBuilder::bytes() const {
    std::vector<uint8_t> out = {'T', 'T', 'B', 'L'};
    uint32_t count = record_size ? static_cast<uint32_t>(records.size() / record_size) : 0;
    uint32_t offset = 16 + static_cast<uint32_t>(data.size());
    put_u32(out, record_size);
    put_u32(out, count_override >= 0 ? static_cast<uint32_t>(count_override) : count);
    put_u32(out, offset_override >= 0 ? static_cast<uint32_t>(offset_override) : offset);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

bool TableBuilder::write(const std::string& path) const {
    std::vector<uint8_t> b = bytes();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

// ---------------------------------------------------------------------------------------------
// The synthetic sample set: plain numbers with a visible pattern and plain names, no game
// content.

static std::string table_path(const std::string& root, const char* name) {
    std::string path = root + "/";
    for (const char* p = name; *p; p++) path += *p == '\\' ? '/' : *p;
    return path;
}

// A record's name: `base` and its number (a name is 16 bytes of game text; these fit in 15).
template <size_t N>
static void name_record(uint8_t (&name)[N], const std::string& text) {
    const std::vector<uint8_t> g = glyph_text(text);
    std::memcpy(name, g.data(), std::min(g.size(), N - 1));
}

static TableBuilder sample_items() {
    static const char* const k_names[] = {"", "Herb", "Tonic", "Salve", "Balm", "Elixir", "Antidote", "Ether"};
    TableBuilder t(sizeof(ItemRecord));
    for (int id = 0; id < ITEM_COUNT; id++) {
        ItemRecord r{};
        if (id > 0) name_record(r.name, id < 8 ? std::string(k_names[id]) : "Item " + std::to_string(id));
        r.use_flags = id == 0 ? 0 : 0x03;  // field and battle
        r.description = sample_item_description(0, id);
        r.price = static_cast<uint16_t>(10 * id);
        t.add(r);
    }
    return t;
}

uint8_t tbl_sample_icon_kind(int category, int id) {
    if (id <= 0) return 0;
    switch (category) {
    case 1: return 1;
    case 2: return static_cast<uint8_t>(2 + (id - 1) % 3);
    case 3: return tbl_sample_is_lure(id) ? 10 : tbl_sample_is_rod(id) ? 11 : 5;
    default: return 0;
    }
}

// A piece's name: what it is by its kind, and its number. Eight glyphs at most, as the lists
// put the count 99 units after the name's start.
static std::string equipment_name(int category, int id) {
    static const char* const k_armour[3] = {"Mail", "Helm", "Boots"};
    const uint8_t kind = tbl_sample_icon_kind(category, id);
    const char* word = category == 1 ? "Sword" : category == 2 ? k_armour[kind - 2] : kind == 10 ? "Lure" : kind == 11 ? "Rod" : "Ring";
    return std::string(word) + " " + std::to_string(id);
}

template <typename Record>
static TableBuilder sample_equipment(int category, int count) {
    TableBuilder t(sizeof(Record));
    for (int id = 0; id < count; id++) {
        Record r{};
        if (id > 0) name_record(r.name, equipment_name(category, id));
        r.class_mask = 0xFF;
        r.icon = tbl_sample_icon_kind(category, id);
        r.weight = id == 0 ? 0 : 1;
        r.price = static_cast<uint16_t>(20 * id);
        r.description = sample_item_description(category, id);
        if constexpr (requires { r.attack; }) r.attack = static_cast<uint8_t>(id % 10);
        if constexpr (requires { r.defence; }) r.defence = static_cast<uint8_t>(id % 10);
        t.add(r);
    }
    return t;
}

static TableBuilder sample_key_items() {
    TableBuilder t(sizeof(KeyItemRecord));
    for (int id = 0; id < KEY_ITEM_COUNT; id++) {
        KeyItemRecord r{};
        if (id > 0) name_record(r.name, "Key " + std::to_string(id));
        r.description = sample_item_description(4, id);
        t.add(r);
    }
    return t;
}

static TableBuilder sample_levels() {
    TableBuilder t(sizeof(LevelTableRow));
    for (int record = 0; record < 7; record++) {
        for (int level = 0; level < LEVEL_ROWS_PER_RECORD; level++) {
            LevelTableRow r{};
            r.experience = static_cast<uint16_t>(level == 0 ? 0 : 100 * level);
            r.hp_gain = 10;
            r.ap_gain = 5;
            r.stat12_gain = 0x11;
            r.stat34_gain = 0x11;
            t.add(r);
        }
    }
    return t;
}

CharacterRecord tbl_sample_character(int index) {
    static const uint8_t k_ids[CHARACTER_RECORD_COUNT] = {0, 1, 2, 3, 4, 5, 6, 10};
    static const char* const k_names[CHARACTER_RECORD_COUNT] = {"Alpha", "Beta", "Gamma", "Delta",
                                                                "Iota", "Zeta", "Eta", "Kappa"};
    CharacterRecord r{};
    const std::vector<uint8_t> name = glyph_text(k_names[index & 7]);
    std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name));
    r.character_id = k_ids[index & 7];
    r.level = 1;
    r.teacher = 255;
    r.base.max_hp = 100;
    r.base.max_ap = 20;
    r.base.attack = r.base.defence = r.base.agility = r.base.wisdom = r.base.stat5 = 10;
    r.base.resistances[4] = 90;  // the hit chance: a sample party that can land a blow
    r.current = r.base;
    r.hp = 100;
    r.ap = 20;
    return r;
}

static TableBuilder sample_characters() {
    TableBuilder t(sizeof(CharacterRecord));
    for (int i = 0; i < CHARACTER_RECORD_COUNT; i++) t.add(tbl_sample_character(i));
    return t;
}

// Frame pieces: 8 x 8 cells across the sheet, row after row.
static TableBuilder sample_frame_glyphs(int count) {
    TableBuilder t(sizeof(FrameGlyphRecord));
    for (int i = 0; i < count; i++) {
        const FrameGlyphRecord r{static_cast<uint8_t>(8 * (i % 32)), static_cast<uint8_t>(8 * (i / 32)), 8, 8};
        std::memcpy(t.add_record(), &r, sizeof r);
    }
    return t;
}

// Game texts of `size` bytes, one a record (a text of `size` bytes keeps no zero).
static TableBuilder sample_text_table(int size, const std::vector<const char*>& texts) {
    TableBuilder t(static_cast<uint32_t>(size));
    for (const char* text : texts) {
        const std::vector<uint8_t> bytes = glyph_text(text);
        std::memcpy(t.add_record(), bytes.data(), std::min(bytes.size(), static_cast<size_t>(size)));
    }
    return t;
}

// The inventory categories' titles, centred over a list 156 units wide.
static const std::vector<const char*> k_category_titles = {"Items", "Weapons", "Armour", "Rings", "Key Items"};
static TableBuilder sample_list_titles() { return sample_text_table(LIST_TITLE_SIZE, k_category_titles); }

// The list painters' titles: the categories, then the ability lists' kinds.
static TableBuilder sample_panel_titles() {
    std::vector<const char*> titles = k_category_titles;
    for (const char* kind : {"Skills", "Spells", "Arts", "Notes"}) titles.push_back(kind);
    return sample_text_table(PANEL_TEXT_SIZE, titles);
}

// Panel texts: two-glyph stat labels (stats 1, 2, 4, 3: attack, defence, wisdom, agility) and
// condition marks, the one-glyph currency sign and the empty save slot.
static TableBuilder sample_panel_labels() {
    return sample_text_table(PANEL_TEXT_SIZE, {"At", "Df", "Wi", "Ag", "Wk", "Ps", "G", "Empty"});
}

// The camp's arrangement box: its title, "by hand" first in every set, then each category's rules
// and the abilities' (a row 7 glyphs at most inside the 101-unit box); 9 and 10 are in no set.
static TableBuilder sample_camp_choices() {
    return sample_text_table(CAMP_CHOICE_LABEL_SIZE,
                             {"Sort", "Hand", "Type", "Count", "Attack", "Guard", "Weight", "Cost", "Level", "", ""});
}

// The service screens' labels: the teacher list's header and mark, the pupils box, the item-88
// counter, the note box's title and its three rules.
static TableBuilder sample_menu_labels() {
    return sample_text_table(MENU_LABEL_SIZE, {"Teachers", "*", "Pupils", "Ink", "Sort", "Hand", "High", "Low"});
}

// The battle's fixed captions: attack, the extra round's suffix (after a name of five), observe,
// the counters (plain and in stance), the critical hits by side, the lethal hit and the escape;
// 3 to 5 are not shown. The narrow caption box holds five glyphs.
static TableBuilder sample_fixed_captions() {
    return sample_text_table(FIXED_CAPTION_SIZE, {"Fight", " +", "Look", "", "", "", "Reply", "Crit", "Crit", "Fatal",
                                                  "Flee", "Parry"});
}

// The battle's command names, in command order: the glyph set's cell words, as their boxes hold
// two glyphs.
static TableBuilder sample_command_names() {
    static_assert(SAMPLE_COMMAND_WORD_COUNT == COMMAND_NAME_COUNT);
    TableBuilder t(COMMAND_NAME_SIZE);
    for (int i = 0; i < COMMAND_NAME_COUNT; i++) {
        const std::vector<uint8_t> text = sample_cell_word_text(i);
        std::memcpy(t.add_record(), text.data(), text.size());
    }
    return t;
}

// Button labels, at most three letters to fit a 45-unit button: the settings screen's leave and
// defaults, the camp's item, equipment, ability and formation commands, the shop's buy and sell,
// the note's view and write, the mixing's process and finish. 17 and 19 are in no row.
static TableBuilder sample_button_labels() {
    return sample_text_table(PANEL_TEXT_SIZE, {"OK",  "Std", "Use", "Ord", "Out", "Key", "Buy", "Sel",
                                               "Pen", "Eqp", "Top", "End", "Low", "Off", "Mov", "Gen",
                                               "Frm", "",    "Swp", "",    "Mix", "See"});
}

// The button rows by screen: camp items, equipment and abilities take four buttons, the shop,
// the note, the settings, the formation and the mixing two; row 5 is no screen's.
static TableBuilder sample_button_rows() {
    TableBuilder t(sizeof(ButtonRow));
    const ButtonRow rows[BUTTON_ROW_COUNT] = {
        {4, {2, 3, 4, 5}},   {4, {9, 10, 12, 13}}, {4, {2, 3, 14, 15}}, {2, {6, 7, 0, 0}}, {2, {21, 8, 0, 0}},
        {1, {0, 0, 0, 0}},   {2, {0, 1, 0, 0}},    {2, {16, 18, 0, 0}}, {2, {20, 11, 0, 0}},
    };
    for (const ButtonRow& r : rows) t.add(r);
    return t;
}

// Settings texts: the option rows' labels and values, the actions, the divider and the buttons
// (by bit, 0x04 to 0x80), in plain words short enough for their columns. The values stand 40
// units apart and the one under the cursor is drawn with the large printer, 12 units a glyph:
// three glyphs at most, a longer name as a cell word of three glyphs. The button list draws an
// action's name at 168, the divider at 232 and the button's symbol at 248, the key's letter at
// 272: names of five glyphs at most (a longer one a cell word of five), a divider of one glyph,
// symbols of one, clear of the letter. The actions, in screen order: talk (the field action),
// dash, the leader's own action, the camp menu, looking around, regrouping; the buttons the pad's
// shoulder buttons L1 and R1 (cell words) and its four face buttons (drawn symbols).
static TableBuilder sample_settings_texts() {
    static const std::string k_texts[SETTINGS_TEXT_COUNT] = {
        "Speed", "Window", "Pattern", "Option", "Run", "Buttons",
        "Slow", "Mid", "Fast", "", "Blue", "Moss", "Rust", "Grey", "None", "Line", "Dots", "Grid",
        "Off", "On", "", "", "Off", "On", "", "",
        "Talk", "Dash", "Act", "Camp", "Look", "Regroup", "-",
        sample_cell_word_notation("L1"), sample_cell_word_notation("R1"), sample_symbol_notation(SAMPLE_SYMBOL_TRIANGLE), sample_symbol_notation(SAMPLE_SYMBOL_CIRCLE),
        sample_symbol_notation(SAMPLE_SYMBOL_CROSS), sample_symbol_notation(SAMPLE_SYMBOL_SQUARE),
    };
    TableBuilder t(SETTINGS_TEXT_SIZE);
    for (int i = 0; i < SETTINGS_TEXT_COUNT; i++) {
        const std::string& text = k_texts[i];
        const bool value = i >= SETTINGS_TEXT_VALUES && i < SETTINGS_TEXT_ACTIONS;
        const bool action = i >= SETTINGS_TEXT_ACTIONS && i < SETTINGS_TEXT_DIVIDER;
        const std::vector<uint8_t> bytes = (value && text.size() > 3) || (action && text.size() > 5) ? sample_cell_word_text(text)
                                                                                                    : glyph_text(text);
        std::memcpy(t.add_record(), bytes.data(), std::min(bytes.size(), size_t{SETTINGS_TEXT_SIZE}));
    }
    return t;
}

static TableBuilder sample_faces() {
    TableBuilder t(sizeof(FacePicture));
    for (int i = 0; i < FACE_PICTURE_COUNT; i++)
        t.add(FacePicture{static_cast<uint8_t>(40 * (i % 6)), static_cast<uint8_t>(FACE_ROWS + 48 * (i / 6)), FACE_CLUT_X, FACE_CLUT_ROW});
    return t;
}

// List frames: each layout one corner piece; formations with their members in a row; menu
// backgrounds of one 32 x 16 cell.
static TableBuilder sample_panel_frames() {
    TableBuilder t(sizeof(PanelFrameLayout));
    for (int i = 0; i < PANEL_FRAME_COUNT; i++) {
        PanelFrameLayout f{};
        f.entries[0] = FrameLayoutEntry{0, 0, 11};
        f.entries[1] = FrameLayoutEntry{0, 0, FRAME_LAYOUT_END};
        t.add(f);
    }
    return t;
}

static TableBuilder sample_formations() {
    TableBuilder t(sizeof(FormationRecord));
    // Names of four glyphs at most, under the panel's marker: one, two or three members.
    static const char* const k_names[FORMATION_COUNT] = {"Solo", "Duo1", "Duo2", "Duo3", "Tri1",
                                                         "Tri2", "Tri3", "Tri4", "Tri5", "Tri6"};
    for (int i = 0; i < FORMATION_COUNT; i++) {
        FormationRecord r{{}, {{0, 0}, {-12, 0}, {12, 0}}};
        name_record(r.name, k_names[i]);
        t.add(r);
    }
    return t;
}

static TableBuilder sample_menu_backgrounds() {
    TableBuilder t(sizeof(MenuBackgroundSetting));
    for (int i = 0; i < MENU_BACKGROUND_COUNT; i++) {
        MenuBackgroundSetting s{};
        s.count = 1;
        s.cells[0] = MenuBackgroundCell{0, static_cast<uint8_t>(16 * i), 32, 16};
        t.add(s);
    }
    return t;
}

// The shipped formation rows and battle sets: (flags, facing, enemy group row, battle-set row)
// and (data file, music).
static TableBuilder sample_battle_formations() {
    static const uint8_t rows[FORMATION_ROW_COUNT][4] = {
        {0, 0, 0, 0},      {79, 1, 4, 4},    {13, 3, 7, 1},   {37, 3, 7, 1},   {69, 0, 7, 2},
        {69, 1, 6, 2},     {69, 0, 5, 2},    {135, 0, 7, 3},  {5, 2, 7, 5},    {5, 3, 6, 5},
        {5, 1, 5, 5},      {7, 0, 4, 5},     {5, 2, 7, 6},    {143, 0, 7, 7},  {7, 3, 7, 8},
        {5, 0, 6, 9},      {135, 0, 7, 7},   {39, 3, 7, 10},  {135, 2, 7, 11}, {135, 2, 6, 12},
        {135, 2, 5, 13},   {7, 2, 7, 14},    {199, 2, 7, 15}, {7, 3, 7, 16},   {7, 3, 6, 17},
        {71, 3, 7, 18},    {71, 3, 7, 18},   {7, 2, 6, 19},   {5, 2, 7, 20},   {5, 1, 7, 21},
        {5, 3, 7, 22},     {103, 1, 7, 23},  {39, 2, 7, 24},  {5, 2, 7, 25},   {39, 2, 7, 26},
        {39, 2, 7, 27},    {7, 2, 7, 28},    {7, 2, 7, 29},   {5, 2, 7, 30},   {5, 3, 7, 1},
        {5, 3, 7, 31},     {5, 3, 7, 26},    {5, 3, 7, 38},   {5, 2, 7, 28},   {5, 2, 6, 30},
        {5, 3, 7, 32},     {5, 3, 7, 39},    {5, 2, 7, 40},   {5, 3, 7, 17},   {7, 2, 7, 32},
        {5, 2, 7, 33},     {7, 2, 7, 34},    {39, 2, 7, 35},  {7, 2, 7, 31},   {7, 2, 6, 36},
        {39, 2, 7, 37},
    };
    TableBuilder t(sizeof(BattleFormation));
    for (const auto& r : rows) t.add(BattleFormation{r[0], r[1], r[2], r[3]});
    return t;
}

static TableBuilder sample_battle_sets() {
    static const uint16_t sets[BATTLE_SET_COUNT][2] = {
        {210, 151}, {213, 155}, {214, 255}, {215, 151}, {212, 255}, {216, 154}, {217, 155},
        {218, 155}, {219, 151}, {220, 151}, {221, 155}, {222, 155}, {223, 155}, {224, 155},
        {225, 155}, {226, 255}, {227, 154}, {228, 155}, {229, 255}, {230, 155}, {231, 155},
        {232, 155}, {233, 152}, {234, 255}, {235, 152}, {236, 153}, {237, 155}, {238, 152},
        {239, 155}, {240, 152}, {241, 155}, {242, 155}, {246, 155}, {247, 155}, {248, 152},
        {249, 156}, {250, 155}, {251, 157}, {243, 155}, {244, 155}, {245, 155},
    };
    TableBuilder t(sizeof(BattleSet));
    for (const auto& s : sets) t.add(BattleSet{s[0], s[1]});
    return t;
}

// Member and hit sounds of bank 1, and one cast voice for speaker 0: ability 5, sound 2.
static TableBuilder sample_battle_sounds() {
    TableBuilder t(2);
    for (int i = 0; i < MEMBER_SOUND_COUNT + HIT_SOUND_COUNT; i++) {
        uint16_t id = static_cast<uint16_t>(0x100 | (i % 24));
        t.add(id);
    }
    return t;
}

static TableBuilder sample_cast_voices() {
    TableBuilder t(sizeof(CastVoiceList));
    const uint32_t entries[2] = {(5u << 16) | 2, CAST_VOICE_END};
    uint32_t offset = t.add_data(entries, sizeof entries);
    t.add(CastVoiceList{offset, 2});
    for (int s = 1; s < CAST_VOICE_SPEAKERS; s++) t.add(CastVoiceList{0, 0});
    return t;
}

// Abilities usable in battle on one enemy, with patterned costs and powers; record 0 empty but
// for the blank description an empty list row shows.
static TableBuilder sample_abilities() {
    TableBuilder t(sizeof(AbilityRecord));
    AbilityRecord none{};
    none.description = SAMPLE_TEXT_EMPTY_ROW;
    t.add(none);
    for (int n = 1; n < ABILITY_COUNT; n++) {
        AbilityRecord r{};
        r.usage = 0x02;
        r.category = static_cast<uint8_t>(n & 3);
        r.ap_cost = static_cast<uint8_t>(n % 10);
        r.power = static_cast<uint8_t>(10 + n % 40);
        t.add(r);
    }
    return t;
}

// Shop n offers n % 12 entries of category n % 4; shops 40 to 49 are empty.
static TableBuilder sample_shop_stock() {
    TableBuilder t(sizeof(ShopStockList));
    for (int n = 0; n < SHOP_STOCK_LIST_COUNT; n++) {
        ShopStockList list{};
        if (n < 40) {
            list.count = static_cast<uint8_t>(n % (SHOP_STOCK_ENTRIES + 1));
            for (int e = 0; e < SHOP_STOCK_ENTRIES; e++)
                list.entries[e] = ShopStockEntry{static_cast<uint8_t>(n % 4), static_cast<uint8_t>(e + 1)};
        }
        t.add(list);
    }
    return t;
}

// Pause prompt: the game's pair, then the pair of the opening's strip and the title (where F9
// again quits). F10 and Alt reach the window as system keys and end no pause; F9 again goes back
// to the opening's strip elsewhere. The first text's two lines (x 100, y 100 and 112) stand above
// the second's (x 112, y 128), each within the screen's 320 pixels at 12 a character.
static TableBuilder sample_pause_prompt() {
    TableBuilder t(PAUSE_PROMPT_TEXT_SIZE);
    constexpr const char* resume = "Keys but F9, F10\nand Alt resume.";
    for (const char* line : {resume, "F9: the opening.", resume, "F9: quit."}) {
        const std::vector<uint8_t> g = glyph_text(line);
        std::memcpy(t.add_record(), g.data(), std::min<size_t>(g.size(), PAUSE_PROMPT_TEXT_SIZE));
    }
    return t;
}

// Areas with a placement script that only ends and one region over every cell.
static TableBuilder sample_areas() {
    AreaTableBuilder areas;
    for (AreaSpec& a : areas.areas) a.encounter_regions = {EncounterRegion{0, 0, 255, 255, 0, 0, 255, 0}};
    return areas.table();
}

// Every sprite id of the sample sheets: one-cell footprint, no depth bias.
static TableBuilder sample_sprite_ids() {
    TableBuilder t(2);
    for (int i = 0; i < 256; i++) t.add_record();
    return t;
}

// Per member id a few sprite animations, each showing sprite id 1.
static TableBuilder sample_member_animations() {
    TableBuilder t(8);
    for (int m = 0; m < MEMBER_ID_COUNT; m++) {
        const uint8_t entries[4][4] = {{1, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 2, 0}, {1, 0, 3, 0}};
        const uint32_t list[2] = {t.add_data(entries, sizeof entries), 4};
        std::memcpy(t.add_record(), list, sizeof list);
    }
    return t;
}

// Member script animations: row k gives every character id animation 60 + k; bubble heights 30.
static TableBuilder sample_script_animations() {
    TableBuilder t(MEMBER_ANIMATION_ROW);
    for (int k = 0; k < 4; k++) {
        uint8_t* r = t.add_record();
        for (int id = 0; id < MEMBER_ANIMATION_ROW; id++) r[id] = static_cast<uint8_t>(60 + k);
    }
    return t;
}
static TableBuilder sample_member_bubbles() {
    TableBuilder t(1);
    for (int s = 0; s < MEMBER_BUBBLE_SLOTS; s++) t.add_record()[0] = 30;
    return t;
}

// Two music rows: row 0 one flag entry (module 0, flag 40) before its default, row 1 only a
// default.
static TableBuilder sample_zone_music() {
    TableBuilder t(8);
    const uint8_t row0[] = {20, 0, 40, 21, 0, 0};
    const uint8_t row1[] = {22, 0, 0};
    const uint32_t offsets[] = {t.add_data(row0, sizeof row0), t.add_data(row1, sizeof row1)};
    const uint8_t counts[] = {1, 0};
    for (int i = 0; i < 2; i++) {
        uint8_t* r = t.add_record();
        std::memcpy(r, &offsets[i], 4);
        r[4] = counts[i];
    }
    return t;
}

// The game-over pictures where the sample's defeat file leaves them: three bands of the backdrop
// and the title.
static TableBuilder sample_game_over() {
    TableBuilder t(sizeof(GameOverSprite));
    for (const GameOverSprite& s : k_sample_game_over_sprites) t.add(s);
    return t;
}

// The records area code creates itself: the areas that read one add their rows.
std::vector<uint8_t> tbl_sample_area_141_record(uint16_t number) {
    if (number < 5) return {0x61, 2, 3, 3, 0, 47, 5, 32, 4, 2, 0, 0x48, 0, 3, 2, 1};
    return {0x0B, 0x00, 0xCC, 0x00, 0x01, 0x01, 0x00, 0xB1, 0x00, 0x25, 0x04, 0x02, 0x00, 0x88, 0xFF, 0xFF, 0x09};
}
static void add_area_object(TableBuilder& t, uint16_t area, uint16_t number, const std::vector<uint8_t>& bytes) {
    AreaObjectEntry e{area, number, 0, static_cast<uint32_t>(bytes.size())};
    e.offset = t.add_data(bytes.data(), e.length);
    t.add(e);
}
static TableBuilder sample_area_objects() {
    TableBuilder t(sizeof(AreaObjectEntry));
    for (uint16_t n = 0; n < 8; n++) add_area_object(t, 141, n, tbl_sample_area_141_record(n));
    // The travel towns' people, six of each variant: sprite records standing idle in a row.
    for (uint16_t area : {191, 192})
        for (uint16_t n = 0; n < 18; n++)
            add_area_object(t, area, n,
                            {0x02, 0, 1, 0, 1, 1, 0, static_cast<uint8_t>(4 + 2 * (n % 6)), 0, static_cast<uint8_t>(4 + n / 6), 6,
                             0, 0, 0, 0, 0, 0});
    // Area 174's cycle for animation 9: one copy step looping on itself.
    add_area_object(t, 174, 9, {1, 2, 1, 4, 0xFF, 1, 0, 0});
    // Area 198's two cycles for animation 0 and its falling figure.
    add_area_object(t, 198, 0, {1, 2, 1, 4, 0xFF, 1, 0, 0});
    add_area_object(t, 198, 256, {3, 4, 1, 2, 0xFF, 1, 0, 0});
    add_area_object(t, 198, 512, tbl_sample_area_141_record(5));
    return t;
}
// The scripted battles' table: empty texts, one copy step looping on itself per cycle list, two
// closing poses, the part poses on the boss's three sheets.
static TableBuilder sample_battle_script() {
    BattleScriptTable r{};
    r.learning_character = 3;
    for (int n = 0; n < 2; n++) {
        r.cycle_steps[n] = 2;
        const uint8_t steps[2][4] = {{1, 2, 1, 4}, {CYCLE_LOOP, 1, 0, 0}};
        std::memcpy(r.cycles[n], steps, sizeof steps);
    }
    r.closing_pose_count = 2;
    r.closing_poses[0] = ClosingPose{6, 4, 6, 8};
    r.closing_poses[1] = ClosingPose{3, 4, 3, 8};
    const int8_t offsets[4][2] = {{8, 0}, {0, 8}, {-8, 0}, {0, -8}};
    std::memcpy(r.clone_offsets, offsets, sizeof offsets);
    const uint8_t colours[4][6] = {
        {255, 64, 64, 255, 0, 0}, {64, 255, 64, 0, 255, 0}, {64, 64, 255, 0, 0, 255}, {255, 255, 64, 255, 255, 0}};
    std::memcpy(r.transform_colours, colours, sizeof colours);
    const uint16_t sheets[3] = {780, 781, 792};
    for (int p = 0; p < PART_POSE_COUNT; p++)
        r.part_poses[p] = PartPose{sheets[p % 3], 0, 0, static_cast<uint8_t>(p), 1, {0, 0}};
    TableBuilder t(sizeof r);
    t.add(r);
    return t;
}

// The gene menu's table: mode labels of two-byte glyphs 0x8010 on, a four-corner outline of a
// mode box and a second one for the chosen box, the icons on sprite sheet 30.
static TableBuilder sample_gene_menu() {
    GeneMenuTable r{};
    uint8_t glyph = 0x10;
    for (int k = 0; k < 3; k++)
        for (int g = 0; g < k_gene_mode_label_glyphs[k]; g++) {
            r.mode_labels[k][2 * g] = 0x80;
            r.mode_labels[k][2 * g + 1] = glyph++;
        }
    for (int o = 0; o < 2; o++) {
        const uint8_t first = o == 0 ? 35 : 44;
        const FrameLayoutEntry corners[5] = {{0, 0, first}, {5, 0, static_cast<uint8_t>(first + 1)},
                                             {0, 2, static_cast<uint8_t>(first + 2)},
                                             {5, 2, static_cast<uint8_t>(first + 3)}, {0, 0, FRAME_LAYOUT_END}};
        std::memcpy(r.outlines[o], corners, sizeof corners);
    }
    r.icon_sprite_sheet = 30;
    TableBuilder t(sizeof r);
    t.add(r);
    return t;
}

// The community's texts: 60 member names of one to four characters, then ten kind names of three.
static TableBuilder sample_commu_texts() {
    TableBuilder t(COMMU_TEMPLATE_NAME_SIZE);
    for (int i = 0; i < COMMU_TEXT_COUNT; i++) {
        const std::string text = i < COMMU_MEMBER_COUNT ? std::string("Mbr").substr(0, 1 + i % 3) + std::to_string(i % 10)
                                                        : "K" + std::to_string(i - COMMU_MEMBER_COUNT) + "b";
        const std::vector<uint8_t> bytes = glyph_text(text);
        std::memcpy(t.add_record(), bytes.data(), std::min<size_t>(bytes.size(), COMMU_TEMPLATE_NAME_SIZE - 1));
    }
    return t;
}

// The record screen's frame: cells of a 16 x 16 grid, corners and edges apart.
// The credits roll: 15 blanks, a few lines with palette and digit codes, the stop marker at 351
// and the closing line with the emblem code at 356.
TableBuilder tbl_sample_credits() {
    TableBuilder t(sizeof(CreditsLine));
    auto text = [&t](const char* s) {
        const uint32_t n = static_cast<uint32_t>(std::strlen(s)) + 1;
        return CreditsLine{t.add_data(s, n), n};
    };
    std::vector<CreditsLine> lines(CREDITS_LINE_COUNT, CreditsLine{CREDITS_BLANK, 0});
    const char* roll[] = {"!1Sample Roll", "First Line", "!2Part #1", "Second Line", "!3Last #9"};
    for (size_t i = 0; i < std::size(roll); ++i) lines[15 + 2 * i] = text(roll[i]);
    lines[351] = CreditsLine{CREDITS_STOP, 0};
    lines[356] = text("!4The End @");
    for (const CreditsLine& l : lines) t.add(l);
    return t;
}

static TableBuilder sample_commu_frame() {
    TableBuilder t(2);
    for (int i = 0; i < COMMU_FRAME_CELLS; i++) {
        uint8_t* r = t.add_record();
        r[0] = static_cast<uint8_t>(16 * (i % 16));
        r[1] = static_cast<uint8_t>(16 * (i / 16));
    }
    return t;
}

// The game house's texts: the card game's button labels and panel titles, the default names,
// the name entry's letters (a page of capitals, a page of small letters and digits) and its
// command labels.
static TableBuilder sample_game_texts() {
    std::vector<std::string> texts = {"Hi", "Lo", "OK", "Gld", "Bet", "Aron", "Bela", "Cato", "Dina", "Eris", "Faro", "Gwen"};
    for (const char* row : {"ABCDEFGH", "IJKLMNOP", "QRSTUVWX", "YZ", "&'()*+,-", "abcdefgh", "ijklmnop", "qrstuvwx",
                            "yz", "01234567"})
        texts.push_back(row);
    for (const char* label : {"Del", "End", "Back"}) texts.push_back(label);
    TableBuilder t(GAME_TEXT_SIZE);
    for (const std::string& text : texts) {
        const std::vector<uint8_t> bytes = glyph_text(text);
        std::memcpy(t.add_record(), bytes.data(), std::min<size_t>(bytes.size(), GAME_TEXT_SIZE - 1));
    }
    return t;
}

// The fishing's texts: numbered banner texts, four one-glyph symbols, kind 22's name and the
// numbered tab names.
static TableBuilder sample_fishing_texts() {
    TableBuilder t(FISHING_TEXT_SIZE);
    static const char* const k_symbols[BANNER_SYMBOL_COUNT] = {"*", "+", "!", "?"};
    for (int i = 0; i < FISHING_TEXT_COUNT; i++) {
        std::string text = i < BANNER_TEXT_COUNT ? "Text " + std::to_string(i)
                           : i < FISHING_TEXT_KIND22_NAME ? k_symbols[i - BANNER_TEXT_COUNT]
                           : i == FISHING_TEXT_KIND22_NAME ? "Fish 22"
                                                           : "Tab " + std::to_string(i - FISHING_TEXT_TAB);
        const std::vector<uint8_t> bytes = glyph_text(text);
        std::memcpy(t.add_record(), bytes.data(), bytes.size());
    }
    return t;
}

// The battle lists' texts: the dragon list's title with two ornament pieces at its ends, and the
// two-button box's labels. The item list's equipment box is the only one the battle opens, so
// its labels are the words of its two choices: use a worn item, change what is worn.
static TableBuilder sample_battle_lists() {
    BattleListTable r{};
    auto put = [](uint8_t* out, const std::vector<uint8_t>& bytes) {
        std::memcpy(out, bytes.data(), std::min<size_t>(bytes.size(), BATTLE_LIST_TEXT_SIZE));
    };
    put(r.dragon_title, glyph_text("Forms"));
    put(r.yes_label, sample_cell_word_text("Use"));
    put(r.no_label, sample_cell_word_text("Equip"));
    r.ornaments[0] = FrameLayoutEntry{4, 0, 20};
    r.ornaments[1] = FrameLayoutEntry{14, 0, 21};
    TableBuilder t(sizeof r);
    t.add(r);
    return t;
}

// The fish trade: the four offers whose contents are known (0, 5, 25 and 45..51), the rest item
// 1 for one fish of kind 0; the exchanges that hold offers list that many, the others none.
static TableBuilder sample_trade_offers() {
    TableBuilder t(sizeof(TradeOffer));
    for (int i = 0; i < TRADE_OFFER_COUNT; i++) {
        TradeOffer o{1, 0, {0, TRADE_NONE, TRADE_NONE}, {1, 0, 0}};
        if (i == 0) o = TradeOffer{3, 2, {3, TRADE_NONE, TRADE_NONE}, {1, 0, 0}};
        if (i == 5) o = TradeOffer{20, 0, {7, 16, 14}, {1, 2, 3}};
        if (i == 25) o = TradeOffer{29, 3, {1, TRADE_NONE, TRADE_NONE}, {3, 0, 0}};
        if (i >= 45 && i <= 51) o.item = 88;
        t.add(o);
    }
    return t;
}

static TableBuilder sample_trade_lists() {
    static const uint8_t k_offers[TRADE_LIST_COUNT] = {0, 10, 0, 7, 0, 0, 0, 0, 8, 0, 10, 0, 7, 0, 7, 0, 6};
    TableBuilder t(sizeof(TradeOfferList));
    int next = 0;
    for (int e = 0; e < TRADE_LIST_COUNT; e++) {
        TradeOfferList l;
        std::memset(l.offers, TRADE_NONE, sizeof l.offers);
        for (int i = 0; i < k_offers[e]; i++) l.offers[i] = static_cast<uint8_t>(next++ % TRADE_OFFER_COUNT);
        t.add(l);
    }
    return t;
}

// The information panel's texts: two headings, a money unit and six one-glyph icons.
static TableBuilder sample_info_texts() {
    TableBuilder t(INFO_TEXT_SIZE);
    static const char* const k_texts[INFO_TEXT_COUNT] = {"Info", "Items", "G", "1", "2", "3", "4", "5", "6"};
    for (const char* text : k_texts) {
        const std::vector<uint8_t> bytes = glyph_text(text);
        std::memcpy(t.add_record(), bytes.data(), bytes.size());
    }
    return t;
}

// The effect games' texts: the strike score's unit glyph and the gift menu's title.
static TableBuilder sample_fx_texts() {
    TableBuilder t(FX_TEXT_SIZE);
    for (const char* text : {"p", "Gifts"}) {
        const std::vector<uint8_t> bytes = glyph_text(text);
        std::memcpy(t.add_record(), bytes.data(), bytes.size());
    }
    return t;
}

// The split gate: each part's cells in turn along its row, a face two half cells wide from the
// top (dh 0) to the ground (dh 6), codes counting up from 0x158000C9.
TableBuilder tbl_sample_split_gate() {
    TableBuilder t(SPLIT_GATE_RECORD_SIZE);
    const struct {
        int count, z, x0, cells;
    } parts[3] = {{15, 113, 44, 5}, {13, 113, 48, 6}, {21, 112, 44, 10}};
    uint32_t code = 0x158000C9;
    for (const auto& p : parts)
        for (int i = 0; i < p.count; i++) {
            uint8_t* r = t.add_record();
            r[0] = static_cast<uint8_t>(p.x0 + i % p.cells);
            r[1] = static_cast<uint8_t>(p.z);
            const uint8_t corners[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 6}, {2, 0, 6}};
            std::memcpy(r + 2, corners, sizeof corners);
            std::memcpy(r + 16, &code, 4);
            code += 2;
        }
    return t;
}

// The training character's two names, two glyphs each.
static TableBuilder sample_bate_names() {
    TableBuilder t(BATE_NAME_SIZE);
    for (const char* text : {"Ab", "Cd"}) {
        const std::vector<uint8_t> bytes = glyph_text(text);
        std::memcpy(t.add_record(), bytes.data(), std::min<size_t>(bytes.size(), BATE_NAME_SIZE - 1));
    }
    return t;
}

bool tbl_write_sample_tables(const std::string& data_root) {
    std::error_code ec;
    std::filesystem::create_directories(data_root + "/TABLES", ec);
    if (ec) return false;
    TableBuilder resistance_bonus(1);
    for (int r = 0; r < CHARACTER_RECORD_COUNT; r++) resistance_bonus.add_record();
    const std::pair<const char*, TableBuilder> files[] = {
        {ITEM_TABLE_FILE, sample_items()},
        {WEAPON_TABLE_FILE, sample_equipment<WeaponRecord>(1, WEAPON_COUNT)},
        {ARMOUR_TABLE_FILE, sample_equipment<ArmourRecord>(2, ARMOUR_COUNT)},
        {ACCESSORY_TABLE_FILE, sample_equipment<AccessoryRecord>(3, ACCESSORY_COUNT)},
        {KEY_ITEM_TABLE_FILE, sample_key_items()},
        {LEVEL_TABLE_FILE, sample_levels()},
        {INITIAL_CHARACTER_TABLE_FILE, sample_characters()},
        {RESISTANCE_BONUS_TABLE_FILE, resistance_bonus},
        {FRAME_SET_0_TABLE_FILE, sample_frame_glyphs(FRAME_SET_0_COUNT)},
        {FRAME_SET_1_TABLE_FILE, sample_frame_glyphs(64)},
        {LIST_TITLE_TABLE_FILE, sample_list_titles()},
        {PANEL_LABEL_TABLE_FILE, sample_panel_labels()},
        {BUTTON_LABEL_TABLE_FILE, sample_button_labels()},
        {BUTTON_ROW_TABLE_FILE, sample_button_rows()},
        {FACE_TABLE_FILE, sample_faces()},
        {PANEL_TITLE_TABLE_FILE, sample_panel_titles()},
        {PANEL_FRAME_TABLE_FILE, sample_panel_frames()},
        {FORMATION_TABLE_FILE, sample_formations()},
        {MENU_BACKGROUND_TABLE_FILE, sample_menu_backgrounds()},
        {BATTLE_FORMATION_TABLE_FILE, sample_battle_formations()},
        {BATTLE_SET_TABLE_FILE, sample_battle_sets()},
        {ABILITY_TABLE_FILE, sample_abilities()},
        {BATTLE_SOUND_TABLE_FILE, sample_battle_sounds()},
        {CAST_VOICE_TABLE_FILE, sample_cast_voices()},
        {SHOP_STOCK_TABLE_FILE, sample_shop_stock()},
        {PAUSE_PROMPT_TABLE_FILE, sample_pause_prompt()},
        {AREA_TABLE_FILE, sample_areas()},
        {SETTINGS_TEXT_TABLE_FILE, sample_settings_texts()},
        {SPRITE_ID_TABLE_FILE, sample_sprite_ids()},
        {MEMBER_ANIMATION_TABLE_FILE, sample_member_animations()},
        {SCRIPT_ANIMATION_TABLE_FILE, sample_script_animations()},
        {MEMBER_BUBBLE_TABLE_FILE, sample_member_bubbles()},
        {CAMP_CHOICE_TABLE_FILE, sample_camp_choices()},
        {MENU_LABEL_TABLE_FILE, sample_menu_labels()},

        {ZONE_MUSIC_TABLE_FILE, sample_zone_music()},
        {COMMAND_NAME_TABLE_FILE, sample_command_names()},
        {FIXED_CAPTION_TABLE_FILE, sample_fixed_captions()},
        {GAME_OVER_TABLE_FILE, sample_game_over()},
        {AREA_OBJECT_TABLE_FILE, sample_area_objects()},
        {BATTLE_SCRIPT_TABLE_FILE, sample_battle_script()},
        {GENE_MENU_TABLE_FILE, sample_gene_menu()},
        {FISHING_TEXT_TABLE_FILE, sample_fishing_texts()},
        {BATTLE_LIST_TABLE_FILE, sample_battle_lists()},
        {TRADE_OFFER_TABLE_FILE, sample_trade_offers()},
        {TRADE_LIST_TABLE_FILE, sample_trade_lists()},
        {INFO_TEXT_TABLE_FILE, sample_info_texts()},
        {FX_TEXT_TABLE_FILE, sample_fx_texts()},
        {SPLIT_GATE_TABLE_FILE, tbl_sample_split_gate()},
        {COMMU_TEXT_TABLE_FILE, sample_commu_texts()},
        {COMMU_FRAME_TABLE_FILE, sample_commu_frame()},
        {GAME_TEXT_TABLE_FILE, sample_game_texts()},
        {BATE_NAME_TABLE_FILE, sample_bate_names()},
        {CREDITS_TABLE_FILE, tbl_sample_credits()},
    };
    for (const auto& [name, table] : files)
        if (!table.write(table_path(data_root, name))) return false;
    return true;
}
