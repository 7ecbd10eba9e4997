/*
 * Builds a database file in a temporary folder, damages it if asked and hands back an open
 * connection that keeps the folder alive. The damage helpers return an error text, empty on
 * success, so they can serve as the damage step.
 */
#include "RebuildWindowTestSupport.h"

#include "support/DamagedDatabases.h"
#include "support/TTestDatabase.h"
#include "support/TTestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

namespace Tallowin::Test {

namespace {

// Members are destroyed in reverse order, so the connection closes before the folder is deleted.
// Keep Database last.
struct TRebuildFolder
{
    QTemporaryDir Folder;
    std::unique_ptr<TDLSQLiteDatabase> Database;
};

} // namespace

TRebuildTestFile MakeRebuildTestFile(const QString &setupSQL, const QString &library, const TDamage &damage)
{
    auto folder = std::make_shared<TRebuildFolder>();
    TRebuildTestFile result;
    result.Folder = folder->Folder.path();
    result.FileName = folder->Folder.filePath(QStringLiteral("x.db"));
    {
        // The block closes this connection before the file is damaged or opened again.
        TTestSQLiteConnection setup(result.FileName);
        const QString error = setup.Exec(setupSQL);
        if (!error.isEmpty())
            qFatal("setup failed: %s", qPrintable(error));
    }
    if (damage) {
        const QString error = damage(result.FileName);
        if (!error.isEmpty())
            qFatal("damage failed: %s", qPrintable(error));
    }
    folder->Database = OpenDatabase(result.FileName, QString(), library.isEmpty() ? Driver() : Driver(library));
    // The connection shares the folder's life, so the folder goes after it.
    result.Database = std::shared_ptr<TDLSQLiteDatabase>(folder, folder->Database.get());
    return result;
}

QString RecoverShimPath()
{
    return TestBinaryDir() + QStringLiteral("/maintenance/libs/libtallowin_shim_recover.so");
}

QString DamageTable(const QString &fileName, const QString &table)
{
    // Takes the middle leaf: of 5 pages, index 2. With at least 3 there is an intact leaf on
    // either side.
    const QList<int> pages = ObjectPagesOfType(fileName, table, QStringLiteral("leaf"));
    if (pages.size() < 3)
        return QStringLiteral("too few leaf pages in ") + table;
    return ZeroPage(fileName, pages.at(pages.size() / 2));
}

QString SpoilHeader(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    // An SQLite header is 100 bytes long. ReadWrite does not truncate, so the rest of the file
    // stays.
    file.write(QByteArray(100, 'x'));
    return QString();
}

} // namespace Tallowin::Test
