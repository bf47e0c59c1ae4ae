/*
 * Decides, frame by frame, which battle caption the small caption window and the centre window
 * show. Callers put captions into slots; btl_captions_update then walks the slots in two passes
 * and hands a used caption to the runner of its kind, which counts down its frames and writes its
 * slot number into the window's byte. Captions hold pointers to their text, so that memory must
 * stay valid while they are in use.
 */
#include "battle/display/captions.h"

#include <cstring>

#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/random.h"

BattleCaption g_captions[CAPTION_SLOT_COUNT];
BattleCaption* g_caption_current;
// Slot 0 points here after btl_caption_actor_name, so rewriting this buffer changes the shown text
// without touching the slot.
uint8_t g_caption_text[32];

constexpr int CENTRE_WINDOW = 0;
constexpr int CAPTION_WINDOW = 4;
constexpr int WINDOW_CAPTION_SLOT = 2;  // the window byte naming the caption slot to show

static void fill(BattleCaption& c, uint8_t kind, uint8_t style, uint8_t param, uint8_t frames,
                 const uint8_t* text) {
    c.used |= 1;
    c.kind = kind;
    c.style = style;
    c.param = param;
    c.frames = frames;
    c.text = text;
    c.attribute = 0;
}

void btl_open_caption(uint8_t kind, uint8_t style, uint8_t param, uint8_t frames, const uint8_t* text) {
    for (int slot = 2; slot < CAPTION_SLOT_COUNT; slot++) {
        if (g_captions[slot].used != 0) continue;
        fill(g_captions[slot], kind, style, param, frames, text);
        return;
    }
}

void btl_set_caption_slot(uint8_t slot, uint8_t kind, uint8_t style, uint8_t param, uint8_t frames,
                          const uint8_t* text) {
    if (slot < CAPTION_SLOT_COUNT) fill(g_captions[slot], kind, style, param, frames, text);
}

void btl_clear_captions() {
    // Text and frames keep their old values, which has no effect because the runner skips a slot
    // whose used is 0.
    for (BattleCaption& c : g_captions) c.used = c.kind = c.style = 0;
}

bool btl_caption_kind_free(uint8_t kind) {
    for (const BattleCaption& c : g_captions)
        if (c.used != 0 && c.kind == kind) return false;
    return true;
}

// A timed small caption marks its kind, so it hides every later small caption of the frame;
// a permanent one does not, and a timed caption wins over the permanent actor caption.
static void run_small_caption(uint8_t slot) {
    BattleCaption& c = g_captions[slot];
    if (c.frames != CAPTION_UNTIL_REMOVED) {
        g_caption_kinds_running |= 0x1;
        // A count of 1 ends on this run. The kind's bit is then cleared so that a later small
        // caption can take the window in the same frame.
        if (--c.frames == 0) {
            c.used = 0;
            g_caption_kinds_running &= static_cast<uint8_t>(~0x1);
            // used must already be 0 here, or the scan would find this very caption and the window
            // would not be told to go.
            if (btl_caption_kind_free(1)) g_menu_windows[CAPTION_WINDOW].sub_state = 0;
            return;
        }
    }
    g_menu_windows[CAPTION_WINDOW].bytes[WINDOW_CAPTION_SLOT] = slot;
}

// A centred caption holds the flow while it runs; the last one to end sends the centre window up.
static void run_centre_caption(uint8_t slot) {
    BattleCaption& c = g_captions[slot];
    // The bit is set before the countdown and stays set when the caption ends, so a waiting
    // centred caption starts on the next frame. Skipped captions do not count down, so several of
    // them play one after another.
    g_caption_kinds_running |= 0x2;
    if (c.frames != CAPTION_UNTIL_REMOVED) c.frames--;
    if (c.frames == 0) {
        c.used = 0;
        if (btl_caption_kind_free(2)) g_menu_windows[CENTRE_WINDOW].sub_state = 2;
        return;
    }
    g_menu_windows[CENTRE_WINDOW].bytes[WINDOW_CAPTION_SLOT] = slot;
}

using CaptionKindFn = void (*)(uint8_t slot);
static void run_no_caption(uint8_t) {}

static const CaptionKindFn k_caption_kinds[] = {
    run_no_caption,      // 0
    run_small_caption,   // 1
    run_centre_caption,  // 2
    run_no_caption,      // 3
    run_no_caption,      // 4
};

void btl_captions_update() {
    g_caption_kinds_running = 0;
    // Style 0 runs before style 1, so a timed small caption of style 0 blocks the actor name in
    // slot 0, which has style 1.
    for (uint8_t pass = 0; pass < 2; pass++) {
        for (uint8_t slot = 0; slot < CAPTION_SLOT_COUNT; slot++) {
            BattleCaption& c = g_captions[slot];
            g_caption_current = &c;
            if (c.used == 0 || c.style != pass) continue;
            // Kind n is bit n - 1; kinds without a bit run nothing anyway.
            const unsigned bit = c.kind >= 1 && c.kind <= 8 ? 1u << (c.kind - 1) : 0;
            if (g_caption_kinds_running & bit) continue;
            dispatch(k_caption_kinds, c.kind, slot);
        }
    }
}

void btl_caption_actor_name(ObjectHead* actor) {
    uint8_t id = btl_combatant_id_of(actor);
    const PartyActor* m = btl_is_party(id) ? btl_combatant(id).member : nullptr;
    uint8_t* end = m ? sys_copy_text(g_caption_text, m->character.name, 8) : g_caption_text;
    *end = 0;
    // end is where the name stopped, or the buffer's start for an actor outside the party; the
    // suffix then stands alone.
    if (g_extra_round != 0) sys_copy_text(end, btl_fixed_caption(1), FIXED_CAPTION_SIZE);
    btl_set_caption_slot(0, 1, 1, 0, 255, g_caption_text);
}

void btl_caption_fixed_text(uint8_t n, uint8_t style) {
    sys_copy_text(g_caption_text, btl_fixed_caption(n), FIXED_CAPTION_SIZE);
    // Kind, frames and text pointer stay as they were, so slot 0 must already point at
    // g_caption_text for the new text to show.
    g_captions[0].style = style;
}

void btl_caption_round_start() {
    // One random bit picks between two texts for the round: round 1 gives text 0 or 1, round 3
    // gives 2 or 3, round 5 gives 4 or 0.
    const bool second = (plat_rand() & 1) != 0;
    uint16_t text;
    if (g_battle_round <= 1)
        text = second ? 1 : 0;
    else if (g_battle_round <= 4)
        text = second ? 3 : 2;
    else
        text = second ? 0 : 4;
    btl_set_caption_slot(0, 2, 0, 0, 255, sys_system_text(text));
}

// Row 0: the rising caption of each character id.
static const uint16_t k_caption_text_table[1][10] = {{25, 26, 27, 28, 29, 30, 31, 32, 33, 34}};

void btl_caption_text(uint8_t row, uint8_t column) {
    if (row >= 1 || column >= 10) return;
    btl_open_caption(2, 0, 0, 45, sys_system_text(k_caption_text_table[row][column]));
}

void btl_name_member(uint8_t position) {
    if (position >= PARTY_ACTOR_COUNT) return;
    std::memset(g_name_strings[0], 0, NAME_STRING_SIZE);
    std::memcpy(g_name_strings[0], g_party_actors[position].character.name, 8);
}

void btl_name_enemy(uint8_t combatant_id) {
    if (!btl_is_enemy(combatant_id)) return;
    std::memset(g_name_strings[0], 0, NAME_STRING_SIZE);
    // Enemy ids start at 3, so id 5 reads enemy record 2.
    std::memcpy(g_name_strings[0], g_enemy_combatants[combatant_id - 3].name, sizeof(EnemyCombatant::name));
}
