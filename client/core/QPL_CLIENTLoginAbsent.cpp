// Absent until the login operations are built: the session cannot be opened again, so the
// exchange's re-login fails and the first reply stands.
#include "client/core/QPL_CLIENT.h"

int QPL_CLIENT::Login()
{
    return -1;
}
