// Exports of the shared conventions that belong to no family.
#include "client/api/Norvask.h"

QPL_API uint32_t QPLGetMaxCharactersPerAccount(void) { return 1; }
