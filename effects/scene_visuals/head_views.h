// Records some scene kinds keep in the bytes of their own head, from a given offset on: copied
// in and out whole, so a view never aliases the head's own fields. Each view asserts that it
// ends inside the 128 bytes.
#pragma once

#include <cstddef>
#include <cstring>

#include "effects/effects.h"

template <typename T, size_t Offset>
struct FxHeadView {
    static_assert(Offset + sizeof(T) <= sizeof(EffectObject), "a head view ends inside the head");
    static T load(const EffectObject& o) {
        T v;
        std::memcpy(&v, reinterpret_cast<const unsigned char*>(&o) + Offset, sizeof(T));
        return v;
    }
    static void store(EffectObject& o, const T& v) {
        std::memcpy(reinterpret_cast<unsigned char*>(&o) + Offset, &v, sizeof(T));
    }
};
