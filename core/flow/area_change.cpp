// Area changes: the request, the exit search and the loader game mode 1 runs.
#include "core/flow/area_change.h"

#include <cstdio>

#include "core/data/flags.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/flow/boot.h"
#include "core/party/characters.h"
#include "core/data/data_files.h"
#include "events/event_core.h"
#include "field/map/area_record.h"
#include "field/map/area_tables.h"
#include "field/map/cell_objects.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/party/party_placement.h"
#include "field/actors/view.h"

// Moves the party between areas in two halves. First the destination goes into g_next_area and its
// companion words, from a direct request or from a search of the current area's exits, and the
// transition style and music are chosen from those words. Later sys_load_area plays the chosen
// music, loads the area, places the party and starts its entrance. The halves share only globals,
// so the destination must be stored before the choice is made, and the exit bits in g_field_flags
// must survive until the entrance has read them.
constexpr uint16_t PLAYER_KEEP_MUSIC = 0x0080;
constexpr uint16_t PLAYER_NO_ENTRANCE = 0x0800;
constexpr uint16_t FIELD_MASK_MEMBER_1 = 0x0002;
constexpr uint16_t FIELD_MASK_MEMBER_2 = 0x0004;
constexpr uint16_t FIELD_DROP_RUNNING = 0x0008;
constexpr uint16_t FIELD_NO_REGROUP = 0x0010;
constexpr uint16_t FIELD_WALL_EXIT = 0x0080;
constexpr uint16_t FIELD_EDGE_EXIT = 0x0100;
constexpr uint16_t FIELD_PIT_EXIT = 0x0200;
constexpr uint16_t FIELD_EXIT_SETTLED = 0x1000;
constexpr uint16_t FIELD_NO_ENTRANCE = 0x8000;
constexpr uint8_t GLOBAL_FLAG_AREA_EVENT = 28;
constexpr uint8_t LAST_STORY_MODULE = STORY_MODULE_COUNT - 1;
constexpr uint32_t AREA_MUSIC_FADE_IN = 8;

// Null for a number past the table, so callers test the result before using it.
static const AreaRecord* area_record(uint16_t area) {
    return area < AREA_COUNT ? g_area_records[area] : nullptr;
}

void sys_area_transition_style() {
    // Reset first, so a swirl chosen for an earlier change does not carry over to this one.
    g_area_transition = AREA_TRANSITION_PLAIN;
    for (uint16_t a : g_swirl_entry_areas)
        if (a == g_next_area) g_area_transition = AREA_TRANSITION_SWIRL;
}

// A module number out of range counts as a flag that is not set, so the caller moves on to its
// next entry.
static bool module_flag_set(uint8_t module, uint8_t flag) {
    // The flag number may reach past the block into the following ones, as the arrays lie.
    return module < STORY_MODULE_COUNT && sys_test_flag(g_module_flag_blocks[module], flag);
}

void sys_area_entry_music(int32_t cell_x, int32_t cell_z, uint16_t area) {
    if (g_player_flags & PLAYER_KEEP_MUSIC) {
        g_area_music = g_current_music;
        return;
    }
    const EncounterRegion& r = fld_find_encounter_region(area, cell_x, cell_z);
    // The variant byte decides what r.music means: with 0 it is the music number itself, otherwise
    // it is a row index into g_zone_music_variants.
    if (r.music_variant == 0) {
        g_area_music = r.music;
        return;
    }
    if (r.music >= g_zone_music_variant_count) {
        g_area_music = MUSIC_NONE;
        return;
    }
    const ZoneMusicRow& row = g_zone_music_variants[r.music];
    // The first entry whose flag is set wins, so the order within a row is its priority. With
    // count 2 and only the second flag set, i stops at 1; with neither set it stops at 2, the
    // default.
    uint8_t i = 0;
    while (i < row.count && !module_flag_set(row.entries[i].module, row.entries[i].flag)) ++i;
    g_area_music = row.entries[i].music;  // i == count: the default entry
}

uint8_t sys_area_zone_at(int32_t cell_x, int32_t cell_z) {
    return fld_find_encounter_region(g_area_number, cell_x, cell_z).zone;
}

// Reads the g_next_area words, so both callers store them first. The coordinates are 16.16 and the
// music search wants whole cells: 0x00058000 becomes cell 5.
static void choose_transition_and_music() {
    sys_area_transition_style();
    sys_area_entry_music(g_next_area_x >> 16, g_next_area_z >> 16, g_next_area);
}

void sys_request_area_change(uint16_t area, int32_t x, int32_t z, uint8_t entry) {
    g_next_area = area;
    g_next_area_x = x;
    g_next_area_z = z;
    g_area_entry_index = entry;
    choose_transition_and_music();
    // Written last, once the destination, transition and music are all in place.
    g_mode_request = REQUEST_AREA_CHANGE;
}

// A run starts at the record's cell and grows towards higher x for direction 0, towards higher z
// otherwise. Length 3 at x 10 covers 10, 11 and 12; length 0 covers nothing.
static bool exit_holds(const AreaExitRecord& e, int32_t x, int32_t z) {
    for (int k = e.run_length - 1; k >= 0; --k) {
        if (e.run_direction == 0 ? (x == e.x + k && z == e.z)
                                 : (x == e.x && z == e.z + k))
            return true;
    }
    return false;
}

int sys_find_area_exit(int16_t cell_x, int16_t cell_z) {
    const AreaRecord* rec = area_record(g_area_number);
    if (!rec || !rec->exits) return 1;
    // Searched from the last record to the first, so where two exits share a cell the later record
    // wins.
    for (int i = rec->exit_count - 1; i >= 0; --i) {
        const AreaExitRecord& e = rec->exits[i];
        if (!exit_holds(e, cell_x, cell_z)) continue;
        uint16_t area = e.destination, dx = e.dest_x, dz = e.dest_z;
        uint8_t entry = e.entry;
        // In a conditional exit dest_x is no coordinate but the index of a list of alternatives.
        if (e.destination == AREA_EXIT_CONDITIONAL) {
            // The table loader refuses a conditional exit past the alternative lists.
            if (!rec->exit_alternatives || e.dest_x >= rec->exit_alternative_list_count) return 1;
            const ExitAlternative* list = rec->exit_alternatives[e.dest_x];
            const uint8_t count = rec->exit_alternative_counts[e.dest_x];
            // As with the music rows, the first set flag wins and list[count] is the default, so a
            // list must hold count + 1 entries.
            uint8_t a = 0;
            while (a < count && !module_flag_set(list[a].module, list[a].flag)) ++a;
            area = list[a].destination;
            dx = list[a].dest_x;
            dz = list[a].dest_z;
            entry = list[a].entry;
        }
        g_next_area = area;
        g_next_area_x = fld_exit_destination(dx);
        g_next_area_z = fld_exit_destination(dz);
        // The entry byte packs two values: bits 4 to 6 are the door kind, the rest stays as the
        // entry index. 0xA3 gives index 0x83 and door kind 2.
        g_area_entry_index = entry & 0x8F;
        g_exit_door_kind = (entry >> 4) & 7;
        // g_mode_request is left alone here, so finding an exit does not by itself start the
        // change.
        choose_transition_and_music();
        return 0;
    }
    return 1;
}

void sys_start_party_entrance(uint8_t kind, int32_t x, int32_t z) {
    if (kind != 0) g_field_flags |= FIELD_DROP_RUNNING;
    g_party_entrance = {1, kind, 0, x, z};
    for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; ++i) {
        g_party_actors[i].walk.action = g_entrance_poses[kind & 3];
        g_party_actors[i].party_flags |= PARTY_EXIT_MOVE;
    }
}

static void advance_story_module() {
    if (!(g_event_scene_flags & SCENE_FLAG_ADVANCE_MODULE)) return;
    // Module 19 is the last: a twentieth would name the file after the story modules'.
    if (g_event_module >= LAST_STORY_MODULE) return;
    // From module 15 the next number would be 16, the attract demo, so the story continues at
    // ENDING_MODULE instead.
    int next = g_event_module + 1;
    if (next == ATTRACT_DEMO_MODULE) next = ENDING_MODULE;
    evt_select_module(static_cast<uint8_t>(next));
}

static void start_entrance(int32_t x, int32_t z) {
    // The exit bits are tried in the order wall, edge, pit. Without one of them a party of two or
    // more gets kind 0, and a lone leader gets no entrance at all.
    int kind = -1;
    if (g_field_flags & FIELD_WALL_EXIT) kind = 1;
    else if (g_field_flags & FIELD_EDGE_EXIT) kind = 2;
    else if (g_field_flags & FIELD_PIT_EXIT) kind = 3;
    else if (g_party_count > 1) kind = 0;
    if (kind < 0) return;
    sys_start_party_entrance(static_cast<uint8_t>(kind), x, z);
    // The door of the arrival cell opens for the walk in.
    if (kind == 0) fld_cell_state_on(g_view_target_x >> 16, g_view_target_z >> 16);
    if (g_party_count > 1) {
        g_field_flags |= FIELD_MASK_MEMBER_1 | FIELD_NO_REGROUP;
        if (g_party_count == 3) g_field_flags |= FIELD_MASK_MEMBER_2;
    }
}

void sys_load_area(uint16_t area, int32_t x, int32_t z, uint8_t entry) {
    if (entry & AREA_ENTRY_NO_ENTRANCE) g_field_flags |= FIELD_NO_ENTRANCE;
    else g_field_flags &= static_cast<uint16_t>(~FIELD_NO_ENTRANCE);
    fld_clear_all_effects();
    sys_reset_palette_effects();

    // Saved before the code below replaces the area number and the entry zone.
    g_prev_area = g_area_number;
    g_prev_area_zone = g_area_entry_zone;
    g_prev_view_x = g_view_target_x;
    g_prev_view_z = g_view_target_z;

    if (g_area_music != MUSIC_NONE) sys_play_music(g_area_music, AREA_MUSIC_FADE_IN);
    else g_current_music = MUSIC_NONE;

    // Entering the same area again loads nothing.
    if (area != g_area_number && g_mode_request == REQUEST_AREA_CHANGE) {
        // Reached only under REQUEST_AREA_CHANGE. Otherwise the current number stays, and the zone
        // and record lookups further down follow g_area_number, not the parameter.
        g_area_number = area;
        // A missing or damaged area file would leave the previous area's map (or a black field)
        // walked on blind: the game stops on a screen naming the file, as for a missing party
        // model set. An empty table entry names no file, so there is nothing to miss. Past the
        // last area the number names another kind of file: that area has no file at all.
        const int file = AREA_FILE_FIRST + area;
        const DatLoadResult loaded = area < AREA_COUNT ? sys_load_dat_file(file) : DAT_LOAD_MISSING;
        if (loaded == DAT_LOAD_MISSING || loaded == DAT_LOAD_REFUSED) {
            char name[40];
            if (area < AREA_COUNT) std::snprintf(name, sizeof name, "DAT\\%s", sys_dat_file_name(file));
            else std::snprintf(name, sizeof name, "DAT\\AREA%03u.DAT", static_cast<unsigned>(area));
            sys_show_fatal_file_screen(loaded == DAT_LOAD_MISSING ? "FILE NOT FOUND" : "FILE DAMAGED", name);
        }
        fld_restore_area_models(area);
        while (!sys_poll_load_done()) plat_thread_sleep(1);
        if (const AreaRecord* rec = area_record(area)) g_area_flags = rec->area_flags;
        sys_restore_all_cluts();
        g_clut_dirty = 1;
    }

    fld_place_party_at_entry(x, z, entry);
    // Taken from the view target after the placement, not from x and z; it also needs
    // g_area_number to be the new area by now.
    g_area_entry_zone = sys_area_zone_at(g_view_target_x >> 16, g_view_target_z >> 16);
    fld_init_map();
    fld_apply_area_lighting();
    advance_story_module();
    const AreaRecord* rec = area_record(g_area_number);
    if (rec) fld_run_placement_script(rec->placement_script);
    if (rec && rec->entry_hook) rec->entry_hook();
    sys_clear_flag(g_global_flags, GLOBAL_FLAG_AREA_EVENT);
    // Set before the module runs, so that this call does the area logic. The module may be the one
    // advance_story_module has just selected.
    g_event_module_state = MODULE_STATE_AREA_LOGIC;
    evt_run_module();
    fld_start_party_after_load();

    // An arrival without entrance cancels any pending one and runs the cast script picked by the
    // low seven bits of the entry byte.
    if (g_field_flags & FIELD_NO_ENTRANCE) {
        g_party_entrance.active = 0;
        fld_run_cast_script(entry & 0x7F);
        g_field_flags &= static_cast<uint16_t>(~FIELD_NO_REGROUP);
        fld_update_party_actors();
    } else if (!(g_player_flags & PLAYER_NO_ENTRANCE)) {
        start_entrance(x, z);
    }
    // Cleared only after start_entrance has chosen its kind from the wall and edge bits.
    // FIELD_PIT_EXIT is not among the bits cleared here.
    g_field_flags &= static_cast<uint16_t>(~(FIELD_WALL_EXIT | FIELD_EDGE_EXIT | FIELD_EXIT_SETTLED));
}
