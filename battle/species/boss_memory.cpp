// The words the scripted battles keep for the whole run, in a file of their own: the story's
// solo-battle scene leaves its member list here without drawing in the battle code.
#include "battle/species/boss_memory.h"

BossMemory g_boss_memory;
