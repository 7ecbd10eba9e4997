// The process-wide list of script engines, one per language, in registration order.
#pragma once

#include "scripting/IScriptEngine.h"

#include <memory>
#include <vector>

namespace Tallowin {

/// The registered engines in registration order; the list keeps them alive for the whole
/// process. Filled at start-up on the main thread before any window exists, read afterwards.
const std::vector<std::shared_ptr<IScriptEngine>> &ScriptEngines();

/// Appends engine (one engine object per language; a null engine is ignored).
void RegisterScriptEngine(std::shared_ptr<IScriptEngine> engine);

/// The start-up registration: the Lua engine, then the Pascal Script engine, in this order,
/// which is the order of the Scripting tab's language box. Called once by main.
void RegisterScriptEngines();

} // namespace Tallowin
