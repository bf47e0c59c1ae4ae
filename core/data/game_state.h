// The game state: the one 4272-byte block that a save file stores whole.
//
// Every byte of the block has an owner; docs/game_state_map.md lists each range with its owner.
// The offsets are part of the save format, so each field's offset is asserted below. Game
// variables that live in the block are references into g_game_state (g_money, g_global_flags,
// ...), so whatever code writes them is saved without a copy step.
//
// A few ranges hold copies taken when saving of state that lives elsewhere (the scene state, the
// script scratch bytes, the leader's place, the low byte of the player flags, the button map);
// those live variables are declared at the end of this file.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/party/character_record.h"

// The block is copied to and from files whole, so the fields must be little-endian in memory.
static_assert(std::endian::native == std::endian::little);

constexpr int GAME_STATE_SIZE = 4272;
constexpr int STORY_MODULE_COUNT = 20;
constexpr int MODULE_FLAG_BLOCK_SIZE = 8;   // 64 flags
constexpr int GLOBAL_FLAG_BYTES = 40;
constexpr int INVENTORY_ENTRIES = 128;
constexpr int KEY_ITEM_ENTRIES = 32;
constexpr int ITEM_CATEGORIES_COUNTED = 4;  // items, weapons, armour, accessories
constexpr int BUTTON_MAP_WORDS = 9;
constexpr int COMMU_MEMBER_COUNT = 60;
constexpr int COMMU_BUILDING_COUNT = 8;
constexpr int COMMU_NAME_SIZE = 5;

// The story's scene state. The live record is g_event_scene_state; the block holds the copy
// taken when saving.
struct EventSceneState {
    int8_t module;             // g_event_module, 0..19
    uint8_t scene_flags;       // g_event_scene_flags
    int8_t module_state;       // g_event_module_state
    int8_t module_scratch;     // g_module_scratch
    int8_t scene_step;         // g_scene_step
    uint8_t scene_substep;     // g_scene_substep
    uint16_t scene_wait;       // g_scene_wait
    uint16_t seen_leader_step_count;  // g_seen_leader_step_count
    uint8_t unused_0a[2];
    uint32_t reserved_0c;      // carried through saving and loading
};
static_assert(sizeof(EventSceneState) == 16);
static_assert(offsetof(EventSceneState, scene_step) == 4);
static_assert(offsetof(EventSceneState, scene_wait) == 6);
static_assert(offsetof(EventSceneState, seen_leader_step_count) == 8);
static_assert(offsetof(EventSceneState, reserved_0c) == 12);

// Bits of g_event_scene_flags.
enum : uint8_t {
    SCENE_FLAG_ALT_MAP = 0x01,
    SCENE_FLAG_CAMERA_PAN = 0x20,
    SCENE_FLAG_PLAYER_LOCKED = 0x40,
    SCENE_FLAG_ADVANCE_MODULE = 0x80,
};

// The global event routine's state; lives in the block.
struct GlobalEventState {
    uint8_t reserved_10;
    uint8_t reserved_11;
    int8_t boot_state;         // g_event_boot_state: 0 initialise at the next step, 1 running
    int8_t routine;            // g_event_routine, 0..63, 0 = none
    int8_t routine_state;      // g_event_routine_state
    uint8_t routine_param;     // g_event_routine_param
    uint16_t routine_timer;    // g_event_routine_timer
    uint16_t reserved_18;
};
static_assert(sizeof(GlobalEventState) == 10);
static_assert(offsetof(GlobalEventState, boot_state) == 2);
static_assert(offsetof(GlobalEventState, routine_timer) == 6);
static_assert(offsetof(GlobalEventState, reserved_18) == 8);

// The save's summary, shown in the slot list. In g_save_slot_table byte 21 is the directory
// index of the slot's file, 255 = slot empty; in a file it is unused.
struct SaveSlotSummary {
    uint8_t leader_name[5];
    uint8_t member_ids[3];
    uint8_t level;
    uint8_t window_colour;
    uint8_t window_background;
    uint8_t unused_11;
    uint8_t play_time[4];      // hours, minutes, seconds, frames
    uint32_t experience;
    uint8_t flag_146;
    uint8_t directory_index;
    uint8_t leader_name_tail[4];
    uint8_t unused_26[2];
};
static_assert(sizeof(SaveSlotSummary) == 28);
static_assert(offsetof(SaveSlotSummary, level) == 8);
static_assert(offsetof(SaveSlotSummary, play_time) == 12);
static_assert(offsetof(SaveSlotSummary, experience) == 16);
static_assert(offsetof(SaveSlotSummary, flag_146) == 20);
static_assert(offsetof(SaveSlotSummary, directory_index) == 21);
static_assert(offsetof(SaveSlotSummary, leader_name_tail) == 22);

// Where the return warp and the camp's escape send the party back to.
struct ReturnPoint {
    int32_t x;                 // 16.16
    int32_t z;
    uint16_t area;
    uint8_t stored;            // g_return_point_armed: non-zero while a point is stored
    uint8_t facing;            // also the leader's facing on the next arrival in area 189
};
static_assert(sizeof(ReturnPoint) == 12);
static_assert(offsetof(ReturnPoint, area) == 8);
static_assert(offsetof(ReturnPoint, stored) == 10);
static_assert(offsetof(ReturnPoint, facing) == 11);

// Id arrays and count arrays of the four counted categories, the key items, then the shared
// ability list. Id 0 is an empty entry; so is a counted entry whose count is 0.
struct Inventory {
    uint8_t ids[ITEM_CATEGORIES_COUNTED][INVENTORY_ENTRIES];
    uint8_t counts[ITEM_CATEGORIES_COUNTED][INVENTORY_ENTRIES];  // 0..99
    uint8_t key_items[KEY_ITEM_ENTRIES];
    uint8_t note_list[INVENTORY_ENTRIES];  // g_note_list: ability numbers
};
static_assert(sizeof(Inventory) == 1184);
static_assert(offsetof(Inventory, counts) == 512);
static_assert(offsetof(Inventory, key_items) == 1024);
static_assert(offsetof(Inventory, note_list) == 1056);

// A dragon gene combination of the battle's gene menu.
struct GeneCombo {
    uint8_t genes[3];          // 255 = none
    uint8_t form;              // variant x 32 + form; 255 = empty record
};
static_assert(sizeof(GeneCombo) == 4);

// Where a battle list window was when it was last left.
struct ListMemory {
    uint8_t kind;              // list kind, or item category for the item list
    uint8_t top_row;
    uint8_t cursor_row;
};
static_assert(sizeof(ListMemory) == 3);

struct CommuMember {
    uint8_t active;
    uint8_t job;               // 0 idle, 1..8 building slot job - 1, 9 outside, 10 and 11 special
    uint8_t trip_item;         // trip state at a gathering post, item id at a workshop
    uint8_t work;              // high nibble processing state, low nibble item category
    uint32_t mark;             // battle count when the member joined or was last moved
};
static_assert(sizeof(CommuMember) == 8);

struct CommuBuilding {
    uint8_t kind;              // 0 empty, else 4..13
    uint8_t variant;
    uint8_t variant2;
    uint8_t progress;
    uint32_t mark;
};
static_assert(sizeof(CommuBuilding) == 8);

// The community simulation's saved state.
struct CommuState {
    uint32_t tick_counter;
    uint32_t join_mark;
    uint32_t leave_mark;
    uint32_t rating_mark;
    uint32_t grade_mark;
    uint32_t level_mark;
    uint16_t highest_area;
    int8_t rating;             // 0..99
    uint8_t level;             // 1..10
    uint8_t grade;             // 0..7
    uint8_t special_score_a;
    uint8_t special_score_b;
    uint8_t gate;              // the community areas' gate step byte
    CommuMember members[COMMU_MEMBER_COUNT];
    CommuBuilding buildings[COMMU_BUILDING_COUNT];
    uint8_t member_names[COMMU_MEMBER_COUNT][COMMU_NAME_SIZE];
    uint8_t reserved[116];     // the simulation's, not laid out yet
};
static_assert(sizeof(CommuState) == 992);
static_assert(offsetof(CommuState, highest_area) == 24);
static_assert(offsetof(CommuState, rating) == 26);
static_assert(offsetof(CommuState, gate) == 31);
static_assert(offsetof(CommuState, members) == 32);
static_assert(offsetof(CommuState, buildings) == 512);
static_assert(offsetof(CommuState, member_names) == 576);
static_assert(offsetof(CommuState, reserved) == 876);

struct GameState {
    // Story (0x000 - 0x02F).
    EventSceneState scene;                 // copy taken when saving
    GlobalEventState global_events;
    uint8_t story_reserved_1a[6];
    uint8_t script_scratch[4];             // copy taken when saving
    uint16_t entry_area;                   // where game mode 0 enters the game
    uint8_t entry_reserved_26;
    uint8_t entry_facing;                  // the entry byte
    int32_t entry_x;                       // 16.16
    int32_t entry_z;

    // Field: opened treasure points and chests (0x030 - 0x06F).
    uint8_t treasure_flags[32];            // by treasure flag number
    uint8_t chest_flags[32];               // by chest number

    uint16_t checksum;                     // 0 in memory; the sum in a file
    uint8_t unused_072[6];

    // Settings (0x078 - 0x07F).
    uint8_t text_speed;
    uint8_t settings_toggle;
    uint8_t window_colour;
    uint8_t window_background;
    uint8_t settings_spare[2];
    uint8_t auto_run;
    uint8_t sound_mono;                    // 0 stereo
    uint8_t unused_080[16];

    CharacterRecord characters[CHARACTER_RECORD_COUNT];

    // Event flags (0x5B0 - 0x677): the module blocks, then the global flags right after them.
    uint8_t module_flag_blocks[STORY_MODULE_COUNT][MODULE_FLAG_BLOCK_SIZE];
    uint8_t global_flags[GLOBAL_FLAG_BYTES];

    uint32_t money;                        // 0..9,999,999
    uint16_t travel_steps;                 // the crossing of area 189: steps of this cycle, 0..959
    uint8_t travel_cycles;
    uint8_t travel_supply;
    uint8_t party_formation;               // formation cell 0..5
    uint8_t unused_681;
    uint8_t party_members[3];              // the field group, leader first
    uint8_t battle_members[3];             // the second group

    // Battle (0x688 - 0x6E7).
    uint32_t enemy_seen[8];                // bit n of word n / 32: enemy kind n
    uint8_t observed_abilities[32];        // enemy abilities learnt by observing, by number
    uint8_t enemy_kinds_analysed[32];      // by enemy kind

    uint8_t play_time[4];                  // hours 0..99, minutes, seconds, frames 0..29
    uint8_t abilities_acquired[32];        // by ability number (228 used)
    uint8_t largest_catch[32];             // by fish kind

    // Story, services and extra games (0x72C - 0x74B).
    uint8_t story_work_bytes[8];
    uint8_t saved_party_ids[6];            // both groups, kept by party presets
    uint8_t formation_mask;                // bit c: formation cell c learned
    uint8_t teacher4_battle_count;         // 0..30
    uint8_t shisu_result_class;            // 0..5
    uint8_t world_map_hud_mode;            // 0..2
    uint8_t travel_hunger_steps;
    uint8_t travel_hunger_stage;
    uint8_t unused_740[12];

    uint8_t party_file;                    // bits 0-6 model set, bit 7 field file; 255 none
    uint8_t player_flags_low;              // copy taken when saving
    uint8_t fishing_lure;
    uint8_t fishing_lure_count;
    uint8_t fishing_rod;
    uint8_t current_music;                 // 255 none
    uint8_t unused_752[2];
    uint32_t battle_count;
    uint32_t money_earned;
    uint32_t examine_finds;
    uint32_t mode11_uses;
    uint32_t fishing_sessions;
    ReturnPoint return_point;
    Inventory inventory;

    // Battle, continued (0xC14 - 0xC73).
    uint32_t owned_genes;                  // bit n: gene n (0..17)
    GeneCombo gene_history[6];             // newest first
    GeneCombo gene_registry[12];
    ListMemory ability_list_memory[3];     // by party position
    ListMemory item_list_memory;
    uint8_t battle_reserved_c6c[8];

    uint8_t teachers_seen[4];              // by teacher number
    uint8_t teachers_met[4];
    uint8_t countdown_a[4];                // hours, minutes, seconds, frames
    uint8_t countdown_b[4];
    uint8_t unused_c84[28];

    SaveSlotSummary summary;               // filled when saving
    uint16_t button_map[BUTTON_MAP_WORDS]; // copy taken when saving
    uint8_t unused_cce[2];

    CommuState commu;
};
static_assert(sizeof(GameState) == GAME_STATE_SIZE);

static_assert(offsetof(GameState, scene) == 0x000);
static_assert(offsetof(GameState, global_events) == 0x010);
static_assert(offsetof(GameState, story_reserved_1a) == 0x01A);
static_assert(offsetof(GameState, script_scratch) == 0x020);
static_assert(offsetof(GameState, entry_area) == 0x024);
static_assert(offsetof(GameState, entry_reserved_26) == 0x026);
static_assert(offsetof(GameState, entry_facing) == 0x027);
static_assert(offsetof(GameState, entry_x) == 0x028);
static_assert(offsetof(GameState, entry_z) == 0x02C);
static_assert(offsetof(GameState, treasure_flags) == 0x030);
static_assert(offsetof(GameState, chest_flags) == 0x050);
static_assert(offsetof(GameState, checksum) == 0x070);
static_assert(offsetof(GameState, unused_072) == 0x072);
static_assert(offsetof(GameState, text_speed) == 0x078);
static_assert(offsetof(GameState, settings_toggle) == 0x079);
static_assert(offsetof(GameState, window_colour) == 0x07A);
static_assert(offsetof(GameState, window_background) == 0x07B);
static_assert(offsetof(GameState, settings_spare) == 0x07C);
static_assert(offsetof(GameState, auto_run) == 0x07E);
static_assert(offsetof(GameState, sound_mono) == 0x07F);
static_assert(offsetof(GameState, unused_080) == 0x080);
static_assert(offsetof(GameState, characters) == 0x090);
static_assert(offsetof(GameState, module_flag_blocks) == 0x5B0);
static_assert(offsetof(GameState, global_flags) == 0x650);
static_assert(offsetof(GameState, money) == 0x678);
static_assert(offsetof(GameState, travel_steps) == 0x67C);
static_assert(offsetof(GameState, travel_cycles) == 0x67E);
static_assert(offsetof(GameState, travel_supply) == 0x67F);
static_assert(offsetof(GameState, party_formation) == 0x680);
static_assert(offsetof(GameState, unused_681) == 0x681);
static_assert(offsetof(GameState, party_members) == 0x682);
static_assert(offsetof(GameState, battle_members) == 0x685);
static_assert(offsetof(GameState, enemy_seen) == 0x688);
static_assert(offsetof(GameState, observed_abilities) == 0x6A8);
static_assert(offsetof(GameState, enemy_kinds_analysed) == 0x6C8);
static_assert(offsetof(GameState, play_time) == 0x6E8);
static_assert(offsetof(GameState, abilities_acquired) == 0x6EC);
static_assert(offsetof(GameState, largest_catch) == 0x70C);
static_assert(offsetof(GameState, story_work_bytes) == 0x72C);
static_assert(offsetof(GameState, saved_party_ids) == 0x734);
static_assert(offsetof(GameState, formation_mask) == 0x73A);
static_assert(offsetof(GameState, teacher4_battle_count) == 0x73B);
static_assert(offsetof(GameState, shisu_result_class) == 0x73C);
static_assert(offsetof(GameState, world_map_hud_mode) == 0x73D);
static_assert(offsetof(GameState, travel_hunger_steps) == 0x73E);
static_assert(offsetof(GameState, travel_hunger_stage) == 0x73F);
static_assert(offsetof(GameState, unused_740) == 0x740);
static_assert(offsetof(GameState, party_file) == 0x74C);
static_assert(offsetof(GameState, player_flags_low) == 0x74D);
static_assert(offsetof(GameState, fishing_lure) == 0x74E);
static_assert(offsetof(GameState, fishing_lure_count) == 0x74F);
static_assert(offsetof(GameState, fishing_rod) == 0x750);
static_assert(offsetof(GameState, current_music) == 0x751);
static_assert(offsetof(GameState, unused_752) == 0x752);
static_assert(offsetof(GameState, battle_count) == 0x754);
static_assert(offsetof(GameState, money_earned) == 0x758);
static_assert(offsetof(GameState, examine_finds) == 0x75C);
static_assert(offsetof(GameState, mode11_uses) == 0x760);
static_assert(offsetof(GameState, fishing_sessions) == 0x764);
static_assert(offsetof(GameState, return_point) == 0x768);
static_assert(offsetof(GameState, inventory) == 0x774);
static_assert(offsetof(GameState, owned_genes) == 0xC14);
static_assert(offsetof(GameState, gene_history) == 0xC18);
static_assert(offsetof(GameState, gene_registry) == 0xC30);
static_assert(offsetof(GameState, ability_list_memory) == 0xC60);
static_assert(offsetof(GameState, item_list_memory) == 0xC69);
static_assert(offsetof(GameState, battle_reserved_c6c) == 0xC6C);
static_assert(offsetof(GameState, teachers_seen) == 0xC74);
static_assert(offsetof(GameState, teachers_met) == 0xC78);
static_assert(offsetof(GameState, countdown_a) == 0xC7C);
static_assert(offsetof(GameState, countdown_b) == 0xC80);
static_assert(offsetof(GameState, unused_c84) == 0xC84);
static_assert(offsetof(GameState, summary) == 0xCA0);
static_assert(offsetof(GameState, button_map) == 0xCBC);
static_assert(offsetof(GameState, unused_cce) == 0xCCE);
static_assert(offsetof(GameState, commu) == 0xCD0);

extern GameState g_game_state;

// Game variables that live in the block.
inline GlobalEventState& g_global_event_state = g_game_state.global_events;
inline int8_t& g_event_boot_state = g_game_state.global_events.boot_state;
inline int8_t& g_event_routine = g_game_state.global_events.routine;
inline int8_t& g_event_routine_state = g_game_state.global_events.routine_state;
inline uint8_t& g_event_routine_param = g_game_state.global_events.routine_param;
inline uint16_t& g_event_routine_timer = g_game_state.global_events.routine_timer;
inline uint8_t (&g_treasure_flags)[32] = g_game_state.treasure_flags;
inline uint8_t (&g_chest_flags)[32] = g_game_state.chest_flags;
inline uint8_t& g_text_speed = g_game_state.text_speed;
inline uint8_t& g_settings_toggle = g_game_state.settings_toggle;  // `g_hide_command_names` elsewhere
inline uint8_t& g_window_colour = g_game_state.window_colour;
inline uint8_t& g_window_background = g_game_state.window_background;
inline uint8_t& g_auto_run = g_game_state.auto_run;
inline uint8_t& g_sound_mono = g_game_state.sound_mono;
inline CharacterRecord (&g_character_records)[CHARACTER_RECORD_COUNT] = g_game_state.characters;
inline uint8_t (&g_module_flag_blocks)[STORY_MODULE_COUNT][MODULE_FLAG_BLOCK_SIZE] =
    g_game_state.module_flag_blocks;
inline uint8_t (&g_global_flags)[GLOBAL_FLAG_BYTES] = g_game_state.global_flags;
inline uint32_t& g_money = g_game_state.money;
inline uint16_t& g_travel_steps = g_game_state.travel_steps;
inline uint8_t& g_travel_cycles = g_game_state.travel_cycles;
inline uint8_t& g_travel_supply = g_game_state.travel_supply;
inline uint8_t& g_party_formation = g_game_state.party_formation;
inline uint8_t (&g_party_members)[3] = g_game_state.party_members;
inline uint8_t (&g_battle_members)[3] = g_game_state.battle_members;
inline uint32_t (&g_enemy_seen)[8] = g_game_state.enemy_seen;
inline uint8_t (&g_observed_abilities)[32] = g_game_state.observed_abilities;
inline uint8_t (&g_enemy_kinds_analysed)[32] = g_game_state.enemy_kinds_analysed;
inline uint8_t (&g_play_time)[4] = g_game_state.play_time;
inline uint8_t (&g_abilities_acquired)[32] = g_game_state.abilities_acquired;
inline uint8_t (&g_largest_catch)[32] = g_game_state.largest_catch;
inline uint8_t (&g_story_work_bytes)[8] = g_game_state.story_work_bytes;
inline uint8_t (&g_saved_party_ids)[6] = g_game_state.saved_party_ids;
inline uint8_t& g_formation_mask = g_game_state.formation_mask;  // `g_formation_bits` elsewhere
inline uint8_t& g_teacher4_battle_count = g_game_state.teacher4_battle_count;
inline uint8_t& g_shisu_result_class = g_game_state.shisu_result_class;
inline uint8_t& g_world_map_hud_mode = g_game_state.world_map_hud_mode;
inline uint8_t& g_travel_hunger_steps = g_game_state.travel_hunger_steps;
inline uint8_t& g_travel_hunger_stage = g_game_state.travel_hunger_stage;
inline uint8_t& g_party_file = g_game_state.party_file;
inline uint8_t& g_fishing_lure = g_game_state.fishing_lure;
inline uint8_t& g_fishing_lure_count = g_game_state.fishing_lure_count;
inline uint8_t& g_fishing_rod = g_game_state.fishing_rod;
inline uint8_t& g_current_music = g_game_state.current_music;
inline uint32_t& g_battle_count = g_game_state.battle_count;
inline uint32_t& g_money_earned = g_game_state.money_earned;
inline uint32_t& g_examine_finds = g_game_state.examine_finds;
inline uint32_t& g_mode11_uses = g_game_state.mode11_uses;
inline uint32_t& g_fishing_sessions = g_game_state.fishing_sessions;
inline ReturnPoint& g_return_point = g_game_state.return_point;
inline uint8_t& g_return_point_armed = g_game_state.return_point.stored;
inline Inventory& g_inventory = g_game_state.inventory;
inline uint8_t (&g_note_list)[INVENTORY_ENTRIES] = g_game_state.inventory.note_list;
inline uint32_t& g_owned_genes = g_game_state.owned_genes;
inline GeneCombo (&g_gene_history)[6] = g_game_state.gene_history;
inline GeneCombo (&g_gene_registry)[12] = g_game_state.gene_registry;
inline ListMemory (&g_ability_list_memory)[3] = g_game_state.ability_list_memory;
inline ListMemory& g_item_list_memory = g_game_state.item_list_memory;
inline uint8_t (&g_teachers_seen)[4] = g_game_state.teachers_seen;
inline uint8_t (&g_teachers_met)[4] = g_game_state.teachers_met;
inline uint8_t (&g_countdown_a)[4] = g_game_state.countdown_a;
inline uint8_t (&g_countdown_b)[4] = g_game_state.countdown_b;
inline CommuState& g_commu_state = g_game_state.commu;
inline CommuMember (&g_commu_members)[COMMU_MEMBER_COUNT] = g_game_state.commu.members;
inline CommuBuilding (&g_commu_buildings)[COMMU_BUILDING_COUNT] = g_game_state.commu.buildings;
inline uint8_t (&g_commu_member_names)[COMMU_MEMBER_COUNT][COMMU_NAME_SIZE] =
    g_game_state.commu.member_names;

// Live state outside the block whose copy a save keeps, and the flag that the load restores
// from it.
extern EventSceneState g_event_scene_state;
extern uint8_t g_script_scratch[4];
extern uint16_t g_player_flags;
extern uint16_t g_button_map[BUTTON_MAP_WORDS];
// The words of g_button_map that menus and messages answer to.
constexpr int BUTTON_CONFIRM = 7;
constexpr int BUTTON_CANCEL = 8;

inline int8_t& g_event_module = g_event_scene_state.module;
inline uint8_t& g_event_scene_flags = g_event_scene_state.scene_flags;
inline int8_t& g_event_module_state = g_event_scene_state.module_state;
inline int8_t& g_module_scratch = g_event_scene_state.module_scratch;
inline int8_t& g_scene_step = g_event_scene_state.scene_step;
inline uint8_t& g_scene_substep = g_event_scene_state.scene_substep;
inline uint16_t& g_scene_wait = g_event_scene_state.scene_wait;
inline uint16_t& g_seen_leader_step_count = g_event_scene_state.seen_leader_step_count;

// Zeroes the block (game entry).
void sys_clear_game_state();
