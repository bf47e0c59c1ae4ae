// The launcher table runs, on each row, the handler its module names: modules are named after
// their main ability, so a row's number says nothing of its handler's name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "abilities/ability_effects.h"
#include "battle/rules/effect_start.h"

namespace {

struct RowHandler {
    int row;
    BattleTaskFn handler;
    const char* name;
};

// Every row of the combo strike's module and of the shared cast-and-strike module, and rows whose
// handler carries another row's number.
const RowHandler k_rows[] = {
    {3, abl_launch_003, "abl_launch_003"},
    {4, abl_launch_015, "abl_launch_015"},
    {39, abl_launch_060, "abl_launch_060"},
    {2, abl_launch_l002, "abl_launch_l002"},
    {42, abl_launch_002, "abl_launch_002"},
    {7, abl_launch_016, "abl_launch_016"},
    {58, abl_launch_016, "abl_launch_016"},
    {119, abl_launch_l119, "abl_launch_l119"},
    {54, abl_launch_119, "abl_launch_119"},
    {27, abl_launch_036, "abl_launch_036"},
    {36, abl_launch_099, "abl_launch_099"},
    {86, abl_launch_151, "abl_launch_151"},
    {88, abl_launch_004, "abl_launch_004"},
    {92, abl_launch_004, "abl_launch_004"},
    {93, abl_launch_004, "abl_launch_004"},
    {98, abl_launch_004, "abl_launch_004"},
    {99, abl_launch_004, "abl_launch_004"},
    {100, abl_launch_004, "abl_launch_004"},
    {129, abl_launch_004, "abl_launch_004"},
    {130, abl_launch_004, "abl_launch_004"},
    {131, abl_launch_004, "abl_launch_004"},
    {132, abl_launch_004, "abl_launch_004"},
};

TEST(LauncherTable, RowsRunTheHandlerTheirModuleNames) {
    for (const RowHandler& r : k_rows) {
        SCOPED_TRACE("row " + std::to_string(r.row));
        EXPECT_EQ(k_ability_launchers[r.row].handler, r.handler);
        EXPECT_STREQ(k_ability_launchers[r.row].handler_name, r.name);
    }
}

// Rows share a handler only within one module; every other pair of rows runs two functions.
TEST(LauncherTable, OnlyRowsOfOneModuleShareAHandler) {
    const std::set<std::set<int>> shared = {
        {0, 126},                                          // no effect
        {7, 58},                                           // dive
        {62, 63},                                          // abilities 46 and 47
        {88, 92, 93, 98, 99, 100, 129, 130, 131, 132},     // cast and strike
        {135, 147},                                        // abilities 226 and 227
        {136, 146},                                        // abilities 220 and 221
    };
    std::set<std::set<int>> found;
    for (int a = 0; a < LAUNCHER_COUNT; a++) {
        std::set<int> rows;
        for (int b = 0; b < LAUNCHER_COUNT; b++)
            if (k_ability_launchers[b].handler == k_ability_launchers[a].handler) rows.insert(b);
        EXPECT_EQ(rows.size() > 1, shared.count(rows) == 1)
            << "row " << a << " (" << k_ability_launchers[a].handler_name << ") shares its handler with "
            << rows.size() - 1 << " other rows";
        if (rows.size() > 1) found.insert(rows);
        // The name the table gives is the function's own: one name per function, one function per name.
        for (int b = 0; b < LAUNCHER_COUNT; b++)
            EXPECT_EQ(k_ability_launchers[b].handler == k_ability_launchers[a].handler,
                      std::string(k_ability_launchers[b].handler_name) == k_ability_launchers[a].handler_name)
                << "rows " << a << " and " << b;
    }
    EXPECT_EQ(found, shared);
}

}  // namespace
