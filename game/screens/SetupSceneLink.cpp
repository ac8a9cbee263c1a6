// The front-end screens' link to the shared setup scene (empty until the creator fills it).
#include "game/screens/SetupSceneLink.h"

SetupSceneLink& GetSetupSceneLink()
{
    static SetupSceneLink link;
    return link;
}
