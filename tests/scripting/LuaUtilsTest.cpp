/*
 * Tests the helpers that connect C++ functions, text, numbers and object addresses with a Lua
 * state. Most checks push or register a C function beneath a guard, run a short chunk in protected
 * mode and compare the error text, where empty means success. The guards turn C++ exceptions into
 * Lua errors and let C++ frames unwind when Lua itself fails. ThrownMessage and FrameUnwound are
 * shared by the test functions, so a test that depends on them sets them before the call. Many
 * tests also compare the stack height, as the helpers must leave the stack balanced.
 */
#include "scripting/LuaUtils.h"

#include "foundation/ECustomException.h"

#include <QTest>

#include <memory>

#include <lua.hpp>

using namespace Tallowin;

namespace {

// Lets unique_ptr close the state on each way out of a test, including the early return of a
// failed QVERIFY or QCOMPARE.
struct TStateCloser
{
    void operator()(lua_State *L) const { lua_close(L); }
};

// A fresh state with the base library, closed with the owner.
std::unique_ptr<lua_State, TStateCloser> NewState()
{
    std::unique_ptr<lua_State, TStateCloser> state(luaL_newstate());
    // The library opener runs through lua_call like any other Lua C function, and its results are
    // dropped, so each test starts with an empty stack. The other standard libraries are not
    // opened; a test that needs a table named io creates it itself.
    lua_pushcfunction(state.get(), luaopen_base);
    lua_pushstring(state.get(), "");
    lua_call(state.get(), 1, 0);
    return state;
}

// What the throwing function raises.
QString ThrownMessage;

// Reads ThrownMessage when it is called, not when it is pushed. It has to run beneath a guard,
// because a C++ exception must not pass through Lua's own C frames.
int ThrowSystemError(lua_State *)
{
    throw ECustomException(ThrownMessage);
}

// Set by the destructor below and never cleared there, so a test resets it to false before the
// call it watches.
bool FrameUnwound = false;

struct TUnwindWitness
{
    ~TUnwindWitness() { FrameUnwound = true; }
};

// Fails inside a Lua call (a missing argument) while a frame of ours with a destructor is live.
int FailInsideLua(lua_State *L)
{
    // Must be alive when the next line fails. If Lua left the function with a plain jump, this
    // destructor would be skipped and FrameUnwound would stay false.
    TUnwindWitness witness;
    luaL_checknumber(L, 1);
    return 0;
}

// The returned 1 tells Lua how many of the pushed values are results. Callers check for 7 to prove
// that this function, and no other, was run.
int ReturnSeven(lua_State *L)
{
    lua_pushnumber(L, 7);
    return 1;
}

// The functions the guard tests wrap, under either guard.
enum class TGuarded { Returns, ThrowsOurs, FailsInLua };

// The function is a template argument because LuaGuardOf needs it at compile time. The general
// guard gets it at run time instead, through the closure's upvalue.
template <TLuaFunction Fn> void PushUnder(lua_State *L, bool compiled)
{
    if (compiled)
        PushGuardedFunction(L, Fn, LuaGuardOf<Fn>);
    else
        PushGuardedFunction(L, Fn);
}

// Turns a value from a test data row into one of the template instances, which cannot be chosen at
// run time in any other way.
void PushGuarded(lua_State *L, TGuarded function, bool compiled)
{
    switch (function) {
    case TGuarded::Returns:
        PushUnder<ReturnSeven>(L, compiled);
        break;
    case TGuarded::ThrowsOurs:
        PushUnder<ThrowSystemError>(L, compiled);
        break;
    case TGuarded::FailsInLua:
        PushUnder<FailInsideLua>(L, compiled);
        break;
    }
}

// Calls the function on top without arguments in protected mode; the error text, or empty.
QByteArray ProtectedCall(lua_State *L)
{
    // No results are requested, so a successful call leaves nothing on the stack. A failed one
    // leaves exactly the error value, which is popped below.
    if (lua_pcall(L, 0, 0, 0) == 0)
        return QByteArray();
    size_t length = 0;
    const char *text = lua_tolstring(L, -1, &length);
    // Copied with its length before the pop: Lua may free the string once it is off the stack, and
    // the length keeps any zero bytes inside it.
    QByteArray message(text, static_cast<qsizetype>(length));
    lua_pop(L, 1);
    return message;
}

// Runs a chunk; the error text, or empty.
QByteArray RunLua(lua_State *L, const char *code)
{
    // A chunk that does not compile is reported like one that fails while running, so a typing
    // error in a test's Lua code shows up in the comparison.
    if (luaL_loadstring(L, code) != 0) {
        QByteArray message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }
    return ProtectedCall(L);
}

/// With the guarded function on top of the stack: replaces its upvalue 1 by the value of the Lua
/// expression upvalue, where "other" names another guarded function's own upvalue (its function's
/// address, a function that raises "the other function ran") and "handle" a light userdata that
/// is no function; stores the function as the global g and runs code.
QByteArray RunWithReplacedUpvalue(lua_State *L, const QByteArray &upvalue, const char *code)
{
    // Set here because "other" raises this text when it is called. A test that set ThrownMessage
    // earlier would lose its value.
    ThrownMessage = QStringLiteral("the other function ran");
    PushGuardedFunction(L, ThrowSystemError);
    lua_setglobal(L, "other");
    // Static, so the address stays valid for as long as the state may hold it.
    static const int someObject = 0;
    lua_pushlightuserdata(L, const_cast<int *>(&someObject));
    lua_setglobal(L, "handle");
    const QByteArray expression = "return " + upvalue;
    if (luaL_loadstring(L, expression.constData()) != 0)
        return "the upvalue does not compile";
    // Leaves the new value on top, directly above the guarded function under test.
    lua_call(L, 0, 1);
    // The global other is the closure itself, but what is wanted is the address inside it. Its
    // upvalue is pushed and the closure beneath it removed, so that again one value lies above the
    // function.
    if (upvalue == "other") {
        lua_getupvalue(L, -1, 1);
        lua_remove(L, -2);
    }
    // Pops the value and stores it in the function below. Null means that the function has no
    // upvalue 1, and the returned text then makes the caller's comparison fail.
    if (lua_setupvalue(L, -2, 1) == nullptr)
        return "no upvalue to replace";
    lua_setglobal(L, "g");
    return RunLua(L, code);
}

} // namespace

// Lets TGuarded be used as a test data column. It stands outside the unnamed namespace because the
// macro specializes a Qt template and has to be used at global scope.
Q_DECLARE_METATYPE(TGuarded)

class LuaUtilsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void TheGuardCutsLongMessagesAtACharacterBoundary_data();
    void TheGuardCutsLongMessagesAtACharacterBoundary();
    void TheGuardWithoutItsUpvalueRaisesALuaError();
    void BothGuardsReturnRaiseAndUnwindAlike_data();
    void BothGuardsReturnRaiseAndUnwindAlike();
    void TheCompiledGuardCallsItsOwnFunctionWhateverItsUpvalue_data();
    void TheCompiledGuardCallsItsOwnFunctionWhateverItsUpvalue();
    void TheGeneralGuardCallsOnlyAGuardedFunctionFromItsUpvalue_data();
    void TheGeneralGuardCallsOnlyAGuardedFunctionFromItsUpvalue();
    void ALuaErrorInsideAGuardedFunctionUnwindsOurFrames();
    void TextKeepsEmbeddedZeroBytesAndUtf8();
    void IntegersOutsideThirtyTwoBitsRaiseARangeError_data();
    void IntegersOutsideThirtyTwoBitsRaiseARangeError();
    void AbsoluteIndexesLeavePseudoIndicesAlone();
    void DottedNamesReplaceValuesThatAreNoTables();
    void AForgottenWrapperIsNotFoundAndTheStackStays();
    void TheWrapperCacheHoldsItsTablesWeakly();
    void ClearingATableRemovesEveryKey();
    void HandlesAreReadBackAsAddresses();
};

void LuaUtilsTest::TheGuardCutsLongMessagesAtACharacterBoundary_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("expectedBytes");
    // The message is cut at 1023 bytes, counted in UTF-8 and not in characters. This one has 24
    // bytes and passes whole.
    QTest::newRow("short") << QStringLiteral("Transaction already open") << 24;
    QTest::newRow("1100 ASCII bytes") << QString(1100, QLatin1Char('a')) << 1023;
    QTest::newRow("exactly the limit") << QString(1023, QLatin1Char('b')) << 1023;
    // 1022 ASCII bytes, then "é" (2 bytes) would end at byte 1024: it goes whole.
    QTest::newRow("two-byte character across the cut")
        << QString(1022, QLatin1Char('c')) + QStringLiteral("\u00e9x") << 1022;
    // 1021 ASCII bytes, then "€" (3 bytes) would end at byte 1024.
    QTest::newRow("three-byte character across the cut")
        << QString(1021, QLatin1Char('d')) + QStringLiteral("\u20ac") << 1021;
    // "€" fills bytes 1021 to 1023 exactly: it stays.
    QTest::newRow("character ending at the limit")
        << QString(1020, QLatin1Char('e')) + QStringLiteral("\u20acz") << 1023;
}

void LuaUtilsTest::TheGuardCutsLongMessagesAtACharacterBoundary()
{
    QFETCH(QString, message);
    QFETCH(int, expectedBytes);
    auto state = NewState();
    ThrownMessage = message;
    PushGuardedFunction(state.get(), ThrowSystemError);
    const QByteArray raised = ProtectedCall(state.get());
    QCOMPARE(raised.size(), expectedBytes);
    // What arrives must be the beginning of the message, with nothing altered or added. A Lua
    // position in front of the text would fail here.
    QVERIFY(message.toUtf8().startsWith(raised));
    // Half a character would decode to the replacement character and encode to different bytes, so
    // the round trip reveals a bad cut.
    QCOMPARE(QString::fromUtf8(raised).toUtf8(), raised); // whole characters only
    QCOMPARE(lua_gettop(state.get()), 0);
}

void LuaUtilsTest::TheGuardWithoutItsUpvalueRaisesALuaError()
{
    auto state = NewState();
    // Pushed by hand with no upvalues, so the guard has no function to call and must raise an
    // error instead of reading an address that is not there.
    lua_pushcclosure(state.get(), LuaGuard, 0);
    QCOMPARE(ProtectedCall(state.get()), QByteArray("guarded Lua callback is missing its upvalue"));
}

void LuaUtilsTest::BothGuardsReturnRaiseAndUnwindAlike_data()
{
    // The guard that reads its function from upvalue 1 and the one compiled for its function.
    QTest::addColumn<bool>("compiled");
    QTest::addColumn<TGuarded>("function");
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QByteArray>("raised"); // the whole error text, or a part of Lua's own error
    QTest::addColumn<bool>("unwinds");
    // The same four cases run under both guards, which must not differ in results, error texts or
    // unwinding.
    for (const bool compiled : {false, true}) {
        const char *guard = compiled ? "LuaGuardOf" : "LuaGuard";
        QTest::addRow("%s: results", guard) << compiled << TGuarded::Returns << QString() << QByteArray() << false;
        QTest::addRow("%s: the system's message", guard)
            << compiled << TGuarded::ThrowsOurs << QStringLiteral("Transaction already open")
            << QByteArray("Transaction already open") << false;
        QTest::addRow("%s: a long message cut", guard)
            << compiled << TGuarded::ThrowsOurs << QString(1100, QLatin1Char('a')) << QByteArray(1023, 'a') << false;
        // Lua takes the name 'g' from the global through which the chunk calls the function, so
        // this text depends on the setglobal in the test.
        QTest::addRow("%s: Lua's own error", guard)
            << compiled << TGuarded::FailsInLua << QString() << QByteArray("bad argument #1 to 'g'") << true;
    }
}

void LuaUtilsTest::BothGuardsReturnRaiseAndUnwindAlike()
{
    QFETCH(bool, compiled);
    QFETCH(TGuarded, function);
    QFETCH(QString, thrown);
    QFETCH(QByteArray, raised);
    QFETCH(bool, unwinds);
    auto state = NewState();
    lua_State *L = state.get();
    ThrownMessage = thrown;
    FrameUnwound = false;
    PushGuarded(L, function, compiled);
    lua_setglobal(L, "g");
    // The chunk raises an error when the result is not 7, which lets one text comparison cover the
    // returned value as well. Level 0 keeps Lua from putting a position in front of the message.
    const QByteArray actual = RunLua(L, "local v = g() if v ~= 7 then error('returned ' .. tostring(v), 0) end");
    // Lua puts the chunk's position in front of its own argument error, so that text is searched
    // for the expected part. Messages raised by our function must match in full.
    if (unwinds)
        QVERIFY2(actual.contains(raised), actual.constData());
    else
        QCOMPARE(actual, raised);
    // True is expected just for the function that fails inside Lua, as it alone has a witness in
    // its frame.
    QCOMPARE(FrameUnwound, unwinds);
    QCOMPARE(lua_gettop(L), 0);
}

void LuaUtilsTest::TheCompiledGuardCallsItsOwnFunctionWhateverItsUpvalue_data()
{
    // What the debug library lets a script put in the closure's upvalue; the general guard would
    // call whatever address it finds there.
    QTest::addColumn<QByteArray>("upvalue");
    QTest::newRow("nil") << QByteArray("nil");
    QTest::newRow("a number") << QByteArray("42");
    QTest::newRow("another guarded function") << QByteArray("other");
    QTest::newRow("a full userdata") << QByteArray("newproxy()");
}

void LuaUtilsTest::TheCompiledGuardCallsItsOwnFunctionWhateverItsUpvalue()
{
    QFETCH(QByteArray, upvalue);
    auto state = NewState();
    // The closure still carries an upvalue, otherwise there would be nothing to replace. The guard
    // must not use it, since its function is fixed at compile time.
    PushGuardedFunction(state.get(), ReturnSeven, LuaGuardOf<ReturnSeven>);
    // In the "other" row the upvalue holds the address of a function that raises an error. Getting
    // 7 and an empty error text shows that it was not followed.
    QCOMPARE(RunWithReplacedUpvalue(state.get(), upvalue, "if g() ~= 7 then error('not seven', 0) end"), QByteArray());
}

void LuaUtilsTest::TheGeneralGuardCallsOnlyAGuardedFunctionFromItsUpvalue_data()
{
    // What the debug library lets a script put in the upvalue of a function such as print: a
    // value that is no guarded function's address raises the guard's error instead of being
    // called.
    QTest::addColumn<QByteArray>("upvalue");
    QTest::addColumn<QByteArray>("raised");
    const QByteArray missing("guarded Lua callback is missing its upvalue");
    QTest::newRow("nil") << QByteArray("nil") << missing;
    QTest::newRow("a number") << QByteArray("42") << missing;
    QTest::newRow("a full userdata") << QByteArray("newproxy()") << missing;
    QTest::newRow("a light userdata that is no function") << QByteArray("handle") << missing;
    // The exception among the rows: this address does belong to a guarded function, so the general
    // guard accepts it and runs that one in place of ReturnSeven.
    QTest::newRow("another guarded function") << QByteArray("other") << QByteArray("the other function ran");
}

void LuaUtilsTest::TheGeneralGuardCallsOnlyAGuardedFunctionFromItsUpvalue()
{
    QFETCH(QByteArray, upvalue);
    QFETCH(QByteArray, raised);
    auto state = NewState();
    PushGuardedFunction(state.get(), ReturnSeven);
    // The chunk ignores the result of g, so a guard that still ran ReturnSeven would give an empty
    // text and fail every row.
    QCOMPARE(RunWithReplacedUpvalue(state.get(), upvalue, "g()"), raised);
}

void LuaUtilsTest::ALuaErrorInsideAGuardedFunctionUnwindsOurFrames()
{
    auto state = NewState();
    RegisterLuaGlobal(state.get(), "fails", FailInsideLua);
    FrameUnwound = false;
    // The script catches the error with pcall and raises its message again.
    const QByteArray raised = RunLua(state.get(), "local ok, e = pcall(fails) error('caught: ' .. e, 0)");
    QVERIFY(FrameUnwound);
    QVERIFY2(raised.startsWith("caught: bad argument #1"), raised.constData());
}

void LuaUtilsTest::TextKeepsEmbeddedZeroBytesAndUtf8()
{
    auto state = NewState();
    lua_State *L = state.get();
    // The explicit length is needed, because a plain C string would end at the zero byte after
    // "a".
    lua_pushlstring(L, "a\0b", 3);
    QCOMPARE(LuaToText(L, -1), QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    QCOMPARE(LuaToText(L, -1).size(), 3);
    LuaPushText(L, QStringLiteral("Gr\u00fc\u00dfe \u20ac"));
    // Counts UTF-8 bytes, not characters: G, r, e and the space take one each, the two German
    // letters two each and the euro sign three, which makes 4 + 4 + 3 = 11.
    QCOMPARE(lua_objlen(L, -1), size_t(11));
    QCOMPARE(LuaToText(L, -1), QStringLiteral("Gr\u00fc\u00dfe \u20ac"));
    lua_pushnumber(L, 2.5);
    QCOMPARE(LuaToText(L, -1), QStringLiteral("2.5"));
    // Nil has no text and must give an empty string instead of an error.
    lua_pushnil(L);
    QCOMPARE(LuaToText(L, -1), QString());
}

void LuaUtilsTest::IntegersOutsideThirtyTwoBitsRaiseARangeError_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("expected");
    QTest::newRow("2^31") << 2147483648.0 << false << 0;
    QTest::newRow("2^31 - 1") << 2147483647.0 << true << 2147483647;
    // Written as a subtraction because the literal 2147483648 does not fit an int, so its negation
    // would not be an int either.
    QTest::newRow("-2^31") << -2147483648.0 << true << int(-2147483647 - 1);
    QTest::newRow("-2^31 - 1") << -2147483649.0 << false << 0;
    QTest::newRow("truncated up") << -1.9 << true << -1;
    QTest::newRow("truncated down") << 1.9 << true << 1;
    // The fraction is cut off towards zero before the range counts: 2147483647.9 becomes
    // 2147483647, which just fits, while 2147483648 does not.
    QTest::newRow("just below 2^31 truncates") << 2147483647.9 << true << 2147483647;
}

void LuaUtilsTest::IntegersOutsideThirtyTwoBitsRaiseARangeError()
{
    QFETCH(double, number);
    QFETCH(bool, fits);
    QFETCH(int, expected);
    auto state = NewState();
    lua_pushnumber(state.get(), number);
    if (fits) {
        QCOMPARE(LuaToInteger(state.get(), -1), expected);
        return;
    }
    try {
        // Called directly from C++ with no guard in between, so the error arrives as the exception
        // itself and not as a Lua error.
        LuaToInteger(state.get(), -1);
        QFAIL("no range error");
    } catch (const ECustomException &error) {
        QCOMPARE(error.Message(), QStringLiteral("Range check error"));
    }
}

void LuaUtilsTest::AbsoluteIndexesLeavePseudoIndicesAlone()
{
    auto state = NewState();
    lua_State *L = state.get();
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnil(L);
    // With three values on the stack, -1 is slot 3 and -3 is slot 1. A positive index is absolute
    // already and comes back unchanged.
    QCOMPARE(LuaAbsIndex(L, -1), 3);
    QCOMPARE(LuaAbsIndex(L, -3), 1);
    QCOMPARE(LuaAbsIndex(L, 2), 2);
    // Pseudo-indices are negative too but do not count from the top. Treating them like -1 would
    // turn them into meaningless slots.
    QCOMPARE(LuaAbsIndex(L, LuaGlobalsIndex), LuaGlobalsIndex);
    QCOMPARE(LuaAbsIndex(L, LuaRegistryIndex), LuaRegistryIndex);
    QCOMPARE(LuaAbsIndex(L, LuaUpvalueIndex(1)), LuaUpvalueIndex(1));
}

void LuaUtilsTest::DottedNamesReplaceValuesThatAreNoTables()
{
    auto state = NewState();
    lua_State *L = state.get();
    // Prepares the two cases: a holds a number that stands in the way of a.b.c, while keep and io
    // are tables whose present fields must survive.
    QCOMPARE(RunLua(L, "a = 5  keep = { x = 1 }  io = { read = 1 }"), QByteArray());
    // The 5 in a is replaced by a new table, and b is created inside it, before c can be set.
    RegisterLuaGlobal(L, "a.b.c", ReturnSeven);
    RegisterLuaGlobal(L, "keep.f", ReturnSeven);
    RegisterLuaGlobal(L, "io.write", ReturnSeven);
    RegisterLuaGlobal(L, "plain", ReturnSeven);
    QCOMPARE(lua_gettop(L), 0);
    QCOMPARE(RunLua(L, "assert(a.b.c() == 7) assert(keep.x == 1 and keep.f() == 7)"
                       "assert(io.read == 1 and io.write() == 7) assert(plain() == 7)"),
             QByteArray());
}

void LuaUtilsTest::AForgottenWrapperIsNotFoundAndTheStackStays()
{
    auto state = NewState();
    lua_State *L = state.get();
    int object = 0;
    int other = 0;
    lua_pushboolean(L, 1); // something below, which must stay
    // A failed lookup must push nothing; the height of 1 below confirms that just the boolean is
    // there.
    QVERIFY(!FindObjectWrapper(L, &object));
    QCOMPARE(lua_gettop(L), 1);
    lua_newtable(L);
    // Storing leaves the table on the stack, so the height stays at 2. A successful lookup then
    // pushes one value more, giving 3.
    StoreObjectWrapper(L, &object);
    QCOMPARE(lua_gettop(L), 2);
    QVERIFY(FindObjectWrapper(L, &object));
    QCOMPARE(lua_gettop(L), 3);
    // Compares identity without metamethods: the lookup must return the stored table itself and
    // not a copy.
    QVERIFY(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
    QVERIFY(!FindObjectWrapper(L, &other));
    QVERIFY(!FindObjectWrapper(L, nullptr));
    // No collection has been asked for, so the entry has to be removed explicitly. Otherwise a
    // later object at the same address could be given the old wrapper.
    ForgetObjectWrapper(L, &object);
    QVERIFY(!FindObjectWrapper(L, &object));
    QCOMPARE(lua_gettop(L), 1);
    QVERIFY(lua_toboolean(L, 1));
}

void LuaUtilsTest::TheWrapperCacheHoldsItsTablesWeakly()
{
    auto state = NewState();
    lua_State *L = state.get();
    int object = 0;
    lua_newtable(L);
    StoreObjectWrapper(L, &object);
    // Drops the last strong reference. The full collection that follows may then free the table,
    // and the cache entry must vanish with it.
    lua_pop(L, 1);
    lua_gc(L, LUA_GCCOLLECT, 0);
    QVERIFY(!FindObjectWrapper(L, &object));
    // The cache is a table in the registry. The mode "v" in its metatable makes its values weak,
    // which is what lets unused wrappers be collected.
    lua_getfield(L, LUA_REGISTRYINDEX, LuaObjectWrappersKey);
    QVERIFY(lua_getmetatable(L, -1));
    lua_getfield(L, -1, "__mode");
    QCOMPARE(QByteArray(lua_tostring(L, -1)), QByteArray("v"));
}

void LuaUtilsTest::ClearingATableRemovesEveryKey()
{
    auto state = NewState();
    lua_State *L = state.get();
    // Mixes array items with string and boolean keys, so clearing the numbered part alone would
    // not be enough.
    QCOMPARE(RunLua(L, "t = { 1, 2, 3, a = 1, b = {}, [true] = 'x' }"), QByteArray());
    lua_getglobal(L, "t");
    ClearLuaTable(L, -1);
    QCOMPARE(lua_gettop(L), 1);
    // A nil key starts the iteration. For an empty table lua_next returns 0 at once, so a single
    // call proves that no key is left.
    lua_pushnil(L);
    QCOMPARE(lua_next(L, 1), 0);
}

void LuaUtilsTest::HandlesAreReadBackAsAddresses()
{
    auto state = NewState();
    lua_State *L = state.get();
    int object = 0;
    lua_newtable(L);
    // The helpers receive -1 while the table is on top. That index would mean another value as
    // soon as something is pushed, so they have to allow for their own pushes.
    SetHandleField(L, -1, "Handle", &object);
    lua_pushnumber(L, 3);
    lua_setfield(L, -2, "Number");
    QCOMPARE(LuaGetHandle(L, -1, "Handle"), static_cast<void *>(&object));
    // A number is not an address: a field of the wrong type reads as null, just like a missing
    // one, and raises no error.
    QCOMPARE(LuaGetHandle(L, -1, "Number"), nullptr);
    QCOMPARE(LuaGetHandle(L, -1, "Missing"), nullptr);
    QCOMPARE(lua_gettop(L), 1);
    // Done after the height check and before the table becomes a global, as setglobal takes it off
    // the stack.
    SetGuardedField(L, -1, "seven", ReturnSeven);
    lua_setglobal(L, "t");
    QCOMPARE(RunLua(L, "assert(t.seven() == 7)"), QByteArray());
}

QTEST_GUILESS_MAIN(LuaUtilsTest)
#include "LuaUtilsTest.moc"
