// The set pieces' names for the bytes of their head. Each name is the ObjectHead field at the
// same offset (docs/names.md); the asserts keep the two in step. The 16-bit values that
// live in the halves of the 16.16 words (a cell in the high half of x or z, the height in the
// high half of the height word) go through the view, which keeps the other half.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/effects.h"

static_assert(offsetof(ObjectHead, mode) == 1);          // state: the sub-kind
static_assert(offsetof(ObjectHead, state) == 2);         // substate
static_assert(offsetof(ObjectHead, facing) == 8);
static_assert(offsetof(ObjectHead, step_frames) == 9);   // timer
static_assert(offsetof(ObjectHead, half_mark) == 10);    // counter
static_assert(offsetof(ObjectHead, parameter) == 11);    // param
static_assert(offsetof(ObjectHead, work_word) == 32);    // aux_c
static_assert(offsetof(ObjectHead, screen_x) == 46);
static_assert(offsetof(ObjectHead, screen_y) == 48);
static_assert(offsetof(ObjectHead, depth_key) == 50);
static_assert(offsetof(ObjectHead, x) == 52);            // pos_x
static_assert(offsetof(ObjectHead, z) == 56);            // pos_z
static_assert(offsetof(ObjectHead, height) == 60);       // pos_h

// The high half of a 16.16 word, and the word with a new high half and its low half kept.
inline int16_t fx_high_half(int32_t word) { return static_cast<int16_t>(static_cast<uint32_t>(word) >> 16); }
inline int32_t fx_with_high_half(int32_t word, int16_t high) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16 |
                                (static_cast<uint32_t>(word) & 0xFFFF));
}

struct SetPieceView {
    EffectObject& o;

    uint8_t& substate() const { return o.state; }
    uint8_t& timer() const { return o.step_frames; }
    uint8_t& counter() const { return o.half_mark; }
    uint8_t& param() const { return o.parameter; }
    int32_t& aux_c() const { return o.work_word; }
    // The cell column and row in the high halves of pos_x and pos_z (a placement's tile x and
    // tile z until a piece's init replaces them).
    int16_t tx() const { return fx_high_half(o.x); }
    int16_t tz() const { return fx_high_half(o.z); }
    void set_cell(int16_t x, int16_t z) const {
        o.x = fx_with_high_half(o.x, x);
        o.z = fx_with_high_half(o.z, z);
    }
    // `height`: the high half of pos_h.
    int16_t height() const { return fx_high_half(o.height); }
    void set_height(int16_t h) const { o.height = fx_with_high_half(o.height, h); }
};

inline SetPieceView fx_set_piece_view() { return SetPieceView{*g_current_object}; }

// The centre of cell t in geometry units along x or z: cell t spans t x 128 - 16384 onwards.
inline int32_t fx_cell_centre(int32_t t) { return t * 128 - 16320; }
