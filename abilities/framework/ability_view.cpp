// The view shakes: the tilt swings about where it is, the offsets about 0, and each is left at
// its rest when the shake ends.
#include "abilities/ability_framework.h"

#include "field/actors/view.h"

static int16_t& view_word(AblViewWord word) {
    switch (word) {
    case ABL_VIEW_OFFSET_X: return g_view_offset_x;
    case ABL_VIEW_OFFSET_Y: return g_view_offset_y;
    case ABL_VIEW_TILT: break;
    }
    return g_view_tilt;
}

void abl_view_shake(AblViewWord word, int value) {
    int16_t& w = view_word(word);
    w = static_cast<int16_t>(word == ABL_VIEW_TILT ? w + value : value);
}

void abl_view_shake_end(AblViewWord word) { view_word(word) = word == ABL_VIEW_TILT ? ABL_VIEW_TILT_REST : 0; }
