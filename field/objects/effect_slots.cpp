// Effect-object slot services.
#include "field/objects/effect_slots.h"

#include "effects/captures/glyph_pages.h"
#include "effects/effects.h"
#include "field/objects/object_head.h"

// Everything after the four state bytes stays: kinds read what their spawner wrote and set
// the rest in their first state.
static void clear_slot(ObjectHead& o) {
    o.flags = 0;
    o.mode = 0;
    o.state = 0;
    o.sub_state = 0;
    o.sub_sub_state = 0;
}

uint8_t fld_find_free_effect() {
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++)
        if (g_effect_objects[i].flags == 0) return static_cast<uint8_t>(i);
    return 255;
}

bool fld_deactivate_current() {
    clear_slot(*g_current_object);
    return false;
}

// An effect ended from outside can no longer give back the frame-glyph pages it borrowed.
void fld_clear_effect(uint8_t n) {
    if (n >= EFFECT_OBJECT_COUNT) return;
    clear_slot(g_effect_objects[n]);
    fx_give_back_glyph_pages(n);
}

void fld_clear_all_effects() {
    for (EffectObject& o : g_effect_objects) clear_slot(o);
    fx_give_back_effect_glyph_pages();
}
