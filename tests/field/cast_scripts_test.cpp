/*
 * Feeds byte-built cast scripts to small parties and checks what they start. A script is a header
 * byte, the wanted character ids if it checks them, a move script index per member and perhaps a
 * view script number. fld_run_cast_script returns true and changes nothing if the script does not
 * fit the party. Otherwise it swaps members into the wanted slots, hands out the move scripts,
 * locks the player and returns false. Party order is held both in g_party_actors and in
 * g_party_members, which have to stay in step.
 */
#include "field/party/cast_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "support/doubles/gameloop_doubles.h"
#include "support/doubles/story_doubles.h"
#include "support/kits/party_scene_kit.h"

namespace {

// Cells to 16.16 fixed point: 2 becomes 0x20000.
constexpr int32_t cells(double c) { return static_cast<int32_t>(c * 65536); }

class CastScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.install(FieldMapBuilder(10, 10));
        gameloop_doubles_reset();
        story_doubles_reset();
    }
    void TearDown() override { kit.uninstall(); }
    // A party of the given character ids, member i at (2 + i, 3) facing i + 1 with a velocity and
    // a poison counter of its own, so a trade of places shows.
    void party(std::vector<uint8_t> ids) {
        g_party_count = static_cast<uint8_t>(ids.size());
        for (size_t i = 0; i < ids.size(); i++) {
            PartyActor& p = kit.member(static_cast<int>(i), 2.0 + i, 3, static_cast<uint8_t>(i + 1), ids[i]);
            p.head.velocity_x = static_cast<int32_t>(100 + i);
            p.state.party.poison_steps = static_cast<uint8_t>(10 + i);
            // The id is kept here as well as in the actor, and a swap must change both.
            g_party_members[i] = ids[i];
        }
    }
    // Four party move scripts (lone holds) and the given cast scripts.
    void cast(const std::vector<KitBytes>& scripts) { kit.scripts(scripts, {{0xFF}, {0xFF}, {0xFF}, {0xFF}}); }
    // Reads the actors rather than g_party_members, so it shows which character each slot really
    // holds.
    std::vector<uint8_t> shown() const {
        std::vector<uint8_t> ids;
        for (int i = 0; i < g_party_count; i++) ids.push_back(g_party_actors[i].character.character_id);
        return ids;
    }
    PartySceneKit kit;
};

TEST_F(CastScriptTest, AScriptThatDoesNotFitThePartyChangesNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> party;
        KitBytes script;
    };
    // The header's low bits give the member count, 0x80 makes it a minimum, 0x40 drops the check
    // of characters and 0x20 adds a view script number. With 0x80 or 0x40 no ids follow. So {0x02,
    // 1, 4, 0, 1} wants characters 1 and 4 with move scripts 0 and 1, and 4 is absent. Index 9
    // fails because cast() installs four move scripts.
    const Case cases[] = {
        {"a character not in the party", {1, 2}, {0x02, 1, 4, 0, 1}},
        {"written for 3, a party of 2", {1, 2}, {0x03, 1, 2, 0x80, 0, 1, 2}},
        {"at least 3, a party of 2", {1, 2}, {0x83, 0, 1, 2}},
        {"a character named twice", {1, 2}, {0x02, 1, 1, 0, 1}},
        {"cut before its last index", {1, 2}, {0x02, 0x80, 0x80, 0}},
        {"cut before its view script", {1}, {0x31, 0x80, 0}},
        {"a move script the area lacks", {1, 2}, {0x42, 0, 9}},
        {"empty", {1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cast({c.script});
        party(c.party);
        const std::vector<uint8_t> before = shown();
        EXPECT_TRUE(fld_run_cast_script(0));
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(g_party_actors[0].head.mode, 1);
        EXPECT_EQ(g_party_actors[0].head.x, cells(2));
        // A refused script must leave the player unlocked, so the whole script has to be checked
        // before any flag is set.
        EXPECT_EQ(g_player_flags, 0);
        EXPECT_EQ(g_field_flags, 0);
    }
    EXPECT_TRUE(fld_run_cast_script(5));  // no such script
}

TEST_F(CastScriptTest, PlacesOfAnyMemberKeepTheOrderAndEveryMemberGetsItsMoveScript) {
    // An id of 0x80 accepts whoever is in the slot, so nobody moves; 2, 0 and 3 are the move
    // scripts by slot.
    cast({{0x03, 0x80, 0x80, 0x80, 2, 0, 3}});
    party({4, 6, 1});
    // These bits, the transparency and the counter of 9 are leftovers that the start of a script
    // has to clear.
    g_field_flags = 0x07;
    g_party_actors[1].head.flags |= OBJ_SEMI_TRANSPARENT;
    g_party_actors[2].state.script.program_counter = 9;
    EXPECT_FALSE(fld_run_cast_script(0));
    EXPECT_EQ(shown(), (std::vector<uint8_t>{4, 6, 1}));
    const int scripts[] = {2, 0, 3};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const PartyActor& p = g_party_actors[i];
        // An actor holds the offset of its move script, not the index.
        EXPECT_EQ(p.move_script, kit.move_offset(scripts[i]));
        EXPECT_EQ(p.head.mode, 2);
        EXPECT_EQ(p.head.state, 0);
        EXPECT_EQ(p.head.blend_mode, 2);
        EXPECT_EQ(p.head.flags & OBJ_SEMI_TRANSPARENT, 0);
        EXPECT_EQ(p.state.script.program_counter, 0);
        EXPECT_EQ(p.state.script.speed_index, SPEED_INDEX_REST);
        EXPECT_EQ(p.head.x, cells(2 + i));
    }
    EXPECT_EQ(g_player_flags, PLAYER_LOCKED);
    // The old 0x07 is gone: the flags are replaced, not added to.
    EXPECT_EQ(g_field_flags, 0x8000);
}

TEST_F(CastScriptTest, ReorderingSwapsWholeMembersIntoTheirPlaces) {
    struct Case {
        const char* what;
        std::vector<uint8_t> party;
        KitBytes ids;
        std::vector<uint8_t> order;  // old slot now standing in each slot
    };
    // Swapping slot by slot gives the rotation: {1, 2, 3} becomes {2, 1, 3} and then {2, 3, 1}. In
    // the last case slot 0 takes any member, but 5 cannot stay there because slot 2 names it, so 6
    // ends up first.
    const Case cases[] = {
        {"the second member wanted first", {1, 2}, {2, 0x80}, {1, 0}},
        {"the last first, the first last", {1, 2, 3}, {3, 0x80, 1}, {2, 1, 0}},
        {"a rotation", {1, 2, 3}, {2, 3, 1}, {1, 2, 0}},
        {"any member before the named ones", {5, 6, 7}, {0x80, 7, 5}, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The size alone as header means an exact count with ids checked; move script i then goes
        // to slot i.
        KitBytes script = {static_cast<uint8_t>(c.party.size())};
        script.insert(script.end(), c.ids.begin(), c.ids.end());
        for (size_t i = 0; i < c.party.size(); i++) script.push_back(static_cast<uint8_t>(i));
        cast({script});
        party(c.party);
        EXPECT_FALSE(fld_run_cast_script(0));
        for (size_t i = 0; i < c.party.size(); i++) {
            SCOPED_TRACE(i);
            const uint8_t from = c.order[i];
            const PartyActor& p = g_party_actors[i];
            // The character trades slots with its place, its position, facing and velocity too.
            EXPECT_EQ(p.character.character_id, c.party[from]);
            EXPECT_EQ(g_party_members[i], c.party[from]);
            EXPECT_EQ(p.record_index, g_character_slot_of_id[c.party[from]]);
            // Each character keeps standing where it stood and only its slot changes: in the first
            // case slot 0 ends up at x = 3 cells.
            EXPECT_EQ(p.head.x, cells(2.0 + from));
            EXPECT_EQ(p.head.facing & 7, from + 1);
            EXPECT_EQ(p.head.velocity_x, static_cast<int32_t>(100 + from));
        }
    }
}

TEST_F(CastScriptTest, AtLeastModeReadsOneIndexPerMemberThenTheViewScript) {
    // Written for 1, run by a party of 3: three indexes, then the follow-up byte.
    cast({{0xB1, 3, 1, 2, 7}, {0x51, 0, 0}});
    party({1, 2, 3});
    // Cleared so that mode 1 and script index 7 can only come from this run.
    g_view_actor = FieldActor{};
    // The 1 in 0xB1 is a minimum, yet three indexes are read, one for each member present; reading
    // only one would take 1 for the view script.
    EXPECT_FALSE(fld_run_cast_script(0));
    EXPECT_EQ(g_party_actors[0].move_script, kit.move_offset(3));
    EXPECT_EQ(g_party_actors[1].move_script, kit.move_offset(1));
    EXPECT_EQ(g_party_actors[2].move_script, kit.move_offset(2));
    // View script 7 starts (logged by the view actor's double where the view actor is not built).
    const bool logged = g_story_calls == std::vector<std::string>{"fld_start_view_script(7)"};
    EXPECT_TRUE(logged || (g_view_actor.head.mode == 1 && g_view_actor.script.script_index == 7));
    // Option 0x10 adds the 0x08 bit when a view script is started as well.
    EXPECT_EQ(g_player_flags, PLAYER_LOCKED | 0x08);

    // Without a check: option 0x10 alone sets nothing more.
    party({1});
    // The first run left its lock bits set, which would hide what the second run sets.
    g_player_flags = 0;
    story_doubles_reset();
    EXPECT_FALSE(fld_run_cast_script(1));
    EXPECT_EQ(g_player_flags, PLAYER_LOCKED);
    EXPECT_TRUE(g_story_calls.empty());
}

TEST_F(CastScriptTest, SwappingIdentitiesWithPlacesKeptMovesOnlyTheCharacters) {
    party({1, 2});
    // With true the two slots keep their position and facing, unlike the reordering by a cast
    // script, where these travel with the character.
    fld_swap_party_identities(0, 1, true);
    EXPECT_EQ(shown(), (std::vector<uint8_t>{2, 1}));
    EXPECT_EQ(g_party_actors[0].head.x, cells(2));
    EXPECT_EQ(g_party_actors[0].head.facing & 7, 1);
    // Velocities and the poison and status counters always go along.
    EXPECT_EQ(g_party_actors[0].head.velocity_x, 101);
    EXPECT_EQ(g_party_actors[0].state.party.poison_steps, 11);
    // No animation is numbered 255 here, so a later if-new request cannot mistake the other
    // character's animation for the current one.
    EXPECT_EQ(g_party_actors[0].head.animation, 255);
    EXPECT_EQ(g_party_actors[1].head.animation, 255);
}

}  // namespace
