// Helpers of the design view-model tests: a schema model over a file database, the stored text of
// its objects, and the wait for an editor's deferred script.
#pragma once

#include "schema/TableEditorTestSupport.h"
#include "sqlite/ESQLiteException.h"

#include <QTest>

#include <functional>
#include <memory>

namespace Tallowin::Test {

/// A schema model over a file database built from setup.
struct TModelFixture
{
    TModelFixture(const QString &fileName, const QString &setup) : Database(OpenFileDatabase(fileName, setup))
    {
        Model.SetDatabase(Database.get());
        Model.DatabaseAfterConnect(Database.get());
        // The last-script store lives for the process, and every test's database has the same alias.
        for (const char *name : {"t", "u", "c", "v", "v2", "w", "f", "g"})
            StoreLastScript(Model.AliasName(), QString::fromLatin1(name), QString());
    }

    /// The stored CREATE text of an object of main (empty when there is none).
    QString StoredSQL(const QString &name) const
    {
        return Database->GetStringValue(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE name = %1").arg(SQLStringLiteral(name)));
    }

    QString Value(const QString &sql) const { return Database->GetStringValue(sql); }

    std::unique_ptr<TDLSQLiteDatabase> Database;
    TDLSQLiteMetadata Model;
};

/// Waits for the deferred regeneration to fill the target's ChangeScript.
template <class T> bool WaitForScript(const T &target)
{
    return QTest::qWaitFor([&target] { return !target.ChangeScript().isEmpty(); });
}

/// The message of the ESQLiteException the call raised; empty when it raised none (other
/// exceptions, those of the system's family included, pass through).
inline QString RaisedEngineError(const std::function<void()> &call)
{
    try {
        call();
    } catch (const ESQLiteException &error) {
        return error.Message();
    }
    return QString();
}

/// A designer page of class TPage over a model, visible and showing the object named, with a
/// clone of it (of class TInfo) as the copy the designer edits.
template <class TPage, class TInfo> struct TPageFixture : TModelFixture
{
    TPageFixture(const QString &fileName, const QString &setup, const QString &objectName)
        : TModelFixture(fileName, setup)
    {
        Page.SetVisible(true);
        Page.SetCurrentObject(Model.FindObject(objectName));
        if (Page.Source())
            Target = CloneObject(*Page.Source());
    }

    /// Gives the page the copy, edits it and waits for the script. The designer edits the copy it
    /// was given, so the editor follows every change (a table's column mapping included).
    bool Edit(const std::function<void(TInfo &)> &change)
    {
        Page.SetTarget(Target.get());
        change(*Target);
        return WaitForScript(*Target);
    }

    void Apply() { Page.EditorApply(nullptr, Page.Source(), Target.get()); }

    TPage Page;
    std::unique_ptr<TInfo> Target;
};

} // namespace Tallowin::Test
