/*
 * Runs the real game loop against a made-up world and turns what changes into lines of text. The
 * constructor resets the game's globals and swaps in one shared area record, start takes the
 * baselines and creates the loop's thread, and the destructor puts the swapped globals back.
 * frames applies what the test has asked for, runs one pass, then has collect compare the globals
 * with the values remembered from the frame before. Because the swapped tables and the filler
 * marks are global, only one harness can exist at a time.
 */
#include "support/kits/story_harness.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "core/data/area_state.h"
#include "core/data/data_files.h"
#include "core/flow/boot.h"
#include "core/flow/game_loop.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"
#include "core/ui/message_window.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "battle/flow/battle_state.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "field/map/area_record.h"
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/party/party_actor.h"
#include "core/party/characters.h"
#include "field/map/map.h"
#include "field/story_names.h"
#include "field/actors/view.h"
#include "platform/random.h"
#include "platform/files.h"
#include "platform/sound/sound_output.h"
#include "support/kits/area_files_kit.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/builders/sound_bank_builder.h"
#include "support/doubles/story_doubles.h"

namespace {

StoryHarness* g_harness;
uint8_t g_next_zone;
// Marks the pool objects that fill_effect_pool took. They are neither run nor recorded, and
// empty_effect_pool frees only these.
bool g_filler[EFFECT_OBJECT_COUNT];

constexpr uint8_t k_kind_pan = 19;
constexpr uint8_t k_kind_pan_distance = 49;
// The further real kinds a test asked to run (run_effect_kind).
void (*g_kinds_run[EFFECT_KIND_COUNT])();
constexpr uint8_t k_no_fade = 255;

// Every area of the story's world: no exits, no regions; its entry hook sets the zone the test
// chose and asks for no entry fade.
const uint8_t k_end_script[] = {0xFF};
// The hook takes no argument, so the zone reaches it through g_next_zone, which frames refreshes
// from the harness before each pass.
void world_entry_hook() {
    g_area_entry_zone = g_next_zone;
    g_area_transition = k_no_fade;
}
// Cast script n of every area hands party move script n (a lone hold) to the party without a
// check, so the record can tell which cast script ran.
constexpr int k_cast_scripts = 16;
// The cast scripts fill bytes 0 to 63, four bytes each, and the one-byte move scripts follow from
// byte 64.
constexpr uint32_t k_moves_at = 4 * k_cast_scripts;
// The cast and move entries point into this object's own data, so a copy would still refer to the
// original. For n = 5 the cast script is the four bytes at 20 (0x40, 5, 5, 5) and the move script
// is the byte at 69.
struct WorldScripts {
    uint8_t data[k_moves_at + k_cast_scripts];
    AreaScript cast[k_cast_scripts];
    AreaScript moves[k_cast_scripts];
    WorldScripts() : data{}, cast{}, moves{} {
        for (int n = 0; n < k_cast_scripts; ++n) {
            uint8_t* c = data + 4 * n;
            c[0] = 0x40;
            c[1] = c[2] = c[3] = static_cast<uint8_t>(n);
            data[k_moves_at + n] = 0xFF;
            cast[n] = {c, 4};
            moves[n] = {data + k_moves_at + n, 1};
        }
    }
};
const WorldScripts k_world_scripts;
AreaRecord make_world_area() {
    AreaRecord r{};
    r.placement_script = {k_end_script, sizeof k_end_script};
    r.entry_hook = world_entry_hook;
    r.cast_scripts = k_world_scripts.cast;
    r.cast_script_count = k_cast_scripts;
    r.party_move_scripts = k_world_scripts.moves;
    r.party_move_script_count = k_cast_scripts;
    return r;
}
const AreaRecord k_world_area = make_world_area();
const AreaRecord* g_areas_before[AREA_COUNT];
const uint8_t* g_area_data_before;
uint32_t g_area_data_size_before;

// Stands in for the effect runner. An object's kind is in its slot field, and g_current_object
// must be set before the routine is called. The two pan kinds are tested first, so a routine
// registered for 19 or 49 is not reached. Kinds without a routine stay in the pool untouched.
void run_test_effects() {
    for (int i = 0; i < EFFECT_OBJECT_COUNT; ++i) {
        EffectObject& e = g_effect_objects[i];
        if (!e.flags || g_filler[i]) continue;
        g_current_object = &e;
        if (e.slot == k_kind_pan) fx_run_camera_pan();
        else if (e.slot == k_kind_pan_distance) fx_run_camera_pan_height();
        else if (e.slot < EFFECT_KIND_COUNT && g_kinds_run[e.slot]) g_kinds_run[e.slot]();
    }
}

// The flags as one run of bytes: 8 for each module block, with the global flags counted from byte
// 160. The snapshot in flags_before_ relies on this layout.
uint8_t* story_flags() { return &g_game_state.module_flag_blocks[0][0]; }

// The double's log lines in the record's words.
std::string translate(const std::string& call) {
    auto inner = [&](const std::string& name) {
        std::string s = call.substr(name.size() + 1, call.find(')') - name.size() - 1);
        std::replace(s.begin(), s.end(), ',', ' ');
        return s;
    };
    if (call.rfind("fld_run_cast_script(", 0) == 0) return "cast " + inner("fld_run_cast_script");
    if (call.rfind("btl_request_battle(", 0) == 0) return "battle " + inner("btl_request_battle");
    return "";
}

}  // namespace

StoryHarness::StoryHarness() {
    g_harness = this;
    // The world's areas are the harness's records; their loads find a file that loads nothing.
    drive_prefix_before_ = g_drive_prefix;
    g_drive_prefix = kit_area_files_root();
    gameloop_reset_world();
    story_doubles_reset();
    sys_clear_game_state();
    std::memset(&g_event_scene_state, 0, sizeof g_event_scene_state);
    std::memset(g_script_scratch, 0, sizeof g_script_scratch);
    std::memset(g_effect_objects, 0, sizeof g_effect_objects);
    std::memset(g_filler, 0, sizeof g_filler);
    // Every world starts from the same generator, whatever the tests before it drew.
    plat_rand_reset();
    g_player_flags = 0;
    g_message_flags = 0;
    g_message_id = 0;
    g_area_leave_transition = AREA_LEAVE_NONE;
    g_view_angles = {};
    g_camera_distance = 0;
    g_next_zone = 0;
    // The old table has to be saved before the next line overwrites it; the destructor copies it
    // back. With one record behind all the entries, a test may enter any area number in the table.
    std::memcpy(g_areas_before, g_area_records, sizeof g_areas_before);
    for (const AreaRecord*& r : g_area_records) r = &k_world_area;
    g_area_data_before = g_area_data;
    g_area_data_size_before = g_area_data_size;
    // Move scripts are found by their offset in the area data, so pointing it at the shared
    // scripts lets collect work out the script number from a party member's move_script.
    g_area_data = k_world_scripts.data;
    g_area_data_size = sizeof k_world_scripts.data;
    g_party_count = 1;
    // The table outlives a harness, so routines registered by an earlier test are dropped here.
    std::fill(std::begin(g_kinds_run), std::end(g_kinds_run), nullptr);
    g_gameloop_effects_hook = run_test_effects;
}

void StoryHarness::run_effect_kind(uint8_t kind, void (*routine)()) {
    if (kind < EFFECT_KIND_COUNT) g_kinds_run[kind] = routine;
}

// The threads go first, so that the game loop is not left running on tables that are being put
// back. The sound driver is reset only if watch_sound installed banks.
StoryHarness::~StoryHarness() {
    plat_reset_threads();
    g_drive_prefix = drive_prefix_before_;
    std::memcpy(g_area_records, g_areas_before, sizeof g_areas_before);
    g_area_data = g_area_data_before;
    g_area_data_size = g_area_data_size_before;
    g_gameloop_effects_hook = nullptr;
    g_harness = nullptr;
    if (!sounds_.empty()) sys_reset_sound_driver();
}

void StoryHarness::start(uint8_t module, uint16_t area, uint8_t zone) {
    g_area_number = 0xFFFF;
    g_event_boot_state = 1;
    evt_select_module(module);
    g_game_state.entry_area = area;
    next_zone(zone);
    // The baselines are taken after the module is selected, so flags its start state sets give no
    // lines. The frames run at the end of start are recorded, so lines from the first area load
    // are already there when it returns; clear_record drops them.
    std::memcpy(flags_before_, story_flags(), sizeof flags_before_);
    music_before_ = g_current_music;
    fading_ = g_fade_busy != 0;
    inventory_before_.assign(reinterpret_cast<const uint8_t*>(&g_inventory),
                             reinterpret_cast<const uint8_t*>(&g_inventory) + sizeof g_inventory);
    story_calls_seen_ = g_story_calls.size();
    plat_create_thread(GAME_THREAD_SLOT, sys_game_loop);
    run_until([] { return g_game_mode == GAME_MODE_FIELD; }, 10);
}

void StoryHarness::use_map(const FieldMapBuilder& map) {
    // Clears the whole block up to the staging area first, so nothing of a larger earlier map
    // remains behind a smaller one. The builder's bytes must fit in that space.
    std::memset(g_field_map, 0, DATA_VRAM_STAGING - DATA_FIELD_MAP);
    const std::vector<uint8_t> b = map.bytes();
    std::memcpy(g_field_map, b.data(), b.size());
    fld_open_field_map();
}

void StoryHarness::frames(int n) {
    for (int i = 0; i < n; ++i) {
        g_next_zone = next_zone_;
        // The finished flag is raised before the pass so that the loop sees it in this frame. The
        // request lasts for one frame only.
        if (closing_message_) {
            g_message_flags |= MSG_FINISHED;
            closing_message_ = false;
        }
        trace_ = gameloop_pass();
        // A message stays up until the test closes it.
        if (g_game_mode == GAME_MODE_EVENT) g_message_flags &= static_cast<uint16_t>(~MSG_FINISHED);
        if (g_game_mode == GAME_MODE_FIELD) g_area_leave_transition = AREA_LEAVE_NONE;
        collect();
    }
}

// The condition is tested once more after the last frame, so success on frame `limit` still
// counts. A limit of 0 runs no frame and just tests it.
bool StoryHarness::run_until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        frames(1);
    }
    return done();
}

// Lines from one frame come out in the fixed order of the checks below, not in the order things
// happened; recorded_in_order sees that order too. A change that is undone within the same frame
// leaves no line, except for logged calls.
void StoryHarness::collect() {
    // The scene lock shows as its bit changing; a scene locks before the calls it makes.
    const bool locked = g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED;
    if (locked != locked_) record_.push_back(locked ? "lock" : "unlock");
    locked_ = locked;
    for (; story_calls_seen_ < g_story_calls.size(); ++story_calls_seen_) {
        const std::string line = translate(g_story_calls[story_calls_seen_]);
        if (!line.empty()) record_.push_back(line);
    }
    for (; loop_calls_seen_ < g_gameloop_calls.size(); ++loop_calls_seen_) {
        const std::string line = translate(g_gameloop_calls[loop_calls_seen_]);
        if (!line.empty()) record_.push_back(line);
    }
    // A cast script shows as the party placed by one, holding that script's move script.
    if (g_field_flags & 0x8000) {
        // An offset of 69 gives "cast 5". The bit is cleared whatever the offset, so one placement
        // is not recorded again in the next frame.
        const uint32_t at = g_party_actors[0].move_script;
        if (at >= k_moves_at && at < k_moves_at + k_cast_scripts)
            record_.push_back("cast " + std::to_string(at - k_moves_at));
        g_field_flags &= static_cast<uint16_t>(~0x8000);
    }
    // An area change shows as the request standing.
    const bool changing = g_mode_request == REQUEST_AREA_CHANGE;
    // A request that stands for several frames gives one line, on the first of them.
    if (changing && !area_requested_)
        record_.push_back("area " + std::to_string(g_next_area) + " " + std::to_string(g_next_area_x) +
                          " " + std::to_string(g_next_area_z) + " " +
                          std::to_string(g_area_entry_index));
    area_requested_ = changing;

    const bool open = g_mode_request == REQUEST_MESSAGE;
    // A different id gives a new line even if the message window never closed in between.
    if (open && (!message_was_open_ || g_message_id != last_message_id_))
        record_.push_back("message " + std::to_string(g_message_id));
    message_was_open_ = open;
    last_message_id_ = open ? g_message_id : 0xFFFF;

    const uint8_t* now = story_flags();
    for (int byte = 0; byte < static_cast<int>(sizeof flags_before_); ++byte) {
        // The exclusive or leaves just the bits that changed. Byte 17, bit 3 is block 2, flag 1 *
        // 8 + 3, so "flag 2.11"; byte 161, bit 0 is "flag g.8".
        const uint8_t changed = now[byte] ^ flags_before_[byte];
        for (int bit = 0; bit < 8; ++bit) {
            if (!(changed & (1 << bit))) continue;
            const int block = byte / 8;
            const std::string where = block < STORY_MODULE_COUNT
                                          ? std::to_string(block) + "." + std::to_string((byte % 8) * 8 + bit)
                                          : "g." + std::to_string((byte - 160) * 8 + bit);
            record_.push_back("flag " + where + ((now[byte] >> bit) & 1 ? " set" : " clear"));
        }
    }
    std::memcpy(flags_before_, now, sizeof flags_before_);

    for (int i = 0; i < EFFECT_OBJECT_COUNT; ++i) {
        const uint8_t f = g_effect_objects[i].flags;
        // Recorded when an object goes from free to in use. The kind printed is the object's slot
        // field, while the slot printed is its index in the pool. An object freed and taken again
        // within one frame is not noticed.
        if (f && !effects_before_[i] && !g_filler[i])
            record_.push_back("effect kind " + std::to_string(g_effect_objects[i].slot) + " slot " +
                              std::to_string(i));
        effects_before_[i] = f;
    }

    bool played = false;
    for (size_t k = 0; k < sounds_.size(); ++k) {
        // Watched id k loops on channel k, so the channel is still busy when the frame is over.
        // Stopping the sounds afterwards keeps the loop from being counted again and lets a later
        // play of the same id show.
        if (!g_sound_channels[k]) continue;
        record_.push_back("sound " + std::to_string(sounds_[k]));
        played = true;
    }
    if (played) sys_stop_sound_effects();

    if (g_current_music != music_before_) record_.push_back("music " + std::to_string(g_current_music));
    music_before_ = g_current_music;

    const bool fading = g_fade_busy != 0;
    // Only the change from idle to busy counts, so a fade that follows another with no idle frame
    // between them gives no second line.
    if (fading && !fading_) record_.push_back("fade " + std::to_string(g_fade_kind));
    fading_ = fading;

    record_items();
}

// What the party holds, item by item: "C:I" (or "key:I") -> count.
static std::map<std::string, int> held_items(const Inventory& inv) {
    std::map<std::string, int> held;
    for (int c = 0; c < ITEM_CATEGORIES_COUNTED; ++c)
        for (int e = 0; e < INVENTORY_ENTRIES; ++e)
            if (inv.ids[c][e] && inv.counts[c][e])
                held[std::to_string(c) + ":" + std::to_string(inv.ids[c][e])] += inv.counts[c][e];
    for (uint8_t id : inv.key_items)
        if (id) held["key:" + std::to_string(id)] += 1;
    return held;
}

void StoryHarness::record_items() {
    std::vector<uint8_t> now(sizeof g_inventory);
    std::memcpy(now.data(), &g_inventory, sizeof g_inventory);
    // The raw bytes are compared first, and the totals are built only when they differ. The
    // snapshot is empty until start fills it, and the size test keeps that from being read as an
    // inventory.
    if (inventory_before_.size() == now.size() && now != inventory_before_) {
        Inventory before;
        std::memcpy(&before, inventory_before_.data(), sizeof before);
        const std::map<std::string, int> was = held_items(before), is = held_items(g_inventory);
        for (const auto& [item, count] : is) {
            const auto w = was.find(item);
            // An item not held before counts as 0, so going from 2 to 5 gives "+3". Losses give no
            // line.
            const int gained = count - (w == was.end() ? 0 : w->second);
            if (gained > 0) record_.push_back("item " + item + " +" + std::to_string(gained));
        }
    }
    inventory_before_ = now;
}

// The index wraps within four bytes: byte 5 writes byte 1.
void StoryHarness::script_writes(int byte, uint8_t value) { g_script_scratch[byte & 3] = value; }

void StoryHarness::close_message() { closing_message_ = true; }

bool StoryHarness::message_open() const { return g_mode_request == REQUEST_MESSAGE; }

bool StoryHarness::finish_fade(int limit) { return run_until([] { return g_fade_busy == 0; }, limit); }

void StoryHarness::end_stream() {
    plat_stop_music();
    plat_release_wave();
}

// Objects already in use are kept. A filler is zeroed before it is marked active, so nothing of
// the earlier occupant is left in it.
void StoryHarness::fill_effect_pool() {
    for (int i = 0; i < EFFECT_OBJECT_COUNT; ++i) {
        if (g_effect_objects[i].flags) continue;
        g_effect_objects[i] = {};
        g_effect_objects[i].flags = OBJ_ACTIVE;
        g_filler[i] = true;
        effects_before_[i] = OBJ_ACTIVE;
    }
}

void StoryHarness::empty_effect_pool() {
    for (int i = 0; i < EFFECT_OBJECT_COUNT; ++i) {
        if (!g_filler[i]) continue;
        g_effect_objects[i].flags = 0;
        g_filler[i] = false;
        // Marks the object as free in the snapshot too, so that an effect that takes it later is
        // recorded.
        effects_before_[i] = 0;
    }
}

// The battle's results are written before the field mode comes back, so the first field frame
// already sees them. That frame is not run here; the caller runs it. With `over` at 0,
// g_battle_over keeps whatever value it had.
void StoryHarness::stand_in_battle(uint8_t substep, int frames_in_battle, uint8_t over) {
    g_game_mode = GAME_MODE_BATTLE;
    g_game_submode = 0;
    frames(frames_in_battle);
    if (over) g_battle_over = over;
    g_scene_substep = substep;
    g_game_mode = GAME_MODE_FIELD;
    g_mode_request = REQUEST_NONE;
}

void StoryHarness::win_battle(uint8_t substep, int frames_in_battle) { stand_in_battle(substep, frames_in_battle, 0); }

void StoryHarness::lose_battle(uint8_t substep, int frames_in_battle) {
    constexpr uint8_t battle_defeated = 0x01;  // the battle end's mark of a lost battle
    stand_in_battle(substep, frames_in_battle, battle_defeated);
}

// Ids already watched are ignored, and so are new ones once there are as many as sound channels,
// since each needs a channel of its own.
void StoryHarness::watch_sound(uint16_t id) {
    if (std::find(sounds_.begin(), sounds_.end(), id) != sounds_.end()) return;
    if (sounds_.size() >= static_cast<size_t>(SOUND_CHANNEL_COUNT)) return;
    sounds_.push_back(id);
    // Each watched id gets a cue of its own bank that loops one sample on its own channel; the
    // banks are built anew with every id watched so far.
    plat_init_sound(nullptr);
    for (uint16_t bank = 0; bank < 16; ++bank) {
        SoundBankBuilder b;
        b.sample(0, wave_image(16));
        bool any = false;
        for (size_t k = 0; k < sounds_.size(); ++k) {
            // Bits 8 to 11 of an id choose the bank and the low byte the cue: 512 is bank 2, cue
            // 0. The channel is the id's index k in sounds_, which is how collect gets from a busy
            // channel back to the id.
            if (((sounds_[k] >> 8) & 15) != bank) continue;
            b.cue(sounds_[k] & 255, {sound_voice(0, static_cast<uint32_t>(k), true)});
            any = true;
        }
        if (any) b.install(bank);
    }
    sys_stop_sound_effects();
}

bool StoryHarness::recorded(const std::string& line) const {
    return std::find(record_.begin(), record_.end(), line) != record_.end();
}

// The search goes on after each match, so a line listed twice must be recorded twice. An empty
// list holds.
bool StoryHarness::recorded_in_order(const std::vector<std::string>& lines) const {
    auto at = record_.begin();
    for (const std::string& line : lines) {
        at = std::find(at, record_.end(), line);
        if (at == record_.end()) return false;
        ++at;
    }
    return true;
}

// A step has begun once the position changes or step_frames is no longer zero. The pad is let go
// from the next frame on, so that the leader does not walk on into a second step. A leader already
// standing at (x, z) does not count as arrived until a step has begun.
bool harness_leader_step(StoryHarness& world, uint16_t pad, int32_t x, int32_t z) {
    const ObjectHead& leader = g_party_actors[0].head;
    const int32_t x0 = leader.x, z0 = leader.z;
    bool begun = false;
    for (int f = 0; f < 120; f++) {
        kit_hold_pad(begun ? 0 : pad);
        world.frames(1);
        begun = begun || leader.x != x0 || leader.z != z0 || leader.step_frames != 0;
        if (begun && leader.x == x && leader.z == z && leader.step_frames == 0) {
            world.frames(1);
            return true;
        }
    }
    return false;
}
