/*
 * Checks that registered engines are kept alive by the registry and listed in the order of
 * registration.
 */
#include "scripting/ScriptEngines.h"

#include "scripting/TTestScriptEngine.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class ScriptEnginesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void KeepsTheEnginesAliveInRegistrationOrder();
};

void ScriptEnginesTest::KeepsTheEnginesAliveInRegistrationOrder()
{
    // Weak pointers do not keep the engines alive, so after the block only the registry's own
    // shares can.
    std::weak_ptr<IScriptEngine> lua;
    std::weak_ptr<IScriptEngine> pascal;
    {
        auto luaEngine = std::make_shared<TTestScriptEngine>(QStringLiteral("Lua"));
        auto pascalEngine = std::make_shared<TTestScriptEngine>(QStringLiteral("Pascal Script"));
        lua = luaEngine;
        pascal = pascalEngine;
        RegisterScriptEngine(luaEngine);
        RegisterScriptEngine(pascalEngine);
        // A null engine is ignored: the list still holds two.
        RegisterScriptEngine(nullptr);
    }
    QVERIFY(!lua.expired());
    QVERIFY(!pascal.expired());
    // The list belongs to the process, so the count holds only while nothing else has registered
    // before.
    QCOMPARE(ScriptEngines().size(), size_t(2));
    QCOMPARE(ScriptEngines().at(0)->GetLanguage(), QStringLiteral("Lua"));
    QCOMPARE(ScriptEngines().at(1)->GetLanguage(), QStringLiteral("Pascal Script"));
    QCOMPARE(ScriptEngines().at(0), lua.lock());
}

QTEST_GUILESS_MAIN(ScriptEnginesTest)
#include "ScriptEnginesTest.moc"
