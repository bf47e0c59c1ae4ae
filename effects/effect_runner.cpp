// The effect-object pool and its runner.
#include <cstdio>

#include "effects/effects.h"
#include "field/objects/effect_slots.h"

EffectObject g_effect_objects[EFFECT_OBJECT_COUNT];

void fx_run_effect_objects() {
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) {
        EffectObject& o = g_effect_objects[i];
        if (o.flags == 0) continue;
        g_current_object = &o;
        // The kind byte comes from spawners and placement data: a kind past the table would
        // call through whatever lies behind it.
        if (o.slot >= EFFECT_KIND_COUNT) {
            std::fprintf(stderr, "effect slot %d: no kind %d, freed\n", i, o.slot);
            fld_deactivate_current();
            continue;
        }
        g_effect_kinds[o.slot]();
    }
}

void fx_run_kind_not_built() {
    static bool said[EFFECT_KIND_COUNT];
    const uint8_t kind = g_current_object->slot;
    if (kind < EFFECT_KIND_COUNT && !said[kind]) {
        said[kind] = true;
        std::fprintf(stderr, "not built yet: kind %d\n", kind);
    }
    fld_deactivate_current();
}
