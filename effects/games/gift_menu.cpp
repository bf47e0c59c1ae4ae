// The gift items' windows: the showcase (kind 93) that opens with growing box outlines and shows
// one item, the number held and the gift picture, and the gift menu (kind 94) that gives one of
// the eight gift items (category 0, ids 78..85) away and counts it.
//
// The gift counts are the saved game state's story work bytes, one per item (index id - 78).
#include <algorithm>
#include <cstdio>

#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_frame.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "core/ui/text_report.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/games/games.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/input.h"
#include "platform/packets.h"

namespace {

constexpr uint8_t GIFT_FIRST = 78;
constexpr uint8_t GIFT_ITEMS = 8;
constexpr uint8_t GIFT_COUNT_LIMIT = 100;
constexpr uint16_t GIFT_SPRITE_SHEET = 490;
constexpr uint8_t WINDOW_LAYER = 1;
// The longest side is 130, so the outlines are full at step 9 (9 * 16 = 144): opening takes ten
// frames, steps 0 to 9.
constexpr uint8_t BOX_GROWTH = 16;  // pixels a frame of the outlines' opening and closing
constexpr uint8_t SHOWCASE_HOLD = 30, PICTURE_HOLD = 20;

constexpr uint16_t PAD_UP = 0x1000, PAD_DOWN = 0x4000;
constexpr uint16_t PAD_PICTURE = 0x10, PAD_GIVE = 0x20, PAD_LEAVE = 0x40;
constexpr uint16_t SOUND_MOVE = 518, SOUND_PICTURE = 521, SOUND_GIVEN = 522, SOUND_LEAVE = 524, SOUND_NOT_HELD = 525;

struct Box {
    int16_t x, y, w, h;
};
// The showcase's boxes: the item sprite, the name and count, the gift picture.
constexpr Box k_showcase_boxes[3] = {{80, 50, 32, 32}, {180, 50, 96, 16}, {100, 100, 130, 105}};
constexpr Box k_picture_box = k_showcase_boxes[2];
constexpr int16_t PICTURE_X = 101, PICTURE_Y = 101, PICTURE_W = 128, PICTURE_H = 104;

// Icon places of the gift picture, from its top-left corner.
constexpr int16_t k_icon_places[10][2] = {{102, 26}, {31, 64}, {103, 4}, {103, 48}, {15, 36},
                                          {68, 66}, {68, 82},  {15, 16}, {100, 66}, {12, 56}};
// The places each item fills as its count grows (1, 2, 3 or more); 10 is no place.
constexpr uint8_t NO_PLACE = 10;
constexpr uint8_t k_item_places[GIFT_ITEMS][3] = {{0, 1, 10}, {10, 10, 10}, {2, 3, 4}, {5, 6, 10},
                                                  {10, 10, 10}, {7, 10, 10}, {10, 10, 10}, {8, 9, 10}};

constexpr FxColour k_plain = {128, 128, 128};

EffectObject& self() { return *g_current_object; }
// Both windows keep their variables in general bytes of the effect object, so a new use of one of
// these bytes must not clash with the accessors here.
uint8_t& cursor() { return self().state; }
uint8_t& timer() { return self().step_frames; }
uint8_t& counter() { return self().half_mark; }
// The kind byte holds the item id while a window runs. It must stay within 78..85, because the
// sprite's animation is the id less GIFT_FIRST.
uint8_t item() { return self().kind; }
// Bit i hides box i of k_showcase_boxes; bits 0 and 1 also hide what stands in their boxes, the
// sprite and the name with its count.
uint8_t hidden_boxes() { return self().behaviour_flags; }

uint8_t& gift_count(uint8_t k) { return g_story_work_bytes[k]; }
uint8_t held(uint8_t id) { return sys_count_item(0, id, false); }
const uint8_t* item_name(uint8_t id) { return sys_checked_item_name(0, id); }

void window_quad(float x0, float y0, float x1, float y1, uint8_t u0, uint8_t v0, uint8_t u1, uint8_t v1, int clut_x) {
    fx_draw_textured_rect(fx_to_layer(WINDOW_LAYER), x0, y0, x1, y1, u0, v0, u1, v1,
                          plat_texture_page_word(0, 0, 704, 256), plat_clut_word(clut_x, 483), k_plain, false);
}

// Each call also advances the animation, so a second call in one frame would make the sprite play
// twice as fast.
void draw_sprite_at(int16_t x, int16_t y) {
    self().screen_x = x;
    self().screen_y = y;
    fld_advance_animation();
    fld_queue_screen_sprite();
}

// Both windows start alike: the item's sprite from the gift sheet, shown on the screen list.
void fx_init_item_window() {
    EffectObject& o = self();
    fld_set_sprite_sheet(GIFT_SPRITE_SHEET);
    // Only the high half becomes 100; the low 16 bits are kept, so 0x00051234 turns into
    // 0x00641234.
    o.height = static_cast<int32_t>((static_cast<uint32_t>(o.height) & 0xFFFF) | 100u << 16);
    o.model_flag = 0;
    o.draw_flags = 0;
    o.variant = 0;
    timer() = 0;
    counter() = SHOWCASE_HOLD;
    o.layer = 1;
    fld_set_animation(static_cast<uint8_t>(item() - GIFT_FIRST));
    o.mode = 1;
}

// The outlines at step s; answers how many of the six dimensions are full size.
int draw_outlines(int s) {
    int full = 0;
    for (int i = 0; i < 3; ++i) {
        const Box& b = k_showcase_boxes[i];
        const int16_t w = static_cast<int16_t>(std::min<int>(b.w, s)), h = static_cast<int16_t>(std::min<int>(b.h, s));
        full += (w == b.w) + (h == b.h);
        if (!(hidden_boxes() & 1 << i)) sys_draw_box_outline(b.x, b.y, w, h);
    }
    return full;
}

// ---- kind 93: the showcase ----

void showcase_opening() {
    const int full = draw_outlines(timer() * BOX_GROWTH);
    // The step is raised even in the frame that completes the boxes, so it stands at 10 when the
    // showcase is shown, and showcase_closing counts down from there.
    ++timer();
    if (full == 6) self().mode = 2;
}
void showcase_shown() {
    for (int i = 0; i < 3; ++i) {
        const Box& b = k_showcase_boxes[i];
        if (!(hidden_boxes() & 1 << i)) sys_draw_message_box(b.x, b.y, b.w, b.h);
    }
    if (!(hidden_boxes() & 1)) draw_sprite_at(96, 68);
    if (!(hidden_boxes() & 2)) {
        sys_draw_text(184, 52, TEXT_NORMAL, 8, item_name(item()));
        char count[8];
        std::snprintf(count, sizeof count, "%02d", held(item()));
        sys_draw_text(252, 52, TEXT_NORMAL, 2, reinterpret_cast<const uint8_t*>(count));
    }
    fx_draw_gift_picture(PICTURE_X, PICTURE_Y, PICTURE_W, PICTURE_H);
    // Input is ignored for the first 30 frames. After that a button that is merely held down
    // closes the window, since the test is on `now` and not on `pressed`.
    if (counter() != 0) --counter();
    else if (g_pad1.now != 0) self().mode = 3;
}
// Runs the opening backwards from step 10: the first two frames (160 and 144) still draw full
// boxes, the last one draws at 16, and at 0 the object goes on to be freed.
void showcase_closing() {
    draw_outlines(timer() * BOX_GROWTH);
    if (--timer() == 0) self().mode = 4;
}
void showcase_end() { fld_deactivate_current(); }

void (*const k_showcase_states[])() = {fx_init_item_window, showcase_opening, showcase_shown, showcase_closing,
                                       showcase_end};

// ---- kind 94: the gift menu ----

void menu_start() {
    // The id has to be set before the shared start, which picks the animation from it. From here
    // on kind is always GIFT_FIRST + cursor, the rule menu_run keeps on each move.
    self().kind = GIFT_FIRST;
    fx_init_item_window();
    cursor() = 0;
}
// Gives one of the selected item away. With none held only the refusal sound plays, and neither
// the count nor the inventory changes.
void menu_give() {
    const uint8_t id = item();
    if (held(id) == 0) {
        sys_play_sound_effect(SOUND_NOT_HELD);
        return;
    }
    // The count stops at its limit, the item still leaves.
    if (gift_count(cursor()) < GIFT_COUNT_LIMIT) ++gift_count(cursor());
    sys_remove_item(0, id, 1);
    sys_play_sound_effect(SOUND_GIVEN);
}
void menu_run() {
    // The menu is drawn before the input is read, so a cursor move shows in the next frame.
    fx_draw_gift_menu();
    const uint16_t pressed = g_pad1.pressed;
    if (pressed & (PAD_UP | PAD_DOWN)) {
        // The mask wraps the eight rows: up from 0 gives -1 & 7 = 7, down from 7 gives 8 & 7 = 0.
        // It works only while GIFT_ITEMS is 8. With both directions pressed, up wins.
        cursor() = static_cast<uint8_t>((cursor() + (pressed & PAD_UP ? -1 : 1)) & 7);
        sys_play_sound_effect(SOUND_MOVE);
        self().kind = static_cast<uint8_t>(GIFT_FIRST + cursor());
        fld_set_animation(cursor());
    }
    // One action a frame: picture before leave before give. The cursor has already moved by now,
    // so a give in the same frame takes the newly selected item.
    if (pressed & PAD_PICTURE) {
        sys_play_sound_effect(SOUND_PICTURE);
        counter() = PICTURE_HOLD;
        self().mode = 2;
    } else if (pressed & PAD_LEAVE) {
        sys_play_sound_effect(SOUND_LEAVE);
        self().mode = 3;
    } else if (pressed & PAD_GIVE) {
        menu_give();
    }
}
void menu_picture() {
    sys_draw_message_box(k_picture_box.x, k_picture_box.y, k_picture_box.w, k_picture_box.h);
    fx_draw_gift_picture(PICTURE_X, PICTURE_Y, PICTURE_W, PICTURE_H);
    // The picture stays for at least 20 frames. Unlike the showcase it then needs a fresh press,
    // and it returns to the running menu with the cursor unchanged.
    if (counter() != 0) {
        --counter();
    } else if (g_pad1.pressed != 0) {
        sys_play_sound_effect(SOUND_LEAVE);
        self().mode = 1;
    }
}
void menu_end() { fld_deactivate_current(); }

void (*const k_menu_states[])() = {menu_start, menu_run, menu_picture, menu_end};

void fx_draw_gift_list() {
    sys_draw_window_box(96, 80, 128, 144, 0, g_window_colour);
    // One row every 15 pixels, the small count 3 pixels below the name's top. Items not held are
    // greyed but stay in the list, so row k is always id 78 + k and agrees with the cursor.
    for (uint8_t k = 0; k < GIFT_ITEMS; ++k) {
        const uint8_t id = static_cast<uint8_t>(GIFT_FIRST + k);
        const uint8_t n = held(id);
        const uint8_t a = n ? TEXT_NORMAL : TEXT_GREYED;
        const uint8_t* name = item_name(id);
        sys_draw_text(104, static_cast<uint16_t>(100 + 15 * k), a, sys_count_name_chars(name), name);
        char count[8];
        std::snprintf(count, sizeof count, "*%2d", n);
        sys_draw_ascii_small(194, static_cast<int16_t>(103 + 15 * k), a, count);
    }
}

void fx_draw_gift_portrait() {
    sys_draw_window_box(232, 60, 64, 40, 0, g_window_colour);
    window_quad(232, 60, 296, 100, 192, 80, 255, 120, 32);
}

}  // namespace

void fx_draw_gift_icon(int16_t x, int16_t y) { window_quad(x, y, x + 16, y + 16, 176, 80, 192, 96, 48); }

void fx_draw_gift_picture(int16_t x, int16_t y, int16_t w, int16_t h) {
    // w and h stretch the background only; the icons keep their size and their offsets, which are
    // measured for 128 x 104.
    window_quad(x, y, x + w, y + h, 0, 152, 128, 255, 64);
    for (uint8_t k = 0; k < GIFT_ITEMS; ++k) {
        // Counts above 3 add no more icons. With two of item 3 (id 81) given, places 5 and 6 are
        // filled, which for a picture at (101, 101) puts icons at (169, 167) and (169, 183).
        const int n = std::min<int>(gift_count(k), 3);
        for (int i = 0; i < n; ++i) {
            const uint8_t place = k_item_places[k][i];
            // Items whose row holds only 10, such as id 79, are counted but have no icon.
            if (place == NO_PLACE) continue;
            fx_draw_gift_icon(static_cast<int16_t>(x + k_icon_places[place][0]),
                              static_cast<int16_t>(y + k_icon_places[place][1]));
        }
    }
}

void fx_draw_gift_menu() {
    sys_draw_window_box(24, 32, 270, 18, 2, g_window_colour);
    sys_draw_text(28, 34, TEXT_NORMAL, 15, g_fx_texts[FX_TEXT_GIFT_TITLE]);
    fx_draw_gift_list();
    // Has to use the same 100 + 15 * row as the list, or the cursor would drift away from the
    // names.
    sys_draw_menu_cursor(100, static_cast<int16_t>(100 + 15 * cursor()));
    fx_draw_gift_portrait();
    sys_draw_message_box(40, 80, 32, 32);
    draw_sprite_at(56, 98);
}

void fx_run_item_showcase() { dispatch(k_showcase_states, g_current_object->mode); }
void fx_run_gift_menu() { dispatch(k_menu_states, g_current_object->mode); }
