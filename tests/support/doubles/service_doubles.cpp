#include "support/doubles/service_doubles.h"

#include "field/field.h"
#include "menus/services/service_mode.h"
#include "menus/services/service_windows.h"

std::vector<std::string> g_service_double_calls;

void service_doubles_reset() { g_service_double_calls.clear(); }

#define WEAK __attribute__((weak))

// What the story writes to open a service: storage for programs without the service mode.
WEAK uint8_t g_shop_number;
WEAK uint8_t g_service_kind_default;

static void called(const std::string& line) { g_service_double_calls.push_back(line); }
WEAK void fld_run_placement_script(const AreaScript&) { called("fld_run_placement_script"); }
