// Stand-ins for calls into subsystems that are not built yet, so that tarn links. Each is weak
// and lives in a library linked after the real ones, so a real definition always wins; each
// line goes when its subsystem lands.
#include <cstdint>
#include <cstdlib>

#include "app/pending.h"

#include "battle/ability_record.h"
#include "field/object_head.h"
#include "field/party.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/packets.h"
#include "platform/gfx/vram.h"
#include "platform/window.h"

PENDING const uint8_t* sys_draw_text(uint16_t, uint16_t, uint8_t, uint8_t, const uint8_t* t) { PENDING_SAY("sys_draw_text"); return t; }  // glyph text
PENDING bool menu_quick_save() { PENDING_SAY("menu_quick_save"); return false; }                    // camp menu and services

PENDING const AbilityRecord* btl_ability_record(int) {  // battle tables
    PENDING_SAY("btl_ability_record");
    static const AbilityRecord none{};
    return &none;
}
PENDING int fld_count_group_members(int) { PENDING_SAY("fld_count_group_members"); return 0; }  // field party
PENDING CharacterRecord* fld_party_actor_record(int) { PENDING_SAY("fld_party_actor_record"); return nullptr; }  // field party
PENDING void fld_party_actor_position(int, int32_t* x, int32_t* z) { PENDING_SAY("fld_party_actor_position"); *x = *z = 0; }  // field party

// what the shared area routines call
PENDING void fld_start_view_script(uint8_t) { PENDING_SAY("fld_start_view_script"); }  // view actor
PENDING uint16_t g_leader_step_count;                          // leader control
PENDING uint8_t g_apprentice_state;                            // apprenticeship screen
PENDING uint8_t g_apprentice_option;
