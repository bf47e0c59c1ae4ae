// Menu key repeat on pad 1: a press acts at once, repeats after 12 frames, then every 3.
#include "core/ui/pad_repeat.h"

#include "platform/input.h"

uint16_t g_pad_repeat_latch;
uint16_t g_pad_repeat_delay;

uint16_t sys_pad_repeat(uint16_t restart) {
    if (restart != 0) {
        g_pad_repeat_delay = 12;
        g_pad_repeat_latch = g_pad1.now;
        return g_pad1.now;
    }
    // The delay only runs while a latched button stays down.
    if ((g_pad_repeat_latch & g_pad1.now) == 0) return 0;
    if (--g_pad_repeat_delay != 0) return 0;
    g_pad_repeat_delay = 3;
    g_pad_repeat_latch = g_pad1.now;
    return g_pad1.now;
}
