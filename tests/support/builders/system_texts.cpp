#include "support/builders/system_texts.h"

#include <string>

#include "core/party/item_use.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/sample_art.h"
#include "support/builders/table_builder.h"

namespace {
void put_u16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put_u16(b, at, v & 0xFFFF);
    put_u16(b, at + 2, v >> 16);
}

using TextList = std::map<uint16_t, std::string>;

// Item descriptions, one line of the 22 glyphs a banner holds: category 0 by what using the item
// does, weapons and armour by their bonus, accessories by their kind.
constexpr uint16_t TEXT_ITEM_EFFECTS = 400;   // + effect routine
constexpr uint16_t TEXT_WEAPONS = 440;        // + attack bonus
constexpr uint16_t TEXT_ARMOUR = 450;         // + defence bonus
constexpr uint16_t TEXT_RING = 460, TEXT_COST_RING = 461, TEXT_LURE = 462, TEXT_ROD = 463;
constexpr uint16_t TEXT_KEY_ITEM = 470;

// By item use routine: what it does to the one it is used on (or to the party).
const char* const k_item_effects[] = {
    "Of no use.",            "Heals 20 HP.",          "Heals 40 HP.",          "Heals 100 HP.",
    "Heals all HP.",         "The party: +100 HP.",   "Restores 20 AP.",       "Restores 100 AP.",
    "Heals 5 HP; may cure.", "Cures a condition.",    "Cures a condition.",    "Cures a condition.",
    "Cures two conditions.", "Revives a fallen one.", "Cures and heals all.",  "Max HP +1.",
    "Max AP +1.",            "Attack +1.",            "Defence +1.",           "Agility +1.",
    "Wisdom +1.",            "Max gauge +1.",         "Heals all, at a cost.", "Heals 1 HP.",
    "Restores 5 AP.",        "Heals 80 HP.",          "The party: +80 HP.",    "The party: +240 HP.",
    "Cures the party.",      "Restores 40 AP.",       "Restores 5 AP.",        "Heals 5 HP.",
    "Warps you away.",       "Supplies for a trip.",
};
constexpr int ITEM_EFFECT_COUNT = sizeof k_item_effects / sizeof k_item_effects[0];
static_assert(ITEM_EFFECT_COUNT == ITEM_USE_ROUTINES, "one description for each use routine");

void add_item_descriptions(TextList& t) {
    for (int r = 0; r < ITEM_EFFECT_COUNT; r++) t[static_cast<uint16_t>(TEXT_ITEM_EFFECTS + r)] = k_item_effects[r];
    for (int bonus = 0; bonus < 10; bonus++) {
        t[static_cast<uint16_t>(TEXT_WEAPONS + bonus)] = "A sword: attack +" + std::to_string(bonus) + ".";
        t[static_cast<uint16_t>(TEXT_ARMOUR + bonus)] = "Armour: defence +" + std::to_string(bonus) + ".";
    }
    t[TEXT_RING] = "A plain ring.";
    t[TEXT_COST_RING] = "Arts cost less.";
    t[TEXT_LURE] = "A lure for fishing.";
    t[TEXT_ROD] = "A rod for fishing.";
    t[TEXT_KEY_ITEM] = "A key item.";
    // The lists' empty rows show record 0's description: a blank line, not text 0 (in a battle's
    // block the first victory caption).
    t[SAMPLE_TEXT_EMPTY_ROW] = " ";
}

std::vector<uint8_t> block_of(TextList list) {
    add_item_descriptions(list);
    std::map<uint16_t, std::vector<uint8_t>> texts;
    for (const auto& [id, text] : list) texts[id] = glyph_text(text);
    return system_text_block(texts);
}
}  // namespace

uint16_t sample_item_description(int category, int id) {
    if (id == 0) return SAMPLE_TEXT_EMPTY_ROW;
    switch (category) {
    // What the game does when the item is used picks its words.
    case 0: return static_cast<uint16_t>(TEXT_ITEM_EFFECTS + (id >= 0 && id < 256 ? sys_item_use_routine(static_cast<uint8_t>(id)) : 0));
    case 1: return static_cast<uint16_t>(TEXT_WEAPONS + id % 10);
    case 2: return static_cast<uint16_t>(TEXT_ARMOUR + id % 10);
    case 3: return id == 25 || id == 26 ? TEXT_COST_RING : tbl_sample_is_lure(id) ? TEXT_LURE : tbl_sample_is_rod(id) ? TEXT_ROD : TEXT_RING;
    default: return TEXT_KEY_ITEM;
    }
}

std::string sample_item_description_text(uint16_t text_id) {
    TextList t;
    add_item_descriptions(t);
    const auto it = t.find(text_id);
    return it == t.end() ? std::string() : it->second;
}

std::vector<uint8_t> system_text_block(const std::map<uint16_t, std::vector<uint8_t>>& texts) {
    constexpr uint32_t BANKS = 4, BANK_AT = 4 * BANKS;
    std::map<uint16_t, std::vector<uint8_t>> banks[BANKS];
    for (const auto& [id, text] : texts) banks[id >> 14][id & 0x3FFF] = text;
    std::vector<uint8_t> b(BANK_AT, 0);
    // Bank 0 first, then each bank that has texts of its own; the others share bank 0.
    for (uint32_t bank = 0; bank < BANKS; bank++) {
        if (bank != 0 && banks[bank].empty()) continue;
        const uint32_t start = static_cast<uint32_t>(b.size());
        for (uint32_t k = bank == 0 ? 0 : bank; k < BANKS; k++)
            if (k == bank || (bank == 0 && banks[k].empty())) put_u32(b, 4 * k, start);
        const auto& list = banks[bank];
        const uint32_t ids = list.empty() ? 1 : list.rbegin()->first + 1u;
        const uint32_t empty = 2 * ids;  // the zero byte after the offsets
        b.resize(start + 2 * ids + 1, 0);
        for (uint32_t id = 0; id < ids; id++) put_u16(b, start + 2 * id, empty);
        for (const auto& [id, text] : list) {
            put_u16(b, start + 2 * id, static_cast<uint32_t>(b.size() - start));
            b.insert(b.end(), text.begin(), text.end());
        }
    }
    return b;
}

std::vector<uint8_t> sample_system_texts() {
    TextList t = {
        // Messages of the message window are cut into lines of up to 16 letters, banners of up
        // to 22.
        // The field: examining, chests and money (name string 0 the amount).
        {0, "There is\nsomething here."},
        {1, "It is empty."},
        {2, "You found\n{n:0}."},  // name string 0: the item's name
        {3, "You cannot\ncarry any more."},
        {5, "You found\n{n:0} coins."},
        // The yes/no labels, under the answer cursor's two places, drawn over the question (whose
        // text ends before them).
        {15, "                Y  N"},
        // The camp menu: the titles of its entries (boxes of five letters), then the text line
        // of each screen (name string 0 the member, the item or the ability). A question whose
        // answer labels are drawn over it ends before them.
        {8, "Stats"},
        {9, "Items"},
        {10, "Equip"},
        {11, "Arts"},
        {12, "Order"},
        {13, "Setup"},
        {14, "Visit"},
        {18, "{n:0}'s status."},
        {19, "Use an item."},
        {20, "Put items in order."},
        {21, "Throw an item away."},
        {22, "Look at key items."},
        {23, "Which kind?"},
        {24, "In what order?"},
        {25, "Use it on whom?"},
        {26, "Throw it away?"},
        {30, "Whose gear comes off?"},
        {31, "Choose a formation."},
        {32, "Change the party."},
        {34, "Change the gear."},
        {35, "The strongest gear."},
        {36, "Whose gear?"},
        {37, "Who gets the best?"},
        {41, "The lightest gear."},
        {42, "Take gear off."},
        {43, "Who gets the lightest?"},
        {44, "Use an art."},
        {45, "Put arts in order."},
        {46, "Share an art."},
        {38, "Look at your genes."},
        {47, "{n:0}'s arts."},
        {48, "Use it on whom?"},
        {49, "Share it?"},
        {59, "Move whom where?"},
        {96, "Who goes, who comes?"},
        {97, "{n:0} must stay."},
        // The inn.
        {29, "Save the game?"},
        {143, "The game is saved."},
        {153, "Saving..."},
        {157, "Choose a slot."},
        {159, "Save here?"},
        {161, "A night costs {n:0}."},  // name string 0: the price
        {162, "Too little money."},
        {164, "Resting..."},
        {208, "You leave\nwithout saving."},
        {209, "Rest, save\nor leave."},
        {210, "Rest"},
        {211, "Save"},
        {212, "Leave"},
        {213, "Would you like\nto save?"},
        {239, "You have\nrested already."},
        // The shop.
        {58, "Which place?"},
        {70, "What will you buy?"},
        {71, "What will you sell?"},
        {72, "How many?"},
        {73, "Buy it?"},
        {74, "Equip it now?"},
        {75, "Who will wear it?"},
        {76, "Which accessory?"},
        {77, "Equipped."},
        {78, "No more fits."},
        {81, "How many to sell?"},
        {82, "Sell it?"},
        // The continue screen.
        {172, "Choose a save."},
        {177, "Loading..."},
        {183, "There are no saves."},
        {184, "The save is damaged."},
        {185, "Load this save?"},
        // The settings screen's help lines, by cursor row; 202 the dash row with auto-run on.
        {188, "Back to the game."},
        {189, "All back to defaults."},
        {190, "How fast text appears."},
        {191, "The windows' colour."},
        {192, "The menus' backdrop."},
        {193, "An option, on or off."},
        {194, "Run without dash held."},
        {195, "Buttons for actions."},
        {202, "Hold dash to walk."},
    };
    for (uint16_t id = 196; id <= 201; id++) t[id] = "Press its new button.";
    for (uint16_t id = 119; id <= 124; id++) t[id] = "Formation " + std::to_string(id - 118) + ".";
    return block_of(t);
}

std::vector<uint8_t> sample_battle_texts() {
    TextList t = {
        // The victory captions, by the rounds fought.
        {0, "Victory!"},
        {1, "The battle is won!"},
        {2, "Well fought!"},
        {3, "The foes are beaten!"},
        {4, "A hard-won victory!"},
        // The encounter and the round.
        {22, "The party is first."},
        {23, "The foes strike first."},
        {24, "Poison hurts."},
        // The flee: turned back, or away.
        {15, "Could not get away!"},
        {16, "The party got away!"},
        // The item list's equipment box (its buttons: use a worn item, change what is worn),
        // then the slot cursor after either.
        {47, "Use an item you wear."},
        {49, "Change your equipment."},
        {48, "Use which one?"},
        {50, "Change which one?"},
        // Victory (name strings: 0 the share or a name, 1 the level, 2 to 7 the gains, 8 and 9
        // abilities), defeat.
        {5, "{n:0} EXP each."},
        {6, "{n:0} coins."},
        {7, "{n:0}: level {n:1}."},
        {12, "HP +{n:2}"},
        {13, "AP +{n:3}"},
        {8, "Attack +{n:4}"},
        {9, "Defence +{n:5}"},
        {10, "Agility +{n:6}"},
        {11, "Wisdom +{n:7}"},
        {17, "The party has fallen."},
        {18, "Learned {n:8}."},
        {19, "Learned {n:9}."},
        // The command lists' help line opens on text 0x4000 and each list writes its own over
        // it: a blank line, not the victory caption of bank 0.
        {0x4000, " "},
        // The levels window's row: the name, this text from x 85, the next level ("%2d" at 133)
        // and the experience still needed ("%6d" at 227): "Alpha  To Lv  2  needs EXP  70". The
        // words are cell words, lettered around the two numbers.
        {21, sample_cell_word_notation("To Lv") + "  " + sample_cell_word_notation("needs EXP")},
        {65, "Highest level"},
    };
    // A member back on its feet (by character id; name string 0 the member), what observing
    // taught (name string 1 the ability), and the round's end: recovered from the stopping
    // status (0x40) and from confusion (0x20), one (named) or several, a boost (0x800) run out,
    // and the countdown.
    for (uint16_t id = 25; id <= 34; id++) t[id] = "{n:0} is up again!";
    t[35] = "{n:0} learns nothing.";
    t[36] = "{n:0} learned {n:1}!";
    t[37] = "{n:0} moves again.";
    t[38] = "All move again.";
    t[39] = "The foes move again.";
    t[40] = "{n:0} sees clearly.";
    t[41] = "All see clearly.";
    t[42] = "The foes see clearly.";
    t[43] = "{n:0} is restored.";
    t[44] = "All are restored.";
    t[45] = "The count is up!";
    return block_of(t);
}

std::map<uint16_t, std::vector<uint8_t>> numbered_texts(uint16_t last) {
    std::map<uint16_t, std::vector<uint8_t>> texts;
    for (uint32_t id = 0; id <= last; id++) texts[static_cast<uint16_t>(id)] = glyph_text("T" + std::to_string(id));
    return texts;
}
