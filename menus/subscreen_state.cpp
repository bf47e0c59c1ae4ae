/*
 * Defines the storage for the shared sub-screen state, without logic.
 */
#include "menus/subscreen_state.h"

SubscreenState g_subscreen;
