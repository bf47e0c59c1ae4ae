// The end of the talk that opened a service, shared by the service screens' leave and the game
// mode that ends a service without a screen.
#include "core/data/game_state.h"
#include "field/actors/field_actor.h"
#include "field/objects/animation.h"
#include "field/party/movement.h"

void fld_end_service_talk(FieldActor& a) {
    g_current_object = &a.head;
    g_current_field_actor = &a;
    if (!(a.head.behaviour_flags & ACTOR_FACING_FIXED)) {
        a.head.facing = a.script.saved_facing;
        fld_choose_actor_animation(a.head.facing);
        a.script.flags |= SCRIPT_RECHOOSE_ANIM;
    }
    // The talked-to bit lives in the script flags: left set, the actor pass would finish the talk
    // again every frame and open the service anew.
    a.script.flags &= static_cast<uint8_t>(~SCRIPT_TALKED_TO);
    g_player_flags &= static_cast<uint16_t>(~PLAYER_LOCKED);
}
