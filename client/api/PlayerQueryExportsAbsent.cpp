// Absent until the player and connection exports are built: no player can be listed or fetched,
// so the overlay's connection list stays as it is.
#include "client/api/Norvask.h"

QPL_API int32_t QPLGetPlayerDataListW(_QPL_PlayerDataW** list, uint32_t* count)
{
    if (list)
        *list = nullptr;
    if (count)
        *count = 0;
    return 0;
}

QPL_API int32_t QPLGetPlayerDataW(uint32_t, _QPL_PlayerDataW** data)
{
    if (data)
        *data = nullptr;
    return 0;
}

QPL_API int32_t QPLGetConnectionDataW(uint32_t, _QPL_PlayerConnectionDataW** list, uint32_t* count)
{
    if (list)
        *list = nullptr;
    if (count)
        *count = 0;
    return 0;
}
