// The Pascal Script engine the system registers: the engine with the four functions through which a
// script reaches the user's open databases and the selected object's data.
#pragma once

#include "scripting/TPasScriptEngine.h"

namespace Tallowin {

/// TPasScriptEngine plus GetCurrentDatabase, GetCurrentDataSet, GetDatabase and DisplayData, which
/// ask the host through OnCallback. A script gets connections of its own to the user's files: new
/// databases among the engine's created objects, freed when the run ends (or once, when the script
/// frees them first). Main thread.
class TPasScriptEngineExt : public TPasScriptEngine
{
public:
    TPasScriptEngineExt();

protected:
    void RegisterFunctions(TPSScriptDebugger &sender, TPSCompiler &compiler) override;
};

} // namespace Tallowin
