// The game house's headline sheet: a template of word categories is filled with random words of
// the data file, a title of one or two words ends with the talked member's name, and a dark cover
// slides down to reveal the sheet.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/data/game_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "effects/fx_draw.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/community/game_house.h"
#include "field/field.h"
#include "platform/dispatch.h"
#include "platform/input.h"
#include "platform/random.h"

namespace {

// Shows the sheet in three phases chosen by g_commu_screen_state, with g_commu_screen_step
// counting the steps inside the first two. The intro fades out and changes the music; the run
// phase composes the sheet, uncovers it, waits for a button, restores field and music and says a
// closing message; the last phase hands over to the shared screen code. Composing must come before
// any drawing: it leaves the template number in the work's count, the title words in HeadlinePlay
// and the article words in the name strings.
constexpr uint8_t k_sheet_music = 103;
constexpr uint16_t k_first_word_text = 256, k_first_article_text = 227, k_say_after = 226;
constexpr uint8_t k_end = 9;
// Each entry is a category, and 9 ends the row early; the third row uses all nine slots and has no
// end mark. The row number also picks the article text, so rows and texts must keep the same
// order.
constexpr uint8_t k_templates[HEADLINE_TEMPLATES][HEADLINE_SLOTS] = {
    {0, 1, 2, 1, 3, 1, 1, 3, 9}, {2, 1, 2, 1, 0, 3, 1, 1, 9}, {2, 0, 1, 1, 1, 1, 2, 1, 3}, {2, 2, 0, 1, 3, 1, 9, 9, 9},
    {1, 1, 1, 1, 0, 2, 1, 3, 9}, {2, 1, 0, 3, 1, 3, 9, 9, 9}, {2, 2, 1, 3, 1, 2, 1, 9, 9}, {2, 0, 1, 2, 1, 2, 1, 9, 9},
};
struct Category {
    uint8_t base, count;
};
// base is the category's first word counted from text 256. The highest word is 190 + 48 = 238, so
// a word fits a byte and 255 stays free to mean no word.
constexpr Category k_categories[HEADLINE_CATEGORIES] = {{0, 22}, {25, 99}, {125, 64}, {190, 49}};
struct TitleRow {
    uint8_t threshold, a, b;
};
// a and b are the categories of the two title words; 255 in b makes a title of one word.
constexpr TitleRow k_title_rows[4] = {{7, 3, 1}, {6, 2, 0}, {5, 2, 1}, {3, 1, 255}};
constexpr int k_title_word_bytes = NAME_STRING_SIZE - 1;

CommuGameWork& w() { return g_commu_game_work; }
HeadlinePlay& sheet() { return *mini_headline_play(); }

void mini_headline_fade_out() {
    sys_start_fade(0);
    g_commu_screen_step = 1;
}

// Waits for the fade to end before the field drawing is switched off. The music is noted before
// the new one starts, as mini_headline_restore needs it.
void mini_headline_start_music() {
    if (g_fade_busy) return;
    w().kept_music = g_current_music;
    g_field_draw_flags = 0;
    sys_fade_out_music(10);
    sys_play_music(k_sheet_music, 8);
    g_commu_screen_step = 0;
    g_commu_screen_state = 1;
}

// A title word: one already on the sheet half the time, else a fresh one. A category with none on
// the sheet takes a fresh word.
uint8_t title_word(uint8_t c) {
    const Category& cat = k_categories[c];
    const int used = sheet().used_count[c];
    if ((plat_rand() & 1) == 1 && used > 0) {
        // Each further word is reached with half the chance of the one before, and the last takes
        // the rest: with three words 1/2, 1/4 and 1/4.
        int k = 0;
        while (k < used - 1 && (plat_rand() & 1) == 0) ++k;
        return static_cast<uint8_t>(cat.base + sheet().used[c][k]);
    }
    return static_cast<uint8_t>(cat.base + mini_random_below(cat.count));
}

void mini_headline_compose() {
    const int t = plat_rand() & 7;
    w().count = static_cast<int8_t>(t);
    // The lists of an earlier sheet may still be in the buffer; clearing the counts is enough to
    // empty them.
    std::memset(sheet().used_count, 0, sizeof sheet().used_count);
    for (int k = 0; k < HEADLINE_SLOTS && k_templates[t][k] != k_end; ++k) {
        const uint8_t c = k_templates[t][k];
        const Category& cat = k_categories[c];
        uint8_t* list = sheet().used[c];
        uint8_t& n = sheet().used_count[c];
        int word = mini_random_below(cat.count);
        // A word already on the sheet moves on to the next free one, going round at the end. This
        // ends because at most nine words are used and the smallest category has 22.
        while (std::find(list, list + n, word) != list + n)
            if (++word >= cat.count) word = 0;
        if (n < HEADLINE_USED_MAX) list[n++] = static_cast<uint8_t>(word);
        // Slot k of the template fills name string k. Word 3 of category 1 is text 256 + 25 + 3 =
        // 284.
        sys_set_name_string(k, k_title_word_bytes, sys_area_text(static_cast<uint16_t>(k_first_word_text + cat.base + word)));
    }
    const int r = plat_rand() & 7;
    // Rolls 0 to 4 take the last row, so five titles in eight have one word, unless the template
    // rules below change the row.
    int row = r == 7 ? 0 : r == 6 ? 1 : r == 5 ? 2 : 3;
    if (t == 6 && row == 2) row = 3;
    if (t == 7 && row == 3) row = 2;
    // The title is drawn after the article because title_word prefers words from the lists filled
    // above.
    sheet().word_a = title_word(k_title_rows[row].a);
    sheet().word_b = k_title_rows[row].b == 255 ? 255 : title_word(k_title_rows[row].b);
    w().timer = 0;
    g_commu_screen_step = 1;
}

void mini_headline_draw_cover(int t) {
    const FxTarget layer0 = fx_to_layer(0);
    fx_draw_mode(layer0, 1, 2, 320, 0, 0);
    fx_draw_gouraud_rect(layer0, 0, float(t), 320, float(t + 16), FX_BLACK, FxColour{255, 255, 255}, true);
    fx_draw_tile(layer0, 0, float(t + 16), 320, float(224 - t), FX_BLACK, false);
}

void mini_headline_reveal() {
    mini_headline_draw_texts();
    mini_headline_draw_cover(w().timer);
    int t = w().timer + 1;
    // A held button moves the cover 3 lines a call instead of 1, so it needs 67 calls rather than
    // 200.
    if (g_pad1.now) t += 2;
    w().timer = static_cast<uint8_t>(std::min(t, 255));
    if (w().timer >= 200) g_commu_screen_step = 2;
}

void mini_headline_wait_press() {
    mini_headline_draw_texts();
    if (!g_pad1.pressed) return;
    sys_start_fade(0);
    g_commu_screen_step = 3;
}

// The texts must be drawn again on every call while the fade runs, or the sheet would vanish
// before the screen is dark. Only then does the field come back and fade in.
void mini_headline_restore() {
    if (g_fade_busy) {
        mini_headline_draw_texts();
        return;
    }
    sys_fade_out_music(10);
    sys_play_music(w().kept_music, 8);
    g_field_draw_flags = FIELD_DRAW_ALL;
    sys_start_fade(1);
    g_commu_screen_step = 4;
}

void mini_headline_closing_message() {
    if (g_fade_busy) return;
    mini_commu_say(k_say_after);
    g_commu_screen_state = 2;
    g_commu_screen_step = 0;
}

const EventRoutineFn k_intro[] = {mini_headline_fade_out, mini_headline_start_music};
const EventRoutineFn k_run[] = {mini_headline_compose, mini_headline_reveal, mini_headline_wait_press,
                                mini_headline_restore, mini_headline_closing_message};

}  // namespace

HeadlinePlay* mini_headline_play() { return reinterpret_cast<HeadlinePlay*>(g_commu_game_work.play); }

// Gives 0 to n - 1, not evenly spread, and 0 for n of 0 or less. Too large a draw is lowered in
// random steps of 0 to 15: for n = 22, 30 may go to 25 and then 16. A step below zero wraps to
// just under 256 and goes on down. Above n = 128 the higher values are not reached.
int mini_random_below(int n) {
    if (n <= 0) return 0;
    int r = plat_rand() & 127;
    while (r >= n) r = (r - (plat_rand() & 15)) & 255;
    return r;
}

// out must have room for HEADLINE_TITLE_BYTES. The name buffer starts zeroed and is copied whole,
// so the title is terminated even when there is no talked member or the number is past the cast.
void mini_headline_title(uint8_t* out) {
    uint8_t* p = out;
    *p++ = 0x2A;
    p = sys_copy_text(p, sys_area_text(static_cast<uint16_t>(k_first_word_text + sheet().word_a)), k_title_word_bytes);
    if (sheet().word_b < 255)
        p = sys_copy_text(p, sys_area_text(static_cast<uint16_t>(k_first_word_text + sheet().word_b)), k_title_word_bytes);
    *p++ = 0x2B;
    *p++ = TEXT_SPACE;
    uint8_t name[COMMU_NAME_SIZE + 1] = {};
    if (g_commu_talk_object) {
        const uint8_t m = mini_commu_actor_member(*g_commu_talk_object);
        if (m < COMMU_MEMBER_COUNT) mini_commu_read_name(g_commu_member_names[m], COMMU_NAME_SIZE, name);
    }
    std::memcpy(p, name, sizeof name);
}

void mini_headline_draw_texts() {
    uint8_t title[HEADLINE_TITLE_BYTES];
    mini_headline_title(title);
    sys_draw_text(50, 30, 0, 255, title, sizeof title);
    // count holds the template number here, so template 3 shows text 230.
    sys_draw_text(50, 66, 0, 255, sys_area_text(static_cast<uint16_t>(k_first_article_text + (w().count & 7))));
}

namespace {
void mini_headline_intro() { dispatch(k_intro, g_commu_screen_step); }
void mini_headline_run() { dispatch(k_run, g_commu_screen_step); }
const EventRoutineFn k_phases[] = {mini_headline_intro, mini_headline_run, mini_commu_screen_next_state};
}  // namespace

void mini_headline_sheet() { dispatch(k_phases, g_commu_screen_state); }
