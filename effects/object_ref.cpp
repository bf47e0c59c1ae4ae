// References to objects kept in an effect's 32-bit words: pool << 8 | slot.
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/actors/view_actor.h"
#include "field/party/party_actor.h"

namespace {

// Pool tags start at 1, so no packed reference equals 0 and 0 is free to mean no object; party
// slot 2 packs to 0x302.
enum : uint32_t { REF_FIELD = 1, REF_EXTRA, REF_PARTY, REF_EFFECT, REF_VIEW };

// Matches by the address of the embedded head, not by contents, so a copy of an actor's head gives
// -1.
template <typename T, int N>
int slot_in(const T (&pool)[N], const ObjectHead* o) {
    for (int i = 0; i < N; i++)
        if (&pool[i].head == o) return i;
    return -1;
}

}  // namespace

uint32_t fx_object_ref(const ObjectHead* o) {
    if (!o) return 0;
    int i;
    if ((i = slot_in(g_field_actors, o)) >= 0) return REF_FIELD << 8 | static_cast<uint32_t>(i);
    if ((i = slot_in(g_extra_actors, o)) >= 0) return REF_EXTRA << 8 | static_cast<uint32_t>(i);
    if ((i = slot_in(g_party_actors, o)) >= 0) return REF_PARTY << 8 | static_cast<uint32_t>(i);
    // Effect objects are compared directly, having no separate `head` member for slot_in to look
    // at.
    for (int e = 0; e < EFFECT_OBJECT_COUNT; e++)
        if (&g_effect_objects[e] == o) return REF_EFFECT << 8 | static_cast<uint32_t>(e);
    if (o == &g_view_actor.head) return REF_VIEW << 8;
    return 0;
}

// Reverses fx_object_ref, checking the slot against its pool's size. It names a slot, not an
// occupant: whatever object sits there now is returned.
ObjectHead* fx_object_from_ref(uint32_t ref) {
    const uint32_t i = ref & 0xFF;
    // All bits above the slot byte take part, so stray high bits end in null.
    switch (ref >> 8) {
    case REF_FIELD: return i < FIELD_ACTOR_COUNT ? &g_field_actors[i].head : nullptr;
    case REF_EXTRA: return i < EXTRA_ACTOR_COUNT ? &g_extra_actors[i].head : nullptr;
    case REF_PARTY: return i < PARTY_ACTOR_COUNT ? &g_party_actors[i].head : nullptr;
    case REF_EFFECT: return i < EFFECT_OBJECT_COUNT ? &g_effect_objects[i] : nullptr;
    case REF_VIEW: return i == 0 ? &g_view_actor.head : nullptr;
    default: return nullptr;
    }
}
