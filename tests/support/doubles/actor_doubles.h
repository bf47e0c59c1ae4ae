// Recording doubles of the routines the field-actor pass hands over to: the story core's talk
// entry.
#pragma once

#include <string>
#include <vector>

// "talk actor 3", in call order.
extern std::vector<std::string> g_actor_calls;
// The talk double's last actor as it came (talk handler and id before the reset).
struct FieldActor;
extern const FieldActor& g_actor_last_talk;
// Run by the talk double (after it resets the handler), e.g. to open a message.
extern void (*g_actor_talk_hook)();
