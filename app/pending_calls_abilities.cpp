// Stand-ins for the ability effects until each gets its body: a launcher marks its targets hit,
// finishes the action and frees itself; an effect task tells its launcher it has ended and frees
// itself. Whole battles run on them.
#include "abilities/ability_effects.h"
#include "app/pending.h"
#include "battle/rules/effect_start.h"

#define EFFECT(n) PENDING void abl_effect_##n() { PENDING_SAY("abl_effect_" #n); btl_effect_generic(); }

PENDING void abl_launch_120() { PENDING_SAY("abl_launch_120"); btl_launcher_generic(); }
PENDING void abl_launch_121() { PENDING_SAY("abl_launch_121"); btl_launcher_generic(); }
PENDING void abl_launch_122() { PENDING_SAY("abl_launch_122"); btl_launcher_generic(); }
PENDING void abl_launch_123() { PENDING_SAY("abl_launch_123"); btl_launcher_generic(); }
PENDING void abl_launch_124() { PENDING_SAY("abl_launch_124"); btl_launcher_generic(); }
EFFECT(015)
EFFECT(056)
EFFECT(090)
