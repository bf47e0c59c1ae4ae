// Abilities 36, 37, 80, 111, 112, 140, 147, 148 and 214: a six-character word stands over the
// ground at the view target for 48 frames, then the targets are marked. There is no effect task
// and no data file; the word comes from the battle image page, or once in 64 uses from the glyph
// set.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "core/media/commit.h"
#include "field/actors/view.h"
#include "field/map/map.h"
#include "platform/dispatch.h"
#include "platform/packets.h"
#include "platform/random.h"

// Places the launcher task on the ground at the view target, then each frame projects that point
// to the screen and draws six 12-pixel cells centred on it. The start state makes the random
// choice between the two drawings once, so the word keeps one look for its whole life. Both
// drawings take their corners from the task's screen position, which must be projected and shifted
// left before either is called.
static ObjectHead& self() { return *g_current_object; }

constexpr int CAPTION_FRAMES = 48;
constexpr int CELL = 12;
constexpr int CELLS = 6;
constexpr uint8_t CAPTION_LAYER = 2;

// Top-left texel of each cell of the word in the battle image page, in drawing order.
static const uint8_t k_caption_cells[CELLS][2] = {{144, 48}, {120, 84}, {156, 72}, {12, 72}, {120, 72}, {84, 72}};

// The text variant's six characters, each a two-byte glyph code and its terminator, reached
// through a table in drawing order.
static const uint8_t k_caption_char_0[] = {0x86, 0x5E, 0};
static const uint8_t k_caption_char_1[] = {0x85, 0x9F, 0};
static const uint8_t k_caption_char_2[] = {0x84, 0xF3, 0};
static const uint8_t k_caption_char_3[] = {0x88, 0xF2, 0};
static const uint8_t k_caption_char_4[] = {0x82, 0x36, 0};
static const uint8_t k_caption_char_5[] = {0x85, 0xF1, 0};
static const uint8_t* const k_caption_text[CELLS] = {k_caption_char_0, k_caption_char_1, k_caption_char_2,
                                                     k_caption_char_3, k_caption_char_4, k_caption_char_5};

// Gives the corners of cell k as top left, top right, bottom left, bottom right, the same order as
// the texture coordinates in both drawings. Cell 2 starts 24 pixels right of the word's left edge.
static void caption_corners(int k, int16_t (&x)[4], int16_t (&y)[4]) {
    ObjectHead& h = self();
    const int left = h.screen_x + CELL * k, top = h.screen_y;
    const int xs[4] = {left, left + CELL, left, left + CELL};
    const int ys[4] = {top, top, top + CELL, top + CELL};
    for (int i = 0; i < 4; i++) {
        x[i] = static_cast<int16_t>(xs[i]);
        y[i] = static_cast<int16_t>(ys[i]);
    }
}

void abl_caption_image_draw() {
    for (int k = 0; k < CELLS; k++) {
        // When the packet buffer is full the remaining cells are dropped for this frame, while
        // those already committed still show.
        if (!plat_prim_fits(sizeof(PrimTexturedQuad))) return;
        auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
        plat_init_textured_quad(q);
        // 128 is the neutral level, at which the texture's colours are drawn unchanged.
        q->head.r = q->head.g = q->head.b = 128;
        int16_t x[4], y[4];
        caption_corners(k, x, y);
        const uint8_t u = k_caption_cells[k][0], v = k_caption_cells[k][1];
        const uint8_t us[4] = {u, static_cast<uint8_t>(u + CELL), u, static_cast<uint8_t>(u + CELL)};
        const uint8_t vs[4] = {v, v, static_cast<uint8_t>(v + CELL), static_cast<uint8_t>(v + CELL)};
        for (int i = 0; i < 4; i++) {
            q->v[i].x = x[i];
            q->v[i].y = y[i];
            q->v[i].u = us[i];
            q->v[i].v = vs[i];
        }
        // In a textured quad the first corner's spare word carries the palette and the second's
        // the texture page; the other two are not set here.
        q->v[0].word = plat_clut_word(0, 480);
        q->v[1].word = plat_texture_page_word(0, 1, 960, 0);
        sys_commit_primitive(CAPTION_LAYER, sizeof(PrimTexturedQuad));
    }
}

// Draws the same cells in the same places as the image version, but each quad names its glyph by
// code instead of pointing into a texture page.
void abl_caption_text_draw() {
    for (int k = 0; k < CELLS; k++) {
        if (!plat_prim_fits(sizeof(PrimGlyphQuad))) return;
        auto* q = reinterpret_cast<PrimGlyphQuad*>(g_prim_cursor);
        plat_init_glyph_quad(q);
        q->head.r = q->head.g = q->head.b = 128;
        int16_t x[4], y[4];
        caption_corners(k, x, y);
        static const uint8_t k_uv[4][2] = {{0, 0}, {CELL, 0}, {0, CELL}, {CELL, CELL}};
        for (int i = 0; i < 4; i++) q->c[i] = GlyphCorner{x[i], y[i], k_uv[i][0], k_uv[i][1], 0};
        const uint8_t* code = k_caption_text[k];
        q->c[0].word = plat_clut_word(0, 480);
        // The top bit of the first byte is dropped and the rest becomes the high byte of the glyph
        // word. The terminator is not read.
        q->c[1].word = static_cast<uint16_t>(((code[0] & 0x7F) << 8) + code[1]);
        sys_commit_primitive(CAPTION_LAYER, sizeof(PrimGlyphQuad));
    }
}

static void abl_launch_036_start() {
    ObjectHead& h = self();
    h.x = g_view_target_x;
    h.z = g_view_target_z;
    // The ground height goes into the upper 16 bits of a fixed-point value. The unsigned cast
    // keeps the shift well defined for a negative height.
    h.height = static_cast<int32_t>(static_cast<uint32_t>(fld_ground_height(h.x, h.z)) << 16);
    // Holds the random choice from 0 to 63, not a count: this launcher spawns no children, so the
    // field is free.
    task_children(h) = static_cast<uint8_t>(plat_rand() & 63);
    task_timer(h) = CAPTION_FRAMES;
    task_state(h)++;
}

static void abl_launch_036_show() {
    ObjectHead& h = self();
    abl_project_current();
    // Half the word's 72 pixels, so a point at x 160 puts the cells from 124 to 196. The
    // projection before it must renew screen_x each frame, or the word would slide left by 36
    // every time.
    h.screen_x = static_cast<int16_t>(h.screen_x - CELL * CELLS / 2);
    if (task_children(h) != 0)
        abl_caption_image_draw();
    else
        abl_caption_text_draw();
    // Tested after drawing, so the word is still drawn on the last of its 48 frames.
    if (--task_timer(h) == 0) btl_task_finish_mark();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_036_start,  // 0
    abl_launch_036_show,   // 1
};

void abl_launch_036() { dispatch(k_launcher_states, task_state(self())); }
