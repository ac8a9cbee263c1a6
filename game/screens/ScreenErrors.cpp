// The screens' error boxes (apart, so that a program without the message box links the rest).
#include "game/screens/CMessageBox.h"
#include "game/screens/ScreenConventions.h"

void QueueScreenError(const char* reasonKey, const char* captionKey)
{
    CMessageBox::QueueMessage(nullptr, ScreenText("Errors", reasonKey), ScreenText("Errors", captionKey),
                              CMessageBox::kOk, 0, 0, 0);
}
