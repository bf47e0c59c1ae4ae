// Stand-ins for the ability effects until each gets its body: a launcher marks its targets hit,
// finishes the action and frees itself; an effect task tells its launcher it has ended and frees
// itself. Whole battles run on them.
#include "abilities/ability_effects.h"
#include "app/pending.h"
#include "battle/rules/effect_start.h"

#define EFFECT(n) PENDING void abl_effect_##n() { PENDING_SAY("abl_effect_" #n); btl_effect_generic(); }

PENDING void abl_launch_054() { PENDING_SAY("abl_launch_054"); btl_launcher_generic(); }
PENDING void abl_launch_055() { PENDING_SAY("abl_launch_055"); btl_launcher_generic(); }
PENDING void abl_launch_056() { PENDING_SAY("abl_launch_056"); btl_launcher_generic(); }
PENDING void abl_launch_091() { PENDING_SAY("abl_launch_091"); btl_launcher_generic(); }
PENDING void abl_launch_092() { PENDING_SAY("abl_launch_092"); btl_launcher_generic(); }
PENDING void abl_launch_120() { PENDING_SAY("abl_launch_120"); btl_launcher_generic(); }
PENDING void abl_launch_121() { PENDING_SAY("abl_launch_121"); btl_launcher_generic(); }
PENDING void abl_launch_122() { PENDING_SAY("abl_launch_122"); btl_launcher_generic(); }
PENDING void abl_launch_123() { PENDING_SAY("abl_launch_123"); btl_launcher_generic(); }
PENDING void abl_launch_124() { PENDING_SAY("abl_launch_124"); btl_launcher_generic(); }
PENDING void abl_launch_132() { PENDING_SAY("abl_launch_132"); btl_launcher_generic(); }
PENDING void abl_launch_137() { PENDING_SAY("abl_launch_137"); btl_launcher_generic(); }
PENDING void abl_launch_138() { PENDING_SAY("abl_launch_138"); btl_launcher_generic(); }
PENDING void abl_launch_143() { PENDING_SAY("abl_launch_143"); btl_launcher_generic(); }
PENDING void abl_launch_144() { PENDING_SAY("abl_launch_144"); btl_launcher_generic(); }
PENDING void abl_launch_145() { PENDING_SAY("abl_launch_145"); btl_launcher_generic(); }
PENDING void abl_launch_146() { PENDING_SAY("abl_launch_146"); btl_launcher_generic(); }
PENDING void abl_launch_150() { PENDING_SAY("abl_launch_150"); btl_launcher_generic(); }
PENDING void abl_launch_172() { PENDING_SAY("abl_launch_172"); btl_launcher_generic(); }
PENDING void abl_launch_173() { PENDING_SAY("abl_launch_173"); btl_launcher_generic(); }
EFFECT(015)
EFFECT(022)
EFFECT(024)
EFFECT(040)
EFFECT(044)
EFFECT(052)
EFFECT(053)
EFFECT(054)
EFFECT(056)
EFFECT(075)
EFFECT(081)
EFFECT(085)
EFFECT(086)
EFFECT(090)
EFFECT(100)
EFFECT(108)
EFFECT(109)
