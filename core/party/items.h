// Item definitions, the inventory of five categories, and money.
//
// Categories: 0 items, 1 weapons, 2 armour, 3 accessories, 4 key items. The definition tables
// are program data, read from table files; an id past the end of its table reads as an empty
// record, since ids come from saves and scripts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/data/game_state.h"

struct ItemRecord {
    uint8_t  name[16];     // glyph code
    uint8_t  use_flags;    // 0 never usable; bit 0 field, bit 1 battle, bit 4 whole party
    uint8_t  icon;         // low nibble: icon kind
    uint16_t description;  // system text id
    uint16_t price;
};
static_assert(sizeof(ItemRecord) == 22);
static_assert(offsetof(ItemRecord, description) == 18);
static_assert(offsetof(ItemRecord, price) == 20);

struct WeaponRecord {
    uint8_t  name[16];
    uint8_t  class_mask;   // bit r: character record r may equip it
    uint8_t  use_flags;
    uint8_t  icon;
    uint8_t  battle_19;    // read by the battle rules
    uint8_t  weight;
    uint8_t  battle_21;    // read by the battle rules
    uint8_t  attack;       // added to stat 1
    uint8_t  spare;
    uint16_t description;
    uint16_t price;
};
static_assert(sizeof(WeaponRecord) == 28);
static_assert(offsetof(WeaponRecord, attack) == 22);
static_assert(offsetof(WeaponRecord, description) == 24);
static_assert(offsetof(WeaponRecord, price) == 26);

struct ArmourRecord {
    uint8_t  name[16];
    uint8_t  class_mask;
    uint8_t  use_flags;    // bit 3 tested by item check kind 3
    uint8_t  icon;
    uint8_t  weight;
    uint8_t  defence;      // added to stat 2
    uint8_t  spare;
    uint16_t description;
    uint16_t price;
};
static_assert(sizeof(ArmourRecord) == 26);
static_assert(offsetof(ArmourRecord, defence) == 20);
static_assert(offsetof(ArmourRecord, description) == 22);
static_assert(offsetof(ArmourRecord, price) == 24);

struct AccessoryRecord {
    uint8_t  name[16];
    uint8_t  class_mask;
    uint8_t  use_flags;
    uint8_t  icon;
    uint8_t  weight;
    uint16_t description;
    uint16_t price;
};
static_assert(sizeof(AccessoryRecord) == 24);
static_assert(offsetof(AccessoryRecord, description) == 20);
static_assert(offsetof(AccessoryRecord, price) == 22);

struct KeyItemRecord {
    uint8_t  name[16];
    uint16_t description;
    uint16_t spare;
};
static_assert(sizeof(KeyItemRecord) == 20);
static_assert(offsetof(KeyItemRecord, description) == 16);

constexpr int ITEM_COUNT = 92;
constexpr int WEAPON_COUNT = 83;
constexpr int ARMOUR_COUNT = 68;
constexpr int ACCESSORY_COUNT = 52;
constexpr int KEY_ITEM_COUNT = 16;

constexpr uint8_t ITEM_COUNT_CAP = 99;
constexpr uint32_t MONEY_CAP = 9999999;

extern ItemRecord g_item_records[ITEM_COUNT];
extern WeaponRecord g_weapon_records[WEAPON_COUNT];
extern ArmourRecord g_armour_records[ARMOUR_COUNT];
extern AccessoryRecord g_accessory_records[ACCESSORY_COUNT];
extern KeyItemRecord g_key_item_records[KEY_ITEM_COUNT];

// The scratch byte that placement scripts, battle code and area code share; sys_add_item leaves
// 1 in it after taking a new inventory entry, else 0.
extern uint8_t g_work_byte;
// The fishing's name for it: its down pulse, written each frame just before it is read.
inline uint8_t& g_scratch_flag = g_work_byte;

constexpr const char* ITEM_TABLE_FILE = "TABLES\\ITEM.TBL";
constexpr const char* WEAPON_TABLE_FILE = "TABLES\\WEAPON.TBL";
constexpr const char* ARMOUR_TABLE_FILE = "TABLES\\ARMOUR.TBL";
constexpr const char* ACCESSORY_TABLE_FILE = "TABLES\\ACCESSRY.TBL";
constexpr const char* KEY_ITEM_TABLE_FILE = "TABLES\\KEYITEM.TBL";

// Reads the five definition tables; null, or the name of the file that failed.
const char* sys_load_item_tables();

// Item tables. The typed lookups answer an all-zero record for an id past the table's end.
const ItemRecord* sys_item_def(int id);
const WeaponRecord* sys_weapon_def(int id);
const ArmourRecord* sys_armour_def(int id);
const AccessoryRecord* sys_accessory_def(int id);
const KeyItemRecord* sys_key_item_def(int id);
const uint8_t* sys_item_record(int category, int id);  // category 0 or above 4: ItemRecord
uint8_t sys_item_icon(int category, int id);
int sys_item_equip_mask(int category, int id);         // -1 outside categories 1..3
uint8_t sys_item_use_flags(int category, int id);
uint16_t sys_item_description_id(int category, int id);
uint16_t sys_item_price(int category, int id);

// Inventory.
// Adds the whole count or nothing: false (and the inventory unchanged) when the count would
// pass 99 or no entry is free.
bool sys_add_item(int category, uint8_t id, uint8_t count);
bool sys_remove_item(int category, uint8_t id, uint8_t count);
// How many more of an item sys_add_item would take whole: 99 less the count of its entry, 99
// when it has none and an entry is free, 0 when the category is full or the count is at 99 (a
// key item: 1 while a key-item entry is free). Every exchange of items asks this before it
// takes money or items, so a full inventory never swallows what was paid or given.
int sys_item_room(int category, uint8_t id);
uint8_t sys_count_item(int category, uint8_t id, bool worn);
uint8_t sys_count_inventory_entries(int category);
bool sys_has_key_item(uint8_t id);
bool sys_add_key_item(uint8_t id);
bool sys_remove_key_item(uint8_t id);
// The id array of a category (0..4) and the count array (0..3); null for other categories.
uint8_t* sys_inventory_ids(int category);
uint8_t* sys_inventory_counts(int category);

// Money.
bool sys_spend_money(uint32_t amount);
bool sys_add_money(uint32_t amount, bool not_earned);
