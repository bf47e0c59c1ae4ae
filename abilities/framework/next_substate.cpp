// The shared "on to the next sub-state" step, on its own: field set pieces use it in their state
// tables too, and taking it must not pull the launcher machinery (and the battle) in with it.
#include "abilities/ability_framework.h"

void abl_next_substate() { task_sub_state(*g_current_object)++; }
