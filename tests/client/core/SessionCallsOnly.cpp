// The session fixture's call counters for programs that link the real match-queue operations.
#include "SessionStandIns.h"

namespace clienttest {

SessionOperations& SessionCalls()
{
    static SessionOperations operations;
    return operations;
}

} // namespace clienttest
