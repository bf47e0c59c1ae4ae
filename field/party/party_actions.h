// The party's idle and character actions: one unit per party composition (g_party_file & 127),
// run each frame on g_current_object while the member's mode is 6 (idle) or 10 (character). A
// unit clears the member's action byte when its action is over.
#pragma once

constexpr int PARTY_COMPOSITION_COUNT = 19;

using PartyActionUnitFn = void (*)();
extern const PartyActionUnitFn g_idle_action_units[PARTY_COMPOSITION_COUNT];
extern const PartyActionUnitFn g_character_action_units[PARTY_COMPOSITION_COUNT];
