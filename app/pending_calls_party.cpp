// Weak placeholders for what the party's movement and the leader call in routines not built yet.
#include <cstdint>

#include "app/pending.h"
#include "areas/areas.h"
#include "extras/extras.h"
#include "field/actors/field_actor.h"
#include "field/party/party.h"
#include "field/party/party_roster.h"
#include "core/flow/area_change.h"

// field engine: object queries, the party roster
PENDING void fld_heal_character(uint16_t, uint8_t) { PENDING_SAY("fld_heal_character"); }
PENDING void fld_damage_character(uint16_t, uint8_t) { PENDING_SAY("fld_damage_character"); }
PENDING void fld_drain_character_ap(uint16_t, uint8_t) { PENDING_SAY("fld_drain_character_ap"); }
PENDING const uint16_t* fld_party_model_palette(uint8_t, uint8_t) { PENDING_SAY("fld_party_model_palette"); return nullptr; }
// area change and loading
// party scripted moves, followers, entrances, free-walk checks, leader special modes, marker
PENDING void fld_update_follower() { PENDING_SAY("fld_update_follower"); }
PENDING void fld_leader_regroup() { PENDING_SAY("fld_leader_regroup"); }
PENDING void fld_leader_camp_menu() { PENDING_SAY("fld_leader_camp_menu"); }
PENDING void fld_leader_gather_for_battle() { PENDING_SAY("fld_leader_gather_for_battle"); }
PENDING void fld_leader_idle_action() { PENDING_SAY("fld_leader_idle_action"); }
PENDING void fld_leader_climb() { PENDING_SAY("fld_leader_climb"); }
PENDING void fld_leader_character_action() { PENDING_SAY("fld_leader_character_action"); }
PENDING void fld_leader_area_mode12() { PENDING_SAY("fld_leader_area_mode12"); }
PENDING bool fld_check_idle_action() { PENDING_SAY("fld_check_idle_action"); return false; }
PENDING bool fld_check_character_button() { PENDING_SAY("fld_check_character_button"); return false; }
PENDING bool fld_check_run_action(uint8_t) { PENDING_SAY("fld_check_run_action"); return false; }
PENDING bool fld_check_bump_action() { PENDING_SAY("fld_check_bump_action"); return false; }
// extra games, area handlers
PENDING void mini_run_fishing_angler() { PENDING_SAY("mini_run_fishing_angler"); }
PENDING void area_189_run_leader_mode13() { PENDING_SAY("area_189_run_leader_mode13"); }
