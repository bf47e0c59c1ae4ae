// State machines are tables of handlers indexed by a state byte. dispatch() is the one place
// that checks the index: a byte out of range runs the shared no-op.
#pragma once

#include <cstddef>
#include <utility>

// The shared empty routine; tables may also name it for states that do nothing.
inline void plat_noop() {}

// Always inlined: GCC otherwise splits the call out of each table size's copy, folds the
// identical pieces into one and then warns that one table is read past another's bounds.
template <typename Fn, size_t N, typename... Args>
[[gnu::always_inline]] inline void dispatch(Fn (&table)[N], size_t state, Args&&... args) {
    if (state < N && table[state]) table[state](std::forward<Args>(args)...);
}

template <typename Fn, size_t N, typename... Args>
[[gnu::always_inline]] inline void dispatch(const Fn (&table)[N], size_t state, Args&&... args) {
    if (state < N && table[state]) table[state](std::forward<Args>(args)...);
}

// The same for a run of `count` handlers inside a larger table (lists laid one after another).
template <typename Fn, typename... Args>
[[gnu::always_inline]] inline void dispatch_n(const Fn* table, size_t count, size_t state, Args&&... args) {
    if (table && state < count && table[state]) table[state](std::forward<Args>(args)...);
}
