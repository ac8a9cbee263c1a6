/* A small program built against the installed Norvask package. */
#include <Norvask.h>

#include <stdio.h>

int main(void)
{
    _QPL_TournamentDataA tournament = {0};
    if (QPLGetMaxCharactersPerAccount() != 1 || QPLFreeTournamentDataA(&tournament) != 1
        || QPLFreeStringA(NULL) != 0)
        return 1;
    puts("norvask consumer ok");
    return 0;
}
