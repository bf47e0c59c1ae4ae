/*
 * Fills the two global trade arrays from their table files, checking a whole table before any of
 * its rows is published, so that a failed table leaves its array as it was and its name goes into
 * the outcome.
 */
#include "menus/trade/trade_tables.h"

#include "core/data/table_file.h"

TradeOffer g_trade_offers[TRADE_OFFER_COUNT];
TradeOfferList g_trade_offer_lists[TRADE_LIST_COUNT];

static bool offer_ok(const TradeOffer& o) {
    if (o.category > 3) return false;
    for (uint8_t fish : o.fish)
        if (fish != TRADE_NONE && fish > TRADE_FISH_LAST) return false;
    return true;
}

static bool list_ok(const TradeOfferList& l) {
    for (uint8_t e : l.offers)
        if (e != TRADE_NONE && e >= TRADE_OFFER_COUNT) return false;
    return true;
}

template <typename Record, size_t N>
static const char* load(const char* name, Record (&out)[N], bool (*ok)(const Record&)) {
    const TableShape shape{name, sizeof(Record), N, N};
    TableFile t;
    if (sys_read_table(shape, &t) != TBL_OK) return name;
    // Rows wait here until the last one has passed its check, since a bad final row must not leave
    // the global array half new.
    Record records[N];
    for (uint32_t i = 0; i < N; i++)
        if (!sys_table_record(t, i, &records[i], sizeof(Record)) || !ok(records[i])) return name;
    for (size_t i = 0; i < N; i++) out[i] = records[i];
    return nullptr;
}

const char* menu_load_trade_tables() {
    TableLoadOutcome outcome;
    outcome.note(load(TRADE_OFFER_TABLE_FILE, g_trade_offers, offer_ok));
    outcome.note(load(TRADE_LIST_TABLE_FILE, g_trade_offer_lists, list_ok));
    return outcome.first_failure;
}
