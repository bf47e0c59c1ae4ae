// Ability definitions: the records and btl_ability_record live in core, which reads them for the
// character rules, the window toolkit and the panels; the battle tables' loader fills them.
#pragma once

#include "core/party/ability_record.h"
