/*
 * Checks the logic behind the connection string editor without a window: the folder and list of
 * file DSNs, the edit state that chooses between a DSN file and a typed string, the pair parser
 * and builder, and at last real ODBC connections. The slots share one TOdbcInstIni, whose
 * DsnFolder they fill with files that stay for later slots. Qt Test runs slots in declaration
 * order, and the listing test expects exactly one DSN file, so it has to run before the connection
 * test adds another.
 */
#include "transfer/ADOConnectionEditor.h"

#include "platform/odbc/OdbcInstaller.h"
#include "support/OdbcTestSources.h"
#include "transfer/TADOConnection.h"

#include <QtTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class ADOConnectionEditorTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TOdbcInstIni> FIni;

    // Creates an empty file, or empties an existing one. A failed QVERIFY returns from this helper
    // only, so the calling slot records the failure but runs on.
    static void Touch(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    void initTestCase() { FIni = std::make_unique<TOdbcInstIni>(); }

    void TheDataLinkFolderIsUnixOdbcsFileDsnFolder()
    {
        QCOMPARE(GetDataLinkFolder(), FIni->DsnFolder);
        // A separate odbcinst process reports the folder unixODBC itself uses, so the check
        // doesn't rest on our own lookup alone. The tool must be on the PATH.
        QProcess odbcinst;
        odbcinst.start(QStringLiteral("odbcinst"), {QStringLiteral("-j")});
        QVERIFY(odbcinst.waitForFinished(30000));
        QVERIFY(QString::fromUtf8(odbcinst.readAllStandardOutput())
                    .contains(QStringLiteral("FILE DATA SOURCES..: ") + FIni->DsnFolder));
    }

    void ListsOnlyDsnFiles()
    {
        Touch(FIni->DsnFolder + QStringLiteral("/a.dsn"));
        Touch(FIni->DsnFolder + QStringLiteral("/b.txt"));
        // A directory with the right suffix must not be listed. mkdir fails if it already exists,
        // so the slot needs a fresh DSN folder.
        QVERIFY(QDir(FIni->DsnFolder).mkdir(QStringLiteral("folder.dsn")));
        // The old entry shows that the call replaces the list instead of appending to it.
        QStringList files{QStringLiteral("stale")};
        QCOMPARE(GetDataLinkFiles(files), 1);
        QCOMPARE(files, QStringList{"a.dsn"});
        // A missing folder counts as an empty one: the result is 0 and the a.dsn of the previous
        // call is cleared.
        QCOMPARE(GetDataLinkFiles(files, FIni->DsnFolder + QStringLiteral("/missing")), 0);
        QVERIFY(files.isEmpty());
    }

    void StartsFromTheInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("useFile");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("edit");
        const QString folder = qEnvironmentVariable("ODBCSYSINI") + QStringLiteral("/dsn");
        const QString longPath = QStringLiteral("/") + QString(290, QChar(u'p')) + QStringLiteral("/x.dsn");
        // A file in the DSN folder shows as its bare name, one elsewhere as its full path;
        // Result() must rebuild the same input from either.
        QTest::newRow("a file in the DSN folder") << "FILE NAME=" + folder + "/a.dsn" << true << "a.dsn" << QString();
        QTest::newRow("a file elsewhere") << "FILE NAME=/elsewhere/b.dsn" << true << "/elsewhere/b.dsn" << QString();
        QTest::newRow("a path of 300 characters") << "FILE NAME=" + longPath << true << longPath << QString();
        // The prefix is matched case-sensitively, so this input counts as a connection string and
        // lands whole in the edit.
        QTest::newRow("the prefix in other case")
            << "file name=" + folder + "/a.dsn" << false << QString() << "file name=" + folder + "/a.dsn";
        QTest::newRow("a connection string")
            << "DRIVER={SQLite3};Database=/x.db" << false << QString() << "DRIVER={SQLite3};Database=/x.db";
    }
    void StartsFromTheInput()
    {
        QFETCH(QString, input);
        QFETCH(bool, useFile);
        QFETCH(QString, combo);
        QFETCH(QString, edit);
        const TConnectionEditState state(input, GetDataLinkFolder());
        QCOMPARE(state.UseDataLinkFile(), useFile);
        QCOMPARE(state.ComboEnabled(), useFile);
        QCOMPARE(state.EditEnabled(), !useFile);
        QCOMPARE(state.ComboText(), combo);
        QCOMPARE(state.EditText(), edit);
        // OK without a change gives the input back.
        QCOMPARE(state.Result(), input);
    }

    void GivesTheResultOfTheChoice_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("useFile");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("result");
        // An empty combo gives an empty result, not a prefix with nothing behind it.
        QTest::newRow("an empty combo") << "/dsn" << true << QString() << QString();
        QTest::newRow("a bare name") << "/dsn" << true << "c.dsn"
                                     << "FILE NAME=/dsn/c.dsn";
        QTest::newRow("a path") << "/dsn" << true << "/other/c.dsn"
                                << "FILE NAME=/other/c.dsn";
        // The slash is added even when the folder is empty, hence "/c.dsn".
        QTest::newRow("a bare name without a folder") << QString() << true << "c.dsn"
                                                      << "FILE NAME=/c.dsn";
        // With the file choice off, the combo's c.dsn is ignored and the starting string comes
        // back.
        QTest::newRow("the connection string") << "/dsn" << false << "c.dsn"
                                               << "DSN=x";
    }
    void GivesTheResultOfTheChoice()
    {
        QFETCH(QString, folder);
        QFETCH(bool, useFile);
        QFETCH(QString, combo);
        QFETCH(QString, result);
        TConnectionEditState state(QStringLiteral("DSN=x"), folder);
        state.SetUseDataLinkFile(useFile);
        state.SetComboText(combo);
        QCOMPARE(state.Result(), result);
    }

    void BrowseAndBuildReplaceTheirTexts()
    {
        TConnectionEditState state(QStringLiteral("DSN=x"), QStringLiteral("/dsn"));
        QString asked;
        // Build hands the callback the current edit text and stores the answer there; Browse does
        // the same with the combo text.
        state.Build([&](const QString &text) {
            asked = text;
            return QStringLiteral("DRIVER={SQLite3}");
        });
        QCOMPARE(asked, QStringLiteral("DSN=x"));
        QCOMPARE(state.EditText(), QStringLiteral("DRIVER={SQLite3}"));
        state.SetComboText(QStringLiteral("a.dsn"));
        state.Browse([&](const QString &text) { return text + QStringLiteral(".chosen"); });
        QCOMPARE(state.ComboText(), QStringLiteral("a.dsn.chosen"));
    }

    void ReportsAChangeOnlyWhenTheTextChanged()
    {
        QString text = QStringLiteral("DSN=x");
        // An emptied text still counts as a change: the call returns true and writes the empty
        // string back.
        QVERIFY(EditConnectionString(text, [](const QString &) { return QString(); }));
        QCOMPARE(text, QString());
        QVERIFY(!EditConnectionString(text, [](const QString &input) { return input; }));
    }

    void ParsesAndBuildsPairs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pairs");
        QTest::addColumn<QString>("built");
        // The semicolon inside {a;b} doesn't split the pair. When building, /run/pg stays bare
        // because it needs no braces.
        QTest::newRow("braced values") << "DRIVER={PostgreSQL Unicode};Servername=/run/pg;PWD={a;b}"
                                       << QStringList{"DRIVER", "PostgreSQL Unicode", "Servername", "/run/pg", "PWD",
                                                      "a;b"}
                                       << "DRIVER={PostgreSQL Unicode};Servername=/run/pg;PWD={a;b}";
        // Inside braces, }} stands for one }, so {x}}y} reads as x}y and is doubled again when
        // built.
        QTest::newRow("a doubled closing brace")
            << "PWD={x}}y};UID=u" << QStringList{"PWD", "x}y", "UID", "u"} << "PWD={x}}y};UID=u";
        QTest::newRow("outer blanks are braced")
            << "PWD={ a };Port=5432;" << QStringList{"PWD", " a ", "Port", "5432"} << "PWD={ a };Port=5432";
        // The empty piece between the two semicolons is skipped. The key keeps its spelling, yet
        // the value gains braces although SQLite3 has no special character.
        QTest::newRow("a driver always braced")
            << "Driver=SQLite3;;Database=x" << QStringList{"Driver", "SQLite3", "Database", "x"}
            << "Driver={SQLite3};Database=x";
        QTest::newRow("empty") << QString() << QStringList() << QString();
    }
    void ParsesAndBuildsPairs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pairs);
        QFETCH(QString, built);
        const TConnectionStringPairs parsed = ParseConnectionString(text);
        QStringList flat;
        for (const TConnectionStringPair &pair : parsed)
            flat << pair.Key << pair.Value;
        QCOMPARE(flat, pairs);
        QCOMPARE(BuildConnectionString(parsed), built);
        // The built text may differ from the input, but parsing it again must give the same pairs.
        QCOMPARE(ParseConnectionString(built), parsed);
    }

    void ListsTheInstalledDrivers()
    {
        const QStringList drivers = OdbcDriverNames();
        QVERIFY2(drivers.contains(QStringLiteral("SQLite3")), qPrintable(drivers.join(", ")));
        QVERIFY2(drivers.contains(QStringLiteral("PostgreSQL Unicode")), qPrintable(drivers.join(", ")));
    }

    void BuiltStringsAndFileDsnsConnect()
    {
        TPostgresServer server;
        QVERIFY2(server.IsRunning(), qPrintable(server.Error));
        TConnectionStringPairs pairs = ParseConnectionString(server.ConnectionString());
        // Relies on the driver being the first pair of the server's string; the name set here is
        // one the driver list must contain.
        pairs.front().Value = QStringLiteral("PostgreSQL Unicode");
        TADOConnection postgres;
        postgres.SetConnectionString(BuildConnectionString(pairs));
        postgres.SetConnected(true);
        QVERIFY(postgres.Connected());

        TSQLiteOdbcSource source(QStringLiteral("create table t(a);"));
        QFile dsn(FIni->DsnFolder + QStringLiteral("/lite.dsn"));
        QVERIFY(dsn.open(QIODevice::WriteOnly));
        dsn.write("[ODBC]\nDRIVER=SQLite3\nDatabase=" + source.FileName.toUtf8() + "\n");
        // Closing flushes the buffered text to disk; before that, the driver could read an
        // incomplete file.
        dsn.close();
        TConnectionEditState state(QString(), GetDataLinkFolder());
        state.SetUseDataLinkFile(true);
        // The bare name resolves against GetDataLinkFolder(), the folder the file was just written
        // to, so Result() is "FILE NAME=" plus that folder and "/lite.dsn".
        state.SetComboText(QStringLiteral("lite.dsn"));
        TADOConnection lite;
        lite.SetConnectionString(state.Result());
        lite.SetConnected(true);
        QVERIFY(lite.Connected());
    }
};

// Runs on a QCoreApplication, so no display is needed; callbacks stand in for the dialogs.
QTEST_GUILESS_MAIN(ADOConnectionEditorTest)
#include "ADOConnectionEditorTest.moc"
