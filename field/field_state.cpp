// The field's state words that the core, the exits and the party share.
#include "field/field.h"

uint16_t g_field_flags;
