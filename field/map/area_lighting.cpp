// The current area's light colour and view base words.
#include "core/data/area_state.h"
#include "field/map/area_record.h"
#include "field/actors/view.h"

// Each call replaces all four base words and the geometry library's colour matrix, so nothing of
// the previous area's lighting stays; an area number out of range, a null record or a null
// lighting block gets the defaults.
int16_t g_view_base_angles[4];

// In the order tilt, middle, yaw, distance.
static const int16_t k_default_view_words[4] = {2560, 0, 0, 4096};

void fld_apply_area_lighting() {
    const AreaRecord* a = g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr;
    if (a && a->lighting) {
        plat_geo_set_colour_matrix(&a->lighting->light_colour);
        g_view_base_angles[0] = a->lighting->base_tilt;
        g_view_base_angles[1] = a->lighting->base_middle;
        g_view_base_angles[2] = a->lighting->base_yaw;
        g_view_base_angles[3] = a->lighting->view_distance;
        return;
    }
    static const Matrix zero{};
    plat_geo_set_colour_matrix(&zero);
    for (int i = 0; i < 4; i++) g_view_base_angles[i] = k_default_view_words[i];
}
