// The interview window's notices.
#include "game/shell/InterviewNotices.h"

InterviewNotices& GetInterviewNotices()
{
    static InterviewNotices notices;
    return notices;
}
