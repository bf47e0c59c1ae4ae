// The sprite and animation layer as effect kinds and scenes reach it: the animation layer and
// the sprite queue, which live in their own headers.
#pragma once

#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
