/*
 * Holds the single zero-initialised record behind the header's byte aliases.
 */
#include "core/ui/subscreen_state.h"

SubscreenState g_subscreen;
