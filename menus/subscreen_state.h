// The sub-screen state bytes are shared by core's settings screen and the screens above it, so
// the record lives in core; the camp, service and extra-game screens reach it through here.
#pragma once

#include "core/ui/subscreen_state.h"
