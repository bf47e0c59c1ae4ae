// Cooperative threads: four slots stepped once per frame-loop pass, in slot order.
//
// A thread gives the frame back only by sleeping, restarting itself or exiting. Each slot runs
// on a stack of its own; switching saves the callee-preserved registers and the stack position,
// with no system call. Nothing here is thread-safe: everything runs on the frame loop's thread.
//
// Rule for thread code: no object with a non-trivial destructor may live on a thread's stack
// across plat_thread_sleep, and none across plat_thread_restart or plat_thread_exit (those
// discard the stack without unwinding it).
#pragma once

#include <cstddef>
#include <cstdint>

// A thread-slot word, readable as one u32, two u16 or four bytes: the game keeps some of its
// own variables in these words (see the references below).
union ThreadWord {
    uint32_t u32;
    uint16_t u16[2];
    uint8_t u8[4];
};
static_assert(sizeof(ThreadWord) == 4);

enum : uint16_t {
    THREAD_FREE = 0,
    THREAD_SLEEPING = 1,
    THREAD_READY = 2,  // any other non-zero state counts as ready too
};

struct ThreadSlot {
    uint16_t state;
    uint16_t frames_left;
    uint32_t saved_context;  // non-zero while the slot holds a suspended or pending execution
    ThreadWord user[4];      // cleared on exit and by plat_thread_clear_locals
    ThreadWord persistent[2];  // never touched by the thread operations
};
static_assert(sizeof(ThreadSlot) == 32);
static_assert(offsetof(ThreadSlot, saved_context) == 4);
static_assert(offsetof(ThreadSlot, user) == 8);
static_assert(offsetof(ThreadSlot, persistent) == 24);

using ThreadEntry = void (*)();

constexpr int THREAD_SLOT_COUNT = 4;
// Each slot's usable stack; a no-access guard page lies below it.
constexpr size_t THREAD_STACK_SIZE = 256 * 1024;

extern ThreadSlot g_thread_slots[THREAD_SLOT_COUNT];
// The slot plat_run_threads is running (or last ran).
extern uint32_t g_thread_current;

void plat_init_thread_stacks();
void plat_create_thread(int slot, ThreadEntry entry);
void plat_thread_sleep(uint16_t frames);
[[noreturn]] void plat_thread_restart(ThreadEntry entry);
[[noreturn]] void plat_thread_exit();
void plat_thread_clear_locals();
void plat_run_threads();

// True while code runs on a thread's stack (inside plat_run_threads).
bool plat_in_thread();
// Frees every slot without running anything; for program shutdown and tests.
void plat_reset_threads();
