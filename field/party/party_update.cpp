// The party actors' pass of a field frame, their drawing, and the queries other subsystems make.
#include "core/party/characters.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "field/field.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/objects/sprite_layer.h"

namespace {

// Runs each member's update with the two current-member globals pointing at it, which is how the
// leader and follower routines know whom to move. The entrance step comes first in the pass, then
// the members in slot order. The drawing pass and the queries read the same actors.
void run_member(int slot, void (*update)()) {
    g_party_member_current = &g_party_actors[slot];
    g_current_object = &g_party_actors[slot].head;
    update();
}

uint16_t member_mask() { return static_cast<uint16_t>(g_field_flags | g_player_flags); }

}  // namespace

// Bits 0 to 2 of either flag word hold back slots 0 to 2. The mask is read again before each
// member, so a flag raised by the leader's update already counts for the followers.
void fld_update_party_actors() {
    fld_run_party_entrance();
    if (!(member_mask() & 0x01)) run_member(0, fld_update_leader);
    if (g_party_count > 1 && !(member_mask() & 0x02)) run_member(1, fld_update_follower);
    if (g_party_count == 3 && !(member_mask() & 0x04)) run_member(2, fld_update_follower);
}

void fld_queue_party_sprites() {
    const int count = g_party_count < PARTY_ACTOR_COUNT ? g_party_count : PARTY_ACTOR_COUNT;
    // Goes from the last member to the first, so the leader is queued last.
    for (int i = count - 1; i >= 0; i--) {
        ObjectHead& h = g_party_actors[i].head;
        if (h.flags & OBJ_HIDDEN) continue;
        g_current_object = &h;
        if (g_mode_request == REQUEST_BATTLE) fld_queue_sprite_default_layer();
        else fld_queue_sprite();
    }
}

int fld_count_group_members(int group) {
    const uint8_t* ids = group == 0 ? g_party_members : group == 1 ? g_battle_members : nullptr;
    if (!ids) return 0;
    // Counting stops at the first 255: {7, 255, 5} gives 1.
    int n = 0;
    while (n < PARTY_ACTOR_COUNT && ids[n] != 255) n++;
    return n;
}

CharacterRecord* fld_party_actor_record(int slot) {
    if (slot < 0 || slot >= PARTY_ACTOR_COUNT) return nullptr;
    return &g_party_actors[slot].character;
}

void fld_party_actor_position(int slot, int32_t* x, int32_t* z) {
    if (slot < 0 || slot >= PARTY_ACTOR_COUNT) {
        *x = *z = 0;
        return;
    }
    *x = g_party_actors[slot].head.x;
    *z = g_party_actors[slot].head.z;
}

// The battle entry's turns keep their direction in each actor's scratch byte.
void fld_clear_party_battle_turns() {
    for (PartyActor& p : g_party_actors) p.head.parameter = 0;
}
