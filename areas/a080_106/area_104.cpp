// Area 104: the timed run with its countdown and radar, routine 61 and object handler 36.
#include "areas/a080_106/area_104.h"

#include <cstdio>
#include <cstring>

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/random.h"

AreaRadarImage g_radar_image;

namespace {

constexpr uint8_t k_routine_run = 40;
constexpr uint8_t k_routine_record_entry = 44;
constexpr uint8_t k_record_entry_104 = 9;
constexpr uint8_t k_key_item = 10;
constexpr uint8_t k_told_flag = 91;
constexpr uint16_t k_player_run_armed = 0x40;
constexpr uint16_t k_player_locked = 0x100;
constexpr uint8_t k_countdown_kind = 106;
constexpr uint8_t k_countdown_seconds = 25;
// The reload value, not the length: a second takes 30 counting frames, 29 down to 0 and then the
// one that takes off the next second. From 25 that makes 750 counts, and the 751st asks for the
// area change.
constexpr uint8_t k_frames_per_second = 29;
constexpr uint16_t k_next_area = 121;
constexpr int32_t k_next_x = 0x190000, k_next_z = 0x2D0000;
constexpr uint8_t k_next_entry = 7;
constexpr uint8_t k_run_music = 148;

constexpr uint16_t k_radar_x = 896, k_radar_y = 256;
constexpr int k_radar_clut_row = 15, k_radar_clut_first = 96;
constexpr uint16_t k_radar_colours[4] = {0xFE10, 0xDC00, 0x8908, 0x085F};
constexpr uint16_t k_blink_on = 0x109F, k_blink_off = 0x0008;
constexpr uint8_t k_layer = 2;
constexpr FxColour k_grey = {128, 128, 128};

void end_routine() {
    g_event_routine = 0;
    g_event_routine_state = 0;
}

void to_area_121() { sys_request_area_change(k_next_area, k_next_x, k_next_z, k_next_entry); }

// Swaps the cell and keeps the fraction of v: 0x00128000 with cell 37 gives 0x00258000. The
// unsigned shift keeps a negative cell well defined.
int32_t with_cell(int32_t v, int32_t cell) {
    return static_cast<int32_t>((static_cast<uint32_t>(cell) << 16) | (static_cast<uint32_t>(v) & 0xFFFF));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The run

void area_104_entry() {
    // Both flags go on before the routine starts. Without the key item routine 40 takes states 0
    // and 1, a message and then area 121; with it, states 2 and 3 lead to the countdown.
    g_player_flags |= k_player_run_armed | k_player_locked;
    if (sys_has_key_item(k_key_item)) {
        area_start_routine(k_routine_run, 2, 0);
        area_104_build_radar();
    } else {
        area_start_routine(k_routine_run, 0, 0);
        g_area_effect_state++;
    }
}

void area_104_event_routine_40() {
    // Waiting for an idle mode request holds states 1 and 3 back until the message opened in the
    // state before has closed.
    if (g_mode_request != REQUEST_NONE) return;
    switch (g_event_routine_state) {
    case 0:
        area_open_message(1);
        g_event_routine_state = 1;
        return;
    case 1:
        to_area_121();
        g_player_flags &= static_cast<uint16_t>(~(k_player_run_armed | k_player_locked));
        end_routine();
        return;
    case 2:
        if (!sys_test_flag(g_global_flags, k_told_flag)) {
            sys_set_flag(g_global_flags, k_told_flag);
            area_open_message(2);
        } else {
            area_open_message(3);
        }
        g_event_routine_state = 3;
        return;
    case 3: {
        // Only the lock goes here; k_player_run_armed stays on until area_104_run_countdown ends
        // the run.
        g_player_flags &= static_cast<uint16_t>(~k_player_locked);
        if (EffectObject* o = fx_spawn_effect(k_countdown_kind)) {
            o->mode = 0;
            // For this effect step_frames holds the seconds left and half_mark the frames left in
            // the second. With half_mark at 0 the first count goes straight to 24 and 29.
            o->step_frames = k_countdown_seconds;
            o->half_mark = 0;
            o->x = with_cell(o->x, g_party_actors[0].head.x >> 16);
            o->z = with_cell(o->z, g_party_actors[0].head.z >> 16);
        } else {
            // No countdown runs, so none would ever disarm the run: the camp menu comes back now.
            g_player_flags &= static_cast<uint16_t>(~k_player_run_armed);
        }
        sys_fade_out_music(10);
        sys_play_music(k_run_music, 8);
        end_routine();
        return;
    }
    default: return;
    }
}

void area_104_run_countdown() {
    EffectObject& o = *g_current_object;
    // If an area change is already under way the effect is ended but still falls through to the
    // drawing below. When the time runs out it returns without drawing.
    if (g_mode_request == REQUEST_AREA_CHANGE) {
        g_player_flags &= static_cast<uint16_t>(~k_player_run_armed);
        fld_deactivate_current();  // drawn once more this frame
    } else if (g_mode_request == REQUEST_NONE && g_party_actors[0].head.mode == 12) {
        if (o.half_mark) {
            o.half_mark--;
        } else if (o.step_frames) {
            o.step_frames--;
            o.half_mark = k_frames_per_second;
        } else {
            to_area_121();
            g_player_flags &= static_cast<uint16_t>(~k_player_run_armed);
            fld_deactivate_current();
            return;
        }
    }
    sys_draw_window_box(126, 46, 72, 17, 242, g_window_colour);
    sys_draw_window_border(128, 48, 68, 13, true);
    char text[AREA_COUNTDOWN_TEXT];
    area_104_countdown_text(o, text);
    const bool blink = o.step_frames < 10 && (g_frame_counter & 4);
    sys_draw_ascii_large(132, 48, blink ? 2 : 0, text);
    area_104_draw_radar();
    area_104_draw_radar_dot();
}

void area_104_countdown_text(const EffectObject& o, char (&text)[AREA_COUNTDOWN_TEXT]) {
    // Thirty frames cannot give a hundred values, so the last digit is partly random. With
    // half_mark 29 the tenth is 9 and the last digit 6 plus 0 to 2, so 24 seconds reads 24.96 to
    // 24.98. While a request is pending r stays 0 and the digits hold still.
    int r = 0;
    if (g_mode_request == REQUEST_NONE) {
        r = plat_rand() & 3;
        if (r > 2) r = 2;
    }
    int last = r + (o.half_mark % 3) * 3;
    if (last > 9) last = 9;
    std::snprintf(text, sizeof text, "%02d.%d%d", o.step_frames, o.half_mark / 3, last);
}

// ---------------------------------------------------------------------------------------------
// The radar

uint8_t area_104_radar_class(uint8_t code) {
    // The result serves as texel value and as index into k_radar_colours. Class 3, for the codes
    // not named here, is the colour that area_104_draw_radar blinks.
    switch (code) {
    case 0:
    case 175:
    case 192: return 0;
    case 64: return 1;
    case 16:
    case 80: return 2;
    default: return 3;
    }
}

void area_104_build_radar() {
    AreaRadarImage& img = g_radar_image;
    img.head.width = AREA_RADAR_WIDTH / 4;
    img.head.height = AREA_RADAR_HEIGHT;
    img.head.encoding = VRAM_IMAGE_RAW;
    std::memset(img.texels, 0, sizeof img.texels);
    for (int row = 0; row < AREA_RADAR_HEIGHT; row++) {
        for (int col = 0; col < AREA_RADAR_COLUMNS; col++) {
            const uint8_t c = area_104_radar_class(fld_read_attr_grid(static_cast<int16_t>(col + AREA_RADAR_FIRST_CELL),
                                                                      static_cast<int16_t>(row + AREA_RADAR_FIRST_CELL)));
            // Two texels share a byte, the even column in the low half, and the half not written
            // is kept. Column 5 goes to the upper half of byte 2 in its row; classes up to 3 fit
            // the 4 bits.
            uint8_t& b = img.texels[row * (AREA_RADAR_WIDTH / 2) + col / 2];
            b = static_cast<uint8_t>(col & 1 ? (b & 0x0F) | c << 4 : (b & 0xF0) | c);
        }
    }
    sys_queue_vram_upload(k_radar_x, k_radar_y, reinterpret_cast<const uint8_t*>(&img), sizeof img);
    for (int i = 0; i < 4; i++) g_clut_image[k_radar_clut_row][k_radar_clut_first + i] = k_radar_colours[i];
    g_clut_dirty++;
}

void area_104_draw_radar() {
    const FxTarget layer = fx_to_layer(k_layer);
    // The corners turn the square map by 45 degrees: columns run down to the right and rows down
    // to the left, around 255, 179.
    FxVertex v[4] = {{255, 134, 0, FX_BLACK, 0, 0},
                     {300, 179, 0, FX_BLACK, 64, 0},
                     {210, 179, 0, FX_BLACK, 0, 64},
                     {255, 224, 0, FX_BLACK, 64, 64}};
    fx_draw_textured_quad(layer, v, k_grey, 0x7BC6, 0x1E, true);
    // These fill the corners of the box from 210, 134 to 300, 224 that the turned map leaves open.
    static const float corners[4][3][2] = {{{210, 134}, {255, 134}, {210, 179}},
                                           {{255, 134}, {300, 134}, {300, 179}},
                                           {{210, 179}, {255, 224}, {210, 224}},
                                           {{300, 179}, {255, 224}, {300, 224}}};
    for (const auto& t : corners) fx_draw_flat_triangle(layer, t, {0, 0, 184}, true);
    // Bit 8 flips between one pass of this test and the next, so the colour is on for 8 frames and
    // off for 8.
    if ((g_frame_counter & 7) == 0) {
        g_clut_image[k_radar_clut_row][k_radar_clut_first + 3] = (g_frame_counter & 8) ? k_blink_on : k_blink_off;
        g_clut_dirty++;
    }
}

void area_104_draw_radar_dot() {
    const ObjectHead& l = g_party_actors[0].head;
    const int32_t dx = (l.x >> 16) - 37, dz = (l.z >> 16) - 45;
    // Angles run 4096 to a turn, so 512 is 45 degrees and c about 2896. Cell 37, 45 lands at 250,
    // 175; ten cells further in x add 28960 >> 12, or 7, to both coordinates.
    const int32_t c = plat_geo_cos(512);
    const int32_t cx = ((c * (dx - dz)) >> 12) + 250;
    const int32_t cy = ((c * (dx + dz)) >> 12) + 175;
    // The radius shrinks from 8 to 1, two frames for each size, while the red below rises from 15
    // to 225 and so stays within a byte.
    const int32_t r = 8 - static_cast<int32_t>((g_frame_counter >> 1) & 7);
    const FxTarget layer = fx_to_layer(k_layer);
    fx_draw_mode_page(layer, 0x3E, 0);
    const FxColour colour = {static_cast<uint8_t>(255 - 30 * r), 0, 0};
    // Draws 24 wedges of 170 each, the last ending at 4080, just short of the full turn.
    for (int32_t a = 0; a <= 3910; a += 170) {
        const int32_t b = a + 170;
        const float t[3][2] = {{static_cast<float>(cx), static_cast<float>(cy)},
                               {static_cast<float>(cx + ((r * plat_geo_cos(a)) >> 12)),
                                static_cast<float>(cy + ((r * plat_geo_sin(a)) >> 12))},
                               {static_cast<float>(cx + ((r * plat_geo_cos(b)) >> 12)),
                                static_cast<float>(cy + ((r * plat_geo_sin(b)) >> 12))}};
        fx_draw_flat_triangle(layer, t, colour, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Routine 61 and handler 36

void area_104_event_routine_61() {
    // Once the message has closed, this releases the lock taken by area_105_step_trigger, which
    // starts routine 61.
    switch (g_event_routine_state) {
    case 0:
        area_open_message(1);
        g_event_routine_state = 1;
        return;
    case 1:
        if (g_mode_request == REQUEST_MESSAGE) return;
        fld_unlock_player();
        end_routine();
        return;
    default: return;
    }
}

int8_t area_104_object_handler_36(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(k_routine_record_entry, 0, k_record_entry_104);
    return 0;
}

// The entry hook is enough here: the run goes on through the event routine and the countdown
// effect it spawns.
const AreaCodeTables g_area_104_code = {.entry_hook = area_104_entry};
