// Fishing-spot points, sign tables, entrance rows and fishing records of the eleven world-map
// style areas.
#include "areas/world_map_areas.h"

// The bound N is deduced from the array type, so a count follows its list when rows are added, and
// passing a bare pointer fails to compile. The cast to uint8_t wraps without a message: a list of
// 256 entries would count as 0, so keep each list at 255 or fewer.
template <int N>
static constexpr uint8_t count_of(const WorldMapPoint (&)[N]) {
    return static_cast<uint8_t>(N);
}

// Each point reads x, z, fishing area, spot number. The last entry therefore takes x 35, z 49 to
// area 30 with spot 11, and that spot number is also the key of the matching record in k_fish_016.
static const WorldMapPoint k_points_016[] = {{39, 44, 30, 0}, {48, 36, 30, 1}, {35, 49, 30, 11}};
static const WorldMapPoint k_points_033[] = {{39, 44, 30, 0}, {50, 36, 30, 1}, {44, 49, 30, 2}};
static const WorldMapPoint k_points_045[] = {{60, 55, 30, 2}, {40, 46, 30, 5}, {55, 44, 30, 15}};
static const WorldMapPoint k_points_065[] = {{55, 35, 89, 3}, {28, 58, 129, 4}};
static const WorldMapPoint k_points_087[] = {{26, 57, 89, 6}, {50, 58, 89, 7}, {62, 45, 89, 12}};
static const WorldMapPoint k_points_088[] = {{64, 50, 89, 8}, {28, 40, 89, 13}, {22, 59, 89, 14}};
static const WorldMapPoint k_points_115[] = {{45, 37, 129, 9}, {31, 61, 129, 10}};
// Spot 0 of area 30 is also reached from areas 16, 33 and 152. Its fish record is held only in
// area 16's list.
static const WorldMapPoint k_points_121[] = {{32, 43, 30, 0}};
static const WorldMapPoint k_points_151[] = {{62, 40, 89, 16}};
static const WorldMapPoint k_points_152[] = {{32, 43, 30, 0}};

template <int N>
static constexpr uint8_t count_of(const WorldMapSignEntry (&)[N]) {
    return static_cast<uint8_t>(N);
}

// Entries are keyed by destination area, and their order differs from that of k_entrances_016, so
// the two lists must not be paired by index. Several destinations may share one animation: 95, 36
// and 61 all use 2.
static const WorldMapSignEntry k_signs_016[] = {{23, 8}, {3, 6},  {0, 4},  {13, 5}, {18, 10},
                                                {95, 2}, {70, 9}, {36, 2}, {61, 2}};
static const WorldMapSignEntry k_signs_033[] = {{23, 8}, {8, 6}, {7, 4}, {14, 5}, {19, 10}, {96, 2}};
// Destination 55 has an entrance row in k_entrances_045 but no entry here, so this list holds ten
// entries against eleven rows.
static const WorldMapSignEntry k_signs_045[] = {{51, 8}, {69, 5},  {37, 4}, {67, 9}, {50, 10},
                                                {99, 7}, {122, 2}, {47, 2}, {59, 2}, {62, 2}};
static const WorldMapSignEntry k_signs_065[] = {{71, 9}, {42, 4}, {54, 2}, {68, 5}, {49, 6}, {52, 7},
                                                {46, 8}, {60, 2}, {91, 2}, {93, 2}, {55, 2}};
static const WorldMapSignEntry k_signs_087[] = {{60, 2},  {57, 4},  {94, 8},  {76, 5},  {195, 9},
                                                {97, 9},  {120, 6}, {105, 7}, {100, 2}, {113, 2}};
static const WorldMapSignEntry k_signs_088[] = {{103, 4}, {74, 5}, {82, 10}, {58, 8},
                                                {128, 7}, {75, 9}, {114, 2}};
static const WorldMapSignEntry k_signs_104[] = {{101, 2}};
static const WorldMapSignEntry k_signs_115[] = {{1, 4}, {21, 5}, {43, 6}, {116, 2}, {35, 7}};
static const WorldMapSignEntry k_signs_121[] = {{128, 5}, {94, 4}, {130, 6}, {104, 2}};
// Destinations 138 and 140 share animation 5 here, just as they share message 7 in
// k_entrances_151.
static const WorldMapSignEntry k_signs_151[] = {{123, 2}, {155, 8}, {127, 4}, {145, 7},
                                                {143, 6}, {138, 5}, {140, 5}};
static const WorldMapSignEntry k_signs_152[] = {{147, 9}, {146, 2}, {150, 10}};


// Entrance rows: one message for modules 1 to 15, one that changes from module `from` on, or
// one with a single module's own message.
static constexpr WorldMapEntranceRow entrance(uint16_t area, uint16_t message, uint16_t from = 16,
                                              uint16_t later = 0) {
    WorldMapEntranceRow r{};
    // Word 0 holds the destination, which is why the loop below starts at 1 and the module number
    // can serve directly as the index.
    r.words[0] = area;
    // With entrance(0, 8, 9, 14), words 1 to 8 become 8 and words 9 to 15 become 14. The default
    // `from` of 16 lies above the last m, so `later` is then never stored.
    for (int m = 1; m < 16; ++m) r.words[m] = m < from ? message : later;
    return r;
}
// Fills the whole row with the common message first and then overwrites one word:
// entrance_except(3, 5, 8, 13) gives 13 for module 8 and 5 for the other fourteen. `module` must
// be 1 to 15, since 0 would replace the destination and 16 lies outside the row.
static constexpr WorldMapEntranceRow entrance_except(uint16_t area, uint16_t message, int module,
                                                     uint16_t own) {
    WorldMapEntranceRow r = entrance(area, message);
    r.words[module] = own;
    return r;
}

template <int N>
static constexpr uint8_t count_of(const WorldMapEntranceRow (&)[N]) {
    return static_cast<uint8_t>(N);
}

// Area 0 is a real destination here, so a zero in word 0 can't be used as an end mark; the list is
// bounded by its count alone.
static const WorldMapEntranceRow k_entrances_016[] = {
    entrance_except(3, 5, 8, 13), entrance(95, 6), entrance(23, 7), entrance(0, 8, 9, 14),
    entrance(13, 9, 9, 15), entrance(18, 10), entrance(70, 11), entrance(36, 12), entrance(61, 16)};
static const WorldMapEntranceRow k_entrances_033[] = {
    entrance_except(8, 5, 8, 13), entrance(96, 6), entrance(23, 7), entrance(7, 8), entrance(14, 9),
    entrance(19, 10)};
// Destination 51 changes early: message 3 in modules 1 and 2, message 4 from module 3 on.
// Destinations 55 and 122 show the same message 10.
static const WorldMapEntranceRow k_entrances_045[] = {
    entrance(51, 3, 3, 4), entrance(69, 5),  entrance(37, 6),  entrance(67, 7),
    entrance(50, 8),       entrance(99, 9),  entrance(55, 10), entrance(47, 11),
    entrance(62, 12),      entrance(59, 13), entrance(122, 10)};
static const WorldMapEntranceRow k_entrances_065[] = {
    entrance(71, 3), entrance(42, 4),  entrance(68, 5),  entrance(49, 6),  entrance(52, 7), entrance(46, 8),
    entrance(54, 9), entrance(93, 10), entrance(91, 11), entrance(60, 12), entrance(55, 14)};
// Destinations 97 and 195 carry identical messages, 7 up to module 8 and 8 from module 9 on, so a
// change to one probably concerns the other row too.
static const WorldMapEntranceRow k_entrances_087[] = {
    entrance(60, 1),        entrance(57, 2),         entrance(94, 3),   entrance(76, 4),
    entrance(97, 7, 9, 8),  entrance(105, 9, 9, 10), entrance(120, 11), entrance(100, 12),
    entrance(113, 13),      entrance(195, 7, 9, 8)};
static const WorldMapEntranceRow k_entrances_088[] = {
    entrance(103, 1, 9, 2), entrance(74, 3),  entrance(82, 4, 9, 5), entrance(58, 6),
    entrance(128, 7),       entrance(75, 8),  entrance(114, 9)};
static const WorldMapEntranceRow k_entrances_115[] = {
    entrance(1, 1), entrance(116, 2), entrance(43, 3), entrance(21, 4), entrance(35, 5)};
static const WorldMapEntranceRow k_entrances_151[] = {
    entrance(155, 3), entrance(127, 4), entrance(145, 5), entrance(143, 6),
    entrance(138, 7), entrance(123, 8), entrance(140, 7)};
static const WorldMapEntranceRow k_entrances_152[] = {entrance(150, 1), entrance(146, 2), entrance(147, 3)};

// Fishing records; the fish lists end at 255.
#define FISH(spot, ...) {spot, {__VA_ARGS__, 255}}

template <int N>
static constexpr uint8_t count_of(const WorldMapFishRecord (&)[N]) {
    return static_cast<uint8_t>(N);
}

// FISH(0, 1, 4) becomes {0, {1, 4, 255}} and the eight places left over are zero. The 255 keeps
// those zeros from being read as fish kind 0. Because it takes a place itself, the macro has room
// for at most ten kinds.
static const WorldMapFishRecord k_fish_016[] = {FISH(0, 1, 4), FISH(1, 2, 3, 22), FISH(11, 3, 8)};
static const WorldMapFishRecord k_fish_045[] = {FISH(2, 4, 6), FISH(5, 6, 7), FISH(15, 7, 21)};
static const WorldMapFishRecord k_fish_065[] = {FISH(3, 11, 12, 15, 16, 22), FISH(4, 1, 3, 4, 6, 8)};
// The spot numbers 6, 7 and 12 are those of k_points_087. A new fishing point needs a record with
// the same spot number here if its fish are to be listed.
static const WorldMapFishRecord k_fish_087[] = {FISH(6, 10, 11, 13), FISH(7, 10, 11, 14, 16),
                                                FISH(12, 16, 17, 18, 22)};
// The third record fills all eleven places: its list ends with the record.
static const WorldMapFishRecord k_fish_088[] = {
    FISH(8, 13, 15, 17, 22), FISH(13, 14, 18, 19), {14, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22}}};
static const WorldMapFishRecord k_fish_115[] = {FISH(9, 5, 6, 7), FISH(10, 1, 3, 4, 9, 22)};
static const WorldMapFishRecord k_fish_151[] = {FISH(16, 10, 11, 19, 20, 22)};

// Each of these macros expands to two initializers, a pointer and its count, which fill two
// neighbouring members of WorldMapAreaData. The argument has to be the array itself, because
// count_of can't deduce a size from a pointer.
#define SIGNS(list) list, count_of(list)
#define POINTS(list) list, count_of(list)
#define ROWS(list) list, count_of(list)
// A null pointer goes together with count 0, so a loop over the count never touches the pointer.
#define NONE nullptr, 0

// The initializers are positional: sign sprite set 15, points, signs, plate text 4, entrances,
// fish. The different pointer types make the compiler reject lists given in the wrong order.
static const WorldMapAreaData k_area_016 = {15, POINTS(k_points_016), SIGNS(k_signs_016), 4, ROWS(k_entrances_016), ROWS(k_fish_016)};
// Area 33 has fishing points but no fishing records, so a reader must accept an empty fish list
// even where points exist.
static const WorldMapAreaData k_area_033 = {15, POINTS(k_points_033), SIGNS(k_signs_033), 4, ROWS(k_entrances_033), NONE};
static const WorldMapAreaData k_area_045 = {59, POINTS(k_points_045), SIGNS(k_signs_045), 2, ROWS(k_entrances_045), ROWS(k_fish_045)};
static const WorldMapAreaData k_area_065 = {83, POINTS(k_points_065), SIGNS(k_signs_065), 2, ROWS(k_entrances_065), ROWS(k_fish_065)};
static const WorldMapAreaData k_area_087 = {342, POINTS(k_points_087), SIGNS(k_signs_087), 0, ROWS(k_entrances_087), ROWS(k_fish_087)};
static const WorldMapAreaData k_area_088 = {343, POINTS(k_points_088), SIGNS(k_signs_088), 0, ROWS(k_entrances_088), ROWS(k_fish_088)};
// Area 104 has a single sign and nothing else; the explicit nullptr, 0 fills the pair where the
// points would stand.
static const WorldMapAreaData k_area_104 = {344, nullptr, 0, SIGNS(k_signs_104), 0, NONE, NONE};
static const WorldMapAreaData k_area_115 = {455, POINTS(k_points_115), SIGNS(k_signs_115), 0, ROWS(k_entrances_115), ROWS(k_fish_115)};
static const WorldMapAreaData k_area_121 = {344, POINTS(k_points_121), SIGNS(k_signs_121), 0, NONE, NONE};
static const WorldMapAreaData k_area_151 = {465, POINTS(k_points_151), SIGNS(k_signs_151), 0, ROWS(k_entrances_151), ROWS(k_fish_151)};
static const WorldMapAreaData k_area_152 = {465, POINTS(k_points_152), SIGNS(k_signs_152), 0, ROWS(k_entrances_152), NONE};

// The result points at constants that live for the whole run, so a caller may keep it and must not
// free it. A new area needs its own case here besides its data record, or the lookup yields null.
const WorldMapAreaData* area_world_map_data(uint16_t area) {
    switch (area) {
    case 16: return &k_area_016;
    case 33: return &k_area_033;
    case 45: return &k_area_045;
    case 65: return &k_area_065;
    case 87: return &k_area_087;
    case 88: return &k_area_088;
    case 104: return &k_area_104;
    case 115: return &k_area_115;
    case 121: return &k_area_121;
    case 151: return &k_area_151;
    case 152: return &k_area_152;
    default: return nullptr;
    }
}
