// Ability effects on real battle tasks: the battle harness's data root, tables and pad script,
// fixture combatants placed on the effects kit's flat map, and a runner that steps only the
// battle tasks (launchers and their effects) once per frame with launchers released. It keeps
// a frame-stamped trace (task spawns and frees, the done bit, marks and conditions of the
// combatants, the caster's visibility, palette-effect slots, the hit count, plus what the
// harness traces: sounds, HP, messages) and the packet trace of the last frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/kits/battle_harness.h"

struct DatWriter;
class MenuSoundProbe;
struct BattleTask;
struct EnemyCombatant;
struct ObjectHead;
struct PartyActor;

class AbilityBench {
public:
    AbilityBench();
    ~AbilityBench();

    BattleHarness battle;

    // Party actor `slot` (0..2) present at its place, facing the enemies.
    PartyActor& member(int slot, uint8_t character_id = 0);
    // Enemy slot `slot` (0..7, combatant slot + 3) present with EnemyData `data` of the area.
    EnemyCombatant& enemy(int slot, uint8_t data = 0);

    // The data file of a launcher row (its number from the row), written into the data root;
    // false for a row without one.
    bool launcher_file(uint8_t launcher, const DatWriter& chunks);

    // The action: actor and target globals, then the battle's own preload and effect start (the
    // data file loaded when the launcher row names one that exists).
    void start_ability(uint16_t ability, uint8_t actor, uint8_t target);
    // A launcher row started directly, with g_ability_current = `ability`; false when the
    // pool had no slot (the action then ended at once).
    bool start_launcher(uint8_t launcher, uint8_t actor, uint8_t target, uint16_t ability = 0);

    // Every free task slot taken by an inert task, every palette-effect slot by a tint of a
    // record nobody draws.
    void fill_task_pool();
    void fill_palette_slots();
    // Task slots 0..n - 1 taken by inert tasks (before a launcher starts: its tasks take the
    // high slots).
    void fill_low_task_slots(int n);
    // The task slots the fills took are free again.
    void release_task_fills();
    // Effect tasks (category 1) of `type` in use, in slot order; of one state when state >= 0.
    std::vector<BattleTask*> effects(uint8_t type, int state = -1) const;
    // Tasks and palette slots in use that the fills did not make.
    int live_tasks() const;
    int live_palette_slots() const;

    // Sounds 256 to 271 (a bank of one channel each) show in the trace as "sound N" in the
    // frame they start.
    void watch_sounds();

    // A module's own sprite set at data-image `offset`: model 0 with `animations` animations of
    // `frames` one-frame pairs.
    void sprite_set(uint32_t offset, int animations, int frames = 4);

    // The battle's model table with one model of 32 animations of `pairs` one-frame pairs (an
    // animation played once ends after `pairs` advances), and `o` posed in `animation`.
    void pose(ObjectHead& o, int pairs, uint8_t animation = 3);

    // A camera straight down on the middle of map cell (x, z), `distance` units above it, for the
    // projections and for g_view_matrix.
    void look_down_at(int cell_x, int cell_z, int distance = 4500);

    // One battle frame; the frame counter goes on by one, as the frame loop's does.
    void frame();
    void run_frames(int n);
    // Frames until `done`; false after `budget` frames.
    bool run_until(const std::function<bool()>& done, int budget);
    bool run_until_done(int budget);
    // Frames until no task but the fills is in use.
    bool run_until_idle(int budget);

    std::vector<std::string> trace;
    std::vector<std::string> packets;  // last frame: layers 7..0, then "R<row>" map-row lines
    std::string dump() const;
    // Trace lines containing `text`.
    int count(const std::string& text) const;
    // The frames of those lines, in trace order.
    std::vector<int> frames_of(const std::string& text) const;
    int frames_run = 0;
    // Matrix stack depth after a frame when it differs from the depth before it; -1 when never.
    int matrix_leak_frame = -1;
    // A frame after which g_model_table was not the battle's table; -1 when never.
    int model_table_frame = -1;

private:
    void snapshot();
    void record_changes();
    std::unique_ptr<MenuSoundProbe> sounds_;
    uint8_t task_flags_[48] = {};
    uint8_t task_kind_[48][2] = {};
    bool filler_[48] = {};
    bool palette_filler_[32] = {};
    uint8_t palette_in_use_[32] = {};
    uint32_t condition_[11] = {};
    uint8_t mode_[11] = {};
    uint8_t hidden_[11] = {};
    uint16_t flags_ = 0;
    uint8_t hit_count_ = 0;
};
