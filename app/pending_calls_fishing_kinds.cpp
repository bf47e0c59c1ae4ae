// Weak placeholders for the fishing objects the effect-kind table names and the fight and the
// tackle menu build (the fight display and the tackle panels keep their fixed slots), and for
// the trade screen, which closes at once. The tests take these from here as tarn does.
#include <cstdint>

#include "app/pending.h"
#include "core/flow/game_loop.h"
#include "extras/fishing/fishing_fight.h"
#include "menus/trade_screen.h"

// extra games: the fight display and the tackle panels
PENDING void mini_fx_fight_display() { PENDING_SAY("mini_fx_fight_display"); }
PENDING void mini_fx_tackle_panel() { PENDING_SAY("mini_fx_tackle_panel"); }

// camp menu and services: the trade screen
PENDING_STORAGE TradeState g_trade_state;
PENDING void menu_run_trade_screen() { PENDING_SAY("menu_run_trade_screen"); g_game_submode = 1; }
