// The shared work area of the drawing-heavy kinds. Apart from the runner, so a kind that only
// reads the area does not pull the runner into a test program that doubles it.
#include "effects/effects.h"
#include "platform/packets.h"

uint8_t* g_effect_scratch;
uint8_t g_effect_scratch_owner = EFFECT_SCRATCH_UNCLAIMED;

uint8_t* fx_effect_scratch() {
    if (!g_effect_scratch)
        g_effect_scratch = static_cast<uint8_t*>(plat_link_arena_reserve(EFFECT_SCRATCH_SIZE));
    return g_effect_scratch;
}

uint8_t* fx_claim_effect_scratch(uint8_t kind) {
    if (fx_effect_scratch()) g_effect_scratch_owner = kind;
    return g_effect_scratch;
}
