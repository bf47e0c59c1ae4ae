// What the chapters' walks on the story harness share: a flat map, the arrivals, the scripts'
// cues, stand-in battles whose victory hooks write byte 0, and talks to an actor.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/data/flags.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "events/event_core.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "core/media/sound_driver.h"
#include "support/builders/silent_mpeg.h"
#include "support/files/temp_dir.h"
#include "platform/input.h"
#include "support/kits/field_kit.h"
#include "support/kits/pad_kit.h"
#include "support/kits/pulled_sound.h"
#include "support/kits/story_harness.h"

// Sound streams a chapter plays (music-stream pieces or voices by file name), silent and long
// enough to play until the test ends them (StoryHarness::end_stream), on the pulled device.
class ChapterStreams {
public:
    explicit ChapterStreams(std::initializer_list<const char*> names) {
        const std::vector<uint8_t> mp3 = silent_frames(8);
        for (const char* name : names) dir_.write(std::string("SND/") + name + ".DAT", std::string(mp3.begin(), mp3.end()));
        dir_.enter();
        open_pulled_sound();
    }
    ~ChapterStreams() {
        sys_reset_sound_driver();
        plat_shutdown_sound();
    }

private:
    TempDir dir_;
};

class ChapterWalk : public ::testing::Test {
protected:
    explicit ChapterWalk(uint8_t module) : module_(module) {
        FieldMapBuilder map(112, 96);
        map.ground_everywhere(0x00F80023);
        world_.use_map(map);
    }

    bool flag(uint8_t n) const { return sys_test_flag(g_module_flag_blocks[module_], n); }
    void set(uint8_t n) { sys_set_flag(g_module_flag_blocks[module_], n); }
    void clear_flags() { std::memset(g_module_flag_blocks[module_], 0, 8); }
    static bool locked() { return g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED; }

    bool reach(int8_t step, uint8_t substep, int limit = 600) {
        return world_.run_until([=] { return g_scene_step == step && g_scene_substep == substep; }, limit);
    }
    // The field back in `area` after a load, with nothing requested.
    bool arrived(uint16_t area, int limit = 60) {
        return world_.run_until(
            [=] { return g_area_number == area && g_game_mode == GAME_MODE_FIELD && g_mode_request == REQUEST_NONE; },
            limit);
    }
    // An area change made by the test, as an exit would; the load sets zone `zone`.
    void go_to(uint16_t area, uint8_t zone = 0) {
        world_.next_zone(zone);
        sys_request_area_change(area, 0x100000, 0x100000, 0);
        ASSERT_TRUE(arrived(area));
    }
    bool message_shown(uint16_t n, int limit = 5) {
        return world_.run_until([this] { return world_.message_open(); }, limit) &&
               world_.recorded("message " + std::to_string(n));
    }
    void signal(uint8_t byte0) { world_.script_writes(0, byte0); }
    // The scripts write byte 0; the scene goes on to (step, substep).
    bool cue(uint8_t byte0, int8_t step, uint8_t substep, int limit = 2) {
        signal(byte0);
        return reach(step, substep, limit);
    }
    // A won battle: the scene stays where it parked and goes on from the hook's byte 0.
    void win(uint8_t byte0) {
        world_.win_battle(g_scene_substep);
        signal(byte0);
    }
    // Talks to `actor` with talk-handler byte `handler`, as the field does once its message is out.
    static void talk(FieldActor& actor, uint8_t handler) {
        actor.script.talk_handler = handler;
        actor.script.talk_id = 0;
        evt_talk_to_object(&actor);
    }
    static void talk(uint8_t handler) {
        FieldActor actor{};
        talk(actor, handler);
    }
    static ObjectHead& leader() { return g_party_actors[0].head; }
    static void place_leader(int32_t x, int32_t z) {
        leader().x = x;
        leader().z = z;
    }
    static void stand_at(int tile_x, int tile_z) { place_leader(tile_x << 16, tile_z << 16); }
    // The player has the leader: with right held it leaves its cell on the open ground (which
    // way on the map depends on the view), and the step is let finish.
    bool leader_walks() {
        constexpr int32_t at = 0x208000;
        place_leader(at, at);
        kit_hold_pad(PAD_RIGHT);
        const bool walked = world_.run_until([] { return leader().x != at || leader().z != at; }, 30);
        kit_hold_pad(0);
        world_.run_until([] { return leader().step_frames == 0; }, 30);
        return walked;
    }

    const uint8_t module_;
    StoryHarness world_;
};
