// Weak placeholders for what the message window and the panel painters reach in subsystems not
// built yet, so that tarn links.
#include <cstdint>

#include "app/pending.h"
#include "menus/menus.h"

