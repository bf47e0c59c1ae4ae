#include "field/actors/actor_modes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/party/item_use.h"
#include "core/ui/message_window.h"
#include "field/map/area_tables.h"
#include "field/field.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/objects/placement.h"
#include "menus/subscreen_state.h"
#include "support/doubles/actor_doubles.h"

namespace {

class ActorPassTest : public ::testing::Test {
protected:
    const AreaRecord* saved_area = nullptr;
    AreaRecord area{};
    std::vector<AreaScript> scripts;
    std::vector<uint8_t> script_bytes;

    void SetUp() override {
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        std::memset(g_extra_actors, 0, sizeof g_extra_actors);
        std::memset(g_party_actors, 0, sizeof g_party_actors);
        std::memset(g_data_image + DATA_MODEL_TABLE, 0, 64);
        g_actor_calls.clear();
        g_actor_talk_hook = nullptr;
        g_field_flags = 0;
        g_player_flags = 0x100;  // the leader's check locked the player
        g_event_scene_flags = 0;
        g_mode_request = 0;
        g_game_mode = 2;
        g_message_id = 0;
        g_area_number = 0;
        saved_area = g_area_records[0];
        g_area_records[0] = &area;
        g_party_actors[0].head.facing = 3;
        g_party_actors[0].character.character_id = 6;
    }
    void TearDown() override { g_area_records[0] = saved_area; }
    // Actor n standing in mode 6, ready and talked to, facing 1.
    FieldActor& talker(int n, uint16_t talk_id) {
        FieldActor& a = g_field_actors[n];
        a.head.flags = OBJ_ACTIVE;
        a.head.mode = 6;
        a.head.facing = 1;
        a.script.talk_id = talk_id;
        a.script.talk_handler = TALK_HANDLER_NONE;
        a.script.flags = SCRIPT_READY_TO_TALK | SCRIPT_TALKED_TO;
        a.walk_start_position = 255;
        return a;
    }
    void frame() { fld_update_field_actors(); }
};

TEST_F(ActorPassTest, TalkShowsTheMessageThenRunsTheHandlerThenGivesTheFacingBack) {
    FieldActor& a = talker(2, 0x0456);
    a.script.talk_handler = 7;
    a.head.step_frames = 3;  // mid-step: the step ends first, the idle mode runs
    a.script.flags &= static_cast<uint8_t>(~SCRIPT_READY_TO_TALK);
    frame();
    EXPECT_EQ(g_mode_request, 0);
    EXPECT_TRUE(g_actor_calls.empty());
    EXPECT_TRUE(a.script.flags & SCRIPT_READY_TO_TALK);
    a.head.step_frames = 0;
    g_actor_calls.clear();
    frame();  // the message, turned toward the leader
    EXPECT_EQ(g_message_id, 0x456);
    EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
    EXPECT_EQ(a.head.facing, 3 ^ 4);
    EXPECT_EQ(a.script.saved_facing, 1);
    EXPECT_EQ(g_talked_actor, &a);
    EXPECT_TRUE(g_actor_calls.empty());
    frame();  // the message is open: nothing
    EXPECT_TRUE(g_actor_calls.empty());
    g_mode_request = 0;  // closed
    frame();
    EXPECT_EQ(g_actor_calls, (std::vector<std::string>{"talk actor 2"}));
    EXPECT_EQ(a.head.facing, 1);
    EXPECT_EQ(a.script.flags & SCRIPT_TALKED_TO, 0);
    EXPECT_EQ(g_player_flags & 0x100, 0);
    g_actor_calls.clear();
    a.script.flags &= static_cast<uint8_t>(~SCRIPT_READY_TO_TALK);
    frame();  // back to its mode
    EXPECT_TRUE(g_actor_calls.empty());
    EXPECT_TRUE(a.script.flags & SCRIPT_READY_TO_TALK);
}

TEST_F(ActorPassTest, TalkIdForms) {
    // Bit 13: a system message; bit 2 of the behaviour flags: the talk ends at once.
    FieldActor& s = talker(0, 0x2123);
    s.head.behaviour_flags = ACTOR_TALK_ENDS_AT_ONCE;
    s.script.talk_handler = 4;
    frame();
    EXPECT_EQ(g_message_id, 0x123);
    EXPECT_EQ(s.script.flags & SCRIPT_TALKED_TO, 0);
    g_mode_request = 0;
    g_actor_calls.clear();
    frame();
    EXPECT_TRUE(g_actor_calls.empty());  // the handler never runs
    EXPECT_EQ(s.head.facing, 3 ^ 4);  // and the facing is not given back
    // Bit 15: the area's script-list entry runs and may give a message and a handler.
    script_bytes = {0xD0, 0, 0x00, 0x77, 0xD0, 1, 0, 9, 0xFF};
    scripts = {AreaScript{}, AreaScript{script_bytes.data(), static_cast<uint32_t>(script_bytes.size())}};
    area.examine_scripts = scripts.data();
    area.examine_script_count = 2;
    FieldActor& e = talker(1, 0x8001);
    g_message_id = 0;
    frame();
    EXPECT_EQ(g_message_id, 0x77);
    EXPECT_EQ(e.script.talk_id, 0x8001);  // its own id back in place
    EXPECT_EQ(e.script.talk_handler, 9);
    // 0xFFFF: no talk at all.
    FieldActor& n = talker(3, TALK_ID_NONE);
    g_mode_request = 0;
    g_message_id = 0;
    frame();
    EXPECT_EQ(g_message_id, 0);
    EXPECT_EQ(n.head.facing, 1);
}

TEST_F(ActorPassTest, AServiceNpcLeadsToTheServiceMode) {
    FieldActor& a = talker(4, 0x0010);
    a.head.kind = ACTOR_KIND_SERVICE;
    g_subscreen_mode = g_subscreen_state = 9;
    frame();
    g_mode_request = 0;
    frame();
    EXPECT_EQ(g_game_mode, 7);
    EXPECT_EQ(g_subscreen_mode, 0);
    EXPECT_EQ(g_subscreen_state, 0);
    EXPECT_EQ(g_service_object, 4);
    EXPECT_TRUE(a.script.flags & SCRIPT_TALKED_TO);
}

TEST_F(ActorPassTest, ASceneLockKeepsTheFacing) {
    FieldActor& a = talker(0, 0x0010);
    g_event_scene_flags = SCENE_FLAG_PLAYER_LOCKED;
    frame();
    g_mode_request = 0;
    frame();
    EXPECT_EQ(a.head.facing, 3 ^ 4);
    EXPECT_EQ(g_player_flags & 0x100, 0x100);
    EXPECT_EQ(a.script.flags & SCRIPT_TALKED_TO, 0);
}

TEST_F(ActorPassTest, BehavioursPushesModesAndTheFreeze) {
    FieldActor& b = g_field_actors[0];
    b.head.flags = OBJ_ACTIVE;
    b.script.flags = SCRIPT_BEHAVIOUR;
    b.behaviour = 3;
    FieldActor& d = g_field_actors[1];  // default behaviour, kind 0: the flag is dropped
    d.head.flags = OBJ_ACTIVE;
    d.script.flags = SCRIPT_BEHAVIOUR;
    d.behaviour = ACTOR_BEHAVIOUR_DEFAULT;
    FieldActor& p = g_field_actors[2];  // pushed (speed index 0: only the counter resets)
    p.head.flags = OBJ_ACTIVE;
    p.head.mode = 6;
    p.push_counter = 31;
    FieldActor& m = g_field_actors[3];
    m.head.flags = OBJ_ACTIVE;
    m.head.mode = 6;
    g_field_actors[4].head.mode = 6;  // inactive
    FieldActor& x = g_extra_actors[1];
    x.head.flags = OBJ_ACTIVE;
    x.head.mode = 10;
    x.head.facing = 1;
    x.script.saved_facing = 3;
    x.push_counter = 40;  // extras are not pushed
    g_leader_step_count = 12;
    frame();
    fld_update_extra_actors();
    // Actor 0's behaviour ran instead of its mode: the area has no routine 3, so it ended.
    EXPECT_TRUE(g_actor_calls.empty());
    EXPECT_EQ(b.script.flags & SCRIPT_BEHAVIOUR, 0);
    EXPECT_EQ(d.script.flags & SCRIPT_BEHAVIOUR, 0);
    EXPECT_EQ(p.push_counter, 0);
    EXPECT_EQ(p.script.flags & SCRIPT_READY_TO_TALK, 0);  // the push took the frame
    EXPECT_TRUE(m.script.flags & SCRIPT_READY_TO_TALK);
    EXPECT_EQ(g_field_actors[4].script.flags & SCRIPT_READY_TO_TALK, 0);
    EXPECT_EQ(x.head.facing, 2);  // turning toward facing 3
    EXPECT_EQ(x.push_counter, 40);
    EXPECT_EQ(g_leader_step_mark, 12);
    g_actor_calls.clear();
    m.script.flags = 0;
    g_field_flags = 0x400;
    frame();
    EXPECT_TRUE(g_actor_calls.empty());
    EXPECT_EQ(m.script.flags & SCRIPT_READY_TO_TALK, 0);
}

}  // namespace
