// The Lua engine: a fresh interpreter for every run, the standard libraries, a hook that stops
// the script soon after Cancel, print and io.write sent to the engine's output event.
#pragma once

#include "scripting/TScriptEngine.h"

#include <QByteArray>

struct lua_State;

namespace Tallowin {

/// Runs Lua scripts (the C++ build of Lua 5.1, so that a Lua error raised inside the system's
/// functions unwinds their frames). Nothing of a run survives into the next: the state lives only
/// inside InternalRun. The registered engine is its descendant TLuaScriptEngineExt; like every
/// engine it lives for the process and runs on the main thread, while Cancel may come from any
/// thread.
class TLuaScriptEngine : public TScriptEngine
{
public:
    /// "Lua".
    QString GetLanguage() const override;
    /// ".lua".
    QString GetDefaultExt() const override;
    /// "Lua Files".
    QString GetFileDescription() const override;
    /// "TSynLuaSyn", the editor's Lua highlighter.
    QString GetHighlighterClass() const override;
    /// "LUA_BMP".
    QString GetImageResourceName() const override;
    /// The line after the first "]:" up to the next ":" (Lua's "[string \"program\"]:12: ..."),
    /// 1 when there is none, it is no number or it is below 1; the column is always 1.
    TScriptTextPosition GetErrorRowCol(const QString &errorMessage) const override;

    /// The value at index as print shows it: "nil", "true"/"false", numbers and strings in Lua's
    /// own string form (numbers as "%.14g"), anything else its type name, ": " and the low 32 bits
    /// of its address as eight upper-case hexadecimal digits. Metamethods are not consulted.
    static QByteArray ValueText(lua_State *L, int index);

protected:
    /// 1. a new state (none: false, no message); 2. the base, table, io, string, math and debug
    /// libraries in this order; 3. the cancellation hook on every call, return and 1000
    /// instructions (SetLuaCancellationHook: until a stop is asked, on the count alone);
    /// 4. RegisterFunctions; 5. the script as the chunk "program" (RunChunk);
    /// 6. the state closed on every way out.
    bool InternalRun(QString &messages) override;
    /// Installs the script-visible functions: print and io.write here.
    virtual void RegisterFunctions(lua_State *L);
    /// Loads text (UTF-8) as the chunk "program" and calls it without arguments or results. On
    /// failure messages is "Stopped." once cancellation was asked, else "Lua error: " and Lua's
    /// message; the error value is popped and the answer is false.
    bool RunChunk(lua_State *L, const QString &text, QString &messages);
};

} // namespace Tallowin
