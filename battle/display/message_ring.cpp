/*
 * Queues battle captions in a fixed ring shared through two indices: btl_queue_message fills the
 * write slot and advances, and a message is pending while the indices differ.
 */
#include "battle/display/captions.h"

BattleMessage g_battle_messages[MESSAGE_RING_SIZE];
uint8_t g_battle_message_read;
uint8_t g_battle_message_write;
uint8_t g_battle_message_busy;

static uint8_t pending_count() {
    return static_cast<uint8_t>((g_battle_message_write - g_battle_message_read) & (MESSAGE_RING_SIZE - 1));
}

void btl_queue_message(uint8_t flags, uint8_t frames, const uint8_t* text) {
    // One slot stays empty so equal indices mean empty; when full, the new message is dropped.
    if (pending_count() == MESSAGE_RING_SIZE - 1) return;
    BattleMessage& m = g_battle_messages[g_battle_message_write & (MESSAGE_RING_SIZE - 1)];
    m.flags = flags;
    m.frames = frames;
    m.text = text;
    g_battle_message_write = static_cast<uint8_t>((g_battle_message_write + 1) & (MESSAGE_RING_SIZE - 1));
}

bool btl_message_pending() { return g_battle_message_write != g_battle_message_read; }
