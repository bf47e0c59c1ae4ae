// The community: a village of up to 20 members drawn from a cast of 60, in the community areas
// 175..185. Time there is counted in battles (g_battle_count), never in frames: a visit catches
// up with every battle fought since the marks kept in g_commu_state, and a small tick runs after
// every battle. The records are CommuState of core/data/game_state.h.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"
#include "field/actors/field_actor.h"

constexpr uint16_t COMMU_FIRST_AREA = 175;
constexpr uint16_t COMMU_LAST_AREA = 185;
constexpr uint8_t COMMU_MAX_MEMBERS = 20;
constexpr uint8_t COMMU_FIRST_MODULE = 8;     // g_event_module from which the community runs
constexpr uint8_t COMMU_MEMBERS_PER_SLOT = 3;
constexpr uint8_t COMMU_MAX_LEVEL = 10;
constexpr uint8_t COMMU_MAX_GRADE = 7;
constexpr uint8_t COMMU_FLAG_FIRST_STAGE = 246;  // global flags 246..255 open areas 176..185
constexpr uint8_t COMMU_FLAG_GRADE_4 = 245;

// Member jobs (the menu's pages).
enum : uint8_t {
    COMMU_JOB_IDLE = 0,
    COMMU_JOB_FIRST_SLOT = 1,  // 1..8: building slot job - 1
    COMMU_JOB_OUTSIDE = 9,
    COMMU_JOB_SPECIAL_A = 10,
    COMMU_JOB_SPECIAL_B = 11,
};

// Building kinds.
enum : uint8_t {
    COMMU_KIND_EMPTY = 0,
    COMMU_KIND_DEVELOPMENT = 4,
    COMMU_KIND_SHOP = 5,
    COMMU_KIND_INN = 6,
    COMMU_KIND_GIFTS = 7,
    COMMU_KIND_TALK = 8,
    COMMU_KIND_GATHERING = 9,
    COMMU_KIND_COLLECTOR = 10,
    COMMU_KIND_HALL = 11,
    COMMU_KIND_GAME = 12,
    COMMU_KIND_WORKSHOP = 13,
};
constexpr uint8_t COMMU_KIND_COUNT = 10;  // kinds 4..13

// Gathering trip states.
enum : uint8_t { TRIP_HOME = 0, TRIP_AWAY = 1, TRIP_FIND = 2, TRIP_EMPTY = 3 };
// Workshop processing states (the work byte's high nibble).
enum : uint8_t { WORK_NONE = 0, WORK_IN_PROCESS = 1, WORK_DOUBLED = 2, WORK_UNCHANGED = 3, WORK_SPOILED = 4 };

// Event log kinds (the record screen prints text 217 + kind).
enum : uint8_t {
    COMMU_LOG_SHOP = 0,
    COMMU_LOG_HALL = 1,
    COMMU_LOG_TRIP = 2,
    COMMU_LOG_WORKSHOP = 3,
    COMMU_LOG_STAGE_A = 4,
    COMMU_LOG_STAGE_B = 5,
    COMMU_LOG_LEVEL = 6,
    COMMU_LOG_GRADE = 7,
};

struct CommuLogEntry {
    uint8_t kind;
    uint8_t member;
};

// The run-time logs of the last catch-up (not saved). A catch-up could append more than the
// screens show; each log keeps its first 64 entries.
constexpr uint8_t COMMU_LOG_CAPACITY = 64;
constexpr uint8_t COMMU_LEAVE_LOST = 0x80;  // leave log: lost on a gathering trip
extern CommuLogEntry g_commu_event_log[COMMU_LOG_CAPACITY];
extern uint8_t g_commu_event_count;
extern uint8_t g_commu_join_log[COMMU_LOG_CAPACITY];
extern uint8_t g_commu_join_count;
extern uint8_t g_commu_leave_log[COMMU_LOG_CAPACITY];
extern uint8_t g_commu_leave_count;

// The cast: aptitudes are the program's, the names come from TABLES\COMMUTXT.TBL.
constexpr int COMMU_TEMPLATE_NAME_SIZE = 16;
struct CommuMemberTemplate {
    uint8_t name[COMMU_TEMPLATE_NAME_SIZE];
    uint8_t aptitude[4];
};
static_assert(sizeof(CommuMemberTemplate) == 20);
extern CommuMemberTemplate g_commu_member_templates[COMMU_MEMBER_COUNT];
// The ten building kind names (3 characters each), kinds 4..13.
constexpr int COMMU_KIND_NAME_SIZE = 16;
extern uint8_t g_commu_kind_names[COMMU_KIND_COUNT][COMMU_KIND_NAME_SIZE + 1];

constexpr const char* COMMU_TEXT_TABLE_FILE = "TABLES\\COMMUTXT.TBL";
constexpr int COMMU_TEXT_COUNT = COMMU_MEMBER_COUNT + COMMU_KIND_COUNT;
// Null, or the table's name when it is missing or damaged (a record without its zero byte).
const char* mini_load_commu_text_table();

// Aptitude k (0..3) of member m; 0 for a number past the cast.
uint8_t mini_commu_aptitude(uint8_t member, int k);
// Stored names (5 bytes a member) read into a terminated buffer of glyphs and spaces: a
// two-byte glyph cut by the field's end, or any control code, ends it. `out` holds size + 1 bytes.
void mini_commu_read_name(const uint8_t* stored, int size, uint8_t* out);
// Member m's name into name string `slot`.
void mini_commu_name_to_slot(int slot, uint8_t member);

// The simulation.
void mini_commu_update_on_entry();
void mini_commu_entry_tick();
uint8_t mini_commu_count_members();
uint8_t mini_commu_add_member();
uint8_t mini_commu_remove_member();
void mini_commu_log_new_areas();
void mini_commu_update_rating(uint8_t n);
void mini_commu_advance_grade();
void mini_commu_advance_level();
void mini_commu_join_and_leave(uint8_t n);
void mini_commu_advance_gathering();
void mini_commu_advance_workshops();
void mini_commu_advance_shops();
void mini_commu_advance_halls();
void mini_commu_sum_special_jobs();
void mini_commu_hold_development_mark(uint8_t variant, uint32_t* mark);
void mini_commu_hold_building_marks(uint8_t kind);
inline bool mini_commu_works_at(const CommuMember& m, int slot) {
    return m.active && m.job == slot + COMMU_JOB_FIRST_SLOT;
}
// Members at development buildings of `variant` and the sum of their aptitude 3.
int mini_commu_development_staff(uint8_t variant, int* sum);
// Members working at building slot s and the sum of their aptitude k.
uint8_t mini_commu_slot_staff(int slot, int aptitude, int* sum);
// The lowest-numbered active member at building slot s, 255 when none.
uint8_t mini_commu_first_at_slot(int slot);

// Member actors.
constexpr int COMMU_ACTOR_COUNT = 20;
extern uint16_t g_commu_chatter_lines[9];
extern uint8_t g_commu_building_fill[COMMU_BUILDING_COUNT];
void mini_commu_pick_chatter_lines();
void mini_commu_build_member_actors();
void mini_commu_place_free_member(uint8_t member, uint8_t actor);
void mini_commu_place_building_member(uint8_t member, uint8_t actor);
// The talk of a member at a building of each kind (the slot's members placed so far decide it).
void mini_commu_set_idle_talk(uint8_t actor);
void mini_commu_set_development_talk(uint8_t actor, uint8_t slot);
void mini_commu_set_shop_talk(uint8_t actor, uint8_t slot);
void mini_commu_set_inn_talk(uint8_t actor, uint8_t slot);
void mini_commu_set_reward_talk(uint8_t actor);
void mini_commu_set_chatter_talk(uint8_t member, uint8_t actor, uint8_t slot);
void mini_commu_set_gathering_talk(uint8_t member, uint8_t actor);
void mini_commu_set_collector_talk(uint8_t actor, uint8_t slot);
void mini_commu_set_hall_talk(uint8_t actor, uint8_t slot);
void mini_commu_set_game_talk(uint8_t actor, uint8_t slot);
void mini_commu_set_workshop_talk(uint8_t actor);
// The member byte of a member actor: the field actor's byte left free for special owners.
inline uint8_t& mini_commu_actor_member(FieldActor& a) { return a.spare; }

// Object handlers and routines.
extern FieldActor* g_commu_talk_object;
void mini_commu_wait_and_finish();
void mini_commu_restore_talker();
void mini_commu_give_gift();
void mini_commu_gift_bag_full();
void mini_commu_collect_find();

// The menu's open tiles in the current area.
uint8_t mini_commu_open_tiles();
uint8_t mini_commu_count_on_page(uint8_t page);
uint8_t mini_commu_member_on_page(uint8_t page, uint8_t n);
