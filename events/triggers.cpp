// Action zones and the per-area fall-backs of the step, arrival and action hooks.
#include <iterator>

#include "areas/areas.h"
#include "core/flow/area_change.h"
#include "core/data/flags.h"
#include "events/event_core.h"
#include "field/map/map.h"
#include "field/party/party_actor.h"

// Finds the action zone under a tile and decides which area code a step, an arrival or an action
// may run. The zone search takes the first entry of the current area whose run covers the tile and
// whose facing fits party actor 0, so table order settles overlaps. The step path tries the return
// warp first and then the area's own trigger, while arrival and action go straight to the area.
// Each path checks a fixed area list before it looks up the hook tables, and a null table or hook
// counts as 0.
uint8_t evt_find_trigger_zone(const TriggerZone* zones, uint8_t count, uint8_t tile_x,
                              uint8_t tile_z) {
    const uint8_t facing = g_party_actors[0].head.facing & 7;
    for (int i = 0; i < count; ++i) {
        const TriggerZone& t = zones[i];
        if (t.area != g_area_number || t.length == 0) continue;
        // Cells past 255 in a run don't wrap round to low cells.
        bool holds;
        if (t.run_and_facing & TRIGGER_RUN_ALONG_Z) {
            holds = tile_x == t.tile_x && tile_z >= t.tile_z && tile_z < t.tile_z + t.length;
        } else {
            holds = tile_z == t.tile_z && tile_x >= t.tile_x && tile_x < t.tile_x + t.length;
        }
        if (!holds) continue;
        // Only the low four bits are compared, against a facing already masked to 0 to 7.
        const uint8_t wanted = t.run_and_facing & 0x0F;
        if (wanted == TRIGGER_ANY_FACING || wanted == facing) return static_cast<uint8_t>(i);
    }
    return TRIGGER_NONE;
}

static constexpr uint16_t k_no_return_warp_area = 187;
static constexpr uint8_t k_return_area_flags = 0x40;
static constexpr uint8_t k_return_entry_zone = 1;
static constexpr uint8_t k_return_cell_code = 161;
static constexpr int32_t k_return_min_z = 0x108000;
static constexpr uint8_t k_return_armed_flag = 119;
static constexpr uint8_t k_return_entry_byte = 4;

bool evt_check_return_warp(int32_t x, int32_t z) {
    if (g_area_number == k_no_return_warp_area) return false;
    if (g_area_flags != k_return_area_flags) return false;
    if (g_area_entry_zone != k_return_entry_zone) return false;
    // The cell below the half-cell line the leader is about to cross.
    const int16_t cell_x = static_cast<int16_t>(x >> 16);
    // Positions carry 16 fraction bits, so adding 0x8000 rounds z to the nearest cell: 0x108000,
    // which is 16.5 cells, gives 17. x is cut down to its cell instead.
    const int16_t cell_z = static_cast<int16_t>((z + 0x8000) >> 16);
    if (fld_read_attr_grid(cell_x, cell_z) != k_return_cell_code) return false;
    if (z < k_return_min_z) return false;
    if (!sys_test_flag(g_global_flags, k_return_armed_flag)) return false;
    // Clearing the armed flag before the request lets the warp fire once per arming. The area and
    // position of the return point are still read below, so only the stored mark may be reset
    // here.
    g_return_point.stored = 0;
    sys_clear_flag(g_global_flags, k_return_armed_flag);
    sys_request_area_change(g_return_point.area, g_return_point.x, g_return_point.z,
                            k_return_entry_byte);
    return true;
}

// Areas whose code has a step trigger (175 to 185 share one); area 174's takes no step.
static const uint8_t k_step_trigger_areas[] = {
    36,  42,  46,  49,  59,  75,  76,  97,  100, 105, 106, 112, 116, 135, 140, 143, 145,
    146, 150, 170, 171, 172, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 191,
    192, 193, 197,
};
static constexpr uint8_t k_step_trigger_never_takes = 174;

static const uint8_t k_arrival_trigger_areas[] = {40, 48, 111, 148, 167, 169, 171, 173};

static bool listed(const uint8_t* areas, int count) {
    for (int i = 0; i < count; ++i) {
        if (areas[i] == g_area_number) return true;
    }
    return false;
}

static const AreaCodeTables* current_area_hooks() { return area_code_tables(g_area_number); }

int32_t evt_area_step_triggers(int32_t x, int32_t z) {
    // A warp has already requested an area change, so the area's own trigger is not run for the
    // same step.
    if (evt_check_return_warp(x, z)) return 1;
    if (g_area_number == k_step_trigger_never_takes) return evt_hook_return_false(x, z);
    if (!listed(k_step_trigger_areas, static_cast<int>(std::size(k_step_trigger_areas)))) return 0;
    const AreaCodeTables* h = current_area_hooks();
    return h && h->step_trigger ? h->step_trigger(x, z) : 0;
}

int32_t evt_area_arrival_triggers(int32_t x, int32_t z) {
    if (!listed(k_arrival_trigger_areas, static_cast<int>(std::size(k_arrival_trigger_areas))))
        return 0;
    const AreaCodeTables* h = current_area_hooks();
    return h && h->arrival_trigger ? h->arrival_trigger(x, z) : 0;
}

const AreaActionHook g_area_action_hooks[AREA_ACTION_HOOK_COUNT] = {
    {44},  {108}, {49},  {77},  {86},  {52},  {135}, {145}, {175}, {176},
    {177}, {178}, {179}, {180}, {181}, {182}, {183}, {184}, {185}, {109},
    {112}, {167}, {139}, {140}, {148}, {141}, {117}, {118},
};

// The first row for the current area decides: the search ends there even if that area has no hook,
// and the result is then 0. A hook's own result goes back unchanged.
int32_t evt_area_action_hooks(int32_t tile_x, int32_t tile_z) {
    for (const AreaActionHook& r : g_area_action_hooks) {
        if (r.area != g_area_number) continue;
        const AreaCodeTables* h = current_area_hooks();
        return h && h->action_hook ? h->action_hook(tile_x, tile_z) : 0;
    }
    return 0;
}
