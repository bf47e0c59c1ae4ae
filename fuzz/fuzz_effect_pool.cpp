// The effect-object runner over pool bytes as spawners and placement records may leave them:
// the input is laid over the 20 slots, then over the heads of the field and party actors the
// kinds follow, and the pool runs 16 frames through the kinds and the set-piece dispatch.
#include <cstring>

#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "platform/packets.h"
#include "support/kits/effects_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fx_kit_reset();
    auto lay = [&](void* dest, size_t n) {
        const size_t k = size < n ? size : n;
        std::memcpy(dest, data, k);
        data += k;
        size -= k;
    };
    lay(g_effect_objects, sizeof(g_effect_objects));
    for (FieldActor& a : g_field_actors) lay(&a.head, sizeof(ObjectHead));
    for (PartyActor& a : g_party_actors) lay(&a.head, sizeof(ObjectHead));
    for (int frame = 0; frame < 16; frame++) {
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();
        fx_kit_frame();
    }
    return 0;
}
