/*
 * Runs one piece of an area's code in a known world and puts into words what it changed. Each case
 * takes the same path: area_case_reset clears the globals, the case's own setup adjusts them,
 * capture copies them into a World, the chosen code runs, and a second capture goes with the first
 * to diff, whose lines area_case_check compares with the expected ones. The state under test is
 * global, so a case must start from the reset, and a change shows up only if capture copies the
 * value or diff reads it directly.
 */
#include "support/kits/area_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "field/map/map_commands.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/menus.h"
#include "support/builders/sound_bank_builder.h"
#include "support/kits/field_kit.h"

namespace {

constexpr int k_map_w = 100, k_map_d = 80;
// Put into g_message_id just before the code under test runs, so that an unchanged value means no
// message was chosen. A case cannot expect message 4660 (0x1234), since diff takes that id as
// untouched.
constexpr uint16_t k_unwritten = 0x1234;
// Well above 0, so a callout can move the unsigned counter back as well as forward without
// wrapping.
constexpr uint16_t k_start_pc = 100;
constexpr uint16_t k_lock = 0x100;

// A copy by value of the watched globals, so that the state before a run can still be compared
// after the code has changed it.
struct World {
    uint8_t global_flags[sizeof g_global_flags];
    uint8_t module_flags[sizeof g_module_flag_blocks];
    uint8_t scratch[4];
    uint32_t money;
    std::map<std::string, int> items;
    int8_t routine, state;
    uint8_t param;
    uint16_t timer;
    uint8_t request;
    std::vector<uint8_t> cells;
    uint16_t player_flags;
    bool locked;
    int8_t scene_step;
    uint8_t scene_substep;
    uint8_t apprentice_state, apprentice_option;
    uint8_t effects[EFFECT_OBJECT_COUNT];
};

World capture() {
    World w{};
    std::memcpy(w.global_flags, g_global_flags, sizeof w.global_flags);
    std::memcpy(w.module_flags, g_module_flag_blocks, sizeof w.module_flags);
    std::memcpy(w.scratch, g_script_scratch, 4);
    w.money = g_money;
    // Counts are summed per category and id, not kept per entry: id 7 of category 1 held as 3 in
    // one entry and 2 in another gives "1:7" = 5. A stack that only moves to another entry
    // therefore makes no line. Id 0 is an empty entry.
    for (int c = 0; c < ITEM_CATEGORIES_COUNTED; c++)
        for (int e = 0; e < INVENTORY_ENTRIES; e++)
            if (g_inventory.ids[c][e]) w.items[std::to_string(c) + ":" + std::to_string(g_inventory.ids[c][e])] += g_inventory.counts[c][e];
    for (uint8_t k : g_inventory.key_items)
        if (k) w.items["key " + std::to_string(k)] += 1;
    w.routine = g_event_routine;
    w.state = g_event_routine_state;
    w.param = g_event_routine_param;
    w.timer = g_event_routine_timer;
    w.request = g_mode_request;
    // Row by row with x running fastest; diff finds a cell again as z * k_map_w + x, so both loops
    // must keep this order. Cell 5,2 is element 205.
    for (int z = 0; z < k_map_d; z++)
        for (int x = 0; x < k_map_w; x++) w.cells.push_back(fld_read_attr_grid(static_cast<int16_t>(x), static_cast<int16_t>(z)));
    w.player_flags = g_player_flags;
    w.locked = g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED;
    w.scene_step = g_scene_step;
    w.scene_substep = g_scene_substep;
    w.apprentice_state = g_apprentice_state;
    w.apprentice_option = g_apprentice_option;
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) w.effects[i] = g_effect_objects[i].flags;
    return w;
}

// Compares two bit sets of `bytes` bytes, the lowest bit of each byte first: index 10 is bit 2 of
// byte 1. `name` turns the index into the label, so global and module flags share the loop.
void flag_lines(std::vector<std::string>& out, const uint8_t* a, const uint8_t* b, size_t bytes,
                const std::function<std::string(size_t)>& name) {
    for (size_t i = 0; i < bytes * 8; i++) {
        const bool was = (a[i >> 3] >> (i & 7)) & 1, is = (b[i >> 3] >> (i & 7)) & 1;
        if (was != is) out.push_back("flag " + name(i) + (is ? " set" : " clear"));
    }
}

// The message id, the requested area and the slot of an effect are read from the live globals, not
// from `b`, so this has to be called straight after the second capture. The order of the blocks is
// the order of the lines that cases list.
std::vector<std::string> diff(const World& a, const World& b, const AreaCase& c, bool sound) {
    std::vector<std::string> out;
    if (g_message_id == MESSAGE_NONE) out.push_back("close");
    else if (g_message_id != k_unwritten) out.push_back("message " + std::to_string(g_message_id));
    for (int i = 0; i < 4; i++)
        if (a.scratch[i] != b.scratch[i]) out.push_back("scratch " + std::to_string(i) + "=" + std::to_string(b.scratch[i]));
    flag_lines(out, a.global_flags, b.global_flags, sizeof a.global_flags, [](size_t i) { return "g." + std::to_string(i); });
    // A module's block is 64 flags, or 8 bytes, so bit 130 of the whole array is named "2.2".
    flag_lines(out, a.module_flags, b.module_flags, sizeof a.module_flags,
               [](size_t i) { return std::to_string(i / 64) + "." + std::to_string(i % 64); });
    if (a.money != b.money) out.push_back("money " + std::to_string(b.money));
    std::map<std::string, int> all = a.items;
    // Adding 0 creates the key when it is missing, so `all` ends with the items of both sides, and
    // one that was gained from nothing or lost completely is compared too.
    for (const auto& [k, v] : b.items) all[k] += 0;
    for (const auto& [k, v] : all) {
        const auto was = a.items.count(k) ? a.items.at(k) : 0, is = b.items.count(k) ? b.items.at(k) : 0;
        if (was == is) continue;
        const std::string n = k.rfind("key ", 0) == 0 ? k : "item " + k;
        out.push_back(n + (is > was ? " +" : " ") + std::to_string(is - was));
    }
    // One line carries all three values even when one changed: a new param of 3 alone gives
    // "routine 0 state 0 param 3" after a plain reset.
    if (a.routine != b.routine || a.state != b.state || a.param != b.param)
        out.push_back("routine " + std::to_string(b.routine) + " state " + std::to_string(b.state) + " param " +
                      std::to_string(b.param));
    if (a.timer != b.timer) out.push_back("timer " + std::to_string(b.timer));
    // The destination is printed only along with a changed request; writing the next-area globals
    // without requesting the change makes no line.
    if (b.request != a.request) {
        if (b.request == REQUEST_AREA_CHANGE)
            out.push_back("area " + std::to_string(g_next_area) + " " + std::to_string(g_next_area_x) + " " +
                          std::to_string(g_next_area_z) + " " + std::to_string(g_area_entry_index));
        else out.push_back("request " + std::to_string(b.request));
    }
    for (int z = 0; z < k_map_d; z++)
        for (int x = 0; x < k_map_w; x++) {
            const size_t i = static_cast<size_t>(z) * k_map_w + x;
            if (a.cells[i] != b.cells[i])
                out.push_back("cell " + std::to_string(x) + "," + std::to_string(z) + "=" + std::to_string(b.cells[i]));
        }
    if (a.locked != b.locked) out.push_back(b.locked ? "lock" : "unlock");
    // The lock bit is masked on both sides because the lock has lines of its own, taken from the
    // scene flags. Player flags going from 0 to 0x0101 read "player flags 0x0001".
    if ((a.player_flags & ~k_lock) != (b.player_flags & ~k_lock)) {
        char s[32];
        std::snprintf(s, sizeof s, "player flags 0x%04X", b.player_flags & ~k_lock);
        out.push_back(s);
    }
    if (a.scene_step != b.scene_step || a.scene_substep != b.scene_substep)
        out.push_back("scene " + std::to_string(b.scene_step) + "." + std::to_string(b.scene_substep));
    if (a.apprentice_state != b.apprentice_state) out.push_back("apprentice state " + std::to_string(b.apprentice_state));
    if (a.apprentice_option != b.apprentice_option) out.push_back("apprentice option " + std::to_string(b.apprentice_option));
    // Only an object whose flags go from zero to non-zero counts as new; one that was already in
    // use, or that ends, makes no line.
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++)
        if (!a.effects[i] && b.effects[i]) out.push_back("effect kind " + std::to_string(g_effect_objects[i].slot));
    if (sound) out.push_back("sound " + std::to_string(c.sound));
    return out;
}

}  // namespace

void area_case_reset(uint16_t area) {
    // Built at the first call and reused, since each case needs the same blank map; the copy in
    // g_field_map is the one that cases change.
    static const std::vector<uint8_t> map = FieldMapBuilder(k_map_w, k_map_d).bytes();
    // Clears the whole region up to the staging area, not just the map's own size, so nothing of a
    // larger earlier map is left behind the new one. The bytes must be in place before
    // fld_open_field_map.
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    std::memcpy(g_field_map, map.data(), map.size());
    fld_open_field_map();
    std::memset(g_global_flags, 0, sizeof g_global_flags);
    std::memset(g_module_flag_blocks, 0, sizeof g_module_flag_blocks);
    std::memset(g_script_scratch, 0, sizeof g_script_scratch);
    std::memset(&g_inventory, 0, sizeof g_inventory);
    std::memset(g_effect_objects, 0, sizeof g_effect_objects);
    std::memset(g_field_actors, 0, sizeof g_field_actors);
    std::memset(g_party_actors, 0, sizeof g_party_actors);
    g_money = 0;
    g_event_routine = g_event_routine_state = 0;
    g_event_routine_param = 0;
    g_event_routine_timer = 0;
    g_mode_request = REQUEST_NONE;
    g_player_flags = 0;
    g_event_scene_flags = 0;
    g_scene_step = 0;
    g_scene_substep = 0;
    g_apprentice_state = g_apprentice_option = 0;
    g_event_module = 0;
    g_module_flags = g_module_flag_blocks[0];
    g_party_count = 1;
    g_party_members[0] = 0;
    g_party_members[1] = g_party_members[2] = 255;
    g_party_actors[0].head.flags = OBJ_ACTIVE;
    g_party_actors[1].character.character_id = g_party_actors[2].character.character_id = 255;
    g_camera_offset_x = g_camera_offset_y = g_camera_offset_z = 0;
    g_area_number = area;
    g_area_entry_zone = 0;
    // What an area's own map load starts from.
    g_map_stage = 0;
    g_alt_map_state = 0;
    g_view_scrolling = 0;
    g_talked_actor = nullptr;
    // Callouts run in field actor 0's script, its program counter at 100.
    FieldActor& a = g_field_actors[0];
    a.head.flags = OBJ_ACTIVE;
    a.script.program_counter = k_start_pc;
    // Object, field actor and script all belong to the same actor, so code that reaches it through
    // one pointer agrees with code that uses another.
    g_current_object = &a.head;
    g_current_field_actor = &a;
    g_script_context = &a.script;
    g_party_member_current = nullptr;
}

std::vector<std::string> area_case_run(const AreaCase& c) {
    area_case_reset(c.area);
    // Runs before the first capture, so what the setup changes is part of the starting world and
    // never appears as a line.
    if (c.setup) c.setup();
    std::unique_ptr<SoundEffectProbe> probe;
    if (c.sound) probe = std::make_unique<SoundEffectProbe>(c.sound);
    const World before = capture();
    // Taken after the setup, which may have put another script in place or none. The pointer is
    // kept so that the counter is compared on the same script even if the code switches
    // g_script_context.
    MoveScriptState* script = g_script_context;
    const uint16_t pc = script ? script->program_counter : 0;
    g_message_id = k_unwritten;
    g_message_choice = static_cast<int8_t>(c.answer);
    const AreaCodeTables* t = g_area_code[c.area];
    // For CHOICE and CALLOUT an entry past the end of its table, or an area without code, runs
    // nothing, and the case then yields no lines from the code.
    switch (c.way) {
    case AreaCase::CHOICE:
        if (t && c.n < t->choice_handler_count) t->choice_handlers[c.n]();
        break;
    case AreaCase::CALLOUT:
        if (t && c.n < t->routine_count) t->routines[c.n]();
        break;
    case AreaCase::ENTRY:
        if (t && t->entry_hook) t->entry_hook();
        break;
    case AreaCase::CALL:
        if (c.call) c.call();
        break;
    }
    const World after = capture();
    std::vector<std::string> lines = diff(before, after, c, probe && probe->played());
    if (script && script->program_counter != pc)
        lines.push_back("pc " + std::to_string(static_cast<int>(script->program_counter) - pc));
    return lines;
}

void area_case_check(const std::vector<AreaCase>& cases) {
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(std::string("area ") + std::to_string(c.area) + ": " + c.what);
        // An EXPECT lets the loop go on after a mismatch, so `check` still runs, on the world as
        // this case left it, and the next case begins with its own reset.
        EXPECT_EQ(area_case_run(c), c.expect);
        if (c.check) c.check();
    }
}

// A callout that wants another frame moves the counter back by 2, from 100 to 98; any other value
// ends the loop. One that waits twice and then leaves the counter alone gives 3. The callout takes
// no argument, so `script` must be the one it reaches through the globals. At least one frame
// runs, and a result equal to `limit` may mean that it was still waiting.
int area_callout_frames(void (*callout)(), MoveScriptState& script, int limit) {
    int frames = 0;
    do {
        script.program_counter = k_start_pc;
        callout();
        frames++;
    } while (script.program_counter == k_start_pc - 2 && frames < limit);
    return frames;
}
