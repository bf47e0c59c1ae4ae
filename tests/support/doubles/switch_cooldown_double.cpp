/*
 * Logs the length of each requested cool-down and raises the global flag at once, with no
 * countdown behind it.
 */
#include "support/doubles/switch_cooldown_double.h"

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "effects/effects.h"

std::vector<uint8_t> g_switch_cooldown_calls;

__attribute__((weak)) void fx_start_switch_cooldown(uint8_t frames) {
    g_switch_cooldown_calls.push_back(frames);
    sys_set_flag(g_global_flags, FLAG_SWITCH_COOLDOWN);
}
