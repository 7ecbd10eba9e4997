#include "CrashGuard.h"

namespace Tallowin {

void GuardThreadStack() {}

} // namespace Tallowin
