// The software renderer's handler table until it lands: none, so its walk draws nothing.
#include "platform/render3d.h"

__attribute__((weak)) const PrimHandler* plat_software_handlers() { return nullptr; }
