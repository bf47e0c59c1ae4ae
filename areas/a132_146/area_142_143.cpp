// Areas 142 and 143. Area 142: an object that hides while a battle is requested. Area 143: the
// end of the pillar route from area 112 (its pillar and step trigger: areas/fixtures/
// light_pillars.cpp), a teacher who wants every record entry, and the darkened map colours that
// story module 13 asks for.
#include "areas/a132_146/area_142_143.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "events/global_events.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/menus.h"

namespace {

// ---- area 142 ----

void hide_wait() {
    ObjectHead& o = *g_current_object;
    // Scratch byte 0 at 1 ends the wait: this is the one way out of the pair that does not call
    // area_callout_repeat.
    if (g_script_scratch[0] == 1) return;
    if (g_mode_request == REQUEST_BATTLE) {
        // Hiding and moving to sub_sub_state 1 go together, since only hide_until_battle_done
        // takes the flag off again.
        o.flags |= OBJ_HIDDEN;
        o.sub_sub_state = 1;
    }
    area_callout_repeat();
}
void hide_until_battle_done() {
    ObjectHead& o = *g_current_object;
    // The object stays hidden for as long as the battle request stands. After that it shows again,
    // in the animation of its current facing, and sub_sub_state 0 puts it back to waiting, so a
    // later battle hides it again.
    if (g_mode_request != REQUEST_BATTLE) {
        o.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
        fld_set_animation(o.facing);
        o.sub_sub_state = 0;
    }
    area_callout_repeat();
}
// Indexed by the sub_sub_state values 0 and 1 that the two routines write, so the order here must
// match them.
const AreaRoutine k_hiding[] = {hide_wait, hide_until_battle_done};

// ---- area 143 ----

constexpr uint32_t k_all_record_entries = 0x3FFFF;
constexpr uint8_t k_teacher_143 = 15;
// The message id by which area_143_choice_06 tells its two questions apart.
constexpr uint16_t k_walk_question = 68;
constexpr int k_first_map_row = 3;
constexpr int k_last_map_row = 13;

}  // namespace

// ---- area 142 ----

void area_142_callout_00() {
    // The null check here covers both routines, which dereference g_current_object unchecked.
    if (g_current_object) area_dispatch_local(k_hiding, 4);
}

// ---- area 143 ----

void area_143_choice_00() {
    // An exact comparison: all eighteen low bits must be set and no higher one.
    if (g_message_choice == 0 && g_owned_genes == k_all_record_entries) {
        g_message_id = 82;
        return;
    }
    // Reached by a refusal (84) and by a yes with entries still lacking (83); both count as
    // declined.
    g_message_id = g_message_choice != 0 ? 84 : 83;
    g_apprentice_state = APPRENTICE_STATE_DECLINED;
}
void area_143_choice_03() { area_choice_teacher(MESSAGE_NONE, 84); }
void area_143_choice_05() { g_message_id = g_message_choice == 0 ? 73 : 74; }
void area_143_choice_06() {
    if (g_message_choice != 0) {
        g_message_id = 76;
        return;
    }
    fld_lock_player();
    g_scene_step = 8;
    // The window still holds the message being answered.
    if (g_message_id == k_walk_question) {
        g_scene_substep = 8;
        g_message_id = 75;
        // Only the walk question moves the script of the actor talked to; the other question
        // leaves it where it stands.
        if (g_talked_actor) g_talked_actor->script.program_counter++;
        return;
    }
    g_scene_substep = 10;
    g_message_id = MESSAGE_NONE;
}

void area_143_callout_02() { area_speaker_pick({8, 2, 4, 5}, {60, 61, 62, 63}); }
void area_143_callout_03() {
    if (g_party_member_current && g_party_member_current->character.character_id == 7) area_callout_advance(3);
}

int8_t area_143_object_handler_50(FieldActor*, uint8_t*) {
    fld_lock_player();
    g_event_routine = EVENT_ROUTINE_APPRENTICE;
    g_event_routine_param = k_teacher_143;
    // The state is set to 5 the first time only. While g_area_effect_state is nonzero a further
    // call leaves the routine's state alone.
    if (g_area_effect_state == 0) {
        g_area_effect_state = 1;
        g_event_routine_state = 5;
    }
    return 0;
}

// Shifts each 5-bit channel right by n and keeps bit 15. With n = 1, 0x7FFF has channels of 31
// that become 15, giving 0x3DEF; from n = 5 to 31 the colours are black. It reads the backup rows,
// so repeated calls do not darken further and n = 0 restores the colours.
void area_143_darken_palettes(uint8_t n) {
    // The mask keeps the shift below the width of the 32-bit channels, where shifting would be
    // undefined.
    const int shift = n & 31;
    for (int row = k_first_map_row; row <= k_last_map_row; row++)
        for (int i = 0; i < CLUT_WIDTH; i++) {
            const uint32_t c = g_clut_backup[row][i];
            const uint32_t r = (c & 31) >> shift, g = ((c >> 5) & 31) >> shift, b = ((c >> 10) & 31) >> shift;
            g_clut_image[row][i] = static_cast<uint16_t>((c & 0x8000) | b << 10 | g << 5 | r);
        }
    g_clut_dirty = 1;
}

namespace {

const AreaRoutine k_142_callouts[] = {area_142_callout_00};
const AreaRoutine k_143_choices[] = {
    area_143_choice_00,  area_choice_apprentice_option_3, area_choice_apprentice_option_5,
    area_143_choice_03,  area_143_choice_03,              area_143_choice_05,
    area_143_choice_06,  area_choice_offer_rest,          area_choice_offer_services,
};
const AreaRoutine k_143_callouts[] = {area_callout_go_area_112, area_stop_object_palette_effects, area_143_callout_02,
                                      area_143_callout_03};

}  // namespace

const AreaCodeTables g_area_142_code = {.routines = k_142_callouts, .routine_count = area_count(k_142_callouts)};
const AreaCodeTables g_area_143_code = {.choice_handlers = k_143_choices,
                                        .choice_handler_count = area_count(k_143_choices),
                                        .routines = k_143_callouts,
                                        .routine_count = area_count(k_143_callouts),
                                        .step_trigger = area_143_step_trigger};
