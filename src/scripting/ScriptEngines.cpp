#include "scripting/ScriptEngines.h"

#include "foundation/TallowinAssert.h"
#include "scripting/TLuaScriptEngineExt.h"
#include "scripting/TPasScriptEngineExt.h"

namespace Tallowin {

namespace {

std::vector<std::shared_ptr<IScriptEngine>> &EngineList()
{
    static std::vector<std::shared_ptr<IScriptEngine>> engines;
    return engines;
}

} // namespace

const std::vector<std::shared_ptr<IScriptEngine>> &ScriptEngines()
{
    return EngineList();
}

void RegisterScriptEngine(std::shared_ptr<IScriptEngine> engine)
{
    TALLOWIN_ASSERT(engine, return );
    EngineList().push_back(std::move(engine));
}

void RegisterScriptEngines()
{
    // The language engines register here as they arrive: Lua first, then Pascal Script.
    RegisterScriptEngine(std::make_shared<TLuaScriptEngineExt>());
    RegisterScriptEngine(std::make_shared<TPasScriptEngineExt>());
}

} // namespace Tallowin
