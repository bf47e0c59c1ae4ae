/*
 * Weak double that logs each call's id and slot in order.
 */
#include "support/roster_doubles.h"

#include "field/party_roster.h"

std::vector<PartyModelCall> g_party_model_calls;

__attribute__((weak)) void fld_init_party_actor_model(uint8_t id, uint8_t slot) { g_party_model_calls.push_back({id, slot}); }
