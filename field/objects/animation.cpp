// Sequences, frames, sprite sheets and the party sprite form.
#include "field/objects/animation.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/data/game_state.h"
#include "core/media/upload_queue.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/party/party_roster.h"

// Plays timed frame sequences on g_current_object, which the caller must point at the object
// first. Sequence and sheet data are held as offsets into the data image, and 0 stands for none.
// Setting an animation settles the object's form, looks up its sequence head, may copy it to a
// private place, and then starts it, which loads one pair. From then on each advance counts the
// frame timer down and loads the following pair when it runs out.
ObjectHead* g_current_object;
uint8_t* g_model_table = g_data_image + DATA_MODEL_TABLE;
uint8_t* g_area_sprite_table = g_data_image + DATA_AREA_SPRITE_TABLE;


// Subtracts rather than adding offset and size, because the sum could wrap: offset 0xFFFFFFFF with
// size 2 would add up to 1 and pass.
bool fld_image_holds(uint32_t offset, uint32_t size) {
    return offset <= DATA_IMAGE_SIZE && size <= DATA_IMAGE_SIZE - offset;
}

uint8_t fld_image_u8(uint32_t offset) { return fld_image_holds(offset, 1) ? g_data_image[offset] : 0; }

// Little-endian. If only the first byte lies inside the image the whole value reads 0, not half of
// it.
uint16_t fld_image_u16(uint32_t offset) {
    if (!fld_image_holds(offset, 2)) return 0;
    return static_cast<uint16_t>(g_data_image[offset] | g_data_image[offset + 1] << 8);
}

uint32_t fld_image_u32(uint32_t offset) {
    if (!fld_image_holds(offset, 4)) return 0;
    return static_cast<uint32_t>(fld_image_u16(offset)) | static_cast<uint32_t>(fld_image_u16(offset + 2)) << 16;
}

uint32_t fld_image_offset(const uint8_t* p) {
    if (p < g_data_image || p >= g_data_image + DATA_IMAGE_SIZE) return 0;
    return static_cast<uint32_t>(p - g_data_image);
}

// Each caller keeps its own static flag, so a problem that recurs every frame is logged once per
// call site.
static void say_once(bool& said, const char* text) {
    if (said) return;
    said = true;
    std::fprintf(stderr, "tarn: field objects: %s\n", text);
}

// The sequence head of animation `id` of a plain object: model table, then the model's u16 list.
static uint32_t model_sequence(const ObjectHead& o, uint8_t id) {
    // Offsets nest: the table's u32 is relative to the table, the model's u16 to the model. The
    // result is the sequence head, which fld_start_sequence still has to step past.
    const uint32_t table = fld_image_offset(g_model_table);
    if (!table) return 0;
    const uint32_t model = table + fld_image_u32(table + 4u * o.model_id);
    return model + fld_image_u16(model + 2u * id);
}

// A head is two bytes, the second the pair count, followed by the (timer, frame index) pairs and
// then the u16 frame table. With 3 pairs the pairs start at +2 and the table at +8. The object's
// sequence is moved from the head to the pairs, so a second call needs a fresh look-up first.
void fld_start_sequence(uint16_t position) {
    ObjectHead& o = *g_current_object;
    if (!o.sequence) return;
    const uint8_t count = fld_image_u8(o.sequence + 1);
    if (!fld_image_holds(o.sequence, 2u + 2u * count)) {
        static bool said;
        say_once(said, "a sequence runs past the data image");
        o.sequence = 0;
        return;
    }
    o.pair_count = count;
    o.sequence += 2;
    o.frame_table = o.sequence + 2u * count;
    o.sequence_position = position;
    fld_next_animation_frame();
}

void fld_next_animation_frame() {
    ObjectHead& o = *g_current_object;
    if (!o.sequence) return;
    // sequence_position is a byte offset and is left past the pair just loaded, so the pair on
    // show is at position - 2.
    o.frame_timer = fld_image_u8(o.sequence + o.sequence_position);
    const uint8_t index = fld_image_u8(o.sequence + o.sequence_position + 1u);
    o.frame = fld_image_u16(o.frame_table + 2u * index);
    o.sequence_position = static_cast<uint16_t>(o.sequence_position + 2);
}

// After the timer ran out: the next pair, past the end (`hold`: stay) or a jump.
static bool next_pair(bool hold) {
    ObjectHead& o = *g_current_object;
    bool turned = false;
    if (o.sequence_position >= 2u * o.pair_count) {
        // Leaving the timer at 1 makes each later advance run out again and answer true, while the
        // last frame stays on show.
        if (hold) {
            o.frame_timer = 1;
            return true;
        }
        o.sequence_position = 0;
        turned = true;
    } else if (fld_image_u8(o.sequence + o.sequence_position) >= 128) {
        // A timer byte of 128 or more marks a jump and its second byte is the target pair: 2 gives
        // position 4. A target outside the sequence restarts at pair 0. Jumps are taken with
        // `hold` too.
        const uint8_t target = fld_image_u8(o.sequence + o.sequence_position + 1u);
        o.sequence_position = static_cast<uint16_t>(target < o.pair_count ? 2u * target : 0u);
        turned = true;
    }
    fld_next_animation_frame();
    return turned;
}

static bool advance(bool hold) {
    ObjectHead& o = *g_current_object;
    if (!o.sequence) return false;
    // A timer of 3 shows its frame until the third call. A timer of 0 is not decremented, so it
    // acts like 1.
    if (o.frame_timer > 0) o.frame_timer--;
    if (o.frame_timer != 0) return false;
    return next_pair(hold);
}

bool fld_advance_animation() { return advance(false); }

// Repeats next_pair's choice without changing the object, for the looping advance only; a change
// to the jump or wrap rules there must be made here too. It tests for a timer above 1 because the
// coming step decrements before it checks.
uint16_t fld_next_sequence_position() {
    const ObjectHead& o = *g_current_object;
    if (!o.sequence || o.frame_timer > 1) return o.sequence_position;
    // The pair that next_pair would load, and the position past it.
    uint16_t at = o.sequence_position;
    if (at >= 2u * o.pair_count) {
        at = 0;
    } else if (fld_image_u8(o.sequence + at) >= 128) {
        const uint8_t target = fld_image_u8(o.sequence + at + 1u);
        at = static_cast<uint16_t>(target < o.pair_count ? 2u * target : 0u);
    }
    return static_cast<uint16_t>(at + 2);
}
bool fld_advance_animation_once() { return advance(true); }

void fld_select_sheet_animation(uint8_t id) {
    ObjectHead& o = *g_current_object;
    const uint32_t data = o.sprite_data;
    // The sheet's offsets at 0, 8 and 12 are relative to the sheet's own start. Each animation
    // entry is three bytes: image, sequence, variant.
    const uint32_t images = data + fld_image_u32(data);
    const uint32_t sequences = data + fld_image_u32(data + 8);
    const uint32_t animations = data + fld_image_u32(data + 12);
    const uint32_t entry = animations + 3u * id;
    const uint8_t image = fld_image_u8(entry), sequence = fld_image_u8(entry + 1);
    // Without the resident flag, each selection queues the image again, to the object's own spot
    // on its texture page.
    if (!(o.flags & OBJ_IMAGE_RESIDENT)) {
        const uint32_t block = images + fld_image_u32(images + 4u * image);
        if (fld_image_holds(block, sizeof(VramImageBlock)))
            sys_queue_vram_upload_in_image(fld_page_x(o.texture_page), static_cast<uint16_t>(fld_page_y(o.texture_page) + o.sprite_v_offset),
                                           g_data_image + block);
    }
    o.variant = fld_image_u8(entry + 2);
    o.sequence = sequences + fld_image_u16(sequences + 2u * sequence);
}

// Points the object's sequence at the head of animation `id` (already stored).
static void look_up_sequence(uint8_t id) {
    ObjectHead& o = *g_current_object;
    if (o.draw_flags & DRAW_SPRITE_DATA) fld_select_sheet_animation(id);
    else o.sequence = model_sequence(o, id);
}

// The party sprite form (ids 128 and up) or back to the member's model-set form; then the
// animation id whose sequence is looked up.
static bool choose_form(uint8_t id, uint8_t* animation) {
    ObjectHead& o = *g_current_object;
    if (id >= 128) {
        if (!(o.draw_flags & DRAW_PARTY_SPRITE_FORM)) {
            // The member id and v offset are saved in angle_x and angle_z because
            // fld_set_sprite_sheet below overwrites model_id and sprite_v_offset. Later calls in
            // this form read the member from angle_x, as model_id no longer tells it.
            const uint8_t set = (g_party_file & 127) % PARTY_MODEL_SET_COUNT;
            o.angle_x = g_party_model_set_ids[set][o.model_id % 3];
            o.angle_z = o.sprite_v_offset;
            o.draw_flags ^= DRAW_SPRITE_DATA | DRAW_PARTY_SPRITE_FORM;
        }
        const uint32_t member = static_cast<uint32_t>(o.angle_x);
        const uint8_t n = static_cast<uint8_t>(id - 128);
        if (member >= MEMBER_ID_COUNT || n >= g_member_sprite_animation_counts[member]) {
            static bool said;
            say_once(said, "a party sprite animation is not in the member table");
            return false;
        }
        const MemberSpriteAnimation& m = g_member_sprite_animations[member][n];
        fld_set_sprite_sheet(m.sprite_id);
        o.animation = m.animation;
        o.variant = m.variant;
        *animation = m.animation;
        return true;
    }
    if (o.draw_flags & DRAW_PARTY_SPRITE_FORM) {
        // Restores the member from the saved values; a v offset of 160 gives 160 / 80 = 2. Of the
        // flags the set-up leaves, only DRAW_SPRITE_DATA is taken; the others keep their earlier
        // state.
        const uint8_t before = o.draw_flags;
        fld_init_party_actor_model(static_cast<uint8_t>(o.angle_x), static_cast<uint8_t>(o.angle_z / 80));
        o.draw_flags = static_cast<uint8_t>((before & ~(DRAW_SPRITE_DATA | DRAW_PARTY_SPRITE_FORM)) | (o.draw_flags & DRAW_SPRITE_DATA));
    }
    o.animation = id;
    *animation = id;
    return true;
}

void fld_set_animation_at(uint8_t id, uint16_t position) {
    uint8_t animation = 0;
    if (!choose_form(id, &animation)) return;
    look_up_sequence(animation);
    fld_start_sequence(position);
}

void fld_set_animation(uint8_t id) { fld_set_animation_at(id, 0); }

bool fld_set_animation_if_new(uint8_t id) {
    if (g_current_object->animation == id) return true;
    fld_set_animation_at(id, 0);
    return false;
}

// Copies the looked-up sequence to the object's place in `buffer` and points the object there.
static bool copy_sequence(uint8_t* buffer, uint32_t size) {
    ObjectHead& o = *g_current_object;
    const uint32_t base = fld_image_offset(buffer);
    // Copies are spaced by slot x size, so users of one buffer must agree on the size. Frame
    // offsets count from the frame table, which moves with the copy, so size must also cover the
    // table and the frame data reached through it.
    const uint32_t at = base + static_cast<uint32_t>(o.slot) * size;
    if (!base || !o.sequence || !fld_image_holds(at, size) || !fld_image_holds(o.sequence, size)) {
        static bool said;
        say_once(said, "a private sequence copy does not fit the data image");
        return false;
    }
    std::memmove(g_data_image + at, g_data_image + o.sequence, size);
    o.sequence = at;
    return true;
}

// Leaves the object at the sequence head, not yet playing; fld_start_sequence must follow.
void fld_copy_animation_sequence(uint8_t id, uint8_t* buffer, uint32_t size) {
    uint8_t animation = 0;
    if (!choose_form(id, &animation)) return;
    look_up_sequence(animation);
    copy_sequence(buffer, size);
}

void fld_set_animation_copy_at(uint8_t id, uint16_t position, uint8_t* buffer, uint32_t size) {
    fld_copy_animation_sequence(id, buffer, size);
    fld_start_sequence(position);
}

void fld_set_animation_copy(uint8_t id, uint8_t* buffer, uint32_t size) {
    ObjectHead& o = *g_current_object;
    if (o.animation != id) {
        fld_set_animation_copy_at(id, 0, buffer, size);
        return;
    }
    // The same animation carries on at the pair on show, with its timer reloaded: position 6
    // restarts at 4.
    const uint16_t position = o.sequence_position >= 2 ? static_cast<uint16_t>(o.sequence_position - 2) : 0;
    fld_set_animation_copy_at(id, position, buffer, size);
}

// Answers true on failure, when the table is absent or lacks the id, and false once the sheet is
// set.
bool fld_set_sprite_sheet(uint16_t sprite_id) {
    ObjectHead& o = *g_current_object;
    const uint32_t table = fld_image_offset(g_area_sprite_table);
    // Also keeps the count's address, four bytes before the table, from wrapping below 0.
    if (table < 4) return true;
    const int16_t count = static_cast<int16_t>(fld_image_u16(table - 4));
    for (int i = 0; i < count; i++) {
        const uint32_t at = table + 8u * static_cast<uint32_t>(i);
        if (!fld_image_holds(at, sizeof(SpriteSheetEntry))) break;
        SpriteSheetEntry e;
        std::memcpy(&e, g_data_image + at, sizeof e);
        if (e.sprite_id != sprite_id) continue;
        o.texture_page = e.texture_page;
        o.sprite_v_offset = e.sprite_v_offset;
        o.colour_table = e.colour_table;
        o.colour_mode = e.colour_mode;
        o.model_id = e.model_id;
        // Ids beyond the loaded table get size 0 and depth bias 0.
        const SpriteIdEntry id = sprite_id < g_sprite_id_count ? g_sprite_id_table[sprite_id] : SpriteIdEntry{};
        o.size = id.size;
        o.depth_bias = id.depth_bias;
        return false;
    }
    return true;
}

// By facing: standing and walking animation, and whether it is mirrored.
struct FacingAnimation {
    uint8_t standing, walking, mirrored;
};
// Facings 5, 6 and 7 reuse the animations of 3, 2 and 1, mirrored. Only the diagonal facings have
// a separate walk, 5 or 6.
static const FacingAnimation k_facing_animations[8] = {
    {4, 4, 0}, {3, 6, 0}, {2, 2, 0}, {1, 5, 0}, {0, 0, 0}, {1, 5, 1}, {2, 2, 1}, {3, 6, 1},
};

// Only field and extra actors carry a walk start position.
static uint8_t walk_start_position(const ObjectHead* o) {
    for (const FieldActor* pool : {g_field_actors, g_extra_actors}) {
        const int n = pool == g_field_actors ? FIELD_ACTOR_COUNT : EXTRA_ACTOR_COUNT;
        for (int i = 0; i < n; i++)
            if (&pool[i].head == o) return pool[i].walk_start_position;
    }
    // 255 means no start position, whether the object is in neither pool or the actor itself holds
    // 255.
    return 255;
}

// Bits 0-2 of `a` are the facing and bit 3 means walking: 13 is facing 5 walking, so animation 5,
// mirrored. Kind 6 takes `a` as the animation id itself.
void fld_choose_actor_animation(uint8_t a) {
    ObjectHead& o = *g_current_object;
    if (o.kind >= 8) return;
    if (o.kind == 6) {
        fld_set_animation_if_new(a);
        return;
    }
    const FacingAnimation& f = k_facing_animations[a & 7];
    const uint8_t animation = (a & 8) ? f.walking : f.standing;
    // Set even if the animation stays the same, so a walker turning from facing 3 to 5 flips
    // without restarting its sequence.
    o.variant = f.mirrored;
    const uint8_t start = walk_start_position(&o);
    if (start == 255) {
        fld_set_animation_if_new(animation);
    } else if (o.animation != animation) {
        // The start position applies to the diagonal walks only; the other animations begin at 0.
        fld_set_animation_at(animation, (animation == 5 || animation == 6) ? start : 0);
    }
}
