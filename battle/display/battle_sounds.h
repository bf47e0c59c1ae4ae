// The battle's sound tables (data of the battle files' sets, read from table files): the party
// members' sounds, the hit sounds and the members' cast voices.
#pragma once

#include <cstdint>
#include <vector>

constexpr const char* BATTLE_SOUND_TABLE_FILE = "TABLES\\BTLSOUND.TBL";
constexpr const char* CAST_VOICE_TABLE_FILE = "TABLES\\CASTVOIC.TBL";
constexpr int MEMBER_SOUND_COUNT = 12;   // index = sprite model id + 3 x sound number
constexpr int HIT_SOUND_COUNT = 14;      // index = hit kind + 7 x (1 on a critical hit)
constexpr int CAST_VOICE_SPEAKERS = 16;  // by character id
constexpr int CAST_VOICE_MAX_ENTRIES = 256;
constexpr uint32_t CAST_VOICE_END = 0xFFFFFFFF;

extern uint16_t g_member_sounds[MEMBER_SOUND_COUNT];
extern uint16_t g_hit_sounds[HIT_SOUND_COUNT];

// A speaker's cast voices: u32 entries, the ability in the high half and the sound in the low.
struct CastVoiceList {
    uint32_t offset;  // of the entries in the file, 0 none
    uint32_t count;
};

// By character id: the entries before the end mark.
extern std::vector<uint32_t> g_cast_voices[CAST_VOICE_SPEAKERS];

const char* btl_load_sound_tables();
