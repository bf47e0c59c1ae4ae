/*
 * Answers the animation position from a field the test sets, and logs each talk request before
 * reporting success.
 */
#include "support/doubles/move_script_doubles.h"

#include "field/actors/field_actor.h"
#include "field/objects/animation.h"
#include "field/objects/sprite_layer.h"
#include "field/actors/view_actor.h"

#define WEAK __attribute__((weak))

MoveScriptDoubles g_ms_doubles;

// A negative arg stands for no argument: the default prints "name()", 5 prints "name(5)".
static void call(const char* name, int arg = -1) {
    g_ms_doubles.calls.push_back(std::string(name) + "(" + (arg < 0 ? "" : std::to_string(arg)) + ")");
}

WEAK uint16_t fld_next_sequence_position() { return g_ms_doubles.next_sequence_position; }
WEAK bool fld_start_actor_message(MoveScriptState* state) {
    call("fld_start_actor_message", state->talk_id);
    return true;
}
