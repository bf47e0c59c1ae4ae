// Stand-ins for the ability effects until each gets its body: a launcher marks its targets hit,
// finishes the action and frees itself; an effect task tells its launcher it has ended and frees
// itself. Whole battles run on them.
#include "abilities/ability_effects.h"
#include "app/pending.h"
#include "battle/menus/dragon_menu.h"
#include "battle/rules/effect_start.h"

#define EFFECT(n) PENDING void abl_effect_##n() { PENDING_SAY("abl_effect_" #n); btl_effect_generic(); }

PENDING void abl_launch_032() { PENDING_SAY("abl_launch_032"); btl_launcher_generic(); }
PENDING void abl_launch_033() { PENDING_SAY("abl_launch_033"); btl_launcher_generic(); }
PENDING void abl_launch_064() { PENDING_SAY("abl_launch_064"); btl_launcher_generic(); }
PENDING void abl_launch_069() { PENDING_SAY("abl_launch_069"); btl_launcher_generic(); }
PENDING void abl_launch_072() { PENDING_SAY("abl_launch_072"); btl_launcher_generic(); }
PENDING void abl_launch_073() { PENDING_SAY("abl_launch_073"); btl_launcher_generic(); }
PENDING void abl_launch_074() { PENDING_SAY("abl_launch_074"); btl_launcher_generic(); }
PENDING void abl_launch_117() { PENDING_SAY("abl_launch_117"); btl_launcher_generic(); }
PENDING void abl_launch_118() { PENDING_SAY("abl_launch_118"); btl_launcher_generic(); }
PENDING void abl_launch_120() { PENDING_SAY("abl_launch_120"); btl_launcher_generic(); }
PENDING void abl_launch_121() { PENDING_SAY("abl_launch_121"); btl_launcher_generic(); }
PENDING void abl_launch_122() { PENDING_SAY("abl_launch_122"); btl_launcher_generic(); }
PENDING void abl_launch_123() { PENDING_SAY("abl_launch_123"); btl_launcher_generic(); }
PENDING void abl_launch_124() { PENDING_SAY("abl_launch_124"); btl_launcher_generic(); }
PENDING void abl_launch_131() { PENDING_SAY("abl_launch_131"); btl_launcher_generic(); }
PENDING void abl_launch_149() { PENDING_SAY("abl_launch_149"); btl_launcher_generic(); }
PENDING void abl_launch_150() { PENDING_SAY("abl_launch_150"); btl_launcher_generic(); }
// The dragon transformation: the chosen form takes effect before the launcher ends.
PENDING void abl_launch_151() {
    PENDING_SAY("abl_launch_151");
    btl_apply_dragon_genes();
    btl_launcher_generic();
}
PENDING void abl_launch_158() { PENDING_SAY("abl_launch_158"); btl_launcher_generic(); }
PENDING void abl_launch_159() { PENDING_SAY("abl_launch_159"); btl_launcher_generic(); }
PENDING void abl_launch_162() { PENDING_SAY("abl_launch_162"); btl_launcher_generic(); }
PENDING void abl_launch_166() { PENDING_SAY("abl_launch_166"); btl_launcher_generic(); }
PENDING void abl_launch_168() { PENDING_SAY("abl_launch_168"); btl_launcher_generic(); }
PENDING void abl_launch_172() { PENDING_SAY("abl_launch_172"); btl_launcher_generic(); }
PENDING void abl_launch_173() { PENDING_SAY("abl_launch_173"); btl_launcher_generic(); }
EFFECT(015)
EFFECT(024)
EFFECT(036)
EFFECT(038)
EFFECT(047)
EFFECT(056)
EFFECT(057)
EFFECT(058)
EFFECT(068)
EFFECT(081)
EFFECT(088)
EFFECT(090)
EFFECT(105)
