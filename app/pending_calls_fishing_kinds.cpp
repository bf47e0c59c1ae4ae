// Weak placeholders for the fishing objects the effect-kind table names and the fight and the
// tackle menu build (the fight display and the tackle panels keep their fixed slots). The tests
// take these from here as tarn does.
#include <cstdint>

#include "app/pending.h"
#include "extras/fishing/fishing_fight.h"

// extra games: the tackle panels
PENDING void mini_fx_tackle_panel() { PENDING_SAY("mini_fx_tackle_panel"); }
