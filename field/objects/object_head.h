// The object head is addressed by byte by every drawing subsystem, the palettes among them, so
// its record lives in core; the field keeps its pool runners and g_current_object's definition.
#pragma once

#include "core/media/object_head.h"
