#include "scripting/TLuaScriptEngine.h"

#include "foundation/ECustomException.h"
#include "scripting/LuaUtils.h"

#include <memory>

#include <lua.hpp>

namespace Tallowin {

namespace {

struct TLuaStateCloser
{
    void operator()(lua_State *L) const { lua_close(L); }
};
using TLuaStatePtr = std::unique_ptr<lua_State, TLuaStateCloser>;

// A Lua error outside every protected call (opening the libraries, registering the functions:
// only when memory runs out) would end the process; it becomes an exception of the system's
// family instead, which the C++ build of Lua lets unwind, and the run ends with its message.
int ThrowOnPanic(lua_State *L)
{
    throw ECustomException(QStringLiteral("Lua error: ") + LuaToText(L, -1));
}

void OpenLibraries(lua_State *L)
{
    // Each library is opened by calling its opener with its name (the io library sets its
    // environment up in that call).
    static constexpr struct
    {
        lua_CFunction Open;
        const char *Name;
    } Libraries[] = {{luaopen_base, ""},
                     {luaopen_table, LUA_TABLIBNAME},
                     {luaopen_io, LUA_IOLIBNAME},
                     {luaopen_string, LUA_STRLIBNAME},
                     {luaopen_math, LUA_MATHLIBNAME},
                     {luaopen_debug, LUA_DBLIBNAME}};
    for (const auto &library : Libraries) {
        lua_pushcfunction(L, library.Open);
        lua_pushstring(L, library.Name);
        lua_call(L, 1, 0);
    }
}

// The arguments as print shows them, with separator between them.
QByteArray JoinedArguments(lua_State *L, char separator)
{
    const int count = lua_gettop(L);
    QByteArray text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1 && separator)
            text += separator;
        text += TLuaScriptEngine::ValueText(L, i);
    }
    return text;
}

int LuaPrint(lua_State *L)
{
    if (TScriptEngine *engine = TScriptEngine::GetRunningInstance())
        engine->Print(JoinedArguments(L, '\t') + "\r\n");
    return 0;
}

int LuaWrite(lua_State *L)
{
    TScriptEngine *engine = TScriptEngine::GetRunningInstance();
    if (!engine)
        return 0;
    const QByteArray text = JoinedArguments(L, 0);
    if (!text.isEmpty())
        engine->Print(text);
    return 0;
}

} // namespace

QString TLuaScriptEngine::GetLanguage() const
{
    return QStringLiteral("Lua");
}

QString TLuaScriptEngine::GetDefaultExt() const
{
    return QStringLiteral(".lua");
}

QString TLuaScriptEngine::GetFileDescription() const
{
    return QStringLiteral("Lua Files");
}

QString TLuaScriptEngine::GetHighlighterClass() const
{
    return QStringLiteral("TSynLuaSyn");
}

QString TLuaScriptEngine::GetImageResourceName() const
{
    return QStringLiteral("LUA_BMP");
}

TScriptTextPosition TLuaScriptEngine::GetErrorRowCol(const QString &errorMessage) const
{
    TScriptTextPosition position;
    const qsizetype bracket = errorMessage.indexOf(QStringLiteral("]:"));
    if (bracket < 0)
        return position;
    const QString rest = errorMessage.mid(bracket + 2);
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return position;
    bool ok = false;
    const int line = rest.left(colon).trimmed().toInt(&ok);
    position.Line = ok && line > 0 ? line : 1;
    return position;
}

QByteArray TLuaScriptEngine::ValueText(lua_State *L, int index)
{
    const int type = lua_type(L, index);
    switch (type) {
    case LUA_TNIL:
        return QByteArrayLiteral("nil");
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case LUA_TNUMBER:
    case LUA_TSTRING: {
        size_t length = 0;
        const char *text = lua_tolstring(L, index, &length);
        return QByteArray(text, static_cast<qsizetype>(length));
    }
    default: {
        // Eight digits as on the 32-bit system the form comes from: the low half of the address
        // (two live values may therefore show the same digits, rarely).
        const auto low = static_cast<quint32>(reinterpret_cast<quintptr>(lua_topointer(L, index)));
        return QByteArray(lua_typename(L, type)) + ": " + QByteArray::number(low, 16).toUpper().rightJustified(8, '0');
    }
    }
}

bool TLuaScriptEngine::InternalRun(QString &messages)
{
    messages.clear();
    const TLuaStatePtr state(luaL_newstate());
    if (!state)
        return false;
    lua_State *L = state.get();
    lua_atpanic(L, ThrowOnPanic);
    OpenLibraries(L);
    SetLuaCancellationHook(L);
    RegisterFunctions(L);
    return RunChunk(L, GetScript(), messages);
}

void TLuaScriptEngine::RegisterFunctions(lua_State *L)
{
    RegisterLuaGlobal(L, "print", LuaPrint);
    RegisterLuaGlobal(L, "io.write", LuaWrite);
}

bool TLuaScriptEngine::RunChunk(lua_State *L, const QString &text, QString &messages)
{
    messages.clear();
    const QByteArray code = text.toUtf8();
    int result = luaL_loadbuffer(L, code.constData(), static_cast<size_t>(code.size()), "program");
    if (result == 0)
        result = lua_pcall(L, 0, 0, 0);
    if (result == 0)
        return true;
    messages = CancelRequested() ? QStringLiteral("Stopped.") : QStringLiteral("Lua error: ") + LuaToText(L, -1);
    lua_pop(L, 1);
    return false;
}

} // namespace Tallowin
