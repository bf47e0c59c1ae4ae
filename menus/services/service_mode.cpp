#include "menus/services/service_mode.h"

#include "core/party/characters.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "field/objects/animation.h"
#include "field/actors/field_actor.h"
#include "platform/dispatch.h"

uint8_t g_service_kind_default;
uint8_t g_shop_number;
ShopStockList* g_shop_stock = &g_shop_stock_lists[0];

// By g_subscreen_mode.
const ServiceScreenFn g_service_screens[SERVICE_SCREEN_COUNT] = {
    menu_enter_service,          // 0
    menu_leave_service,          // 1
    menu_run_shop,               // 2  kind 0
    menu_run_inn,                // 3  kind 1
    menu_leave_service,          // 4  kind 2: nothing to offer
    menu_run_service_kind3,      // 5  kind 3
    menu_run_party_change,       // 6  kind 4
    menu_run_note_service,       // 7  kind 5
    menu_run_inventory_service,  // 8  kind 6
    menu_run_teacher_service,    // 9  kind 7
    menu_run_free_rest,          // 10 kind 8
};

void menu_run_service_screen() { dispatch(g_service_screens, g_subscreen_mode); }

// The service person, or null for an event-opened or requested service (and for an index that
// names no actor).
static FieldActor* service_actor() {
    if (g_service_object < 0 || g_service_object >= FIELD_ACTOR_COUNT) return nullptr;
    return &g_field_actors[g_service_object];
}

static void mark_low_hp() {
    for (CharacterRecord& r : g_character_records) {
        if (r.current.max_hp / 4 > r.hp) {
            r.status |= CHAR_STATUS_LOW_HP;
        } else {
            r.status &= static_cast<uint16_t>(~CHAR_STATUS_LOW_HP);
        }
    }
}

void menu_enter_service() {
    uint8_t kind = g_service_kind_default;
    if (FieldActor* a = service_actor()) {
        g_current_object = &a->head;
        kind = fld_service_kind(*a);
        g_shop_number = fld_service_shop_number(*a);
    }
    // A kind without a screen, or an object index that names no actor, would leave the mode
    // running the shared no-op for good: such a service ends at once.
    const int screen = kind + SERVICE_SCREEN_FIRST_KIND;
    const bool runs = screen < SERVICE_SCREEN_COUNT && g_service_object < FIELD_ACTOR_COUNT;
    g_subscreen_mode = runs ? static_cast<uint8_t>(screen) : static_cast<uint8_t>(SERVICE_SCREEN_LEAVE);
    mark_low_hp();
    g_subscreen_state = 0;
    g_subscreen_substate = 0;
    g_subscreen_timer = 6;
    g_subscreen_mark_column = 0;
    g_shop_stock = menu_shop_stock_list(g_shop_number);
}

void menu_leave_service() {
    if (FieldActor* a = service_actor()) fld_end_service_talk(*a);
    sys_close_all_menu_windows();
    ++g_game_submode;
}
