#include "platform/threads.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define TARN_HAVE_VALGRIND 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TARN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARN_ASAN 1
#endif
#endif
#if TARN_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

ThreadSlot g_thread_slots[THREAD_SLOT_COUNT];
uint32_t g_thread_current;

// ---------------------------------------------------------------------------------------------
// Context switch. tarn_ctx_switch(save, load) stores the current stack position in *save and
// continues the execution whose position is load. A fresh stack is laid out so that its first
// switch-in "returns" into thread_start.

#if defined(__x86_64__)
#define TARN_HAND_SWITCH 1
// Saved frame, lowest address first: mxcsr + x87 control word, r15, r14, r13, r12, rbx, rbp,
// return address.
asm(R"(
    .text
    .globl tarn_ctx_switch
    .type tarn_ctx_switch,@function
tarn_ctx_switch:
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    ldmxcsr (%rsp)
    fldcw 4(%rsp)
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .size tarn_ctx_switch,.-tarn_ctx_switch
    .section .note.GNU-stack,"",@progbits
    .text
)");
#elif defined(__aarch64__)
#define TARN_HAND_SWITCH 1
// Saved frame: x19..x30 (12 words), d8..d15 (8 words): 160 bytes.
asm(R"(
    .text
    .globl tarn_ctx_switch
    .type tarn_ctx_switch,%function
tarn_ctx_switch:
    sub sp, sp, #160
    stp x19, x20, [sp, #0]
    stp x21, x22, [sp, #16]
    stp x23, x24, [sp, #32]
    stp x25, x26, [sp, #48]
    stp x27, x28, [sp, #64]
    stp x29, x30, [sp, #80]
    stp d8, d9, [sp, #96]
    stp d10, d11, [sp, #112]
    stp d12, d13, [sp, #128]
    stp d14, d15, [sp, #144]
    mov x9, sp
    str x9, [x0]
    mov sp, x1
    ldp x19, x20, [sp, #0]
    ldp x21, x22, [sp, #16]
    ldp x23, x24, [sp, #32]
    ldp x25, x26, [sp, #48]
    ldp x27, x28, [sp, #64]
    ldp x29, x30, [sp, #80]
    ldp d8, d9, [sp, #96]
    ldp d10, d11, [sp, #112]
    ldp d12, d13, [sp, #128]
    ldp d14, d15, [sp, #144]
    add sp, sp, #160
    ret
    .size tarn_ctx_switch,.-tarn_ctx_switch
    .section .note.GNU-stack,"",%progbits
    .text
)");
#else
#include <ucontext.h>
#endif

#if TARN_HAND_SWITCH
extern "C" void tarn_ctx_switch(void** save, void* load);
#endif

namespace {

struct SlotStack {
    uint8_t* base;    // lowest usable byte (just above the guard page)
    ThreadEntry entry;  // where a fresh start enters
    bool fresh;        // the next run starts at entry on an empty stack
#if TARN_HAND_SWITCH
    void* sp;          // saved stack position while suspended
#else
    ucontext_t ctx;
#endif
    unsigned valgrind_id;
};

SlotStack s_stacks[THREAD_SLOT_COUNT];
uint8_t* s_stack_area;
size_t s_page_size;
bool s_in_thread;

#if TARN_HAND_SWITCH
void* s_loop_sp;  // the frame loop's position while a slot runs
#else
ucontext_t s_loop_ctx;
#endif

#if TARN_ASAN
void* s_loop_fake_stack;
const void* s_loop_stack_bottom;
size_t s_loop_stack_size;
#endif

void allocate_stacks() {
    if (s_stack_area) return;
    s_page_size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t per_slot = THREAD_STACK_SIZE + s_page_size;
    void* area = mmap(nullptr, per_slot * THREAD_SLOT_COUNT, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (area == MAP_FAILED) {
        std::fprintf(stderr, "tarn: cannot map thread stacks\n");
        std::abort();
    }
    s_stack_area = static_cast<uint8_t*>(area);
    for (int i = 0; i < THREAD_SLOT_COUNT; ++i) {
        uint8_t* guard = s_stack_area + per_slot * i;
        // An overflow runs into this page and faults instead of corrupting the next stack.
        mprotect(guard, s_page_size, PROT_NONE);
        s_stacks[i].base = guard + s_page_size;
#if TARN_HAVE_VALGRIND
        s_stacks[i].valgrind_id =
            VALGRIND_STACK_REGISTER(s_stacks[i].base, s_stacks[i].base + THREAD_STACK_SIZE);
#endif
    }
}

// Entered on a slot's fresh stack; runs the entry, which never returns.
[[noreturn]] void thread_start() {
#if TARN_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &s_loop_stack_bottom, &s_loop_stack_size);
#endif
    const int slot = static_cast<int>(g_thread_current);
    s_stacks[slot].entry();
    std::fprintf(stderr, "tarn: thread %d returned from its entry\n", slot);
    std::abort();
}

#if !TARN_HAND_SWITCH
void thread_start_uc() { thread_start(); }
#endif

// From the running slot back to the frame loop. abandon: the slot's stack is finished with.
void switch_to_loop(bool abandon) {
    SlotStack& s = s_stacks[g_thread_current];
#if TARN_ASAN
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(abandon ? nullptr : &fake, s_loop_stack_bottom,
                                   s_loop_stack_size);
#else
    (void)abandon;
#endif
#if TARN_HAND_SWITCH
    tarn_ctx_switch(&s.sp, s_loop_sp);
#else
    swapcontext(&s.ctx, &s_loop_ctx);
#endif
    // Resumed by plat_run_threads.
#if TARN_ASAN
    __sanitizer_finish_switch_fiber(fake, &s_loop_stack_bottom, &s_loop_stack_size);
#endif
}

// From the frame loop into a slot, until it sleeps, restarts or exits.
void run_slot(int slot) {
    SlotStack& s = s_stacks[slot];
    if (s.fresh) {
        s.fresh = false;
#if TARN_ASAN
        // Frames of an abandoned execution were never unwound; their red zones must not
        // poison the new one.
        __asan_unpoison_memory_region(s.base, THREAD_STACK_SIZE);
#endif
        uint8_t* top = s.base + THREAD_STACK_SIZE;  // 16-byte aligned (page aligned)
#if defined(__x86_64__)
        auto* frame = reinterpret_cast<uint64_t*>(top) - 9;
        std::memset(frame, 0, 9 * sizeof(uint64_t));
        // The new execution starts with the frame loop's floating-point control settings.
        uint32_t mxcsr = 0;
        uint16_t fpucw = 0;
        asm volatile("stmxcsr %0" : "=m"(mxcsr));
        asm volatile("fnstcw %0" : "=m"(fpucw));
        std::memcpy(reinterpret_cast<uint8_t*>(frame), &mxcsr, 4);
        std::memcpy(reinterpret_cast<uint8_t*>(frame) + 4, &fpucw, 2);
        frame[7] = reinterpret_cast<uint64_t>(&thread_start);  // return address
        frame[8] = 0;  // thread_start sees an aligned stack with a null return address
        s.sp = frame;
#elif defined(__aarch64__)
        auto* frame = reinterpret_cast<uint64_t*>(top) - 20;
        std::memset(frame, 0, 20 * sizeof(uint64_t));
        frame[11] = reinterpret_cast<uint64_t>(&thread_start);  // x30
        s.sp = frame;
#else
        getcontext(&s.ctx);
        s.ctx.uc_stack.ss_sp = s.base;
        s.ctx.uc_stack.ss_size = THREAD_STACK_SIZE;
        s.ctx.uc_link = nullptr;
        makecontext(&s.ctx, thread_start_uc, 0);
#endif
    }
    s_in_thread = true;
#if TARN_ASAN
    __sanitizer_start_switch_fiber(&s_loop_fake_stack, s.base, THREAD_STACK_SIZE);
#endif
#if TARN_HAND_SWITCH
    tarn_ctx_switch(&s_loop_sp, s.sp);
#else
    swapcontext(&s_loop_ctx, &s.ctx);
#endif
#if TARN_ASAN
    __sanitizer_finish_switch_fiber(s_loop_fake_stack, nullptr, nullptr);
#endif
    s_in_thread = false;
}

}  // namespace

void plat_init_thread_stacks() {
    // The stacks are fixed for the whole run; this only makes sure they exist.
    allocate_stacks();
}

void plat_create_thread(int slot, ThreadEntry entry) {
    assert(slot >= 0 && slot < THREAD_SLOT_COUNT);
    if (slot < 0 || slot >= THREAD_SLOT_COUNT) return;
    // Re-creating the running slot would lay a fresh stack over the frames that are executing.
    assert(!(s_in_thread && static_cast<uint32_t>(slot) == g_thread_current) &&
           "plat_create_thread on the running slot");
    if (s_in_thread && static_cast<uint32_t>(slot) == g_thread_current) return;
    allocate_stacks();
    ThreadSlot& t = g_thread_slots[slot];
    t.state = THREAD_READY;
    t.frames_left = 0;
    t.saved_context = 1;
    s_stacks[slot].entry = entry;
    s_stacks[slot].fresh = true;
}

void plat_thread_sleep(uint16_t frames) {
    assert(s_in_thread && "plat_thread_sleep outside a thread");
    if (!s_in_thread) return;
    ThreadSlot& t = g_thread_slots[g_thread_current];
    t.state = THREAD_SLEEPING;
    t.frames_left = frames;
    switch_to_loop(false);
}

void plat_thread_restart(ThreadEntry entry) {
    assert(s_in_thread && "plat_thread_restart outside a thread");
    ThreadSlot& t = g_thread_slots[g_thread_current];
    t.state = THREAD_READY;
    t.frames_left = 0;
    t.saved_context = 1;
    // The new stack is laid out by the frame loop at the next run: it would overwrite the
    // frames this call is still running on.
    s_stacks[g_thread_current].entry = entry;
    s_stacks[g_thread_current].fresh = true;
    switch_to_loop(true);
    std::abort();  // an abandoned stack is never resumed
}

void plat_thread_exit() {
    assert(s_in_thread && "plat_thread_exit outside a thread");
    ThreadSlot& t = g_thread_slots[g_thread_current];
    t.state = THREAD_FREE;
    t.frames_left = 0;
    t.saved_context = 0;
    for (ThreadWord& w : t.user) w.u32 = 0;
    s_stacks[g_thread_current].fresh = false;
    switch_to_loop(true);
    std::abort();
}

void plat_thread_clear_locals() {
    assert(s_in_thread && "plat_thread_clear_locals outside a thread");
    for (ThreadWord& w : g_thread_slots[g_thread_current].user) w.u32 = 0;
}

void plat_run_threads() {
    assert(!s_in_thread && "plat_run_threads from a thread");
    for (int slot = 0; slot < THREAD_SLOT_COUNT; ++slot) {
        g_thread_current = static_cast<uint32_t>(slot);
        ThreadSlot& t = g_thread_slots[slot];
        if (t.state == THREAD_FREE) continue;
        if (t.state == THREAD_SLEEPING) {
            t.frames_left = static_cast<uint16_t>(t.frames_left - 1);
            if (t.frames_left != 0) continue;
            t.state = THREAD_READY;
        }
        run_slot(slot);
    }
}

bool plat_in_thread() { return s_in_thread; }

void plat_reset_threads() {
    assert(!s_in_thread);
    for (int i = 0; i < THREAD_SLOT_COUNT; ++i) {
        g_thread_slots[i] = ThreadSlot{};
        s_stacks[i].fresh = false;
        s_stacks[i].entry = nullptr;
    }
    g_thread_current = 0;
}
