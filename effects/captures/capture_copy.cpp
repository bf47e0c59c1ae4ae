// The capture copy of an object, the read-back of the capture area and the pixel particles'
// flight.
#include <cstring>
#include <utility>

#include "core/media/upload_queue.h"
#include "effects/captures/captures.h"
#include "effects/captures/glyph_pages.h"
#include "field/objects/draw_pass.h"
#include "field/objects/effect_slots.h"
#include "platform/frame_loop.h"
#include "platform/gfx/vram.h"
#include "platform/packets.h"
#include "platform/random.h"

// Turns a drawn object into coloured particles over several frames. A screen-space copy of its
// head is queued from a free effect slot, a timer then leads to the read-back of video memory into
// scratch, and a scan makes particles of the non-zero pixels. The flight routines give them a
// phase, step and delay, then move and draw them. The glyph pages stay borrowed from the clear
// until the read-back is over.
ObjectHead* fx_capture_copy_begin(const ObjectHead* source, int16_t screen_x, int16_t screen_y) {
    // Cleared even when no copy can be made, so the read-back finds black rather than what the
    // area last held. The area covers the frame-glyph pages: the capturing kind holds them
    // until its read-back.
    fx_borrow_glyph_pages_for_current();
    sys_clear_vram_rect(CAPTURE_AREA_X, CAPTURE_AREA_Y, FX_CAPTURE_CLEAR_W, FX_CAPTURE_CLEAR_H);
    const uint8_t n = fld_find_free_effect();
    if (!source || n >= EFFECT_OBJECT_COUNT) return nullptr;
    ObjectHead& copy = g_effect_objects[n];
    std::memmove(&copy, source, sizeof(ObjectHead));
    copy.flags = OBJ_ACTIVE;
    copy.screen_x = screen_x;
    copy.screen_y = screen_y;
    copy.draw_flags |= DRAW_SCREEN_SPACE | DRAW_CAPTURE;
    return &copy;
}

// The pose, the queueing and the freeing act on g_current_object, so the copy stands in for it
// meanwhile. The caller must not use `copy` afterwards, as its slot may be claimed again.
void fx_capture_copy_end(ObjectHead& copy, void (*pose)()) {
    ObjectHead* const current = g_current_object;
    g_current_object = &copy;
    if (pose) pose();
    fld_queue_sprite();
    fld_deactivate_current();
    g_current_object = current;
}

void fx_capture_draw_from_images(ObjectHead& copy) {
    copy.texture_page = static_cast<uint8_t>(plat_texture_page_word(0, 0, CAPTURE_AREA_X, CAPTURE_AREA_Y));
    copy.sprite_v_offset = 128;
}

void fx_read_capture(uint16_t* out, int16_t w, int16_t h) {
    const RectI16 r = {CAPTURE_AREA_X, CAPTURE_AREA_Y, w, h};
    plat_vram_store_rect(&r, out);
}

bool fx_read_capture_when_due(EffectObject& o, const FxCaptureBox& box) {
    // With step_frames at 2, the first call leaves 1 and answers false; the second reaches 0 and
    // reads.
    if (--o.step_frames != 0) return false;
    uint8_t* s = fx_claim_effect_scratch(o.slot);
    if (s) fx_read_capture(reinterpret_cast<uint16_t*>(s), box.w, box.h);
    // Must follow the read, since restoring the pages overwrites the picture. It also runs when
    // there is no scratch, before the object ends.
    fx_give_back_glyph_pages_for_current();
    if (!s) fld_deactivate_current();
    return s != nullptr;
}

int fx_scan_capture(const uint16_t* image, const FxCaptureBox& box, int row_from, int row_to, const VertXYZ& anchor,
                    FxPixel* pixels, int n, int max) {
    const float sx = static_cast<float>(fx_screen_int(anchor.x)), sy = static_cast<float>(fx_screen_int(anchor.y));
    for (int r = row_from; r < row_to; r++)
        for (int c = 0; c < box.w; c++) {
            const uint16_t p = image[r * box.w + c];
            // Zero is the cleared background, so a sprite pixel stored as 0 is dropped as well.
            // Once `max` is reached, further pixels are skipped.
            if (p == 0 || n >= max) continue;
            FxPixel& q = pixels[n++];
            q.colour = p;
            // With the box anchor at 48 and the sprite's origin at screen x 160, column 60 lands
            // at 160 - 48 + 60 = 172.
            q.x = sx - box.anchor_x + c;
            q.y = sy - box.anchor_y + r;
            q.depth = anchor.z;
        }
    return n;
}

FxColour fx_pixel_colour(uint16_t pixel) {
    return {static_cast<uint8_t>((pixel & 31) << 3), static_cast<uint8_t>(((pixel >> 5) & 31) << 3),
            static_cast<uint8_t>(((pixel >> 10) & 31) << 3)};
}

// ---------------------------------------------------------------------------------------------
// Flight

void fx_start_pixel_flight(FxPixel* pixels, int count, FxPixelFlight flight, bool up_right) {
    uint8_t shown[16] = {};
    for (int i = 0; i < count; i++) {
        FxPixel& p = pixels[i];
        if (i % 16 == 0) {
            for (int k = 0; k < 16; k++) shown[k] = static_cast<uint8_t>(k & 1);
            // Exchanges merely reorder the table, so eight of each phase remain and about half the
            // particles show in a frame.
            for (int k = 0; k < 16; k++) {
                const unsigned a = plat_rand() & 15, b = plat_rand() & 15;
                std::swap(shown[a], shown[b]);
            }
        }
        p.flags = shown[i % 16];
        if (up_right) {
            int a = plat_rand() & 15, b = plat_rand() & 15;
            // The larger value goes to x, so the path rises by 45 degrees at most.
            if (a < b) std::swap(a, b);
            p.step.x = static_cast<int8_t>(a);
            p.step.y = static_cast<int8_t>(-b);
        } else {
            p.step.x = static_cast<int8_t>((plat_rand() & 31) - 16);
            p.step.y = static_cast<int8_t>((plat_rand() & 31) - 16);
        }
        if (flight == FxPixelFlight::FLY_OFF) {
            p.delay = static_cast<uint8_t>(40 - (plat_rand() & 30));
            continue;
        }
        p.delay = static_cast<uint8_t>((plat_rand() & 30) + 10);
        // Flying in starts where the steps will bring it home; gathering starts as far out.
        const float sign = flight == FxPixelFlight::FLY_IN ? -1.0f : 1.0f;
        // A step of 5 and a delay of 12 put the start 60 pixels away, which 12 moves cover
        // exactly.
        p.x += sign * p.step.x * p.delay;
        p.y += sign * p.step.y * p.delay;
    }
}

void fx_run_pixel_flight(FxPixel* pixels, int count, FxPixelFlight flight) {
    const FxTarget layer = fx_to_layer(2);
    for (int i = 0; i < count; i++) {
        FxPixel& p = pixels[i];
        if (p.flags) {
            // Tested before the countdown, so a delay of 12 gives 12 moves. Delays run on shown
            // frames alone, so those moves take about 24 frames.
            const bool moving = flight == FxPixelFlight::FLY_OFF ? p.delay == 0 : p.delay > 0;
            if (p.delay > 0) p.delay--;
            if (moving) {
                const float sign = flight == FxPixelFlight::GATHER ? -1.0f : 1.0f;
                p.x += sign * p.step.x;
                p.y += sign * p.step.y;
            }
            fx_draw_pixel(layer, p.x, p.y, p.depth, fx_pixel_colour(p.colour), false);
        }
        p.flags = p.flags ? 0 : 1;
    }
}
