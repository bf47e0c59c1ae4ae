// Area 104: the timed run (the entry hook, routine 40 and the countdown of effect kind 106) with
// its radar, routine 61 (started by area 105) and object handler 36. The driven leader of the
// area: areas/fixtures/driven_leader.h.
#pragma once

#include <cstdint>

#include "core/media/upload_queue.h"

#include "effects/effects.h"

void area_104_entry();
void area_104_run_countdown();  // effect kind 106
// The countdown's time: "%02d.%d%d" of the seconds, the tenths and a digit that flickers while
// the field is idle.
constexpr int AREA_COUNTDOWN_TEXT = 16;
void area_104_countdown_text(const EffectObject& o, char (&text)[AREA_COUNTDOWN_TEXT]);

// The radar's image: 80 x 68 texels of 4 bits (20 x 68 video-memory units), uploaded to (896, 256).
constexpr int AREA_RADAR_WIDTH = 80;
constexpr int AREA_RADAR_HEIGHT = 68;
constexpr int AREA_RADAR_FIRST_CELL = 13;  // cell (13, 13) is texel (0, 0)
constexpr int AREA_RADAR_COLUMNS = 64;     // cells 13..76 across, rows 13..80
struct AreaRadarImage {
    VramImageBlock head;
    uint8_t texels[AREA_RADAR_WIDTH / 2 * AREA_RADAR_HEIGHT];  // low nibble first
};
extern AreaRadarImage g_radar_image;

// The radar class 0..3 of an attribute code.
uint8_t area_104_radar_class(uint8_t code);
// The image from the map's cells (through the bounded attribute read: a cell off the map counts
// as class 3), queued for upload, and the four radar colours.
void area_104_build_radar();
void area_104_draw_radar();
void area_104_draw_radar_dot();
