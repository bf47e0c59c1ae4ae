// The info banner (kind 15): the box in slot 3 that slides in with a message and out again,
// and the tickers that type an animated message's texts in glyph by glyph at the right edge,
// hold them and scroll them out at the left, looping the message's texts until the banner
// hides. A ticker keeps its text as a table entry and a byte offset.
#include <algorithm>

#include "core/ui/text.h"
#include "effects/effects.h"
#include "extras/fishing/fishing_hud.h"
#include "extras/fishing/fishing_panels.h"
#include "extras/fishing/fishing_texts.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"

constexpr uint8_t KIND_INFO_BANNER = 15;
constexpr int32_t BOX_HIDDEN_Y = -25;
constexpr int32_t BOX_SHOWN_Y = 18;
constexpr int16_t TICKER_START_X = 293;
constexpr int16_t TICKER_LEFT_X = 29;
constexpr uint8_t WIPE_FRAMES = 6;
constexpr uint8_t NO_SYMBOL = 255;

// The 13 banner texts: extra symbol (0..3, 255 none) and hold time in frames.
struct BannerText {
    uint8_t symbol;
    uint8_t hold;
};
static const BannerText k_banner_texts[BANNER_TEXT_COUNT] = {
    {0, 12},   {2, 12},   {1, 12}, {0, 12},   {255, 12}, {1, 12}, {255, 12},
    {255, 12}, {255, 12}, {255, 12}, {255, 12}, {0, 12}, {2, 1},
};
// The text attribute of each extra symbol.
static const uint8_t k_symbol_attributes[BANNER_SYMBOL_COUNT] = {2, 1, 6, 0};

struct BannerMessage {
    uint8_t texts[3];
    uint8_t count;
    bool animated;
};
static const BannerMessage k_banner_messages[BANNER_MESSAGE_COUNT] = {
    {{0, 2, 1}, 3, true},   {{3, 4, 5}, 3, true}, {{3, 4, 0}, 2, true}, {{8, 0, 0}, 1, false},
    {{9, 0, 0}, 1, false},  {{10, 0, 0}, 1, false}, {{12, 11, 2}, 3, true},
};

static EffectObject& self() { return *g_current_object; }
static EffectObject& box() { return g_effect_objects[FISHING_SLOT_BANNER]; }

int16_t mini_banner_y() { return static_cast<int16_t>(banner_box_y(box())); }

static const BannerMessage* message_of(const EffectObject& o) {
    const uint8_t m = o.kind;
    return m < BANNER_MESSAGE_COUNT ? &k_banner_messages[m] : nullptr;
}

static const uint8_t* banner_text(uint8_t entry) {
    return entry < BANNER_TEXT_COUNT ? g_fishing_texts[FISHING_TEXT_BANNER + entry] : k_text_end;
}

// ---------------------------------------------------------------------------------------------
// The box

static void draw_box() { mini_draw_framed_box(20, mini_banner_y(), 280, 19, 0); }

static void draw_first_text(const EffectObject& o, int16_t y) {
    const BannerMessage* m = message_of(o);
    if (!m) return;
    const uint8_t* text = banner_text(m->texts[0]);
    sys_draw_text(29, static_cast<uint16_t>(y), TEXT_NORMAL, static_cast<uint8_t>(sys_count_text_chars(text)), text);
}

static void box_start() {
    EffectObject& o = self();
    banner_box_y(o) = BOX_HIDDEN_Y;
    banner_restart(o) = 0;
    o.mode = BANNER_SLIDE_IN;
}

static void box_slide_in() {
    EffectObject& o = self();
    banner_box_y(o) += 8;
    if (banner_box_y(o) > BOX_SHOWN_Y) {
        banner_box_y(o) = BOX_SHOWN_Y;
        o.mode = BANNER_CHOOSE;
    }
    draw_box();
}

static void spawn_ticker(uint8_t message, uint8_t sequence);

static void box_choose() {
    EffectObject& o = self();
    const BannerMessage* m = message_of(o);
    if (m && m->animated) {
        spawn_ticker(o.kind, 0);
        o.mode = BANNER_SHOWN;
    } else {
        o.mode = BANNER_STATIC;
    }
    draw_box();
}

static void box_static() {
    draw_box();
    draw_first_text(self(), 20);
}

// States 5 and 7: out, and in again when a new message waits.
static void box_slide_out(bool with_text) {
    EffectObject& o = self();
    banner_box_y(o) -= 8;
    if (banner_box_y(o) < BOX_HIDDEN_Y) o.mode = banner_restart(o) ? BANNER_START : BANNER_IDLE;
    draw_box();
    if (with_text) draw_first_text(o, static_cast<int16_t>(mini_banner_y() + 2));
}

static void box_slide_out_text() { box_slide_out(true); }
static void box_slide_out_alone() { box_slide_out(false); }

// ---------------------------------------------------------------------------------------------
// Tickers. Fields: kind the message, behaviour_flags 0, half_mark the sequence index, parameter
// the text entry, velocity_x the byte offset of the first character shown, velocity_z the
// characters shown, screen_x its x, step_frames the glyph or hold timer, carrier_offset the
// extra symbol's timer, vertical_velocity the offset of a glyph scrolled out.

static uint8_t& sequence(EffectObject& o) { return o.half_mark; }
static uint8_t& entry(EffectObject& o) { return o.parameter; }
static int32_t& offset(EffectObject& o) { return o.velocity_x; }
static int32_t& shown(EffectObject& o) { return o.velocity_z; }
static uint8_t& timer(EffectObject& o) { return o.step_frames; }
static int32_t& symbol_timer(EffectObject& o) { return o.carrier_offset; }
static int32_t& dropped(EffectObject& o) { return o.vertical_velocity; }

static void spawn_ticker(uint8_t message, uint8_t seq) {
    EffectObject* t = fx_spawn_effect(KIND_INFO_BANNER);
    if (!t) return;  // every slot in use: the text is left out
    t->kind = message;
    t->behaviour_flags = 0;
    sequence(*t) = seq;
    t->mode = TICKER_START;
}

static const uint8_t* text_of(EffectObject& o) { return banner_text(entry(o)); }
// The text from a byte offset the ticker keeps in its object's words. A slot found mid-ticker
// holds whatever another object left there: an offset outside the text reads as its end.
static const uint8_t* text_from(const uint8_t* text, int32_t offset) {
    return offset >= 0 && offset <= FISHING_TEXT_SIZE ? sys_text_skip(text, offset) : k_text_end;
}
static uint8_t symbol_of(EffectObject& o) {
    return entry(o) < BANNER_TEXT_COUNT ? k_banner_texts[entry(o)].symbol : NO_SYMBOL;
}
static const uint8_t* symbol_text(uint8_t symbol) { return g_fishing_texts[FISHING_TEXT_SYMBOL + symbol]; }

static void draw_symbol(uint8_t symbol, int16_t x) {
    sys_draw_text(static_cast<uint16_t>(x), static_cast<uint16_t>(mini_banner_y() + 2), k_symbol_attributes[symbol], 1,
                  symbol_text(symbol));
}

// The characters shown from the offset, and the symbol after them once it is in.
static void draw_ticker(EffectObject& o, bool with_symbol) {
    const uint8_t* text = text_from(text_of(o), offset(o));
    const int32_t count = std::clamp(shown(o), 0, FISHING_TEXT_SIZE);  // a text has no more characters
    if (count > 0)
        sys_draw_text(static_cast<uint16_t>(o.screen_x), static_cast<uint16_t>(mini_banner_y() + 2), TEXT_NORMAL,
                      static_cast<uint8_t>(count), text);
    const uint8_t symbol = symbol_of(o);
    if (with_symbol && symbol != NO_SYMBOL) draw_symbol(symbol, static_cast<int16_t>(o.screen_x + 12 * count));
}

static void ticker_start() {
    EffectObject& o = self();
    const BannerMessage* m = message_of(o);
    entry(o) = m ? m->texts[sequence(o) % 3] : BANNER_TEXT_COUNT;
    offset(o) = 0;
    shown(o) = 0;
    timer(o) = WIPE_FRAMES;
    o.screen_x = TICKER_START_X;
    o.mode = TICKER_TYPE_IN;
}

static void ticker_type_in() {
    EffectObject& o = self();
    o.screen_x = static_cast<int16_t>(o.screen_x - 2);
    const uint8_t* text = text_of(o);
    // The glyph being typed lies after the ones shown (the offset stays at the start).
    const uint8_t* next = text;
    for (int i = 0; i < std::min(shown(o), FISHING_TEXT_SIZE); ++i) next = sys_text_skip(next, sys_text_char_bytes(next));
    if (timer(o)) timer(o)--;
    if (timer(o)) {
        mini_draw_glyph_wipe(0, next, static_cast<uint8_t>(12 - 2 * timer(o)), static_cast<int16_t>(281 + 2 * timer(o)));
    } else {
        shown(o) = std::min(shown(o), FISHING_TEXT_SIZE) + 1;
        timer(o) = WIPE_FRAMES;
        if (shown(o) >= sys_count_text_chars(text)) {
            symbol_timer(o) = symbol_of(o) != NO_SYMBOL ? WIPE_FRAMES : 0;
            timer(o) = entry(o) < BANNER_TEXT_COUNT ? k_banner_texts[entry(o)].hold : 1;
            offset(o) = 0;
            o.mode = TICKER_HOLD;
        }
    }
    draw_ticker(o, false);
}

static void ticker_hold() {
    EffectObject& o = self();
    o.screen_x = static_cast<int16_t>(o.screen_x - 2);
    if (symbol_timer(o) > 0) {
        symbol_timer(o)--;
        const uint8_t symbol = symbol_of(o);
        if (symbol_timer(o) > 0) {
            const int t = symbol_timer(o);
            mini_draw_glyph_wipe(k_symbol_attributes[symbol], symbol_text(symbol), static_cast<uint8_t>(12 - 2 * t),
                                 static_cast<int16_t>(281 + 2 * t));
        }
        draw_ticker(o, symbol_timer(o) == 0);
        return;
    }
    if (timer(o)) timer(o)--;
    if (timer(o) == 0) {
        const BannerMessage* m = message_of(o);
        uint8_t next = static_cast<uint8_t>(sequence(o) + 1);
        if (next >= 3 || !m || next >= m->count) next = 0;
        sequence(o) = next;
        if (box().mode != BANNER_HIDE) spawn_ticker(o.kind, next);
        o.mode = TICKER_SCROLL_OUT;
    }
    draw_ticker(o, true);
}

static void ticker_scroll_out() {
    EffectObject& o = self();
    o.screen_x = static_cast<int16_t>(o.screen_x - 2);
    const uint8_t* text = text_of(o);
    if (o.screen_x < TICKER_LEFT_X && shown(o) > 0) {
        dropped(o) = offset(o);
        offset(o) += sys_text_char_bytes(text_from(text, offset(o)));
        shown(o)--;
        o.screen_x = 39;
        timer(o) = WIPE_FRAMES;
    }
    if (timer(o)) {
        timer(o)--;
        if (timer(o))
            mini_draw_glyph_wipe(0, text_from(text, dropped(o)), static_cast<uint8_t>(0x80 + 2 * timer(o)), TICKER_LEFT_X);
    }
    if (shown(o) > 0) {
        draw_ticker(o, true);
        return;
    }
    const uint8_t symbol = symbol_of(o);
    if (symbol == NO_SYMBOL) {
        fld_deactivate_current();
        return;
    }
    draw_symbol(symbol, o.screen_x);
    if (o.screen_x <= TICKER_LEFT_X) {
        timer(o) = WIPE_FRAMES;
        o.mode = TICKER_SYMBOL_OUT;
    }
}

static void ticker_symbol_out() {
    EffectObject& o = self();
    if (timer(o)) timer(o)--;
    const uint8_t symbol = symbol_of(o);
    if (timer(o) == 0 || symbol == NO_SYMBOL) {
        fld_deactivate_current();
        return;
    }
    mini_draw_glyph_wipe(k_symbol_attributes[symbol], symbol_text(symbol), static_cast<uint8_t>(0x80 + 2 * timer(o)),
                         TICKER_LEFT_X);
}

static void (*const k_banner_states[])() = {
    plat_noop,            // 0 idle
    box_start,            // 1
    box_slide_in,         // 2
    box_choose,           // 3
    box_static,           // 4
    box_slide_out_text,   // 5
    draw_box,             // 6 the ticker draws the text
    box_slide_out_alone,  // 7
    ticker_start,         // 8
    ticker_type_in,       // 9
    ticker_hold,          // 10
    ticker_scroll_out,    // 11
    ticker_symbol_out,    // 12
};

void mini_fx_info_banner() {
    // A ticker lives only while the box shows a message.
    if (g_current_object != &box() && box().mode <= BANNER_CHOOSE) {
        fld_deactivate_current();
        return;
    }
    dispatch(k_banner_states, self().mode);
}
