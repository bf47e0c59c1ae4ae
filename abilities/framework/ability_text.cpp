// Names the following battle message inserts.
#include "abilities/ability_framework.h"

#include "core/party/characters.h"
#include "core/party/items.h"

// Key items (category 4) have their own table: read from the ordinary one, a stolen key item
// would be shown under another item's name.
void abl_set_item_name_string(uint8_t id, uint8_t category) {
    const uint8_t* record = sys_item_record(category >= 1 && category <= 4 ? category : 0, id);
    if (record) sys_set_name_string(0, 16, record);
}
