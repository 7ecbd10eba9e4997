// Helpers of the schema tree tests: a real open-database list over database files built from
// inline SQL in a temporary folder, and the names a tree node's children show.
#pragma once

#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/TTestDatabase.h"
#include "ui/ITreeViewAdapter.h"
#include "ui/TEventSourceInfos.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace Tallowin::Test {

/// The list of open databases of one test, with its files in a temporary folder.
class TOpenDatabases
{
public:
    explicit TOpenDatabases(TSQLite3Driver &driver = Driver()) : List(&driver) { RegisterWindowEventHandlers(); }

    /// A file of the folder built from setupSQL by a plain SQLite connection (not ours).
    QString MakeFile(const QString &name, const QString &setupSQL)
    {
        const QString path = Folder.filePath(name);
        QFile::remove(path);
        TTestSQLiteConnection setup(path);
        const QString error = setup.Exec(setupSQL);
        if (!error.isEmpty())
            qFatal("setup failed: %s", qPrintable(error));
        return path;
    }

    /// Opens a file of the folder built from setupSQL under the alias.
    TDLSQLiteMetadata *Open(const QString &alias, const QString &setupSQL)
    {
        return OpenFile(MakeFile(alias + QStringLiteral(".db"), setupSQL), alias);
    }

    TDLSQLiteMetadata *OpenFile(const QString &fileName, const QString &alias, const QByteArray &key = {})
    {
        QStringList failures;
        return List.OpenDatabase(fileName, alias, false, key, failures);
    }

    /// Runs sql on the database's connection and reloads its schema model.
    static void Execute(TDLSQLiteMetadata &metadata, const QString &sql)
    {
        metadata.Database()->Execute(sql);
        metadata.Refresh();
    }

    QTemporaryDir Folder;
    TMetadataList List;
};

/// What the adapter shows for every child of parent, in order: their names, or their texts.
inline QStringList ChildNames(const ITreeViewAdapter &adapter, QObject *parent, bool texts = false)
{
    QStringList values;
    const int count = adapter.GetItemCount(parent);
    for (int i = 0; i < count; ++i) {
        QObject *child = adapter.GetItem(parent, i);
        values.append(texts ? adapter.GetText(child) : adapter.GetName(child));
    }
    return values;
}

inline QStringList ChildTexts(const ITreeViewAdapter &adapter, QObject *parent)
{
    return ChildNames(adapter, parent, true);
}

/// The child of parent whose name is name; null when none.
inline QObject *ChildNamed(const ITreeViewAdapter &adapter, QObject *parent, const QString &name)
{
    const int count = adapter.GetItemCount(parent);
    for (int i = 0; i < count; ++i) {
        QObject *child = adapter.GetItem(parent, i);
        if (adapter.GetName(child) == name)
            return child;
    }
    return nullptr;
}

} // namespace Tallowin::Test
