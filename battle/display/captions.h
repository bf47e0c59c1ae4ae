// Battle captions and the battle message ring: the eight caption slots and their per-frame
// runner, the caption name buffer and its fillers, and the 16-entry ring of queued messages that
// the message window (menu window slot 20) shows one after the other.
#pragma once

#include <cstdint>

struct ObjectHead;

constexpr int CAPTION_SLOT_COUNT = 8;
constexpr uint16_t CAPTION_UNTIL_REMOVED = 255;

// Memory only: the text is a full pointer.
struct BattleCaption {
    uint8_t used;        // bit 0
    uint8_t kind;        // 1 small (caption window, slot 4), 2 centred (centre window, slot 0)
    uint8_t style;       // runner pass; kind 1: 0 narrow box (8 characters), 1 medium (18)
    uint8_t param;       // stored, not read
    const uint8_t* text;
    uint16_t frames;     // 255: until removed
    uint8_t attribute;
};

enum : uint8_t {
    MESSAGE_ENDS_BY_BUTTON = 0x1,
    MESSAGE_ENDS_BY_TIME = 0x2,
};
constexpr uint8_t MESSAGE_NEVER_BY_TIME = 255;
constexpr int MESSAGE_RING_SIZE = 16;

struct BattleMessage {
    uint8_t flags;
    uint8_t frames;      // 255: never by time
    const uint8_t* text;
};

extern BattleCaption g_captions[CAPTION_SLOT_COUNT];
extern BattleCaption* g_caption_current;
extern uint8_t g_caption_text[32];

extern BattleMessage g_battle_messages[MESSAGE_RING_SIZE];
extern uint8_t g_battle_message_read;
extern uint8_t g_battle_message_write;
extern uint8_t g_battle_message_busy;  // 1 while the message window is out

// The fixed caption texts (game text, at most 8 bytes each), from a table file.
constexpr int FIXED_CAPTION_COUNT = 12;
constexpr int FIXED_CAPTION_SIZE = 8;
constexpr const char* FIXED_CAPTION_TABLE_FILE = "TABLES\\BTLCAPT.TBL";
extern uint8_t g_fixed_captions[FIXED_CAPTION_COUNT][FIXED_CAPTION_SIZE + 1];
// Null when loaded, else the file name.
const char* btl_load_caption_table();
// Fixed caption text n; the empty text past the table.
const uint8_t* btl_fixed_caption(uint8_t n);

// Takes the first free slot of 2..7; with all six in use the caption is dropped.
void btl_open_caption(uint8_t kind, uint8_t style, uint8_t param, uint8_t frames, const uint8_t* text);
void btl_set_caption_slot(uint8_t slot, uint8_t kind, uint8_t style, uint8_t param, uint8_t frames,
                          const uint8_t* text);
void btl_clear_captions();
bool btl_caption_kind_free(uint8_t kind);
void btl_captions_update();

// Slot 0 shows the member's name while it chooses (with the extra-round suffix).
void btl_caption_actor_name(ObjectHead* actor);
// Slot 0 shows fixed caption text n in `style`, keeping its kind and frames.
void btl_caption_fixed_text(uint8_t n, uint8_t style);
// Slot 0 = the permanent centred announcement of the battle end.
void btl_caption_round_start();
// A 45-frame centred caption of the caption text table (row 0: by character id).
void btl_caption_text(uint8_t row, uint8_t column);
// Name string 0 = a party member's or an enemy's name (text code 7).
void btl_name_member(uint8_t position);
void btl_name_enemy(uint8_t combatant_id);

// Writes the entry at the write index. The ring holds 15 pending messages: a 16th is dropped,
// as writing it would make the ring read as empty.
void btl_queue_message(uint8_t flags, uint8_t frames, const uint8_t* text);
bool btl_message_pending();
