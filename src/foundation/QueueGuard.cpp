#include "QueueGuard.h"

namespace Tallowin {

TThreadProcedure GuardQueuedProc(TThreadProcedure inner)
{
    return inner;
}

} // namespace Tallowin
