// Weak placeholders for the calls the 3D renderer makes into subsystems not built yet.
#include "platform/render3d.h"

__attribute__((weak)) const PrimHandler* plat_software_handlers() { return nullptr; }  // software renderer
