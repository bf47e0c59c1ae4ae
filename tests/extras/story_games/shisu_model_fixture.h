// Area 130's two models for the mixing game's tests, standing in for the area's own record for
// the test's life: each model has a square facing the camera and the same square facing away
// (two polygons of 40 bytes), model 0's at area-data offset 0, model 1's at 80.
#pragma once

#include <cstring>
#include <vector>

#include "extras/story_games/shisu.h"
#include "field/map/area_record.h"
#include "field/map/area_tables.h"

class ShisuModels {
public:
    explicit ShisuModels(uint8_t flags = 0) {
        saved_area_ = g_area_records[SHISU_MODEL_AREA];
        saved_data_ = g_area_data;
        saved_size_ = g_area_data_size;
        for (int m = 0; m < 2; m++)
            for (int facing = 0; facing < 2; facing++) {
                // Facing away: vertices 1 and 2 change places, so the winding turns.
                const int16_t y1 = facing ? 10 : -10, x1 = facing ? -10 : 10;
                const int16_t w[20] = {1, -10, -10, 0, x1, y1, 0, static_cast<int16_t>(-x1), static_cast<int16_t>(-y1), 0,
                                       10, 10, 0, 0, 0, -4096, 0, 0x0010, 0x1000, 0x1010};
                std::memcpy(data_ + (2 * m + facing) * AREA_MODEL_POLYGON_SIZE, w, sizeof w);
            }
        models_[0] = {2, 0, flags, 0};
        models_[1] = {2, 0, flags, 2 * AREA_MODEL_POLYGON_SIZE};
        area_.model_list = models_;
        area_.model_count = 2;
        g_area_records[SHISU_MODEL_AREA] = &area_;
        g_area_data = data_;
        g_area_data_size = sizeof data_;
    }
    ~ShisuModels() {
        g_area_records[SHISU_MODEL_AREA] = saved_area_;
        g_area_data = saved_data_;
        g_area_data_size = saved_size_;
    }
    AreaRecord& area() { return area_; }
    AreaModelEntry* models() { return models_; }

private:
    AreaRecord area_{};
    AreaModelEntry models_[2]{};
    uint8_t data_[4 * AREA_MODEL_POLYGON_SIZE]{};
    const AreaRecord* saved_area_;
    const uint8_t* saved_data_;
    uint32_t saved_size_;
};
