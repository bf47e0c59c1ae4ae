// A battle on synthetic data, run frame by frame: the harness installs the party records, the
// area's EnemyData and group rows, the encounter slots, AbilityRecords and the item tables (the
// sample table set in a fresh data root), resets the random generator, feeds a pad script and
// runs btl_frame within a frame budget. It keeps a trace of what changed from frame to frame:
// the five flow bytes, HP and AP of every combatant, the round, the money, the game mode and its
// sub-state, watched sounds, loads of the data files it was told to expect, the battle messages
// queued and the menu windows opened.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/rules/ability_record.h"
#include "battle/actors/enemy_records.h"
#include "core/party/character_record.h"

struct DatWriter;
class TempDir;
class SoundEffectProbe;

class BattleHarness {
public:
    BattleHarness();
    ~BattleHarness();
    BattleHarness(const BattleHarness&) = delete;
    BattleHarness& operator=(const BattleHarness&) = delete;

    // Party actor `slot` present in battle with a record of these values; answers the record
    // copy for further changes. The battle party count follows the members added.
    CharacterRecord& member(int slot, uint8_t character_id, uint16_t hp, uint16_t max_hp,
                            uint16_t ap = 20, uint16_t max_ap = 20);
    // EnemyData record `id` of the area (0..7), zeroed and filled with these values.
    EnemyData& enemy_data(int id, uint8_t seen_index, uint16_t hp, uint16_t sprite_sheet = 100);
    // Row `row` of the area's enemy group table; missing entries are 255.
    void group_row(int row, const std::vector<uint8_t>& ids);
    void encounter(int slot, uint8_t enemy_data, int32_t x = 0x40000, int32_t z = 0x40000);
    AbilityRecord& ability(int n);
    // The field map under the battle: every cell of the effects kit's 32 x 32 map flat at
    // ground `height` (a multiple of 32), so the party and the enemies stand raised. Until then,
    // and again after this harness, the ground is 0 everywhere.
    void raised_ground(int16_t height = 64);
    // Party models 0..2 in the model table with every pose a member can take: each animation
    // three one-frame pairs of one 8 x 8 part.
    void member_models();
    // A scripted formation's enemy on the map: field actor `actor` of kind 7 with battle index.
    void field_enemy(int actor, uint8_t battle_index);

    // One pad word per frame from the next frame on; the pad is released after the last.
    void pad_script(const std::vector<uint16_t>& words);
    // The pad word of every frame past the script (0 releases it).
    void hold(uint16_t word) { held_ = word; }
    // System texts 0..last, each a text of its own ("T" and its number), so a test can tell
    // which one a caption shows.
    void system_texts(uint16_t last);
    // Every present member's record copy becomes its lasting character record (at the slot of
    // its character id), as a battle starts from them.
    void store_records();
    // Data file n exists in the data root; its load shows in the trace as "load n".
    void expect_load(int file);
    // Data file n in the data root holds the writer's chunks.
    void data_file(int file, const DatWriter& chunks);
    // Sound effect `id` shows in the trace as "sound id" whenever it starts.
    void watch_sound(uint16_t id);

    // One battle frame, the frame counter on by one; the trace grows by what changed. With
    // `through_battle_mode` the frame is the battle mode's (game mode 5 at its sub-state), which
    // calls the battle frame in its fight sub-state and returns to the field after the tear-down.
    void frame();
    bool through_battle_mode = false;
    // Frames until `done` holds; false (and a test failure naming the five flow bytes) when the
    // budget runs out first.
    bool run_until(const std::function<bool()>& done, int budget);
    // One frame() drawn as the frame loop draws it: the packet trace of its layers linked into
    // the ordering table.
    std::vector<std::string> traced_frame();
    void run_frames(int n);
    // Frames run by game thread slot 0 (the other slots, such as the screen transitions, run
    // beside it) until `done` holds; false when the budget runs out. A restart of the slot
    // ends the harness's frames there.
    bool run_in_game_thread(const std::function<bool()>& done, int budget);

    std::vector<std::string> trace;
    std::string dump() const;
    int frames_run = 0;

    // The pad word of frame `frames_run` from the script (what frame() does first).
    void feed_pad();
    // Adds to the trace what changed since the last call, stamped with frames_run (what
    // frame() does last); for benches that step less than a whole battle frame.
    void record_changes();

private:
    void snapshot();
    std::unique_ptr<TempDir> dir_;
    std::vector<uint16_t> pad_;
    uint16_t held_ = 0;
    bool raised_ = false;
    std::vector<std::unique_ptr<SoundEffectProbe>> probes_;
    std::vector<uint16_t> probe_ids_;
    uint8_t messages_seen_ = 0;       // ring entries traced
    uint8_t windows_[22] = {};        // which menu windows were open
    uint8_t flow_[5] = {};
    uint16_t hp_[11] = {};
    uint16_t ap_[11] = {};
    uint32_t round_ = 0;
    uint32_t money_ = 0;
    uint16_t mode_[2] = {};
};

// Where an expected data file's copy chunk writes its number, so the harness sees the load.
constexpr uint32_t HARNESS_LOAD_MARK = 0xFFFF0;
