// A scripted world for story tests. The game loop runs in its thread from the field mode, with
// the story core real; the test plays the part of what is not there: it writes the scratch
// values scripts write, closes messages, ends fades, fills or empties the effect pool, loads
// areas and fights stand-in battles. Every call the module makes is recorded, one line each:
//   "lock", "unlock", "cast N", "message N" (an area or system message), "area A X Z E",
//   "battle F", "effect kind K slot S",
//   "flag M.N set" / "flag M.N clear" (M the module block, or "g" for the global flags),
//   "sound N" for each id given to watch_sound, "music N" when the music chosen changes
//   (255: none), "fade K" when a screen transition of kind K starts, and "item C:I +N" when the
//   party gains N of item I of category C ("item key:I +1" for key items).
// Camera pans (kinds 19 and 49) run the real effect kinds, and the kinds a test names with
// run_effect_kind; no other effect object runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FieldMapBuilder;

class StoryHarness {
public:
    StoryHarness();
    ~StoryHarness();

    // Makes `module` current (its start state runs) and enters the field in `area`, whose load
    // sets entry zone `zone` and runs the module's area logic.
    void start(uint8_t module, uint16_t area, uint8_t zone = 0);

    // Puts the map block into the data image and opens it, as an area load does.
    void use_map(const FieldMapBuilder& map);

    // One frame pass each.
    void frames(int n = 1);
    // Frames until `done` holds (checked before each frame); false when `limit` frames ran.
    bool run_until(const std::function<bool()>& done, int limit = 600);

    // The world's part.
    void script_writes(int byte, uint8_t value);
    // Messages stay open until closed here; the close takes effect in the next frame.
    void close_message();
    bool message_open() const;
    // Runs frames until the running screen transition has ended.
    bool finish_fade(int limit = 600);
    // Ends the running sound stream (a voice or the music-stream playback).
    void end_stream();
    // The zone the next area load sets.
    void next_zone(uint8_t zone) { next_zone_ = zone; }
    // Takes every free effect object with a filler, or frees the fillers again.
    void fill_effect_pool();
    void empty_effect_pool();
    // A stand-in battle: the battle mode runs `frames` frames (the story stands still), then the
    // formation's victory hook writes `substep` and the field returns.
    void win_battle(uint8_t substep, int frames = 3);
    // A stand-in battle the party loses: as win_battle, with the defeat mark of the battle's end
    // standing (g_battle_over) and `substep` written by the formation's defeat hook.
    void lose_battle(uint8_t substep, int frames = 3);
    // Runs effect objects of `kind` through `routine` (the kind's real routine, which the test's
    // program links), as the effect runner would.
    void run_effect_kind(uint8_t kind, void (*routine)());
    // Records "sound N" when sound effect `id` plays; any number of ids may be watched.
    void watch_sound(uint16_t id);

    // The packet trace of the last frame's ordering table.
    const std::vector<std::string>& last_trace() const { return trace_; }

    const std::vector<std::string>& record() const { return record_; }
    bool recorded(const std::string& line) const;
    // Whether `lines` appear in the record in this order (others may lie between).
    bool recorded_in_order(const std::vector<std::string>& lines) const;
    void clear_record() { record_.clear(); }

private:
    void collect();
    void record_items();
    // The battle mode for `frames`, then the field with `substep` written (and `over` standing
    // in g_battle_over when not 0).
    void stand_in_battle(uint8_t substep, int frames, uint8_t over);

    std::vector<std::string> record_;
    std::vector<std::string> trace_;
    uint8_t next_zone_ = 0;
    bool closing_message_ = false;
    uint16_t last_message_id_ = 0xFFFF;
    bool message_was_open_ = false;
    bool area_requested_ = false;
    bool locked_ = false;
    uint8_t flags_before_[20 * 8 + 40] = {};
    uint8_t effects_before_[20] = {};
    size_t story_calls_seen_ = 0;
    size_t loop_calls_seen_ = 0;
    std::vector<uint16_t> sounds_;  // watched ids; id k loops on sound channel k
    uint8_t music_before_ = 0;
    bool fading_ = false;
    std::vector<uint8_t> inventory_before_;
    std::string drive_prefix_before_;
};

// The leader walked one step with the pad: `pad` held (kit_hold_pad) until the step has begun,
// then let go until the leader stands at (x, z) (16.16) with the step over, and one frame more, in
// which the arrival is taken; false when it did not get there within 120 frames.
bool harness_leader_step(StoryHarness& world, uint16_t pad, int32_t x, int32_t z);
