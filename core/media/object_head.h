// The head that every drawable object begins with: field actors, party actors, effect objects,
// battle tasks, enemy combatants, the view and marker actors.
//
// The record keeps its 128 bytes on 64-bit builds: the three references into object data
// (sprite data, sequence, frame table) are byte offsets into the data image, 0 for none.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint8_t {
    OBJ_ACTIVE = 0x01,
    OBJ_IMAGE_RESIDENT = 0x02,  // sprite image already in video memory
    OBJ_MOVING = 0x10,
    OBJ_SEMI_TRANSPARENT = 0x20,
    OBJ_HIDDEN = 0x40,
    OBJ_OFF_SCREEN = 0x80,
};

enum : uint8_t {
    DRAW_SPRITE_DATA = 0x01,
    DRAW_PARTY_SPRITE_FORM = 0x02,
    DRAW_UPPER_CLUTS = 0x04,  // colour tables from row 496 on instead of 480
    DRAW_CAPTURE = 0x08,      // drawn into the capture area at its screen point, not on screen
    DRAW_MODEL_LAYER4 = 0x10,
    DRAW_RIDING = 0x20,
    DRAW_MODEL = 0x40,
    DRAW_SCREEN_SPACE = 0x80,
};

struct ObjectHead {
    uint8_t flags;
    uint8_t mode;
    uint8_t state;
    uint8_t sub_state;      // field actors: the mode to return to
    uint8_t sub_sub_state;
    uint8_t slot;           // index in its pool; effect objects: the effect kind
    uint8_t kind;           // field actors: placement kind (10 = 3D model)
    uint8_t behaviour_flags;
    uint8_t facing;         // bits 0-2 facing 0-7, bit 3 walking
    uint8_t step_frames;
    uint8_t half_mark;      // field actors: ready-to-talk mark
    uint8_t parameter;
    int32_t velocity_x;     // 16.16 per frame
    int32_t velocity_z;
    int32_t vertical_velocity;  // its low 16 bits are added to the height
    int32_t carrier;            // low byte: index of the object ridden
    int32_t carrier_offset;
    int32_t work_word;
    uint8_t draw_flags;
    uint8_t texture_page;   // 0-15 top half, 16-31 bottom half
    uint8_t sprite_v_offset;
    uint8_t colour_table;   // the palette byte
    uint8_t colour_mode;    // palette size class; 4 and above: 128 colours
    uint8_t layer;
    uint8_t variant;        // non-zero: mirrored
    uint8_t depth_bias;
    uint16_t model_id;
    int16_t screen_x;
    int16_t screen_y;
    uint16_t depth_key;     // map row << 8 | sub-key
    int32_t x;              // 16.16, cell = 0x10000
    int32_t z;
    int32_t height;         // 16.16; the integer half grows upward
    int32_t scale_x;
    int32_t scale_y;
    uint8_t model_flag;     // 1: scaled sprite
    uint8_t pair_count;
    uint8_t frame_timer;
    uint8_t animation;
    uint32_t sprite_data;   // data-image offset
    uint32_t sequence;      // data-image offset of the running sequence's pairs
    uint32_t frame_table;   // data-image offset
    uint16_t sequence_position;
    uint16_t frame;
    uint8_t blend_mode;
    uint8_t colour_r;
    uint8_t colour_g;
    uint8_t colour_b;
    int32_t depth;
    int32_t angle_x;        // party sprite form: the member id
    int32_t angle_z;        // party sprite form: the saved sprite v offset
    int32_t yaw;
    uint8_t size;
    uint8_t unused_113[3];
    float float_screen_x;
    float float_screen_y;
    float float_screen_z;   // the depth beside float_screen_x and _y (effect objects)
};
static_assert(sizeof(ObjectHead) == 128);
static_assert(offsetof(ObjectHead, velocity_x) == 12);
static_assert(offsetof(ObjectHead, draw_flags) == 36);
static_assert(offsetof(ObjectHead, model_id) == 44);
static_assert(offsetof(ObjectHead, x) == 52);
static_assert(offsetof(ObjectHead, model_flag) == 72);
static_assert(offsetof(ObjectHead, sprite_data) == 76);
static_assert(offsetof(ObjectHead, sequence_position) == 88);
static_assert(offsetof(ObjectHead, blend_mode) == 92);
static_assert(offsetof(ObjectHead, depth) == 96);
static_assert(offsetof(ObjectHead, size) == 112);
static_assert(offsetof(ObjectHead, float_screen_x) == 116);

// The object whose handler is running; every pool runner sets it.
extern ObjectHead* g_current_object;
