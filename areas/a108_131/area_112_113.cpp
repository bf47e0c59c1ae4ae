// Areas 112 and 113. Area 112: the pillar hub's destination choice and warp (its pillar and step
// trigger are in areas/fixtures/light_pillars.cpp) and four floor switches that set a pattern of
// four flags. Area 113: the teacher, the record entry and the angler who rewards the fishing rank
// (routine 62).
#include "areas/a108_131/area_112_113.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "extras/extras.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "menus/menus.h"

namespace {

// Area 112.
constexpr uint8_t k_flag_pillar = 51;
// This flag and the next hold the pillar's chosen destination as a two-bit number: this one counts
// 2, k_flag_select_b counts 1. area_112_choose_destination writes both and area_112_pillar_warp
// reads them back.
constexpr uint8_t k_flag_select_a = 52;
constexpr uint8_t k_flag_select_b = 53;
constexpr uint8_t k_flag_pattern = 60;  // 60..63
constexpr uint8_t k_module_13 = 13;
constexpr uint8_t k_module_flag_pillar = 16;
constexpr uint16_t k_no_pillar_message = 2;
constexpr uint8_t k_pillar_entry = 0x81;
constexpr uint16_t k_switch_sound = 512;

struct Destination {
    uint16_t area;
    int32_t x;
    int32_t z;
    uint8_t entry;
};
// Indexed by the number in the two select flags, which equals the message choice, so the rows must
// stay in the order of the choices. Two flags reach rows 0 to 3 and no further.
const Destination k_112_destinations[] = {
    {145, 0xa8000, 0x630000, 0x84},
    {143, 0x388000, 0x650000, k_pillar_entry},
    {146, 0x458000, 0x2b0000, k_pillar_entry},
    {100, 0x468000, 0x340000, k_pillar_entry},
};

// The low four bits of mask clear flags 60 to 63 and the high four set them. flag records that the
// switch is down.
struct PatternSwitch {
    uint8_t x;
    uint8_t z;
    uint8_t mask;
    uint8_t flag;
};
// No mask here clears and sets the same flag. Pressed in this order from four clear flags, the
// first sets 60, the second clears 60 and sets 61, the third clears 61 and sets 60 and 62, the
// fourth clears 60 and sets 61 and 63, which leaves 61, 62 and 63 set.
const PatternSwitch k_112_switches[] = {{21, 21, 16, 56}, {24, 24, 37, 57}, {24, 18, 82, 58}, {27, 21, 161, 59}};
const AreaTileZone k_112_zones[] = {{19, 11, 10, 1}, {21, 31, 10, 1}, {33, 17, 1, 10}, {12, 18, 1, 6}};
constexpr uint8_t k_zone_message = 21;  // what the rest routine says at its state 10

// Area 113.
constexpr uint8_t k_teacher = 6;
constexpr uint8_t k_record_entry = 13;
constexpr uint8_t k_routine_62 = 62;
constexpr uint8_t k_rank_of_the_lesson = 6;
constexpr uint8_t k_flag_three_45 = 150;
constexpr uint8_t k_flag_one_51 = 151;
constexpr uint8_t k_key_item = 15;
constexpr int k_accessories = 3;
constexpr int k_key_items = 4;
constexpr uint16_t k_no_room_message = 3;  // system message: no room for the item

bool flag(uint8_t n) { return sys_test_flag(g_global_flags, n); }
void put_flag(uint8_t n, bool on) {
    if (on) sys_set_flag(g_global_flags, n);
    else sys_clear_flag(g_global_flags, n);
}

bool in_party(uint8_t id) {
    for (uint8_t m : g_party_members)
        if (m == id) return true;
    return false;
}

// The request is raised along with the text because routine 62 waits for g_mode_request to leave
// REQUEST_MESSAGE before it goes on.
void show(uint16_t n) {
    sys_show_area_message(n);
    g_mode_request = REQUEST_MESSAGE;
}

// The rewards of one talk: each given only when it fits, its flag set only then.
struct Gifts {
    // Once true it stays true for this talk, so later gifts can be held back and gave() can pick
    // the refusal.
    bool failed = false;
    void key() {
        if (!area_add_reward_item(k_key_items, k_key_item, 1)) failed = true;
    }
    void one_51() {
        if (area_add_reward_item(k_accessories, 51, 1)) sys_set_flag(g_global_flags, k_flag_one_51);
        else failed = true;
    }
    void three_45() {
        if (area_add_reward_item(k_accessories, 45, 3)) sys_set_flag(g_global_flags, k_flag_three_45);
        else failed = true;
    }
};

// The gift's message and state, or the refusal when something did not fit.
int8_t gave(const Gifts& g, uint16_t message, int8_t next) {
    // A refusal overrides the caller's message and next state: state 1 only waits for the message
    // to close and then ends the routine. Gifts that did fit keep their flags.
    if (g.failed) {
        sys_show_system_message(k_no_room_message);
        g_mode_request = REQUEST_MESSAGE;
        return 1;
    }
    show(message);
    return next;
}

void end_routine() {
    fld_unlock_player();
    g_event_routine = 0;
    g_event_routine_state = 0;
}

}  // namespace

// ---- area 112 ----

void area_112_pillar_warp() {
    // Flag 53 is bit 0 and flag 52 is bit 1. With 52 set and 53 clear the selector is 2, which
    // leads to area 146.
    const int selector = (flag(k_flag_select_b) ? 1 : 0) | (flag(k_flag_select_a) ? 2 : 0);
    const Destination& d = k_112_destinations[selector];
    sys_request_area_change(d.area, d.x, d.z, d.entry);
}

void area_112_callout_02() {
    // The order is a priority: the first of these found in the party speaks, with message 14 plus
    // its index. A party with 4 and 2 but neither 5 nor 8 gets message 16.
    const uint8_t ids[] = {5, 8, 4, 2};
    for (int i = 0; i < 4; i++)
        if (in_party(ids[i])) {
            show(static_cast<uint16_t>(14 + i));
            return;
        }
}

void area_112_choose_destination() {
    // Choices 0 to 3 show messages 3 to 6; the default case below replaces the number for any
    // other value.
    g_message_id = static_cast<uint16_t>(g_message_choice + 3);
    sys_set_flag(g_global_flags, k_flag_pillar);
    switch (g_message_choice) {
    case 0: put_flag(k_flag_select_a, false), put_flag(k_flag_select_b, false); break;
    case 1: put_flag(k_flag_select_a, false), put_flag(k_flag_select_b, true); break;
    case 2: put_flag(k_flag_select_a, true), put_flag(k_flag_select_b, false); break;
    case 3: put_flag(k_flag_select_a, true), put_flag(k_flag_select_b, true); break;
    default: g_message_id = MESSAGE_NONE; break;
    }
    // This check comes last so that it overrides both the message and the pillar flag set above.
    // The select flags keep what the choice wrote.
    if (!sys_test_flag(g_module_flag_blocks[k_module_13], k_module_flag_pillar)) {
        g_message_id = k_no_pillar_message;
        sys_clear_flag(g_global_flags, k_flag_pillar);
    }
}

void area_112_choice_01() { g_message_id = g_message_choice == 0 ? 19 : 20; }

void area_112_choice_02() {
    g_message_id = MESSAGE_NONE;
    if (g_message_choice != 0) return;
    // The first answer undoes the whole puzzle: the pattern flags 60 to 63 and the pressed marks
    // 56 to 59, without which the switches would refuse another press.
    for (uint8_t f = 60; f <= 63; f++) sys_clear_flag(g_global_flags, f);
    for (uint8_t f = 56; f <= 59; f++) sys_clear_flag(g_global_flags, f);
    sys_play_sound_effect(k_switch_sound);
}

// A result of 0 or more counts as found, so index 0 is a hit too. One end point inside one zone is
// enough.
bool area_112_party_in_zones() {
    return area_find_party_end_point([](const PartyActor&, int32_t x, int32_t z) {
               for (const AreaTileZone& zone : k_112_zones)
                   if (area_tile_in_zone(x, z, zone)) return true;
               return false;
           }) >= 0;
}

int8_t area_112_action_hook(int32_t tile_x, int32_t tile_z) {
    if (area_leader_facing() == 3) return 0;
    const PatternSwitch* s = nullptr;
    for (const PatternSwitch& r : k_112_switches)
        if (r.x == tile_x && r.z == tile_z) {
            s = &r;
            break;
        }
    // A switch whose own flag is set stays dead until area_112_choice_02 clears it.
    if (!s || flag(FLAG_SWITCH_COOLDOWN) || flag(s->flag)) return 0;
    // Tested before a flag is changed, so a refused press leaves the pattern and the switch as
    // they were and can be tried again.
    if (area_112_party_in_zones()) {
        fld_lock_player();
        area_start_routine(EVENT_ROUTINE_REST, 10, k_zone_message);
        return 0;
    }
    // Bit i below 4 clears flag 60 + i, bit i from 4 up sets flag 56 + i. Mask 37 has bits 0, 2
    // and 5, so it clears 60 and 62 and sets 61.
    for (int i = 0; i < 8; i++) {
        if (!(s->mask & (1 << i))) continue;
        if (i < 4) sys_clear_flag(g_global_flags, static_cast<uint8_t>(k_flag_pattern + i));
        else sys_set_flag(g_global_flags, static_cast<uint8_t>(k_flag_pattern + i - 4));
    }
    sys_set_flag(g_global_flags, s->flag);
    sys_play_sound_effect(k_switch_sound);
    fx_start_switch_cooldown(15);
    return 1;
}

// ---- area 113 ----

void area_113_choice_00() {
    // g_apprentice_state is written only on the two refusals. An accepted lesson needs grade 6 or
    // more and leaves it alone.
    if (g_message_choice != 0) {
        g_message_id = 4;
        g_apprentice_state = APPRENTICE_STATE_DECLINED;
    } else if (g_fishing_grade < k_rank_of_the_lesson) {
        g_message_id = 3;
        g_apprentice_state = APPRENTICE_STATE_DECLINED;
    } else {
        g_message_id = 2;
    }
}
void area_113_choice_03() { area_choice_teacher(MESSAGE_NONE, 4); }

int8_t area_113_object_handler_27(FieldActor*, uint8_t*) {
    fld_lock_player();
    g_event_routine = EVENT_ROUTINE_APPRENTICE;
    g_event_routine_param = k_teacher;
    return 0;
}
int8_t area_113_object_handler_39(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_GENE_PICKUP, 0, k_record_entry);
    return 0;
}
int8_t area_113_object_handler_63(FieldActor* actor, uint8_t*) {
    fld_lock_player();
    g_event_routine = k_routine_62;
    // Routine 62 hands out the reward in state 0, so it must start there.
    g_event_routine_state = 0;
    if (actor) actor->script.talk_id = 5;
    return 0;
}

int8_t area_113_give_reward() {
    Gifts g;
    // Both flags are read before the gifts change them, so the message chosen below reflects what
    // the player had when the talk began.
    const bool has_45 = flag(k_flag_three_45), has_51 = flag(k_flag_one_51);
    switch (g_fishing_grade) {
    case 10:
        if (has_45) break;
        g.three_45();
        return gave(g, 2, 5);
    case 11:
        if (has_51) break;
        // Flag 151 marks this rank's reward as given: its item comes after the three of 45.
        if (!has_45) g.three_45();
        if (!g.failed) g.one_51();
        // With neither item given before, both are tried and message 3 follows. If only the three
        // of 45 fit, flag 150 stays set, and the next talk gives just the 51 with message 6.
        return gave(g, has_45 ? 6 : 3, 5);
    case 12: {
        if (sys_has_key_item(k_key_item)) break;
        // The key marks this rank's reward as given: it comes last, and only when the rest fitted,
        // so that a talk after making room gives what is missing.
        if (!has_51 && !has_45) g.three_45();
        if (!has_51 && !g.failed) g.one_51();
        if (!g.failed) g.key();
        // The message depends on what was already given: 8 after 51, 7 after 45 alone, 4 after
        // neither. State 10 plays the sound stream for this rank.
        return gave(g, has_51 ? 8 : has_45 ? 7 : 4, 10);
    }
    default: show(1); return 1;
    }
    // Reached by the breaks above, when this rank's reward was given earlier.
    show(5);
    return 1;
}

// State 0 gives the reward and takes its next state from the result. State 1 ends quietly, 5 ends
// with a sound, and 10 leads to 11 around a sound stream. Each waits for the message to close
// first.
void area_113_event_routine_62() {
    switch (g_event_routine_state) {
    case 0: g_event_routine_state = area_113_give_reward(); return;
    case 1:
        if (g_mode_request != REQUEST_MESSAGE) end_routine();
        return;
    case 5:
        if (g_mode_request == REQUEST_MESSAGE) return;
        sys_play_sound_effect(262);
        end_routine();
        return;
    case 10:
        if (g_mode_request == REQUEST_MESSAGE) return;
        sys_pause_music();
        sys_play_sound_stream(2);
        g_event_routine_state = 11;
        return;
    case 11:
        // Both the stream and any open message must be over before the music paused in state 10
        // resumes and the player is freed.
        if (!sys_sound_stream_done() || g_mode_request == REQUEST_MESSAGE) return;
        sys_resume_music();
        end_routine();
        if (g_talked_actor) g_talked_actor->script.talk_id = 9;
        return;
    default: return;
    }
}

namespace {

// The position in each list is the choice or callout number, so a new entry belongs at the end.
const AreaRoutine k_112_choices[] = {area_112_choose_destination, area_112_choice_01, area_112_choice_02};
const AreaRoutine k_112_callouts[] = {area_112_pillar_warp, area_stop_object_palette_effects, area_112_callout_02};
const AreaRoutine k_113_choices[] = {area_113_choice_00, area_choice_apprentice_option_3,
                                     area_choice_apprentice_option_5, area_113_choice_03, area_113_choice_03};

}  // namespace

// The values are positional and must follow the field order of AreaCodeTables; nullptr holds the
// place of a hook that area 112 does not use.
const AreaCodeTables g_area_112_code = {k_112_choices,         area_count(k_112_choices), k_112_callouts,
                                        area_count(k_112_callouts), nullptr,           area_112_step_trigger,
                                        nullptr,               area_112_action_hook};
const AreaCodeTables g_area_113_code = {.choice_handlers = k_113_choices,
                                        .choice_handler_count = area_count(k_113_choices)};
