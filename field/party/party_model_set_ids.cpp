// The party compositions by model set. The table has a file of its own: the animation layer
// reads it, and a program that links only that layer needs none of the roster with it.
#include "field/party/party_roster.h"

const uint8_t g_party_model_set_ids[PARTY_MODEL_SET_COUNT][3] = {
    {0, 1, 2}, {0, 1, 5}, {0, 1, 6}, {0, 2, 5}, {0, 2, 6}, {0, 3, 4}, {0, 5, 6},
    {2, 4, 7}, {2, 5, 7}, {2, 6, 7}, {2, 7, 8}, {2, 7, 10}, {3, 4, 9}, {4, 5, 7},
    {4, 6, 7}, {4, 7, 8}, {5, 6, 7}, {5, 7, 8}, {6, 7, 8},
};
