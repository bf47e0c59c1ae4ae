// Leader modes 7 (examining an examine point: messages, examine scripts, treasure) and 11
// (opening a chest), and the money message both give.
#include <cstdio>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"  // g_area_number
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "events/event_core.h"
#include "field/actors/field_actor.h"
#include "field/map/area_record.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/objects/placement.h"
#include "field/party/free_walk.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

namespace {

constexpr uint16_t SOUND_FOUND = 262;
constexpr uint8_t NO_FLAG = 255;
constexpr uint8_t CATEGORY_MONEY = 255;
// A find stores its money as one byte counted in this unit: a byte of 5 gives 200, and the
// largest, 255, gives 10200.
constexpr uint32_t MONEY_UNIT = 40;
constexpr uint16_t MESSAGE_POINT = 0x8000;
constexpr uint8_t CHEST_REMOVED_WHEN_OPENED = 0x01;

// System messages.
constexpr uint16_t MESSAGE_TREASURE = 0;
constexpr uint16_t MESSAGE_ALREADY_TAKEN = 1;
constexpr uint16_t MESSAGE_ITEM_FOUND = 2;
constexpr uint16_t MESSAGE_NO_ROOM = 3;
constexpr uint16_t MESSAGE_MONEY_FOUND = 5;

enum : uint8_t {
    MESSAGE_KIND_SYSTEM = 0,
    MESSAGE_KIND_AREA = 1,
    MESSAGE_KIND_SCRIPT = 2,
};

PartyActor& leader() { return *g_party_member_current; }
ObjectHead& head() { return *g_current_object; }
uint8_t facing() { return head().facing & 7; }
bool world_map() { return (g_area_flags & AREA_FLAG_WORLD_MAP) != 0; }

// Flag number 255 reads as not set, and set_flag ignores it, so a find without a flag can be taken
// again.
bool flag_set(const uint8_t* flags, uint8_t n) { return n != NO_FLAG && sys_test_flag(flags, n); }
void set_flag(uint8_t* flags, uint8_t n) {
    if (n != NO_FLAG) sys_set_flag(flags, n);
}

// An item is named in name slot 0 (every item record leads with its name) and added; false
// when it does not fit.
bool give_item(uint8_t category, uint8_t id) {
    // The name goes in before the add is tried, so slot 0 holds it whether the found or the
    // no-room message follows.
    sys_set_name_string(0, 16, sys_item_record(category, id));
    return sys_add_item(category, id, 1);
}

// Low byte first: the bytes 0x05, 0x80 make 0x8005, which is message 5 with the message bit set.
uint16_t point_word(const ExaminePoint& p) { return static_cast<uint16_t>(p.value[0] | p.value[1] << 8); }
// Money is excluded by kind because its amount sits in the high byte: 200 units would set the
// message bit. An item's id sits there too, so it has to stay below 128 for the point to count as
// treasure.
bool message_point(const ExaminePoint& p) { return (point_word(p) & MESSAGE_POINT) && p.kind != CATEGORY_MONEY; }

// Examine script n runs as placement records on a scratch actor; what it leaves in the talk
// bytes decides the message and the talk handler that follows it.
FieldActor s_examine_actor;

// Both globals point at the scratch actor for the run and go back before returning. The talk bytes
// start as NONE, so a script that leaves them alone brings up no message and no talk handler.
void run_examine_script(uint16_t n) {
    ObjectHead* const saved_object = g_current_object;
    FieldActor* const saved_actor = g_current_field_actor;
    s_examine_actor = FieldActor{};
    s_examine_actor.script.talk_handler = TALK_HANDLER_NONE;
    s_examine_actor.script.talk_id = TALK_ID_NONE;
    g_current_object = &s_examine_actor.head;
    g_current_field_actor = &s_examine_actor;
    // An area number past the table, or an empty entry, skips the run and leaves the NONE values
    // standing.
    const AreaRecord* area = g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr;
    if (area) fld_run_placement_records(fld_area_script(area->examine_scripts, area->examine_script_count, n));
    g_current_object = saved_object;
    g_current_field_actor = saved_actor;
}

// Picks the message and the state that waits for it: 1 for treasure, 3 for an examine script, 2
// otherwise. The message request is raised in every case, even without a point, and the next state
// holds until it has gone.
void examine_begin() {
    const ExaminePoint* point = g_examine_point;
    if (world_map()) fld_set_leader_pose(facing());
    else fld_set_animation_if_new(static_cast<uint8_t>(facing() / 2 + 16));
    head().state = 2;
    if (point && message_point(*point)) {
        const uint16_t n = point_word(*point) & 0xFFF;
        switch (point->kind) {
        case MESSAGE_KIND_SYSTEM: sys_show_system_message(n); break;
        case MESSAGE_KIND_AREA: sys_show_area_message(n); break;
        case MESSAGE_KIND_SCRIPT: {
            run_examine_script(n);
            const uint16_t talk_id = s_examine_actor.script.talk_id;
            if (talk_id != TALK_ID_NONE) sys_show_area_message(talk_id & 0xFFF);
            leader().state.script.talk_handler = s_examine_actor.script.talk_handler;
            // The handler later gets the point's own word as its talk id; the id the script left
            // serves just to choose the message.
            leader().state.script.talk_id = point_word(*point);
            head().state = 3;
            break;
        }
        default: break;
        }
    } else if (point) {
        sys_show_system_message(MESSAGE_TREASURE);
        head().state = 1;
    }
    g_mode_request = REQUEST_MESSAGE;
}

// A treasure point whose flag is set shows only that it was taken, as a chest does.
void examine_treasure() {
    if (g_mode_request != REQUEST_NONE) return;
    const ExaminePoint* point = g_examine_point;
    if (!point) {
        head().state = 2;
        return;
    }
    // The two bytes that form the word of a message point are read here as the flag, then the item
    // id or money units.
    const uint8_t flag = point->value[0], id = point->value[1], category = point->kind;
    if (flag_set(g_treasure_flags, flag)) {
        sys_show_system_message(MESSAGE_ALREADY_TAKEN);
    } else if (category == CATEGORY_MONEY) {
        g_examine_finds += 1;
        set_flag(g_treasure_flags, flag);
        sys_play_sound_effect(SOUND_FOUND);
        fld_give_money_message(id * MONEY_UNIT);
    } else if (give_item(category, id)) {
        set_flag(g_treasure_flags, flag);
        // A point without a flag can give its item repeatedly, so it stays out of the count.
        if (flag != NO_FLAG) g_examine_finds += 1;
        sys_play_sound_effect(SOUND_FOUND);
        sys_show_system_message(MESSAGE_ITEM_FOUND);
    } else {
        // The flag stays clear, so the item can still be taken on a later try.
        sys_show_system_message(MESSAGE_NO_ROOM);
    }
    head().state = 2;
    g_mode_request = REQUEST_MESSAGE;
}

void examine_end() {
    if (g_mode_request != REQUEST_NONE) return;
    fld_set_animation_if_new(facing());
    head().mode = 1;
    head().state = 0;
}

// The examine script's talk handler runs once its message has closed.
void examine_script_talk() {
    // Waits out the message request alone; examine_end then holds the leader until no request of
    // any kind is left.
    if (g_mode_request == REQUEST_MESSAGE) return;
    const uint8_t handler = leader().state.script.talk_handler;
    if (handler != TALK_HANDLER_NONE) {
        // head() and leader() read these globals, so they are put back before the state change
        // below, which has to reach the leader.
        ObjectHead* const saved_object = g_current_object;
        PartyActor* const saved_member = g_party_member_current;
        // A fresh scratch actor carries just the handler and the id, so nothing else the examine
        // script wrote reaches the handler.
        s_examine_actor = FieldActor{};
        s_examine_actor.script.talk_handler = handler;
        s_examine_actor.script.talk_id = leader().state.script.talk_id;
        evt_talk_to_object(&s_examine_actor);
        g_current_object = saved_object;
        g_party_member_current = saved_member;
    }
    head().state = 2;
}

using ExamineStateFn = void (*)();
const ExamineStateFn k_examine_states[] = {
    examine_begin,        // 0
    examine_treasure,     // 1
    examine_end,          // 2
    examine_script_talk,  // 3
};

// ---- Chests ----

FieldActor* chest_actor() {
    // One index covers both arrays: FIELD_ACTOR_COUNT + 2 is g_extra_actors[2]. Past both there is
    // no chest, and the callers have to cope with null.
    const uint8_t i = leader().chest;
    if (i < FIELD_ACTOR_COUNT) return &g_field_actors[i];
    if (i < FIELD_ACTOR_COUNT + EXTRA_ACTOR_COUNT) return &g_extra_actors[i - FIELD_ACTOR_COUNT];
    return nullptr;
}

void chest_animation(FieldActor& chest, uint8_t id) {
    ObjectHead* const saved = g_current_object;
    g_current_object = &chest.head;
    fld_set_animation(id);
    g_current_object = saved;
}

void chest_leave() {
    if (g_area_flags & AREA_FLAG_HIDDEN_LEADER) {
        head().mode = 12;
    } else {
        fld_set_animation_if_new(facing());
        head().mode = 1;
    }
    head().state = 0;
}

void chest_open() {
    FieldActor* chest = chest_actor();
    if (!chest) {
        chest_leave();
        return;
    }
    // A chest keeps its contents in ordinary head fields: the flag in slot, the category and id in
    // the two bytes of carrier. A carrier of 0x0305 is category 3, id 5; 0xFF05 is 5 * 40 = 200
    // money.
    const uint8_t flag = chest->head.slot;
    const uint8_t category = static_cast<uint8_t>(chest->head.carrier >> 8), id = static_cast<uint8_t>(chest->head.carrier);
    if (flag_set(g_chest_flags, flag)) {
        sys_show_system_message(MESSAGE_ALREADY_TAKEN);
    } else {
        if (category == CATEGORY_MONEY) {
            fld_give_money_message(id * MONEY_UNIT);
            set_flag(g_chest_flags, flag);
            g_mode11_uses += 1;
        } else if (give_item(category, id)) {
            set_flag(g_chest_flags, flag);
            sys_play_sound_effect(SOUND_FOUND);
            sys_show_system_message(MESSAGE_ITEM_FOUND);
            g_mode11_uses += 1;
        } else {
            sys_show_system_message(MESSAGE_NO_ROOM);
        }
        // Played even when there was no room, in which case chest_close returns to animation 0. A
        // chest that is removed when opened skips both.
        if (!(chest->head.parameter & CHEST_REMOVED_WHEN_OPENED)) chest_animation(*chest, 1);
    }
    g_mode_request = REQUEST_MESSAGE;
    head().state = 1;
}

// An emptied chest that stays blocks its cell; one that did not give its item closes again.
void chest_close() {
    if (g_mode_request != REQUEST_NONE) return;
    FieldActor* chest = chest_actor();
    if (chest) {
        const bool removed = chest->head.parameter & CHEST_REMOVED_WHEN_OPENED;
        // The outcome is not stored, so the last message shown tells it. Any message other than no
        // room, already taken included, leads to removal or to the blocked cell.
        if (g_message_id == MESSAGE_NO_ROOM) {
            if (!removed) chest_animation(*chest, 0);
        } else if (removed) {
            chest->head.flags = 0;
        } else {
            fld_block_opened_chest_cell(chest->head.x, chest->head.z);
        }
    }
    chest_leave();
}

using ChestStateFn = void (*)();
const ChestStateFn k_chest_states[] = {
    chest_open,   // 0
    chest_close,  // 1
};

}  // namespace

// Takes the full amount, so callers multiply by MONEY_UNIT first. The digits go into name slot 0
// before the message is shown, replacing whatever name was there.
void fld_give_money_message(uint32_t amount) {
    sys_play_sound_effect(SOUND_FOUND);
    std::snprintf(reinterpret_cast<char*>(g_name_strings[0]), NAME_STRING_SIZE, "%d", static_cast<int>(amount));
    sys_show_system_message(MESSAGE_MONEY_FOUND);
    g_mode_request = REQUEST_MESSAGE;
    sys_add_money(amount, false);
}

void fld_leader_examine() {
    dispatch(k_examine_states, head().state);
    fld_advance_animation();
}

void fld_leader_open_chest() {
    dispatch(k_chest_states, head().state);
    fld_advance_animation();
}
