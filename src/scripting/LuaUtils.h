// The small layer the Lua engine and its database objects are written in: stack helpers, text
// between QString and Lua's byte strings, functions registered under dotted names, the guard that
// turns the system's exceptions into Lua errors, and the cache of the one table per object.
#pragma once

#include <QString>

struct lua_State;

namespace Tallowin {

/// A function given to Lua: it reads its arguments from the stack of L and returns the number of
/// values it pushed. It may throw any exception of the system's family (std::exception); the
/// guard turns it into a Lua error. It is always called through the guard.
using TLuaFunction = int (*)(lua_State *L);

/// The pseudo-indices of the Lua library in use (checked against its header where it is included).
inline constexpr int LuaRegistryIndex = -10000;
inline constexpr int LuaGlobalsIndex = -10002;
/// The pseudo-index of upvalue i (from 1) of the running C function.
constexpr int LuaUpvalueIndex(int i)
{
    return LuaGlobalsIndex - i;
}

/// The registry key of the wrapper cache (a table with weak values, keyed by object addresses).
inline constexpr char LuaObjectWrappersKey[] = "qelt.object.wrappers";
/// The registry key of the script's main thread, which the cancellation hook widens too.
inline constexpr char LuaMainThreadKey[] = "qelt.cancellation.main";
/// The longest error message the guard hands to Lua, in bytes (its buffer holds one more for the
/// terminating zero).
inline constexpr int LuaGuardMessageLimit = 1023;

// Stack helpers. index is a stack index, negative from the top, or a pseudo-index.

void LuaPop(lua_State *L, int n);
bool LuaIsTable(lua_State *L, int index);
bool LuaIsNil(lua_State *L, int index);
bool LuaToBoolean(lua_State *L, int index);
void LuaPushBoolean(lua_State *L, bool value);
/// Pushes value as a Lua number.
void LuaPushInteger(lua_State *L, qint64 value);
/// The slot's number truncated toward zero; "Range check error" (ECustomException) outside the
/// 32-bit signed range (also for a value that is not a number: NaN).
int LuaToInteger(lua_State *L, int index);
/// The slot's string (a number is converted) as text: exactly its byte length read as UTF-8, so
/// embedded zero bytes survive. Empty for other values.
QString LuaToText(lua_State *L, int index);
/// Pushes value as a UTF-8 string.
void LuaPushText(lua_State *L, const QString &value);
/// A negative stack index as an absolute one; pseudo-indices and non-negative indices unchanged.
int LuaAbsIndex(lua_State *L, int index);
/// Pushes the field name of the table at index (a lookup that honours metatables).
void LuaGetField(lua_State *L, int table, const char *name);
/// The light userdata in the field name of the table at index, or null when the field holds
/// none. Leaves the stack as it was.
void *LuaGetHandle(lua_State *L, int table, const char *name);

// Guarded functions.

/// The C function behind every guarded function. Its upvalue 1 is the TLuaFunction to call:
///  1. without it, the Lua error "guarded Lua callback is missing its upvalue"; the same for any
///     value there that PushGuardedFunction did not store (a script may replace the upvalue
///     through the debug library), so only functions pushed with this guard are ever called;
///  2. the function is called and its result returned;
///  3. an exception of the system's family has its message (UTF-8, what()) copied into a buffer
///     on this function's stack, cut to at most LuaGuardMessageLimit bytes at a character
///     boundary, with a terminating zero, and the handler is left;
///  4. only then, outside every handler, the buffer is pushed and raised as a Lua error.
/// Nothing else is caught: Lua's own errors (exceptions of the C++ build of Lua) pass through.
/// After a function that returns, a stop asked of the running engine meanwhile widens the
/// cancellation hook (SetLuaCancellationHook) to every call and return, so the return from
/// this very function raises "Stopped.".
int LuaGuard(lua_State *L);
/// Steps 2 to 4 of LuaGuard for fn: what every guard does once it has its function.
int LuaGuardCall(lua_State *L, TLuaFunction fn);
/// The guard of a function known when compiling: LuaGuard without the look-up of upvalue 1, which
/// costs a call into Lua on every call. Pushed by PushGuardedFunction (L, Fn, LuaGuardOf<Fn>), its
/// closure still holds Fn as upvalue 1, so that it looks like every other guarded function.
template <TLuaFunction Fn> int LuaGuardOf(lua_State *L)
{
    return LuaGuardCall(L, Fn);
}
/// Pushes a closure of the guard with fn as its single upvalue; guard is LuaGuard or LuaGuardOf<fn>.
void PushGuardedFunction(lua_State *L, TLuaFunction fn, TLuaFunction guard = LuaGuard);
/// Sets the field name of the table at index to the guarded fn (honouring metatables); guard as
/// for PushGuardedFunction.
void SetGuardedField(lua_State *L, int table, const char *name, TLuaFunction fn, TLuaFunction guard = LuaGuard);
/// The same with a raw set.
void RawSetGuardedField(lua_State *L, int table, const char *name, TLuaFunction fn);
/// Sets the field name of the table at index to object's address as a light userdata.
void SetHandleField(lua_State *L, int table, const char *name, const void *object);

// Cancellation.

/// Installs the hook that raises the Lua error "Stopped." while the running script engine
/// (TScriptEngine::GetRunningInstance) is asked to stop: at every call, every return and every
/// 1000 instructions. Until a stop is asked only the instruction count runs it, since a hook on
/// every call and return costs more than many a call itself; the first event that sees the stop
/// (the count, or the return from a guarded function, whichever comes first) widens the hook to
/// every event, so a pcall that catches "Stopped." meets it again at its next call or return.
/// L is the script's main thread; coroutines inherit the hook, and a stop met in one widens the
/// main thread's hook as well.
void SetLuaCancellationHook(lua_State *L);

// The wrapper cache: the one table that stands for an object while Lua keeps it.

/// For a non-null object with a cached table: pushes that table and answers true. Otherwise the
/// stack stays as it was and the answer is false.
bool FindObjectWrapper(lua_State *L, const void *object);
/// Caches the table on top of the stack as object's (it stays on top); nothing for null.
void StoreObjectWrapper(lua_State *L, const void *object);
/// Drops object's cache entry; nothing for null.
void ForgetObjectWrapper(lua_State *L, const void *object);

/// Removes every key of the table at index.
void ClearLuaTable(lua_State *L, int table);
/// Installs the guarded fn under a dotted name below the table at root: every part but the last
/// names a table, replaced by a new empty one (raw set) where it is not a table; the last part is
/// raw-set. The stack is left as it was. "io.write" replaces io's write; "name" sets root.name.
void RegisterLuaFunction(lua_State *L, int root, const char *dottedName, TLuaFunction fn);
/// RegisterLuaFunction below the globals table.
void RegisterLuaGlobal(lua_State *L, const char *dottedName, TLuaFunction fn);

} // namespace Tallowin
