// The battle's sounds by the tables: a member's own sounds, the hit sounds and cast voices. Kept
// apart from the table loader, which start-up links alone.
#include "battle/rules/battle_rules.h"
#include "battle/display/battle_sounds.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/media/sound_driver.h"
#include "field/party/party_actor.h"

// An index past a table plays nothing.
void btl_play_member_sound(int n) {
    PartyActor* m = g_party_member_current;
    if (!m) return;
    unsigned index = m->head.model_id + 3u * static_cast<unsigned>(n);
    if (index < MEMBER_SOUND_COUNT) sys_play_sound_effect(g_member_sounds[index]);
}

void btl_play_hit_sound() {
    unsigned index = btl_hit_kind(g_action_actor) + ((g_battle_flags & BF_CRITICAL) ? 7u : 0u);
    if (index < HIT_SOUND_COUNT) sys_play_sound_effect(g_hit_sounds[index]);
}

bool btl_play_cast_voice(uint8_t ability, uint8_t speaker) {
    if (speaker >= CAST_VOICE_SPEAKERS) return true;
    for (uint32_t entry : g_cast_voices[speaker]) {
        if ((entry >> 16) != ability) continue;
        sys_play_sound_stream(0x1000 + (entry & 0xFFFF));
        return false;
    }
    return true;
}
