#include "scripting/LuaUtils.h"

#include "foundation/ECustomException.h"
#include "scripting/TScriptEngine.h"

#include <QByteArray>
#include <QList>

#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <unordered_set>

#include <lua.hpp>

namespace Tallowin {

static_assert(LuaRegistryIndex == LUA_REGISTRYINDEX);
static_assert(LuaGlobalsIndex == LUA_GLOBALSINDEX);
static_assert(LuaUpvalueIndex(1) == lua_upvalueindex(1) && LuaUpvalueIndex(3) == lua_upvalueindex(3));

namespace {

// Copies text into buffer, cut to at most LuaGuardMessageLimit bytes without splitting a UTF-8
// sequence, with a terminating zero. Allocates nothing.
void CopyGuardMessage(const char *text, char (&buffer)[LuaGuardMessageLimit + 1])
{
    size_t length = text ? std::strlen(text) : 0;
    if (length > LuaGuardMessageLimit) {
        length = LuaGuardMessageLimit;
        // The byte after the cut continues a character: the cut goes before that character.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    if (length > 0)
        std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// Pushes the wrapper cache, creating it on first use.
void PushWrapperCache(lua_State *L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, LuaObjectWrappersKey);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, LuaObjectWrappersKey);
}

constexpr int CancellationCount = 1000;
constexpr int EveryEventMask = LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT;

bool RunningEngineCancelled()
{
    const TScriptEngine *engine = TScriptEngine::GetRunningInstance();
    return engine && engine->CancelRequested();
}

void CancellationHook(lua_State *L, lua_Debug *);

void WidenHookOf(lua_State *L)
{
    if (L && lua_gethook(L) == CancellationHook && lua_gethookmask(L) != EveryEventMask)
        lua_sethook(L, CancellationHook, EveryEventMask, CancellationCount);
}

// Once a stop is asked, every call and return meets the hook: in the running thread, beginning
// with the return from the running function, and in the main thread, which a coroutine that
// stops returns to (a coroutine inherits its hook when it is created). A hook of the script's
// own stays as it is.
void WidenCancellationHook(lua_State *L)
{
    WidenHookOf(L);
    // Held as the thread itself, so whatever a script puts in its place is never taken for one.
    lua_getfield(L, LUA_REGISTRYINDEX, LuaMainThreadKey);
    lua_State *main = lua_tothread(L, -1);
    lua_pop(L, 1);
    if (main != L)
        WidenHookOf(main);
}

void CancellationHook(lua_State *L, lua_Debug *)
{
    if (!RunningEngineCancelled())
        return;
    WidenCancellationHook(L);
    luaL_error(L, "Stopped.");
}

} // namespace

void SetLuaCancellationHook(lua_State *L)
{
    lua_pushthread(L);
    lua_setfield(L, LUA_REGISTRYINDEX, LuaMainThreadKey);
    lua_sethook(L, CancellationHook, RunningEngineCancelled() ? EveryEventMask : LUA_MASKCOUNT, CancellationCount);
}

void LuaPop(lua_State *L, int n)
{
    lua_pop(L, n);
}

bool LuaIsTable(lua_State *L, int index)
{
    return lua_istable(L, index);
}

bool LuaIsNil(lua_State *L, int index)
{
    return lua_isnil(L, index);
}

bool LuaToBoolean(lua_State *L, int index)
{
    return lua_toboolean(L, index) != 0;
}

void LuaPushBoolean(lua_State *L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
}

void LuaPushInteger(lua_State *L, qint64 value)
{
    lua_pushnumber(L, static_cast<lua_Number>(value));
}

int LuaToInteger(lua_State *L, int index)
{
    const double value = std::trunc(static_cast<double>(lua_tonumber(L, index)));
    // Written so that NaN fails as well.
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
        throw ECustomException(QStringLiteral("Range check error"));
    return static_cast<int>(value);
}

QString LuaToText(lua_State *L, int index)
{
    size_t length = 0;
    const char *text = lua_tolstring(L, index, &length);
    return text ? QString::fromUtf8(text, static_cast<qsizetype>(length)) : QString();
}

void LuaPushText(lua_State *L, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    lua_pushlstring(L, utf8.constData(), static_cast<size_t>(utf8.size()));
}

int LuaAbsIndex(lua_State *L, int index)
{
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

void LuaGetField(lua_State *L, int table, const char *name)
{
    lua_getfield(L, table, name);
}

void *LuaGetHandle(lua_State *L, int table, const char *name)
{
    lua_getfield(L, table, name);
    void *handle = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    return handle;
}

namespace {

// Every function pushed with the general guard. The debug library lets a script put any value
// into a closure's upvalue, so the guard calls only an address that one of these pushes stored.
std::mutex GuardedFunctionsLock;
std::unordered_set<TLuaFunction> GuardedFunctions;

void RememberGuardedFunction(TLuaFunction fn)
{
    const std::lock_guard<std::mutex> lock(GuardedFunctionsLock);
    GuardedFunctions.insert(fn);
}

bool IsGuardedFunction(TLuaFunction fn)
{
    const std::lock_guard<std::mutex> lock(GuardedFunctionsLock);
    return GuardedFunctions.count(fn) != 0;
}

} // namespace

int LuaGuard(lua_State *L)
{
    const int upvalue = lua_upvalueindex(1);
    const auto fn =
        lua_islightuserdata(L, upvalue) ? reinterpret_cast<TLuaFunction>(lua_touserdata(L, upvalue)) : nullptr;
    if (!fn || !IsGuardedFunction(fn)) {
        lua_pushliteral(L, "guarded Lua callback is missing its upvalue");
        return lua_error(L);
    }
    return LuaGuardCall(L, fn);
}

int LuaGuardCall(lua_State *L, TLuaFunction fn)
{
    // The Lua error leaves this function by a throw of the C++ build of Lua. Raised inside the
    // handler, it would unwind while the system's exception is still being handled, so the
    // message first moves to storage that needs no clean-up.
    char message[LuaGuardMessageLimit + 1];
    int results = 0;
    bool failed = false;
    try {
        results = fn(L);
    } catch (const std::exception &error) {
        CopyGuardMessage(error.what(), message);
        failed = true;
    }
    if (RunningEngineCancelled())
        WidenCancellationHook(L);
    if (failed) {
        lua_pushstring(L, message);
        return lua_error(L);
    }
    return results;
}

void PushGuardedFunction(lua_State *L, TLuaFunction fn, TLuaFunction guard)
{
    if (guard == LuaGuard)
        RememberGuardedFunction(fn);
    lua_pushlightuserdata(L, reinterpret_cast<void *>(fn));
    lua_pushcclosure(L, guard, 1);
}

void SetGuardedField(lua_State *L, int table, const char *name, TLuaFunction fn, TLuaFunction guard)
{
    const int at = LuaAbsIndex(L, table);
    PushGuardedFunction(L, fn, guard);
    lua_setfield(L, at, name);
}

void RawSetGuardedField(lua_State *L, int table, const char *name, TLuaFunction fn)
{
    const int at = LuaAbsIndex(L, table);
    lua_pushstring(L, name);
    PushGuardedFunction(L, fn);
    lua_rawset(L, at);
}

void SetHandleField(lua_State *L, int table, const char *name, const void *object)
{
    const int at = LuaAbsIndex(L, table);
    lua_pushlightuserdata(L, const_cast<void *>(object));
    lua_setfield(L, at, name);
}

bool FindObjectWrapper(lua_State *L, const void *object)
{
    if (!object)
        return false;
    PushWrapperCache(L);
    lua_pushlightuserdata(L, const_cast<void *>(object));
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 2);
    return false;
}

void StoreObjectWrapper(lua_State *L, const void *object)
{
    if (!object)
        return;
    PushWrapperCache(L);
    lua_pushlightuserdata(L, const_cast<void *>(object));
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void ForgetObjectWrapper(lua_State *L, const void *object)
{
    if (!object)
        return;
    PushWrapperCache(L);
    lua_pushlightuserdata(L, const_cast<void *>(object));
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void ClearLuaTable(lua_State *L, int table)
{
    const int at = LuaAbsIndex(L, table);
    // Each round starts again from nil: a traversal must not go on after its table changed.
    for (;;) {
        lua_pushnil(L);
        if (lua_next(L, at) == 0)
            break;
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_rawset(L, at);
    }
}

void RegisterLuaFunction(lua_State *L, int root, const char *dottedName, TLuaFunction fn)
{
    const QList<QByteArray> parts = QByteArray(dottedName).split('.');
    int current = LuaAbsIndex(L, root);
    int pushed = 0;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const char *part = parts.at(i).constData();
        lua_getfield(L, current, part);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushstring(L, part);
            lua_newtable(L);
            lua_rawset(L, current);
            lua_getfield(L, current, part);
        }
        ++pushed;
        current = lua_gettop(L);
    }
    RawSetGuardedField(L, current, parts.constLast().constData(), fn);
    lua_pop(L, pushed);
}

void RegisterLuaGlobal(lua_State *L, const char *dottedName, TLuaFunction fn)
{
    RegisterLuaFunction(L, LUA_GLOBALSINDEX, dottedName, fn);
}

} // namespace Tallowin
