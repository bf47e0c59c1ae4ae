/*
 * Runs the real battle code frame by frame without a display and writes down what each frame
 * changed. The constructor loads sample tables and clears the globals that battles use; a test
 * then places members, enemies and pad input, and calls run_until, run_frames or
 * run_in_game_thread, which all go through frame(). After each frame record_changes compares the
 * globals with the last snapshot, adds lines to `trace` and takes a new snapshot. The battle state
 * is global, so only one harness can be in use at a time.
 */
#include "battle/display/captions.h"
#include "support/kits/battle_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "app/program_tables.h"
#include "battle/battle.h"
#include "battle/rules/battle_tables.h"
#include "battle/flow/command_input.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/ui/menu_windows.h"
#include "core/data/table_file.h"
#include "core/flow/game_loop.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/geometry.h"
#include "platform/gfx/glyphs.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "platform/random.h"
#include "platform/threads.h"
#include "core/party/characters.h"
#include "support/builders/dat_writer.h"
#include "support/kits/effects_kit.h"
#include "support/builders/sound_bank_builder.h"
#include "support/builders/table_builder.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"
#include "support/files/temp_dir.h"
#include "support/kits/field_kit.h"
#include "support/kits/packet_trace.h"

// Needed because the battle's globals outlive a harness: a phase, hook or record pointer left by
// one test would otherwise steer the next.
static void clear_battle_state() {
    g_battle_phase = g_battle_subphase = g_battle_step = 0;
    g_battle_substep = g_battle_substep2 = 0;
    g_battle_flags = 0;
    g_battle_formation = 0;
    g_battle_placement = 0;
    g_battle_party_count = 0;
    g_encounter_result = 0;
    g_extra_round = g_exclusive_rounds = 0;
    g_input_member = g_battle_timer = g_command_last_dir = g_command_cursor = 0;
    g_enemy_caption_count = 0;
    g_caption_kinds_running = 0;
    std::memset(g_captions, 0, sizeof g_captions);
    std::memset(g_battle_messages, 0, sizeof g_battle_messages);
    g_battle_message_read = g_battle_message_write = g_battle_message_busy = 0;
    g_battle_target = 0;
    g_ability_current = 0;
    g_action_actor_record = nullptr;
    g_battle_hooks = BattleHooks{};
    g_battle_busy = 0;
    g_battle_over = 0;
    g_battle_round = 0;
    g_turn_count = g_turn_index = 0;
    std::memset(g_turn_order, 0xFF, sizeof g_turn_order);
    g_action_kind = g_action_actor = 0;
    g_action_record = nullptr;
    g_battle_target_record = nullptr;
    g_battle_target_action = nullptr;
}

BattleHarness::BattleHarness() : dir_(std::make_unique<TempDir>()) {
    EXPECT_TRUE(tbl_write_sample_tables(dir_->path()));
    // The sample tables have to be written and the prefix set before app_load_program_tables,
    // which reads them from there.
    g_drive_prefix = dir_->path() + "/";
    plat_select_backend("headless");
    plat_headless_reset();
    EXPECT_EQ(app_load_program_tables(), nullptr);
    plat_rand_reset();
    std::memset(&g_game_state, 0, sizeof g_game_state);
    // The button map lives beside the block: a map one test sets (confirm on circle) would turn
    // the next test's presses into commands.
    std::memset(g_button_map, 0, sizeof g_button_map);
    g_prev_area = 0;  // after area 189 a defeat takes the escape end
    std::memset(g_party_actors, 0, sizeof g_party_actors);
    std::memset(g_field_actors, 0, sizeof g_field_actors);
    std::memset(g_enemy_combatants, 0, sizeof g_enemy_combatants);
    std::memset(g_encounter_slots, 0, sizeof g_encounter_slots);
    std::memset(g_battle_tasks, 0, sizeof g_battle_tasks);
    // Empties every group row and all enemy data, so a test meets only the enemies it defines.
    std::memset(g_data_image + DATA_ENEMY_GROUPS, ENEMY_NONE, ENEMY_GROUP_ROWS * ENEMY_GROUP_ROW_SIZE);
    std::memset(g_data_image + DATA_ENEMY_DATA, 0, ENEMY_DATA_COUNT * sizeof(EnemyData));
    g_data_image[HARNESS_LOAD_MARK] = g_data_image[HARNESS_LOAD_MARK + 1] = 0;
    // Closing keeps a slot's place and bytes; a test waiting for a window to reach its place
    // would find the last test's window there already.
    std::memset(g_menu_windows, 0, sizeof g_menu_windows);
    sys_close_all_menu_windows();
    clear_battle_state();
    // A frame's packet lists for the draw pass; the battle's own pictures are the doubles'.
    plat_geo_init();
    g_frame_index = 0;
    // frame() clears this frame's ordering table before it runs anything, so the pointer must be
    // valid before the first call.
    g_cur_frame = &g_frame_buffers[0];
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    g_field_draw_flags = 0;
    // The effects kit's model table: every animation is a few one-frame pairs, so the poses and
    // effects that wait for one end quickly.
    fx_kit_reset();
    g_pad1 = PadState{};
    // The baseline for the first frame, so that the clearing above does not show up as changes.
    snapshot();
}

// The height is divided by the map's unit and stored in a signed byte: a remainder is dropped, and
// the result must lie between -128 and 127.
static FieldMapBuilder flat_map(int16_t height) {
    FieldMapBuilder map(32, 32);
    for (int z = 0; z < 32; z++)
        for (int x = 0; x < 32; x++) map.flat(x, z, static_cast<int8_t>(height / FIELD_MAP_HEIGHT_UNIT));
    return map;
}

void BattleHarness::raised_ground(int16_t height) {
    fx_kit_load_map(flat_map(height));
    raised_ = true;
}

BattleHarness::~BattleHarness() {
    // The map is global and would keep its height for the next test, so level ground is put back
    // if this one raised it.
    if (raised_) fx_kit_load_map(flat_map(0));
    probes_.clear();
    g_pad1 = PadState{};
    // The folder goes with dir_ after this body, so the prefix must stop naming it.
    g_drive_prefix.clear();
}

CharacterRecord& BattleHarness::member(int slot, uint8_t character_id, uint16_t hp, uint16_t max_hp,
                                       uint16_t ap, uint16_t max_ap) {
    PartyActor& p = g_party_actors[slot];
    p.head.flags = OBJ_ACTIVE;
    p.head.slot = static_cast<uint8_t>(slot);
    CharacterRecord& c = p.character;
    c.character_id = character_id;
    c.level = 10;
    c.hp = hp;
    c.ap = ap;
    c.current.max_hp = max_hp;
    c.current.max_ap = max_ap;
    c.current.attack = 50;
    c.current.defence = 20;
    c.current.agility = 30;
    c.current.wisdom = 40;
    // Copied once all the current values are set, so base and current start out equal.
    c.base = c.current;
    // The count only grows and covers the highest slot used: member(2) alone makes it 3, with
    // slots 0 and 1 counted as well.
    if (slot + 1 > g_battle_party_count) g_battle_party_count = static_cast<uint8_t>(slot + 1);
    // Takes the new hp and ap into the baseline, so placing a member makes no hp or ap line in the
    // next frame.
    snapshot();
    return c;
}

// The reference points into the data image itself, so a test can change other fields afterwards
// and the game reads them there. `id` must be below ENEMY_DATA_COUNT; it is not checked.
EnemyData& BattleHarness::enemy_data(int id, uint8_t seen_index, uint16_t hp, uint16_t sprite_sheet) {
    auto* d = reinterpret_cast<EnemyData*>(g_data_image + DATA_ENEMY_DATA + id * sizeof(EnemyData));
    *d = EnemyData{};
    d->seen_index = seen_index;
    d->max_hp = hp;
    d->max_ap = 10;
    d->attack = 30;
    d->defence = 10;
    d->agility = 20;
    d->wisdom = 10;
    d->level = 5;
    d->sprite_sheet = sprite_sheet;
    return *d;
}

// Rewrites the row's first eight bytes: {3, 4} leaves six places at ENEMY_NONE, and ids after the
// eighth are dropped. The rest of the row stays as it was.
void BattleHarness::group_row(int row, const std::vector<uint8_t>& ids) {
    uint8_t* r = g_data_image + DATA_ENEMY_GROUPS + row * ENEMY_GROUP_ROW_SIZE;
    std::memset(r, ENEMY_NONE, 8);
    for (size_t i = 0; i < ids.size() && i < 8; i++) r[i] = ids[i];
}

void BattleHarness::encounter(int slot, uint8_t enemy_data, int32_t x, int32_t z) {
    g_encounter_slots[slot] = EncounterSlot{1, enemy_data, {}, static_cast<uint32_t>(x),
                                            static_cast<uint32_t>(z)};
}

AbilityRecord& BattleHarness::ability(int n) { return g_ability_records[n]; }

// Gives three models 96 copies of one short sequence, so that whichever of these animations the
// battle asks for exists and ends after three frames. It replaces the model table that the
// constructor put in place.
void BattleHarness::member_models() {
    constexpr int POSE_FRAMES = 3;
    KitSequence s;
    for (int i = 0; i < POSE_FRAMES; i++) {
        s.pairs.push_back({1, static_cast<uint8_t>(i)});
        // The fourth value runs 0, 8, 16, so the three frames differ from each other.
        s.frames.push_back(kit_frame({{0, -8, -16, 8 * i, 0}}));
    }
    ObjectDataBuilder models;
    for (int m = 0; m < 3; m++) models.model(m).assign(96, s);
    const KitBytes table = models.bytes();
    // The table shares the data image with the field map that follows it, so it has to fit below
    // DATA_FIELD_MAP.
    std::memset(g_data_image + DATA_MODEL_TABLE, 0, DATA_FIELD_MAP - DATA_MODEL_TABLE);
    std::memcpy(g_data_image + DATA_MODEL_TABLE, table.data(), table.size());
    g_model_table = g_data_image + DATA_MODEL_TABLE;
}

void BattleHarness::field_enemy(int actor, uint8_t battle_index) {
    FieldActor& a = g_field_actors[actor];
    a.head.flags = OBJ_ACTIVE;
    a.head.kind = 7;
    // Spaced by the actor's number: actor 2 stands at x 0x70000, on the same z as the others.
    a.head.x = 0x50000 + actor * 0x10000;
    a.head.z = 0x60000;
    a.spare = battle_index;
}

void BattleHarness::pad_script(const std::vector<uint16_t>& words) { pad_ = words; }

void BattleHarness::expect_load(int file) {
    uint16_t mark = static_cast<uint16_t>(file);
    DatWriter w;
    w.copy(HARNESS_LOAD_MARK, {static_cast<uint8_t>(mark), static_cast<uint8_t>(mark >> 8)});
    data_file(file, w);
}

void BattleHarness::data_file(int file, const DatWriter& chunks) {
    const char* name = sys_dat_file_name(file);
    ASSERT_NE(name, nullptr);
    std::string relative = "DAT/";
    // File names may hold backslashes, which are turned into slashes for the path on disk.
    for (const char* c = name; *c; c++) relative += *c == '\\' ? '/' : *c;
    dir_->make_dir("DAT");
    ASSERT_TRUE(chunks.write(dir_->path() + "/" + relative));
}

void BattleHarness::watch_sound(uint16_t id) {
    // The probe and its id go into two lists at the same index, and record_changes pairs them by
    // it, so both must grow together.
    probes_.push_back(std::make_unique<SoundEffectProbe>(id));
    probe_ids_.push_back(id);
}

void BattleHarness::snapshot() {
    flow_[0] = g_battle_phase;
    flow_[1] = g_battle_subphase;
    flow_[2] = g_battle_step;
    flow_[3] = g_battle_substep;
    flow_[4] = g_battle_substep2;
    for (int slot = 0; slot < MENU_WINDOW_COUNT; slot++) windows_[slot] = g_menu_windows[slot].active;
    // Every one of the 11 combatants is read, used or not, so btl_combatant must give valid hp and
    // ap pointers for each id.
    for (int id = 0; id < 11; id++) {
        CombatantView v = btl_combatant(id);
        hp_[id] = *v.hp;
        ap_[id] = *v.ap;
    }
    round_ = g_battle_round;
    money_ = g_money;
    mode_[0] = g_game_mode;
    mode_[1] = g_game_submode;
}

static std::string flow_text(const uint8_t f[5]) {
    std::string s;
    for (int i = 0; i < 5; i++) s += (i ? "." : "") + std::to_string(f[i]);
    return s;
}

// Compares the state after a frame with the snapshot from before it. A value that changes and
// returns within one frame leaves no line. frame() has already counted the frame, so the first
// one's lines begin with "[1]".
void BattleHarness::record_changes() {
    std::string at = "[" + std::to_string(frames_run) + "] ";
    uint8_t now[5] = {g_battle_phase, g_battle_subphase, g_battle_step, g_battle_substep,
                      g_battle_substep2};
    if (std::memcmp(now, flow_, 5) != 0) trace.push_back(at + "flow " + flow_text(now));
    for (int id = 0; id < 11; id++) {
        CombatantView v = btl_combatant(id);
        if (*v.hp != hp_[id]) trace.push_back(at + "hp " + std::to_string(id) + " " + std::to_string(*v.hp));
        if (*v.ap != ap_[id]) trace.push_back(at + "ap " + std::to_string(id) + " " + std::to_string(*v.ap));
    }
    if (g_battle_round != round_) trace.push_back(at + "round " + std::to_string(g_battle_round));
    if (g_money != money_) trace.push_back(at + "money " + std::to_string(g_money));
    if (g_game_mode != mode_[0] || g_game_submode != mode_[1])
        trace.push_back(at + "mode " + std::to_string(g_game_mode) + "." + std::to_string(g_game_submode));
    uint16_t mark = static_cast<uint16_t>(g_data_image[HARNESS_LOAD_MARK] | (g_data_image[HARNESS_LOAD_MARK + 1] << 8));
    if (mark) {
        trace.push_back(at + "load " + std::to_string(mark));
        // Cleared after it is reported, so that loading the same file again gives a second line.
        // Two loads within one frame show only the later.
        g_data_image[HARNESS_LOAD_MARK] = g_data_image[HARNESS_LOAD_MARK + 1] = 0;
    }
    for (size_t i = 0; i < probes_.size(); i++) {
        if (!probes_[i]->played()) continue;
        trace.push_back(at + "sound " + std::to_string(probe_ids_[i]));
        // Without this the probe would report the same sound again in each later frame.
        probes_[i]->clear();
    }
    for (int slot = 0; slot < MENU_WINDOW_COUNT; slot++) {
        const MenuWindow& w = g_menu_windows[slot];
        // Only a window that was closed at the last snapshot and is open now is reported; closing
        // makes no line.
        if (w.active && !windows_[slot])
            trace.push_back(at + "window " + std::to_string(slot) + " type " + std::to_string(w.type) + " state " +
                            std::to_string(w.state) + " sub " + std::to_string(w.sub_state));
    }
    // Walks the ring from the last message seen up to the write position. The mask wraps the
    // index, so MESSAGE_RING_SIZE must be a power of two.
    for (; messages_seen_ != g_battle_message_write; messages_seen_ = static_cast<uint8_t>((messages_seen_ + 1) & (MESSAGE_RING_SIZE - 1))) {
        const BattleMessage& m = g_battle_messages[messages_seen_];
        trace.push_back(at + "message " + std::to_string(m.flags) + "," + std::to_string(m.frames));
    }
    snapshot();
}

void BattleHarness::feed_pad() {
    // Word 0 of the script goes to the first frame, the one traced as "[1]". Once the script has
    // run out, held_ is used for every frame.
    uint16_t word = static_cast<size_t>(frames_run) < pad_.size() ? pad_[frames_run] : held_;
    g_pad1.previous = g_pad1.now;
    g_pad1.now = word;
    // Keeps the buttons that are down now and were not before: 0x0040 followed by 0x0060 gives
    // 0x0020.
    g_pad1.pressed = static_cast<uint16_t>((g_pad1.previous ^ word) & word);
}

// The pad is set and the packet lists are emptied before the battle runs, and the changes are
// recorded last, once the frame has been counted.
void BattleHarness::frame() {
    feed_pad();
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    if (through_battle_mode)
        sys_mode_battle();
    else
        btl_frame();
    frames_run++;
    g_frame_counter++;  // as the frame loop's, once a frame
    record_changes();
}

// The condition is tested before each frame, so one that already holds runs none. A budget of 10
// allows ten frames.
bool BattleHarness::run_until(const std::function<bool()>& done, int budget) {
    for (int i = 0; i < budget; i++) {
        if (done()) return true;
        frame();
    }
    // Tested once more, so that a condition met by the very last frame still counts.
    if (done()) return true;
    ADD_FAILURE() << "frame budget of " << budget << " ran out at flow "
                  << flow_text(flow_) << "\n" << dump();
    return false;
}

// frame() empties the ordering table when it starts, so the packets read back here belong to this
// frame alone. The layers must be linked in before the trace, which walks the table.
std::vector<std::string> BattleHarness::traced_frame() {
    plat_reset_sprite_parts();  // as the frame loop's drawing does
    frame();
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}

void BattleHarness::run_frames(int n) {
    for (int i = 0; i < n; i++) frame();
}

void BattleHarness::store_records() {
    for (PartyActor& p : g_party_actors) {
        if (!(p.head.flags & OBJ_ACTIVE)) continue;
        // The remainder keeps the lookup inside the table for any id. The index is stored in the
        // actor too, so actor and record refer to each other.
        p.record_index = g_character_slot_of_id[p.character.character_id % CHARACTER_ID_COUNT];
        g_character_records[p.record_index] = p.character;
    }
}

void BattleHarness::system_texts(uint16_t last) {
    const std::vector<uint8_t> block = system_text_block(numbered_texts(last));
    std::memcpy(g_data_image + DATA_SYSTEM_TEXT, block.data(), block.size());
}

// The thread's entry function takes no argument, so the harness reaches it through this pointer,
// which is set only during run_in_game_thread.
static BattleHarness* s_threaded;

// Nothing with a destructor lives across the sleep.
static void harness_game_thread() {
    for (;;) {
        s_threaded->frame();
        plat_thread_sleep(1);
    }
}

bool BattleHarness::run_in_game_thread(const std::function<bool()>& done, int budget) {
    // Drops threads left by an earlier run before slot 0 is given to the harness's own.
    plat_reset_threads();
    s_threaded = this;
    plat_create_thread(0, harness_game_thread);
    bool reached = false;
    for (int i = 0; i < budget && !reached; i++) {
        // The thread sleeps after each frame, which hands control back here so that `done` is
        // tested between frames. Unlike run_until, at least one pass is made before the first
        // test.
        plat_run_threads();
        reached = done();
    }
    // The thread has to go before the pointer is cleared, because its loop uses s_threaded on
    // every turn.
    plat_reset_threads();
    s_threaded = nullptr;
    if (!reached) ADD_FAILURE() << "frame budget of " << budget << " ran out in the game thread\n" << dump();
    return reached;
}

std::string BattleHarness::dump() const {
    std::string s;
    for (const std::string& line : trace) s += line + "\n";
    return s;
}
