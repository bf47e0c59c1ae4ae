#include "support/doubles/service_doubles.h"

#include "field/field.h"

std::vector<std::string> g_service_double_calls;

void service_doubles_reset() { g_service_double_calls.clear(); }

#define WEAK __attribute__((weak))

static void called(const std::string& line) { g_service_double_calls.push_back(line); }
WEAK void fld_run_placement_script(const AreaScript&) { called("fld_run_placement_script"); }
