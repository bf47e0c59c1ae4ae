// The mote drawer of abilities 105 and 207 over damaged sprite sets. Input: a control byte (bit
// 0: the set at data image +0xC2800 instead of +0xE0000; bit 1: the mote mirrored), the
// animation id, the frame count to step, the screen x and y, then the set's bytes (its offset
// tables, sequences, frame tables, part counts and parts), cut to the set's room in the data
// image. The mote is animated through the sprite layer and drawn after every step.
#include <cstring>

#include "abilities/magic/ability_105.h"
#include "core/data/data_files.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "platform/packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint32_t set = (data[0] & 1) ? 0xC2800 : ABL_105_SPRITE_SET;
    const uint32_t room = abl_sprite_set_end(set) - set;
    const size_t n = size - 5 < room ? size - 5 : room;
    std::memset(g_data_image + set, 0, room);
    std::memcpy(g_data_image + set, data + 5, n);

    static BattleTask mote;
    std::memset(&mote, 0, sizeof mote);
    ObjectHead& m = mote.head;
    m.flags = 0x21;
    m.variant = (data[0] >> 1) & 1;
    m.screen_x = static_cast<int16_t>(data[3] * 2 - 64);
    m.screen_y = static_cast<int16_t>(data[4] * 2 - 64);
    m.layer = 3;
    m.colour_table = 0xA0;
    ObjectHead* saved = g_current_object;
    g_current_object = &m;
    g_model_table = g_data_image + set;
    fld_set_animation(data[1]);
    for (int i = 0; i <= (data[2] & 63); i++) {
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();
        abl_105_draw_mote(set);
        fld_advance_animation_once();
    }
    g_model_table = g_data_image + DATA_MODEL_TABLE;
    g_current_object = saved;
    return 0;
}
