// The community's object handlers (the talk of a member leads here through the area's script
// list) and the short routines they start: gifts by battles (21), finds (22) and the
// performance (60).
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/extras.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "menus/services/shop_stock.h"
#include "platform/dispatch.h"
#include "platform/random.h"

// Most talk handlers here only note the talked actor, pick a routine number and lock the player;
// the work is done later by the routine functions at the end, each call of which runs the step
// chosen by g_event_routine_state. The gift and find routines read the member from
// g_event_routine_param and measure time as battles fought since the member's mark. They end in a
// shared waiting step that finishes the routine and turns the talker back. The shop stock and
// statistics handlers finish their work within the call.
FieldActor* g_commu_talk_object;

namespace {

enum : uint8_t {
    ROUTINE_MENU = 14,
    ROUTINE_GIFTS = 21,
    ROUTINE_FINDS = 22,
    ROUTINE_GAME = 23,
    ROUTINE_MUSIC = 24,
    ROUTINE_LIST = 25,
    ROUTINE_PERFORMANCE = 60,
};

// With member_param false, g_event_routine_param stays as the caller left it; that is how the
// second and third game handlers pass their 2 and 3. With true it is overwritten by the actor's
// member number.
int8_t start(FieldActor* actor, uint8_t routine, bool member_param) {
    g_event_routine = static_cast<int8_t>(routine);
    g_commu_talk_object = actor;
    if (member_param) g_event_routine_param = mini_commu_actor_member(*actor);
    fld_lock_player();
    return 0;
}

void set_state(uint8_t s) { g_event_routine_state = static_cast<int8_t>(s); }

// The talked member; null (and the routine ended) for a parameter past the cast.
CommuMember* talked_member() {
    if (g_event_routine_param < COMMU_MEMBER_COUNT) return &g_commu_members[g_event_routine_param];
    evt_finish_event_routine();
    return nullptr;
}

void print_number(int slot, uint32_t value) {
    std::snprintf(reinterpret_cast<char*>(g_name_strings[slot]), NAME_STRING_SIZE, "%u", value);
}

// The item record itself is passed as the text, so the name is taken from its start, at most 16
// bytes. Call this before showing a message that uses slot 0.
void item_name_to_slot0(uint8_t category, uint8_t id) {
    sys_set_name_string(0, 16, sys_item_record(category, id));
}

// ---------------------------------------------------------------------------------------------
// Routine 21

struct Gift {
    uint16_t battles;
    uint8_t id;
    uint8_t category;
};
// Thresholds must stay in ascending order, because the search in mini_commu_give_gift stops at the
// first one not yet reached.
constexpr Gift k_gifts[] = {
    {1, 3, 0},   {2, 10, 0},  {4, 4, 0},   {7, 30, 0},  {8, 4, 0},   {11, 13, 0}, {16, 5, 0},
    {21, 21, 0}, {26, 22, 0}, {31, 25, 0}, {41, 26, 0}, {51, 27, 0}, {61, 28, 0}, {71, 29, 0},
    {77, 27, 3}, {78, 29, 0}, {81, 30, 0}, {91, 8, 0},  {201, 25, 3}, {500, 26, 3},
};

// ---------------------------------------------------------------------------------------------
// Routine 22

constexpr uint8_t k_find_weights[3][3] = {{65, 30, 5}, {55, 25, 20}, {25, 30, 30}};
struct Find {
    uint8_t id;
    uint8_t category;
};
// Three tiers of 16 entries each. An entry listed twice in its tier comes up twice as often, as
// {43, 0} does with 2 chances in 16.
constexpr Find k_finds[48] = {
    {43, 0}, {43, 0}, {44, 0}, {44, 0}, {45, 0}, {46, 0}, {47, 0}, {48, 0},
    {25, 0}, {26, 0}, {31, 0}, {7, 0},  {57, 2}, {8, 2},  {39, 2}, {27, 1},
    {46, 0}, {47, 0}, {48, 0}, {49, 0}, {50, 0}, {51, 0}, {52, 0}, {27, 0},
    {28, 0}, {29, 0}, {30, 0}, {78, 1}, {18, 3}, {19, 3}, {15, 2}, {59, 2},
    {50, 0}, {51, 0}, {52, 0}, {53, 0}, {54, 0}, {15, 0}, {23, 3}, {26, 3},
    {8, 0},  {27, 2}, {46, 2}, {64, 2}, {19, 1}, {81, 1}, {48, 0}, {49, 0},
};
constexpr uint16_t k_talk_after_find = 81;

// Also used for an empty trip. The new talk id takes effect on the actor at once, so the next talk
// does not start the find routine again; the placement code gives a member at home the same id 81.
void collected(CommuMember& m) {
    m.mark = g_battle_count;
    m.trip_item = TRIP_HOME;
    if (g_commu_talk_object) g_commu_talk_object->script.talk_id = k_talk_after_find;
}

// ---------------------------------------------------------------------------------------------
// Routine 60

void performance_start() {
    // The current music has to be kept before the fade and the stream, since performance_end
    // starts it again from this value.
    g_commu_saved_music = g_current_music;
    sys_fade_out_music(10);
    sys_play_sound_stream(g_commu_performance_choice != 0 ? 10 : 8);
    set_state(1);
}
void performance_wait_stream() {
    if (!sys_sound_stream_done()) return;
    mini_commu_say(673);
    set_state(2);
}
void performance_end() {
    // The music, the party and the talker stay as they are until the closing message is gone.
    if (mini_commu_message_open()) return;
    sys_play_music(g_commu_saved_music, 8);
    g_field_flags &= static_cast<uint16_t>(~COMMU_PARTY_FROZEN);
    evt_finish_event_routine();
    mini_commu_restore_talker();
}

// The position in each table is the number passed to set_state. Gifts go from 0 to 1, or with a
// full bag from 0 through 2 to 1.
const EventRoutineFn k_gift_states[] = {mini_commu_give_gift, mini_commu_wait_and_finish, mini_commu_gift_bag_full};
const EventRoutineFn k_find_states[] = {mini_commu_collect_find, mini_commu_wait_and_finish};
const EventRoutineFn k_performance_states[] = {performance_start, performance_wait_stream, performance_end};

}  // namespace

int8_t mini_commu_talk_open_menu(FieldActor* actor, uint8_t*) { return start(actor, ROUTINE_MENU, false); }
int8_t mini_commu_talk_start_routine(FieldActor* actor, uint8_t*) { return start(actor, ROUTINE_GIFTS, true); }
int8_t mini_commu_talk_start_find(FieldActor* actor, uint8_t*) { return start(actor, ROUTINE_FINDS, true); }
int8_t mini_commu_talk_start_game(FieldActor* actor, uint8_t*) { return start(actor, ROUTINE_GAME, false); }
int8_t mini_commu_talk_start_game_2(FieldActor* actor, uint8_t*) {
    g_event_routine_param = 2;
    return start(actor, ROUTINE_GAME, false);
}
int8_t mini_commu_talk_start_game_3(FieldActor* actor, uint8_t*) {
    g_event_routine_param = 3;
    return start(actor, ROUTINE_GAME, false);
}
int8_t mini_commu_talk_start_music(FieldActor* actor, uint8_t*) { return start(actor, ROUTINE_MUSIC, true); }
int8_t mini_commu_talk_start_list(FieldActor* actor, uint8_t*) { return start(actor, ROUTINE_LIST, true); }
int8_t mini_commu_talk_start_performance(FieldActor* actor, uint8_t*) { return start(actor, ROUTINE_PERFORMANCE, true); }

// Sets how many entries the shop offers from the progress of the building the member works at:
// progress 4 gives 4 entries, and anything above SHOP_STOCK_ENTRIES gives that limit.
int8_t mini_commu_talk_set_shop_stock(FieldActor* actor, uint8_t*) {
    // Shop numbers and jobs come from the save: a number past the lists, or a member who is not
    // at a building, writes nothing; a count never reaches past the entries.
    const uint8_t shop = fld_service_shop_number(*actor);
    const uint8_t member = mini_commu_actor_member(*actor);
    if (shop >= SHOP_STOCK_LIST_COUNT || member >= COMMU_MEMBER_COUNT) return 0;
    const uint8_t job = g_commu_members[member].job;
    if (job < COMMU_JOB_FIRST_SLOT || job >= COMMU_JOB_FIRST_SLOT + COMMU_BUILDING_COUNT) return 0;
    const uint8_t progress = g_commu_buildings[job - COMMU_JOB_FIRST_SLOT].progress;
    menu_shop_stock_list(shop)->count = std::min<uint8_t>(progress, SHOP_STOCK_ENTRIES);
    return 0;
}

// The numbers are written into the name string slots first, so they are in place when the message
// opens.
int8_t mini_show_play_statistics(FieldActor*, uint8_t*) {
    print_number(0, g_play_time[0]);
    print_number(1, g_play_time[1]);
    print_number(2, g_battle_count);
    print_number(3, g_money_earned);
    mini_commu_say(85);
    return 0;
}

int8_t mini_show_find_statistics(FieldActor*, uint8_t*) {
    print_number(0, g_examine_finds);
    print_number(1, g_mode11_uses);
    print_number(2, g_fishing_sessions);
    mini_commu_say(86);
    return 0;
}

// The animation call takes only a facing and works on the current object, so the talker is made
// current first. Masking with 7 keeps the saved facing within the eight directions. Without a
// talked actor nothing happens.
void mini_commu_restore_talker() {
    FieldActor* a = g_commu_talk_object;
    if (!a) return;
    g_current_object = &a->head;
    g_current_field_actor = a;
    a->head.facing = a->script.saved_facing & 7;
    fld_choose_actor_animation(a->head.facing);
}

// Runs again on each call until the pending mode request has been taken back to 0.
void mini_commu_wait_and_finish() {
    if (g_mode_request != 0) return;
    evt_finish_event_routine();
    mini_commu_restore_talker();
}

// Gives only the highest gift reached, not the lower ones passed on the way. Taking it sets the
// mark to the present count, so the wait starts again from zero.
void mini_commu_give_gift() {
    CommuMember* m = talked_member();
    if (!m) return;
    // With 9 battles since the mark, the thresholds 1, 2, 4, 7 and 8 are reached and i becomes 5,
    // so the gift is entry 4, the one for 8 battles.
    const uint32_t d = g_battle_count - m->mark;
    size_t i = 0;
    while (i < std::size(k_gifts) && k_gifts[i].battles <= d) ++i;
    // Not even one battle since the mark: the member has nothing to give and the mark is left
    // alone.
    if (i == 0) {
        mini_commu_say(152);
        set_state(1);
        return;
    }
    const Gift& gift = k_gifts[i - 1];
    item_name_to_slot0(gift.category, gift.id);
    mini_commu_say(150);
    if (sys_add_item(gift.category, gift.id, 1)) {
        m->mark = g_battle_count;
        set_state(1);
    } else {
        set_state(2);  // the mark stays: the gift waits for the next talk
    }
}

void mini_commu_gift_bag_full() {
    // The message about the gift must be closed before the one about the full bag can follow it.
    if (mini_commu_message_open()) return;
    mini_commu_say(151);
    set_state(1);
}

void mini_commu_collect_find() {
    CommuMember* m = talked_member();
    if (!m) return;
    if (m->trip_item == TRIP_EMPTY) {
        sys_show_area_message(82);
        collected(*m);
    } else if (m->trip_item == TRIP_FIND) {
        const int slot = m->job - COMMU_JOB_FIRST_SLOT;
        // A member without a building slot draws with the weights of variant 0. The cap of 2 keeps
        // a larger saved variant inside the three rows.
        const uint8_t v = slot >= 0 && slot < COMMU_BUILDING_COUNT ? std::min<uint8_t>(g_commu_buildings[slot].variant, 2) : 0;
        const uint8_t* w = k_find_weights[v];
        // Rolls of 100 to 127 all become 100, so the top value comes up 28 times in 128.
        int r = std::min(plat_rand() & 127, 100);
        r = r < w[0] ? 0 : r - w[0];
        int tier = 1;
        // With variant 2 (25, 30, 30), rolls 0 to 55 end in tier 1, 56 to 85 in tier 2 and 86 to
        // 100 in tier 3. A roll of 90 becomes 65, then 35, which is above 30.
        if (r > w[1]) {
            r -= w[1];
            tier = r <= w[2] ? 2 : 3;
        }
        // Tier 2 reads entries 16 to 31, and the second draw picks one of them evenly.
        const Find& find = k_finds[(tier - 1) * 16 + (plat_rand() & 15)];
        // With no room, trip_item and mark stay unchanged, and a new find is drawn at the next
        // talk.
        if (!sys_add_item(find.category, find.id, 1)) {
            sys_show_area_message(80);  // the find waits for the next talk
        } else {
            item_name_to_slot0(find.category, find.id);
            sys_show_area_message(79);
            collected(*m);
        }
    }
    set_state(1);
    g_mode_request = REQUEST_MESSAGE;
}

void mini_commu_reward_by_battles_routine() { dispatch(k_gift_states, static_cast<uint8_t>(g_event_routine_state)); }
void mini_commu_random_reward_routine() { dispatch(k_find_states, static_cast<uint8_t>(g_event_routine_state)); }
void mini_commu_performance_routine() { dispatch(k_performance_states, static_cast<uint8_t>(g_event_routine_state)); }
