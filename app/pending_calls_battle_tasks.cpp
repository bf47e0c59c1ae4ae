// Stand-ins for the battle task types of parts not built yet: the sprite types of the gene menu,
// the dragon forms and the party actors, and the party actors' launcher. Only the task tables
// name them, and those
// bring the task pool in with them; each frees itself at once (the launcher keeps the tasks'
// contract).
#include "app/pending.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/effect_start.h"
#include "battle/actors/sprite_tasks.h"

PENDING void btl_launcher_member_pose() { PENDING_SAY("btl_launcher_member_pose"); btl_launcher_generic(); }
// sprite task types of the gene menu, dragon forms, party actors
#define SPRITE_TYPE(name) PENDING void name() { PENDING_SAY(#name); btl_task_free_current(); }
SPRITE_TYPE(btl_sprite_gene_icon)
SPRITE_TYPE(btl_sprite_gene_cursor)
SPRITE_TYPE(btl_sprite_gene_history_a)
SPRITE_TYPE(btl_sprite_gene_history_b)
SPRITE_TYPE(btl_sprite_form_end_member)

// The dragon form's ends (types 11 and 12): the battle end and a fall wait for the owner's
// changing-back bit, so these end the form at once (the condition bit and the form's flag bits),
// as the real ends do last.
#include "field/party/party_actor.h"
static void end_form_at_once() {
    const uint32_t owner = g_battle_task_current ? g_battle_task_current->owner : OWNER_NONE;
    if ((owner & 0xFF00) == OWNER_PARTY && (owner & 0xFF) < PARTY_ACTOR_COUNT) {
        PartyActor& p = g_party_actors[owner & 0xFF];
        p.condition_word &= ~0x2000u;
        p.flag_word &= ~0x30006u;
    }
    btl_task_free_current();
}
PENDING void btl_sprite_form_end_second() { PENDING_SAY("btl_sprite_form_end_second"); end_form_at_once(); }
PENDING void btl_sprite_form_end() { PENDING_SAY("btl_sprite_form_end"); end_form_at_once(); }

