// The screens' error boxes, queued with the message box the program links in.
#include "game/screens/ScreenConventions.h"
#include "game/shell/ShellWindowLink.h"

void QueueScreenError(const char* reasonKey, const char* captionKey)
{
    QueueMessageBox(ScreenText("Errors", reasonKey), ScreenText("Errors", captionKey), kMessageBoxOk, 0, 0);
}
