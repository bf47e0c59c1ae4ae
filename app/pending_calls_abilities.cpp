// Stand-ins for the ability effects until each gets its body: a launcher marks its targets hit,
// finishes the action and frees itself; an effect task tells its launcher it has ended and frees
// itself. Whole battles run on them.
#include "abilities/ability_effects.h"
#include "app/pending.h"
#include "battle/rules/effect_start.h"

#define EFFECT(n) PENDING void abl_effect_##n() { PENDING_SAY("abl_effect_" #n); btl_effect_generic(); }

PENDING void abl_launch_150() { PENDING_SAY("abl_launch_150"); btl_launcher_generic(); }
PENDING void abl_launch_172() { PENDING_SAY("abl_launch_172"); btl_launcher_generic(); }
PENDING void abl_launch_173() { PENDING_SAY("abl_launch_173"); btl_launcher_generic(); }
EFFECT(024)
EFFECT(081)
