// Stand-ins for calls into subsystems that are not built yet, so that tarn links. Each is weak
// and lives in a library linked after the real ones, so a real definition always wins; each
// line goes when its subsystem lands.
#include <cstdint>
#include <cstdlib>

#include "app/pending.h"

#include "field/objects/object_head.h"
#include "field/party/party.h"
#include "platform/gfx/glyphs.h"
#include "platform/gfx/graphics_device.h"
#include "platform/packets.h"
#include "platform/gfx/vram.h"
#include "platform/window.h"



