// The date utilities import: parts, starts and ends, increments, spans and comparisons of TDateTime values.
#pragma once

#include "platform/pascalscript/TPSScriptDebugger.h"

namespace Tallowin {

/// Date routines on the day-count TDateTime. The "Between" functions count whole units of the span; increments
/// move on the continuous time scale (so they work the same before 1899-12-30); EncodeDateTime of an invalid
/// date or time raises EConvertError.
class TPSImport_DateUtils : public TPSPlugin
{
public:
    void CompileImport(TPSCompiler &compiler) override;
};

} // namespace Tallowin
