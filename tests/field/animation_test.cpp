/*
 * Lays small model tables and sprite sheets into g_data_image and checks how the field animation
 * calls read them. A test loads its data, sets the object fields that pick a source, starts an
 * animation and then advances it call by call, looking at timer, position and frame in between.
 * The calls take no object argument, so g_current_object must point at the right object first.
 * Offsets such as sequence and frame_table count from the start of the image.
 */
#include "field/objects/animation.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/data/game_state.h"
#include "core/media/upload_queue.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/party/party_roster.h"
#include "support/kits/field_kit.h"
#include "support/doubles/gameloop_doubles.h"

namespace {

class AnimationTest : public ::testing::Test {
protected:
    // The object the calls act on, through g_current_object; the test of actor animations points
    // that at a FieldActor instead.
    ObjectHead o{};

    void SetUp() override {
        // Clears from the model table up to the field map, so models left by an earlier test
        // cannot be picked up.
        std::memset(g_data_image + DATA_MODEL_TABLE, 0, DATA_FIELD_MAP - DATA_MODEL_TABLE);
        std::memset(g_sequence_copies, 0, DATA_SEQUENCE_COPIES_SIZE);
        g_model_table = g_data_image + DATA_MODEL_TABLE;
        g_area_sprite_table = g_data_image + DATA_AREA_SPRITE_TABLE;
        g_vram_upload_count = 0;
        g_gameloop_calls.clear();
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        o = ObjectHead{};
        g_current_object = &o;
    }
    void load_models(const ObjectDataBuilder& b) {
        const KitBytes bytes = b.bytes();
        std::memcpy(g_data_image + DATA_MODEL_TABLE, bytes.data(), bytes.size());
    }
    void load_sheet(const std::vector<SpriteSheetEntry>& entries) {
        const KitBytes bytes = kit_sprite_sheet(entries);
        // The copy begins four bytes ahead of the table address, so g_area_sprite_table points
        // past the first four bytes of the built sheet.
        std::memcpy(g_data_image + DATA_AREA_SPRITE_TABLE - 4, bytes.data(), bytes.size());
    }
    // The frame index shown: frames are told apart by their first part's u byte.
    int shown() const { return fld_image_u8(o.frame_table + o.frame + 4); }
};

// One part whose u byte is n. A frame is a part count and then five bytes a part, so this u lies
// at byte 4, where shown() reads it.
KitBytes marked_frame(int n) { return kit_frame({{0, 0, 0, n, 0}}); }

// A pair is a duration in calls and a frame number, or 200 and the pair to jump to. The frame
// count must exceed the highest frame number used, unless the caller supplies its own frames.
KitSequence sequence(std::vector<std::pair<uint8_t, uint8_t>> pairs, int frames = 3) {
    KitSequence s{std::move(pairs), {}};
    for (int i = 0; i < frames; i++) s.frames.push_back(marked_frame(i));
    return s;
}

TEST_F(AnimationTest, SequencesLoopJumpAndHold) {
    ObjectDataBuilder b;
    b.model(1) = {sequence({{2, 0}, {1, 1}}), sequence({{1, 0}, {1, 1}, {1, 2}, {200, 2}}), sequence({{2, 2}})};
    load_models(b);
    o.model_id = 1;

    // Looping: two frames on 0, one on 1, then back to 0 with true.
    fld_set_animation(0);
    EXPECT_EQ(o.pair_count, 2);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(o.frame_timer, 2);
    EXPECT_FALSE(fld_advance_animation());
    EXPECT_FALSE(fld_advance_animation());
    EXPECT_EQ(shown(), 1);
    // True reports the wrap, not a change of frame: the step from frame 0 to frame 1 gave false,
    // and this call runs past the last pair.
    EXPECT_TRUE(fld_advance_animation());
    EXPECT_EQ(shown(), 0);

    // A jump pair (200, 2) continues at pair 2.
    fld_set_animation(1);
    EXPECT_FALSE(fld_advance_animation());
    EXPECT_FALSE(fld_advance_animation());
    EXPECT_EQ(shown(), 2);
    EXPECT_TRUE(fld_advance_animation());
    EXPECT_EQ(shown(), 2);
    // The position counts bytes and already stands past the pair shown: pair 2 gives (2 + 1) * 2 =
    // 6.
    EXPECT_EQ(o.sequence_position, 6);

    // Play-once holds the last frame and reports true on every call after it ran out.
    fld_set_animation(2);
    EXPECT_FALSE(fld_advance_animation_once());
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(fld_advance_animation_once());
        EXPECT_EQ(shown(), 2);
        // The duration of 2 falls to 1 on the first call and stays there once the sequence has run
        // out.
        EXPECT_EQ(o.frame_timer, 1);
    }

    // if-new: the current animation is kept, another one starts.
    EXPECT_TRUE(fld_set_animation_if_new(2));
    // The result is true when the animation was already current and false when a new one was
    // started.
    EXPECT_FALSE(fld_set_animation_if_new(0));
    EXPECT_EQ(o.animation, 0);

    // No sequence: nothing moves.
    o.sequence = 0;
    EXPECT_FALSE(fld_advance_animation());
}

TEST_F(AnimationTest, FramesDecodeThroughTheFrameTable) {
    ObjectDataBuilder b;
    KitSequence s = sequence({{3, 1}}, 0);
    s.frames = {kit_frame({}), kit_frame({{0x85, -8, -16, 32, 4}, {0x00, 0, 0, 40, 8}})};
    b.model(0) = {s};
    load_models(b);
    fld_set_animation(0);
    const uint32_t frame = o.frame_table + o.frame;
    // The frame offset counts from the frame table: two 16-bit entries make 4 bytes and the empty
    // frame's count byte makes 1, so frame 1 is at 5.
    EXPECT_EQ(o.frame, 1u + 2 * 2);  // past the table of two and the empty frame
    EXPECT_EQ(fld_image_u8(frame), 2);
    EXPECT_EQ(fld_image_u8(frame + 1), 0x85);
    EXPECT_EQ(static_cast<int8_t>(fld_image_u8(frame + 2)), -8);
    // The second part starts at 1 + 5 = 6 and its u is the fourth byte, at 6 + 3 = 9.
    EXPECT_EQ(fld_image_u8(frame + 9), 40);
}

TEST_F(AnimationTest, SpriteSheetSetsAppearanceOrLeavesTheObjectAlone) {
    // This table supplies the size and the depth bias; the rest of the appearance comes from the
    // sheet.
    g_sprite_id_table[7] = {2, 3};
    g_sprite_id_count = 8;
    load_sheet({{5, 1, 0, 2, 3, 0, 4}, {7, 9, 0, 17, 48, 1, 6}, {7, 1, 0, 1, 1, 1, 1}});
    o.texture_page = 99;
    // True means that no entry was found, and the marker 99 shows that the object was not touched.
    EXPECT_TRUE(fld_set_sprite_sheet(8));
    EXPECT_EQ(o.texture_page, 99);
    EXPECT_FALSE(fld_set_sprite_sheet(7));  // the first match
    EXPECT_EQ(o.colour_table, 9);
    EXPECT_EQ(o.texture_page, 17);
    EXPECT_EQ(o.sprite_v_offset, 48);
    EXPECT_EQ(o.colour_mode, 1);
    EXPECT_EQ(o.model_id, 6);
    EXPECT_EQ(o.size, 2);
    EXPECT_EQ(o.depth_bias, 3);
    // Pages stand 16 to a row, so page 16 opens the second row.
    EXPECT_EQ(fld_page_x(16), 0);
    EXPECT_EQ(fld_page_y(16), 256);
}

TEST_F(AnimationTest, SheetAnimationQueuesOneUploadUnlessResident) {
    SpriteDataBuilder s;
    // The images differ in width, so the width of the queued block tells which one was chosen.
    s.images = {kit_raw_image(4, 2, 0x1111), kit_raw_image(2, 2, 0x2222)};
    s.sequences = {sequence({{4, 0}}), sequence({{5, 1}})};
    s.animations = {{0, 0, 0}, {1, 1, 1}};
    const KitBytes bytes = s.bytes();
    const uint32_t at = DATA_MODEL_TABLE + 0x100;
    std::memcpy(g_data_image + at, bytes.data(), bytes.size());
    o.draw_flags = DRAW_SPRITE_DATA;
    o.sprite_data = at;
    o.texture_page = 17;
    o.sprite_v_offset = 80;
    fld_set_animation(1);
    ASSERT_EQ(g_vram_upload_count, 1);
    EXPECT_EQ(g_vram_upload_x[0], 64);
    // Page 17 lies at x 64, y 256, and the object's v offset of 80 is added to y.
    EXPECT_EQ(g_vram_upload_y[0], 256 + 80);
    EXPECT_EQ(reinterpret_cast<const VramImageBlock*>(g_vram_upload_block[0])->width, 2);
    EXPECT_EQ(o.variant, 1);
    EXPECT_EQ(o.frame_timer, 5);
    EXPECT_EQ(shown(), 1);
    // With the image marked resident the sequence still starts, with its timer of 4, but no second
    // upload is queued.
    o.flags |= OBJ_IMAGE_RESIDENT;
    fld_set_animation(0);
    EXPECT_EQ(g_vram_upload_count, 1);
    EXPECT_EQ(o.frame_timer, 4);
}

TEST_F(AnimationTest, PrivateCopyRunsFromTheReservedRegion) {
    ObjectDataBuilder b;
    b.model(0) = {sequence({{2, 0}, {2, 1}})};
    load_models(b);
    o.slot = 2;
    const uint32_t size = 32;
    fld_set_animation_copy(0, g_sequence_copies, size);
    const uint32_t copy = DATA_SEQUENCE_COPIES + 2 * size;
    // Two header bytes come before the pairs, and two pairs of two bytes before the frame table.
    // Byte copy + 4 is therefore the duration of pair 1, the one patched below.
    EXPECT_EQ(o.sequence, copy + 2);
    EXPECT_EQ(o.frame_table, copy + 2 + 4);
    // The owner patches its copy; the model data is left as it was.
    g_data_image[copy + 4] = 9;
    EXPECT_FALSE(fld_advance_animation());
    EXPECT_FALSE(fld_advance_animation());
    EXPECT_EQ(o.frame_timer, 9);
    EXPECT_EQ(shown(), 1);
    // The same animation again continues at the pair being shown.
    fld_set_animation_copy(0, g_sequence_copies, size);
    // Copying afresh overwrites the patched 9, yet the place is kept: pair 1 gives (1 + 1) * 2 =
    // 4, where a restart would give 2.
    EXPECT_EQ(o.sequence_position, 4);
    EXPECT_EQ(o.frame_timer, 2);  // the fresh copy's own duration
    EXPECT_EQ(shown(), 1);
    // A buffer outside the data image is refused: the model's own sequence runs.
    uint8_t outside[64];
    // The array lives on the stack, so it has no offset within the image that o.sequence could
    // hold.
    fld_set_animation_copy_at(0, 0, outside, size);
    EXPECT_GT(o.sequence, DATA_MODEL_TABLE);
}

TEST_F(AnimationTest, PartySpriteFormAndBack) {
    // Entry i is sprite 20 + i, animation i and variant i & 1. Animation 129 uses entry 129 - 128
    // = 1: sprite 21, animation 1, variant 1.
    for (int i = 0; i < 3; i++) g_member_sprite_animations[5][i] = {static_cast<uint16_t>(20 + i), static_cast<uint8_t>(i), static_cast<uint8_t>(i & 1)};
    g_member_sprite_animation_counts[5] = 3;
    g_sprite_id_count = 0;
    load_sheet({{21, 4, 0, 3, 16, 0, 0}});
    ObjectDataBuilder b;
    b.model(0) = {sequence({{1, 0}}), sequence({{6, 2}})};
    load_models(b);
    g_party_file = 0x80 | 3;  // set 3: ids 0, 2, 5
    // Model 2 of set 3 is its third id, 5, which is why the list of member 5 is the one filled.
    o.model_id = 2;
    o.sprite_v_offset = 160;
    o.draw_flags = DRAW_SPRITE_DATA | DRAW_UPPER_CLUTS;
    fld_set_animation(129);
    // The angle fields keep the member id and the old v offset for the way back, because the sheet
    // entry replaces model_id and sprite_v_offset.
    EXPECT_EQ(o.angle_x, 5);
    EXPECT_EQ(o.angle_z, 160);
    EXPECT_EQ(o.draw_flags, DRAW_PARTY_SPRITE_FORM | DRAW_UPPER_CLUTS);
    EXPECT_EQ(o.texture_page, 3);
    EXPECT_EQ(o.animation, 1);
    EXPECT_EQ(o.variant, 1);
    EXPECT_EQ(o.frame_timer, 6);  // sheet model 0, animation 1
    // Past the member's list: nothing changes.
    fld_set_animation(140);
    EXPECT_EQ(o.animation, 1);
    // Back to a model-set animation: the roster rebuilds the member in its slot.
    fld_set_animation(3);
    EXPECT_EQ(o.model_id, 2);  // member 5 is the third of set 3
    EXPECT_EQ(o.sprite_v_offset, 160);
    EXPECT_EQ(o.colour_table, 122);
    EXPECT_EQ(o.draw_flags & DRAW_PARTY_SPRITE_FORM, 0);
    EXPECT_EQ(o.draw_flags & DRAW_UPPER_CLUTS, DRAW_UPPER_CLUTS);
    EXPECT_EQ(o.animation, 3);
}

TEST_F(AnimationTest, ActorAnimationsByFacingAndWalking) {
    ObjectDataBuilder b;
    for (int a = 0; a < 7; a++) b.model(0).push_back(sequence({{static_cast<uint8_t>(10 + a), 0}, {1, 1}, {1, 2}}));
    load_models(b);
    FieldActor& actor = g_field_actors[3];
    // walk_start_position lies outside ObjectHead, so the current object must be the head of a
    // whole FieldActor here.
    g_current_object = &actor.head;
    struct Case {
        uint8_t a, animation, variant;
    };
    // Adding 8 to a selects walking. Values 3 and 5 share animation 1 and differ in the variant,
    // as 8 + 1 and 8 + 7 share animation 6.
    const Case cases[] = {{0, 4, 0}, {1, 3, 0}, {3, 1, 0}, {5, 1, 1}, {6, 2, 1}, {8 + 1, 6, 0}, {8 + 3, 5, 0}, {8 + 7, 6, 1}, {8 + 4, 0, 0}};
    for (const Case& c : cases) {
        // The model has no animation 255, so a result left by the previous case cannot pass.
        actor.head.animation = 255;
        actor.walk_start_position = 255;
        fld_choose_actor_animation(c.a);
        EXPECT_EQ(actor.head.animation, c.animation) << int(c.a);
        EXPECT_EQ(actor.head.variant, c.variant) << int(c.a);
    }
    // A walk start position starts animations 5 and 6 there, others at 0.
    actor.walk_start_position = 4;
    actor.head.animation = 0;
    fld_choose_actor_animation(8 + 1);
    // The start is a byte position: 4 is pair 2, and loading that pair moves the position on to 6.
    EXPECT_EQ(actor.head.sequence_position, 6);
    fld_choose_actor_animation(8 + 2);
    EXPECT_EQ(actor.head.sequence_position, 2);
    // Kind 6 shows animation a itself; kinds 8 and up are left alone.
    actor.head.kind = 6;
    fld_choose_actor_animation(5);
    // The kind 0 actor above showed animation 1 for the same a.
    EXPECT_EQ(actor.head.animation, 5);
    actor.head.kind = 9;
    fld_choose_actor_animation(0);
    EXPECT_EQ(actor.head.animation, 5);
}

}  // namespace
