// The file-type predicates: extensions compared ignoring case, and database files known by their
// extension, by the program's associations or by an SQLite 3 header.
#include "ui/FileTypeUtils.h"

#include "support/TTestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class FileTypeUtilsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row, so the source KnowsDatabaseFiles installs
    // is gone again before the next row, and before the last test, which needs an empty list.
    void cleanup() { SetAssociatedExtensionsSource(nullptr); }

    void TellsTheKindByTheExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("sql") << "a/b/script.sql"
                             << "sql";
        QTest::newRow("SQL in capitals") << "SCRIPT.SQL"
                                         << "sql";
        QTest::newRow("sql.bak is none") << "script.sql.bak"
                                         << "";
        QTest::newRow("pas") << "unit.Pas"
                             << "pas";
        QTest::newRow("lua") << "x.lua"
                             << "lua";
        QTest::newRow("csv") << "data.CSV"
                             << "csv";
        QTest::newRow("tsv") << "data.tsv"
                             << "tsv";
        // The one dot belongs to the folder, so the extension has to be taken from the name behind
        // the last slash.
        QTest::newRow("a dot in a folder is no extension") << "folder.sql/readme"
                                                           << "";
        QTest::newRow("no extension") << "Makefile"
                                      << "";
    }

    void TellsTheKindByTheExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        // Every row asks all five predicates: "sql" wants true from the first and false from the
        // others, an empty kind wants false from each, so no file can count as two kinds.
        QCOMPARE(IsSQLFile(name), kind == QLatin1String("sql"));
        QCOMPARE(IsPascalScriptFile(name), kind == QLatin1String("pas"));
        QCOMPARE(IsLuaFile(name), kind == QLatin1String("lua"));
        QCOMPARE(IsCSVFile(name), kind == QLatin1String("csv"));
        QCOMPARE(IsTSVFile(name), kind == QLatin1String("tsv"));
    }

    void KnowsDatabaseFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sqliteContent");
        QTest::addColumn<bool>("database");
        QTest::newRow(".db whatever it holds") << "notes.db" << false << true;
        QTest::newRow(".DB3") << "x.DB3" << false << true;
        QTest::newRow(".sqlite") << "x.sqlite" << false << true;
        // This row and the next share the name and differ in content alone, so the header has to
        // be read when the extension says nothing.
        QTest::newRow(".bin with the SQLite header") << "image.bin" << true << true;
        QTest::newRow(".bin with other bytes") << "image.bin" << false << false;
        // The file written for this row is plain text; the match comes from the installed ".mydb"
        // and not from the content.
        QTest::newRow("associated extension") << "x.mydb" << false << true;
        QTest::newRow("associated in other letter case") << "x.MYDB" << false << true;
        // An empty name makes the test create no file and ask for missing.bin: a file that cannot
        // be opened is no database.
        QTest::newRow("missing file") << "" << false << false;
    }

    void KnowsDatabaseFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, sqliteContent);
        QFETCH(bool, database);
        SetAssociatedExtensionsSource([] { return QStringList{QStringLiteral(".mydb")}; });
        QTemporaryDir folder;
        QString path = folder.filePath(name.isEmpty() ? QStringLiteral("missing.bin") : name);
        if (sqliteContent) {
            TTestDatabaseFile file(QStringLiteral("create table t(a);"), name);
            QVERIFY(QFile::copy(file.FileName, path));
        } else if (!name.isEmpty()) {
            // The QFile ends with this block and its destructor closes it, so the text is written
            // out before IsDatabaseFile looks at the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("plain text, not a database");
        }
        QCOMPARE(IsDatabaseFile(path), database);
    }

    void AssociatesNothingUntilTheShellTells()
    {
        QVERIFY(GetAssociatedExtensions().isEmpty());
        QVERIFY(!IsDatabaseFile(QStringLiteral("/nonexistent/x.mydb")));
    }
};

QTEST_GUILESS_MAIN(FileTypeUtilsTest)
#include "FileTypeUtilsTest.moc"
