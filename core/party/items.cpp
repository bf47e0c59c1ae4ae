/*
 * Loads the five item tables, answers questions about an item from its category and id, and keeps
 * the party's inventory and money. Categories are 0 items, 1 weapons, 2 armour, 3 accessories and
 * 4 key items. Categories 0 to 3 are stored as parallel id and count arrays, key items as a plain
 * list of ids, and id 0 marks an empty place in either. Record lookups read zeros until
 * sys_load_item_tables has succeeded.
 */
#include "core/party/items.h"

#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/data/table_file.h"

ItemRecord g_item_records[ITEM_COUNT];
WeaponRecord g_weapon_records[WEAPON_COUNT];
ArmourRecord g_armour_records[ARMOUR_COUNT];
AccessoryRecord g_accessory_records[ACCESSORY_COUNT];
KeyItemRecord g_key_item_records[KEY_ITEM_COUNT];
// Set by sys_add_item: 1 when the add took a free place, 0 when it joined an existing stack or
// failed. It holds the outcome of the latest call, so it has to be read before the next add.
uint8_t g_work_byte;

// The order is the category order, and sys_load_item_tables copies t[0] to t[4] by the same
// positions, so the two must change together.
const TableShape k_item_table_shapes[5] = {
    {ITEM_TABLE_FILE, sizeof(ItemRecord), ITEM_COUNT, ITEM_COUNT},
    {WEAPON_TABLE_FILE, sizeof(WeaponRecord), WEAPON_COUNT, WEAPON_COUNT},
    {ARMOUR_TABLE_FILE, sizeof(ArmourRecord), ARMOUR_COUNT, ARMOUR_COUNT},
    {ACCESSORY_TABLE_FILE, sizeof(AccessoryRecord), ACCESSORY_COUNT, ACCESSORY_COUNT},
    {KEY_ITEM_TABLE_FILE, sizeof(KeyItemRecord), KEY_ITEM_COUNT, KEY_ITEM_COUNT},
};

// Answers null on success, otherwise the name of a table that could not be read.
const char* sys_load_item_tables() {
    TableFile t[5];
    TableLoadOutcome out;
    // The loop goes on after a failure, so all five files are tried before the result is looked
    // at.
    for (int c = 0; c < 5; c++)
        out.note(sys_read_table(k_item_table_shapes[c], &t[c]) == TBL_OK ? nullptr : k_item_table_shapes[c].name);
    if (out.first_failure) return out.first_failure;
    // Copied only once all five are good, so a refused set leaves no half-loaded tables.
    sys_table_copy_records(t[0], g_item_records);
    sys_table_copy_records(t[1], g_weapon_records);
    sys_table_copy_records(t[2], g_armour_records);
    sys_table_copy_records(t[3], g_accessory_records);
    sys_table_copy_records(t[4], g_key_item_records);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Item tables

// Ids past a table's end read an all-zero record.
static const ItemRecord k_no_item{};
static const WeaponRecord k_no_weapon{};
static const ArmourRecord k_no_armour{};
static const AccessoryRecord k_no_accessory{};
static const KeyItemRecord k_no_key_item{};

// This and the four lookups below do not answer null, so callers can read fields without a check.
// The signed id lets a negative value be caught as well.
const ItemRecord* sys_item_def(int id) {
    return id >= 0 && id < ITEM_COUNT ? &g_item_records[id] : &k_no_item;
}
const WeaponRecord* sys_weapon_def(int id) {
    return id >= 0 && id < WEAPON_COUNT ? &g_weapon_records[id] : &k_no_weapon;
}
const ArmourRecord* sys_armour_def(int id) {
    return id >= 0 && id < ARMOUR_COUNT ? &g_armour_records[id] : &k_no_armour;
}
const AccessoryRecord* sys_accessory_def(int id) {
    return id >= 0 && id < ACCESSORY_COUNT ? &g_accessory_records[id] : &k_no_accessory;
}
const KeyItemRecord* sys_key_item_def(int id) {
    return id >= 0 && id < KEY_ITEM_COUNT ? &g_key_item_records[id] : &k_no_key_item;
}

// Answers the address of the record's name field. A category outside 1 to 4 is read as an item.
const uint8_t* sys_item_record(int category, int id) {
    switch (category) {
    case 1: return sys_weapon_def(id)->name;
    case 2: return sys_armour_def(id)->name;
    case 3: return sys_accessory_def(id)->name;
    case 4: return sys_key_item_def(id)->name;
    default: return sys_item_def(id)->name;
    }
}

uint8_t sys_item_icon(int category, int id) {
    switch (category) {
    // The icon kind is the low four bits of the byte; the high bits are dropped.
    case 1: return sys_weapon_def(id)->icon & 0x0F;
    case 2: return sys_armour_def(id)->icon & 0x0F;
    case 3: return sys_accessory_def(id)->icon & 0x0F;
    default: return 0;  // items and key items all show icon kind 0
    }
}

int sys_item_equip_mask(int category, int id) {
    switch (category) {
    case 1: return sys_weapon_def(id)->class_mask;
    case 2: return sys_armour_def(id)->class_mask;
    case 3: return sys_accessory_def(id)->class_mask;
    // -1 has all bits set, so testing any class bit against it succeeds for items and key items.
    default: return -1;
    }
}

uint8_t sys_item_use_flags(int category, int id) {
    switch (category) {
    case 1: return sys_weapon_def(id)->use_flags;
    case 2: return sys_armour_def(id)->use_flags;
    case 3: return sys_accessory_def(id)->use_flags;
    // Key items have no use flags to report, so they must not fall through to the item table,
    // where the same id is a different thing.
    case 4: return 0;
    default: return sys_item_def(id)->use_flags;
    }
}

uint16_t sys_item_description_id(int category, int id) {
    switch (category) {
    case 1: return sys_weapon_def(id)->description;
    case 2: return sys_armour_def(id)->description;
    case 3: return sys_accessory_def(id)->description;
    case 4: return sys_key_item_def(id)->description;
    default: return sys_item_def(id)->description;
    }
}

uint16_t sys_item_price(int category, int id) {
    switch (category) {
    case 1: return sys_weapon_def(id)->price;
    case 2: return sys_armour_def(id)->price;
    case 3: return sys_accessory_def(id)->price;
    default: return sys_item_def(id)->price;  // key items: the item of the same id
    }
}

// ---------------------------------------------------------------------------------------------
// Inventory

uint8_t* sys_inventory_ids(int category) {
    // The pointer is to the live inventory, so writes through it change what is held. Its length
    // depends on the category: INVENTORY_ENTRIES for 0 to 3, KEY_ITEM_ENTRIES for key items.
    if (category >= 0 && category < ITEM_CATEGORIES_COUNTED) return g_inventory.ids[category];
    return category == 4 ? g_inventory.key_items : nullptr;
}

// Null for key items too, since they carry no counts; each held copy takes its own place.
uint8_t* sys_inventory_counts(int category) {
    if (category >= 0 && category < ITEM_CATEGORIES_COUNTED) return g_inventory.counts[category];
    return nullptr;
}

// Answers the first match or -1. Searching for id 0 finds the first empty place, which is why
// callers looking for a real item must turn 0 away beforehand.
static int find_entry(const uint8_t* ids, int size, uint8_t id) {
    for (int i = 0; i < size; i++)
        if (ids[i] == id) return i;
    return -1;
}

bool sys_has_key_item(uint8_t id) {
    return id != 0 && find_entry(g_inventory.key_items, KEY_ITEM_ENTRIES, id) >= 0;
}

// No duplicate check: a key item can be held twice.
bool sys_add_key_item(uint8_t id) {
    if (id == 0) return false;
    int i = find_entry(g_inventory.key_items, KEY_ITEM_ENTRIES, 0);
    if (i < 0) return false;
    g_inventory.key_items[i] = id;
    return true;
}

bool sys_remove_key_item(uint8_t id) {
    if (id == 0) return false;
    int i = find_entry(g_inventory.key_items, KEY_ITEM_ENTRIES, id);
    if (i < 0) return false;
    // Clears the first match and leaves a gap, which the next add can fill. A second copy of the
    // same key item stays held.
    g_inventory.key_items[i] = 0;
    return true;
}

bool sys_add_item(int category, uint8_t id, uint8_t count) {
    g_work_byte = 0;
    if (id == 0 || count == 0 || category < 0 || category > 4) return false;
    if (category == 4) {
        // The count is not used for key items: any nonzero count adds a single one.
        if (!sys_add_key_item(id)) return false;
        g_work_byte = 1;
        return true;
    }
    // All of it or none: a false answer always means the inventory is as it was, so a caller
    // that says "it does not fit" never hides items it took.
    uint8_t* ids = g_inventory.ids[category];
    uint8_t* counts = g_inventory.counts[category];
    int i = find_entry(ids, INVENTORY_ENTRIES, id);
    if (i >= 0) {
        // The sum is done in int, so it cannot wrap in a byte: 90 + 200 is compared as 290, not as
        // 34.
        if (counts[i] + count > ITEM_COUNT_CAP) return false;
        counts[i] = static_cast<uint8_t>(counts[i] + count);
        return true;
    }
    if (count > ITEM_COUNT_CAP) return false;
    for (i = 0; i < INVENTORY_ENTRIES; i++) {
        // A place is free when either its id or its count is 0. If no place is free, the loop ends
        // with nothing written.
        if (ids[i] != 0 && counts[i] != 0) continue;
        ids[i] = id;
        counts[i] = count;
        g_work_byte = 1;
        return true;
    }
    return false;
}

// Tells how many of an id sys_add_item would accept now: the rest of its stack, a whole stack if a
// place is free, or 0. For key items it is at most 1, even with several places empty.
int sys_item_room(int category, uint8_t id) {
    if (id == 0 || category < 0 || category > 4) return 0;
    if (category == 4) return find_entry(g_inventory.key_items, KEY_ITEM_ENTRIES, 0) >= 0 ? 1 : 0;
    const uint8_t* ids = g_inventory.ids[category];
    const uint8_t* counts = g_inventory.counts[category];
    const int i = find_entry(ids, INVENTORY_ENTRIES, id);
    // A count can stand one above the cap for a moment while use_warp runs, and this test then
    // gives 0 instead of -1.
    if (i >= 0) return counts[i] >= ITEM_COUNT_CAP ? 0 : ITEM_COUNT_CAP - counts[i];
    for (int e = 0; e < INVENTORY_ENTRIES; e++) {
        if (ids[e] == 0 || counts[e] == 0) return ITEM_COUNT_CAP;
    }
    return 0;
}

bool sys_remove_item(int category, uint8_t id, uint8_t count) {
    if (id == 0 || count == 0 || category < 0 || category > 4) return false;
    if (category == 4) return sys_remove_key_item(id);
    uint8_t* ids = g_inventory.ids[category];
    uint8_t* counts = g_inventory.counts[category];
    int i = find_entry(ids, INVENTORY_ENTRIES, id);
    // All or nothing, as with adding: asking for 5 when 3 are held removes none and answers false.
    if (i < 0 || counts[i] < count) return false;
    counts[i] = static_cast<uint8_t>(counts[i] - count);
    // An emptied stack also gives up its id, so the place is free and later searches do not find a
    // stack of 0.
    if (counts[i] == 0) ids[i] = 0;
    return true;
}

// Counts either the inventory or what is worn, not both together; a caller wanting the total has
// to ask twice. Items of category 0 cannot be worn and give 0 there.
uint8_t sys_count_item(int category, uint8_t id, bool worn) {
    if (category < 0 || category >= ITEM_CATEGORIES_COUNTED || id == 0) return 0;
    if (!worn) {
        int i = find_entry(g_inventory.ids[category], INVENTORY_ENTRIES, id);
        return i < 0 ? 0 : g_inventory.counts[category][i];
    }
    int n = 0;
    for (const CharacterRecord& r : g_character_records) {
        // Records without the present bit are passed over, so equipment on them is not counted.
        // The same id in two slots of one record counts twice.
        if (!(r.roster & ROSTER_PRESENT)) continue;
        if (category == 1) n += r.weapon == id;
        if (category == 2) n += (r.armour[0] == id) + (r.armour[1] == id) + (r.armour[2] == id);
        if (category == 3) n += (r.accessories[0] == id) + (r.accessories[1] == id);
    }
    if (category == 3) {
        // Fishing gear in use is held outside the character records, so it is added here: one for
        // the rod, and the full lure count for the lure.
        if (id == g_fishing_rod) n += 1;
        if (id == g_fishing_lure) n += g_fishing_lure_count;
    }
    return static_cast<uint8_t>(n > 255 ? 255 : n);
}

// Counts occupied places, not pieces: a stack of 20 counts as 1. The test is the opposite of the
// free-place test in sys_add_item. An unknown category gives 0.
uint8_t sys_count_inventory_entries(int category) {
    int n = 0;
    if (category >= 0 && category < ITEM_CATEGORIES_COUNTED) {
        for (int i = 0; i < INVENTORY_ENTRIES; i++)
            n += g_inventory.ids[category][i] != 0 && g_inventory.counts[category][i] != 0;
    } else if (category == 4) {
        for (uint8_t id : g_inventory.key_items) n += id != 0;
    }
    return static_cast<uint8_t>(n);
}

// ---------------------------------------------------------------------------------------------
// Money

bool sys_spend_money(uint32_t amount) {
    // Checked before subtracting because the amounts are unsigned; going below zero would wrap to
    // a huge sum. On false, no money is taken.
    if (g_money < amount) return false;
    g_money -= amount;
    return true;
}

bool sys_add_money(uint32_t amount, bool not_earned) {
    if (!not_earned) g_money_earned += amount;
    // Added in 64 bits so that a large amount cannot wrap past 32 bits and slip under the cap.
    // Unlike sys_add_item, this keeps what fits: with 10 left below the cap, adding 25 fills it,
    // drops 15 and answers false.
    uint64_t sum = uint64_t{g_money} + amount;
    // Answers false when capped; the earned total keeps the whole amount.
    g_money = static_cast<uint32_t>(sum > MONEY_CAP ? MONEY_CAP : sum);
    return sum <= MONEY_CAP;
}
