/* The public header as a C11 program sees it (built with -std=c11 -pedantic -Werror). */
#include "client/api/Norvask.h"

#include <string.h>

int HeaderC11Compiles(void);
int HeaderC11Compiles(void)
{
    _QPL_GameDataExA game;
    _QPL_TitleDataExW title;
    memset(&game, 0, sizeof game);
    memset(&title, 0, sizeof title);
    game.Size = sizeof game;
    title.Size = sizeof title;
    return (int)(game.Size + title.Size);
}
