// The animation layer: sequences of timed frames, the area's sprite sheet, the party sprite
// form and the walk/stand animations of field actors. Every routine works on g_current_object.
//
// An object's sequence, frame table and sprite data are data-image offsets; every read through
// them is bounded by the data image, so damaged model or sprite data draws nothing rather than
// reading outside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/data/data_files.h"
#include "field/objects/object_head.h"

// One entry of the area's sprite-sheet table (count: the i16 four bytes before the table).
struct SpriteSheetEntry {
    uint16_t sprite_id;
    uint8_t colour_table;
    uint8_t unused_3;
    uint8_t texture_page;
    uint8_t sprite_v_offset;
    uint8_t colour_mode;
    uint8_t model_id;
};
static_assert(sizeof(SpriteSheetEntry) == 8);
static_assert(offsetof(SpriteSheetEntry, texture_page) == 4);

// TABLES\SPRITEID.TBL: by sprite id, the footprint size byte and the depth-bias index.
struct SpriteIdEntry {
    uint8_t size;
    uint8_t depth_bias;
};
static_assert(sizeof(SpriteIdEntry) == 2);
constexpr const char* SPRITE_ID_TABLE_FILE = "TABLES\\SPRITEID.TBL";
constexpr int SPRITE_ID_MAX = 4096;
extern SpriteIdEntry g_sprite_id_table[SPRITE_ID_MAX];
extern uint16_t g_sprite_id_count;

// TABLES\MEMBANIM.TBL: per member id a list of sprite animations (animation ids 128 and up).
struct MemberSpriteAnimation {
    uint16_t sprite_id;
    uint8_t animation;
    uint8_t variant;
};
static_assert(sizeof(MemberSpriteAnimation) == 4);
constexpr const char* MEMBER_ANIMATION_TABLE_FILE = "TABLES\\MEMBANIM.TBL";
constexpr int MEMBER_ID_COUNT = 12;
constexpr int MEMBER_ANIMATION_MAX = 128;
extern MemberSpriteAnimation g_member_sprite_animations[MEMBER_ID_COUNT][MEMBER_ANIMATION_MAX];
extern uint8_t g_member_sprite_animation_counts[MEMBER_ID_COUNT];

// Start-up table loaders: null, or the file name when it is missing or damaged.
const char* fld_load_sprite_id_table();
const char* fld_load_member_animation_table();

// Private sequence copies live in the data image, so objects can keep offsets to them.
constexpr uint32_t DATA_SEQUENCE_COPIES = 0xA8000;
constexpr uint32_t DATA_SEQUENCE_COPIES_SIZE = 0x8000;
uint8_t* const g_sequence_copies = g_data_image + DATA_SEQUENCE_COPIES;

// Bounded reads of the data image: 0 past its end.
uint8_t fld_image_u8(uint32_t offset);
uint16_t fld_image_u16(uint32_t offset);
uint32_t fld_image_u32(uint32_t offset);
// Whether `size` bytes from `offset` lie in the data image.
bool fld_image_holds(uint32_t offset, uint32_t size);
// The data-image offset of a pointer into it (0 for one outside).
uint32_t fld_image_offset(const uint8_t* p);

void fld_set_animation(uint8_t id);
void fld_set_animation_at(uint8_t id, uint16_t position);
bool fld_set_animation_if_new(uint8_t id);
// Private copies: `size` bytes of the sequence go to buffer + slot x size, which must lie in the
// data image (otherwise the animation is selected but not copied, with one log line).
void fld_set_animation_copy(uint8_t id, uint8_t* buffer, uint32_t size);
void fld_set_animation_copy_at(uint8_t id, uint16_t position, uint8_t* buffer, uint32_t size);
void fld_copy_animation_sequence(uint8_t id, uint8_t* buffer, uint32_t size);
// Starts the sequence whose head the object's sequence offset points at.
void fld_start_sequence(uint16_t position);
void fld_next_animation_frame();
bool fld_advance_animation();
bool fld_advance_animation_once();
void fld_select_sheet_animation(uint8_t id);
bool fld_set_sprite_sheet(uint16_t sprite_id);
void fld_choose_actor_animation(uint8_t a);
// The animation sequence position the object will have after this frame's step.
uint16_t fld_next_sequence_position();

// The texture-page origin in video memory of page 0..31.
inline uint16_t fld_page_x(uint8_t page) { return static_cast<uint16_t>((page & 15) * 64); }
inline uint16_t fld_page_y(uint8_t page) { return (page & 16) ? 256 : 0; }
