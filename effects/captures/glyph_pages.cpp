// The frame-glyph pages lent to the writers at (832, 256) and given back.
#include "effects/captures/glyph_pages.h"

#include <algorithm>

#include "effects/effects.h"
#include "platform/frame_loop.h"
#include "platform/gfx/vram.h"

static_assert(FX_PAGES_HOLDERS <= 32 && EFFECT_OBJECT_COUNT == FX_PAGES_WHIRLPOOL);

namespace {

uint16_t s_kept[FX_PAGES_MAX_W * FX_PAGES_H];
int16_t s_kept_w;  // 0: nothing kept
uint32_t s_holders;
uint8_t s_holder_kind[EFFECT_OBJECT_COUNT];  // the kind that borrowed through an effect slot
uint32_t s_whirlpool_frame;                  // the whirlpool borrows in every frame it grabs
constexpr uint32_t WHIRLPOOL_GONE_AFTER = 2;

void store_columns(int16_t from, int16_t to) {
    static uint16_t part[FX_PAGES_MAX_W * FX_PAGES_H];
    const int16_t w = static_cast<int16_t>(to - from);
    const RectI16 r = {static_cast<int16_t>(FX_PAGES_X + from), FX_PAGES_Y, w, FX_PAGES_H};
    plat_vram_store_rect(&r, part);
    for (int y = 0; y < FX_PAGES_H; y++) std::copy_n(part + y * w, w, s_kept + y * FX_PAGES_MAX_W + from);
}

void put_back() {
    const RectI16 r = {FX_PAGES_X, FX_PAGES_Y, s_kept_w, FX_PAGES_H};
    static uint16_t part[FX_PAGES_MAX_W * FX_PAGES_H];
    for (int y = 0; y < FX_PAGES_H; y++) std::copy_n(s_kept + y * FX_PAGES_MAX_W, s_kept_w, part + y * s_kept_w);
    plat_vram_load_rect(&r, part);
    s_kept_w = 0;
}

// A slot freed or taken by another kind without giving the pages back no longer holds them, nor
// does a whirlpool that stopped grabbing without ending (its battle gone before it shrank).
void drop_dead_holders() {
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) {
        const EffectObject& o = g_effect_objects[i];
        if ((s_holders >> i & 1) && (o.flags == 0 || o.slot != s_holder_kind[i])) s_holders &= ~(1u << i);
    }
    if (g_frame_counter - s_whirlpool_frame > WHIRLPOOL_GONE_AFTER) s_holders &= ~(1u << FX_PAGES_WHIRLPOOL);
}

void give_back_if_free() {
    if (s_holders == 0 && s_kept_w > 0) put_back();
}

int current_slot() {
    const EffectObject* o = g_current_object;
    if (o < g_effect_objects || o >= g_effect_objects + EFFECT_OBJECT_COUNT) return -1;
    return static_cast<int>(o - g_effect_objects);
}

}  // namespace

void fx_borrow_glyph_pages(uint8_t holder, int16_t w) {
    if (holder >= FX_PAGES_HOLDERS) return;
    w = std::clamp<int16_t>(w, FX_PAGES_W, FX_PAGES_MAX_W);
    // A holder that ended without giving back leaves its writing there: put back first, so
    // the copy below is of what the pages hold.
    drop_dead_holders();
    give_back_if_free();
    // Held but narrower: the columns past the kept ones were never lent, so they still hold
    // what they held.
    if (s_kept_w < w) {
        store_columns(s_kept_w, w);
        s_kept_w = w;
    }
    s_holders |= 1u << holder;
    if (holder < EFFECT_OBJECT_COUNT) s_holder_kind[holder] = g_effect_objects[holder].slot;
    if (holder == FX_PAGES_WHIRLPOOL) s_whirlpool_frame = g_frame_counter;
}

void fx_borrow_glyph_pages_for_current(int16_t w) {
    if (const int n = current_slot(); n >= 0) fx_borrow_glyph_pages(static_cast<uint8_t>(n), w);
}

void fx_give_back_glyph_pages(uint8_t holder) {
    if (holder >= FX_PAGES_HOLDERS) return;
    s_holders &= ~(1u << holder);
    drop_dead_holders();
    give_back_if_free();
}

void fx_give_back_glyph_pages_for_current() {
    if (const int n = current_slot(); n >= 0) fx_give_back_glyph_pages(static_cast<uint8_t>(n));
}

void fx_give_back_effect_glyph_pages() {
    s_holders &= ~((1u << EFFECT_OBJECT_COUNT) - 1);
    give_back_if_free();
}
