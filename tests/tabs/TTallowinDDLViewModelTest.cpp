// The DDL tab's view model on real databases: the text rule, its announcements, the formatting
// statement by statement against the formatter of the whole text, and the fallback when the
// stored text does not parse.
#include "tabs/TTallowinDDLViewModel.h"

#include "foundation/ECustomException.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataBaseItem.h"
#include "sql/SQLiteParseHelpers.h"
#include "tabs/DDLTestSupport.h"
#include "tabs/TStatementFormatCache.h"

#include <QFile>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Drives a view model through its setters on a fixture schema and compares its text with texts
// obtained separately: the DDL of the metadata or item, and ReformatSQL run over the whole text.
// Schema changes go through the fixture's database, and a hook that the test installs on the list
// passes the refresh on to the model. The later tests read the counters of the statement cache and
// compare parser messages. The tests build their own objects, so no state passes between them, and
// a slot ending in _data supplies the rows for the slot of the same name.
class TTallowinDDLViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void StartsEmptyWithItsTitle()
    {
        TTallowinDDLViewModel model;
        QCOMPARE(model.Title(), QStringLiteral("DDL"));
        QVERIFY(model.DDL().isEmpty());
        QVERIFY(!model.ShowFormatted());
        QVERIFY(!model.CurrentMetadata());
        QVERIFY(!model.CurrentObject());
    }

    // The selection and expected columns hold keywords, not objects or texts, because the real DDL
    // exists only once the test body has built its fixture.
    void TextFollowsTheSelection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("withMetadata");
        QTest::addColumn<QString>("expected");
        // A selected table is not enough: without metadata the text stays empty.
        QTest::newRow("nothing open") << "table" << false << "";
        QTest::newRow("a table") << "table" << true << "table";
        QTest::newRow("a view") << "view" << true << "view";
        // The database node is the metadata object itself. Selecting it and selecting nothing must
        // both give the whole script.
        QTest::newRow("the database node") << "database" << true << "script";
        QTest::newRow("no object") << "none" << true << "script";
    }
    void TextFollowsTheSelection()
    {
        QFETCH(QString, selection);
        QFETCH(bool, withMetadata);
        QFETCH(QString, expected);
        TDDLFixture fixture;
        TTallowinDDLViewModel model;
        TMetadataBaseItem *table = fixture.Metadata->FindTable(QStringLiteral("customer"));
        TMetadataBaseItem *view = fixture.Metadata->FindView(QStringLiteral("v_city"));
        QVERIFY(table && view);
        QObject *object = selection == QLatin1String("table")      ? static_cast<QObject *>(table)
                          : selection == QLatin1String("view")     ? static_cast<QObject *>(view)
                          : selection == QLatin1String("database") ? static_cast<QObject *>(fixture.Metadata)
                                                                   : nullptr;
        // The object is set before the metadata, so the model must work out the text again when
        // the metadata arrives and not rely on the opposite order.
        model.SetCurrentObject(object);
        if (withMetadata)
            model.SetCurrentMetadata(fixture.Metadata);
        const QString want = expected == QLatin1String("table")    ? table->DDL()
                             : expected == QLatin1String("view")   ? view->DDL()
                             : expected == QLatin1String("script") ? fixture.Metadata->DDL()
                                                                   : QString();
        // QString compares null and empty as equal, so the row with nothing open passes with
        // either.
        QCOMPARE(model.DDL(), want);
        if (expected == QLatin1String("table"))
            QVERIFY(model.DDL().startsWith(QStringLiteral("CREATE TABLE customer")));
        // Looks for one statement of each kind, so the comparison above cannot pass merely because
        // both sides are empty or cut short.
        if (expected == QLatin1String("script")) {
            for (const char *part : {"CREATE TABLE customer", "CREATE INDEX ix_customer_name",
                                     "CREATE TRIGGER tr_customer", "CREATE VIEW v_city", "CREATE VIRTUAL TABLE notes"})
                QVERIFY2(model.DDL().contains(QLatin1String(part)), part);
        }
    }

    void SettersAnnounceOnlyChanges_data()
    {
        QTest::addColumn<QString>("property");
        QTest::newRow("CurrentMetadata") << "CurrentMetadata";
        QTest::newRow("CurrentObject") << "CurrentObject";
        QTest::newRow("ShowFormatted") << "ShowFormatted";
    }
    void SettersAnnounceOnlyChanges()
    {
        QFETCH(QString, property);
        TDDLFixture fixture;
        TTallowinDDLViewModel model;
        // Setting the metadata changes the DDL text as well, so the counter is given the name of
        // the property under test.
        TAnnouncementCounter counter(model, property);
        QObject *table = fixture.Metadata->FindTable(QStringLiteral("customer"));
        // The first pass moves the property away from its null or false start and must announce
        // it. The second pass sets the same value again, so the count must be 1, not 2.
        for (int i = 0; i < 2; ++i) {
            if (property == QLatin1String("CurrentMetadata"))
                model.SetCurrentMetadata(fixture.Metadata);
            else if (property == QLatin1String("CurrentObject"))
                model.SetCurrentObject(table);
            else
                model.SetShowFormatted(true);
        }
        QCOMPARE(counter.Count, 1);
    }

    void DDLIsAnnouncedOnlyWhenTheTextChanges()
    {
        TDDLFixture fixture;
        TTallowinDDLViewModel model;
        TAnnouncementCounter counter(model, QStringLiteral("DDL"));
        model.SetDDL(QStringLiteral("a"));
        model.SetDDL(QStringLiteral("a"));
        QCOMPARE(counter.Count, 1);
        // Another selection with the same text: no announcement.
        model.SetCurrentMetadata(fixture.Metadata);
        // The metadata replaces the text "a" with the script, which is the second change.
        // Selecting the metadata object next gives that same script, so the count stays at 2.
        QCOMPARE(counter.Count, 2);
        model.SetCurrentObject(fixture.Metadata);
        QCOMPARE(counter.Count, 2);
    }

    void SchemaChangeUpdatesTheScriptAfterTheRefresh()
    {
        TDDLFixture fixture;
        TTallowinDDLViewModel model;
        // This hook carries the refresh to the model. It captures the model by reference, so no
        // refresh may run through it once the model is gone.
        fixture.List.AfterRefresh = [&model](QObject *sender) { model.MetadataAfterRefresh(sender); };
        model.SetCurrentMetadata(fixture.Metadata);
        model.SetCurrentObject(fixture.Metadata);
        QVERIFY(!model.DDL().contains(QStringLiteral("ix_customer_city")));
        // Created after the selection, so the announcement caused by setting the metadata is not
        // counted.
        TAnnouncementCounter counter(model, QStringLiteral("DDL"));
        fixture.Metadata->Database()->Execute(QStringLiteral("CREATE INDEX ix_customer_city ON customer(city)"));
        fixture.Metadata->Refresh();
        QVERIFY(model.DDL().contains(QStringLiteral("CREATE INDEX ix_customer_city ON customer(city)")));
        QCOMPARE(model.DDL(), fixture.Metadata->DDL());
        // The count covers both the statement and the explicit refresh: together they may announce
        // the new text just once.
        QCOMPARE(counter.Count, 1);
        // A refresh that finds nothing new says nothing.
        fixture.Metadata->Refresh();
        QCOMPARE(counter.Count, 1);
    }

    void TurningFormattingOffRestoresTheStoredText()
    {
        TDDLFixture fixture;
        TTallowinDDLViewModel model;
        model.SetCurrentMetadata(fixture.Metadata);
        const QString stored = model.DDL();
        model.SetShowFormatted(true);
        QCOMPARE(model.DDL(), ReformatSQL(stored));
        // The formatted text closes with a semicolon and two CRLF line breaks, after the last
        // statement too.
        QVERIFY(model.DDL().endsWith(QStringLiteral(";\r\n\r\n")));
        // If formatting left the text as it was, the restore check below would prove nothing.
        QVERIFY(model.DDL() != stored);
        model.SetShowFormatted(false);
        QCOMPARE(model.DDL(), stored);
    }

    void StatementWiseFormattingEqualsTheWholeText_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::newRow("fixture") << DDLFixtureSchema();
        QTest::newRow("constraints")
            << "CREATE TABLE parent(id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT UNIQUE COLLATE NOCASE);"
               "CREATE TABLE child(id INTEGER, p INTEGER NOT NULL REFERENCES parent(id) ON DELETE CASCADE, "
               "qty REAL DEFAULT 1.5 CHECK (qty > 0), note TEXT DEFAULT 'n/a', PRIMARY KEY (id, p)) WITHOUT ROWID;"
               "CREATE UNIQUE INDEX ix_child ON child(p DESC, qty) WHERE qty > 1;";
        // The newline before the semicolon ends the line comment. Without it the semicolon would
        // belong to the comment and the statement would not end there.
        QTest::newRow("quoted names and comments")
            << "CREATE TABLE \"order items\"([line no] INTEGER, `sku` TEXT, \"price\" NUMERIC(10, 2)) -- trailing\n;"
               "CREATE VIEW \"big orders\" AS /* block */ SELECT [line no], sku FROM \"order items\" WHERE price > "
               "100;";
        // The trigger bodies hold semicolons of their own, so a script cut at each semicolon would
        // break these statements apart. A trigger runs on to the semicolon after its END.
        QTest::newRow("triggers with bodies")
            << "CREATE TABLE t(a, b);CREATE TABLE log(x);"
               "CREATE TRIGGER tr1 BEFORE UPDATE OF a ON t FOR EACH ROW WHEN new.a > 0 BEGIN "
               "INSERT INTO log VALUES (old.a); UPDATE log SET x = x + 1 WHERE x < 0; END;"
               "CREATE TRIGGER tr2 AFTER DELETE ON t BEGIN DELETE FROM log WHERE x = old.b; END;";
        // The statements come in pairs that differ just in names. A formatted text handed back for
        // the wrong one of a pair would show up in the comparison.
        QTest::newRow("same statement twice in other schemas")
            << "CREATE TABLE a1(x);CREATE TABLE a2(x);CREATE INDEX i1 ON a1(x);CREATE INDEX i2 ON a2(x);";
        QTest::newRow("generated columns and a recursive view")
            << "CREATE TABLE g(a INTEGER, b INTEGER GENERATED ALWAYS AS (a * 2) STORED, c AS (a + 1));"
               "CREATE VIEW r AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
               "SELECT i FROM n;";
        // The row is added when the file can be opened. Otherwise the test runs with the rows
        // above and does not fail for it.
        QFile demo(QStringLiteral(TALLOWIN_SOURCE_DIR "/data/dbdemos.sql"));
        if (demo.open(QIODevice::ReadOnly))
            QTest::newRow("demo database") << QString::fromUtf8(demo.readAll());
    }
    void StatementWiseFormattingEqualsTheWholeText()
    {
        QFETCH(QString, schema);
        TDDLFixture fixture(schema);
        QVERIFY(fixture.Metadata);
        TTallowinDDLViewModel model;
        model.SetCurrentMetadata(fixture.Metadata);
        // Read before formatting is switched on, because DDL() returns the formatted text from
        // then on.
        const QString script = model.DDL();
        QVERIFY(!script.isEmpty());
        model.SetShowFormatted(true);
        // Both sides start from the same script, so a difference can come only from splitting,
        // caching or joining the statements.
        QCOMPARE(model.DDL(), ReformatSQL(script));
    }

    void OnlyChangedStatementsAreParsedAgain()
    {
        TDDLFixture fixture;
        TTallowinDDLViewModel model;
        fixture.List.AfterRefresh = [&model](QObject *sender) { model.MetadataAfterRefresh(sender); };
        model.SetCurrentMetadata(fixture.Metadata);
        model.SetShowFormatted(true);
        const int statements = model.FormatCache().Count();
        QVERIFY(statements >= 6);
        // Count() is the number of statements held, LastParsedCount() the number parsed by the
        // latest run. The cache starts empty, so the two agree here.
        QCOMPARE(model.FormatCache().LastParsedCount(), statements);
        // One refresh for the change.
        fixture.Metadata->BeginUpdate();
        fixture.Metadata->Database()->Execute(QStringLiteral("CREATE INDEX ix_audit ON audit(at)"));
        fixture.Metadata->EndUpdate();
        QVERIFY(model.DDL().contains(QStringLiteral("ix_audit")));
        // The old statements come from the cache. With six of them, the index would make Count()
        // seven while just one is parsed.
        QCOMPARE(model.FormatCache().LastParsedCount(), 1);
        QCOMPARE(model.FormatCache().Count(), statements + 1);
        QCOMPARE(model.DDL(), ReformatSQL(fixture.Metadata->DDL()));
        // A dropped statement leaves the cache.
        fixture.Metadata->BeginUpdate();
        fixture.Metadata->Database()->Execute(QStringLiteral("DROP INDEX ix_audit"));
        fixture.Metadata->EndUpdate();
        QVERIFY(!model.DDL().contains(QStringLiteral("ix_audit")));
        QCOMPARE(model.FormatCache().Count(), statements);
        // Dropping a statement leaves the others unchanged, so the latest run finds them all in
        // the cache and parses none.
        QCOMPARE(model.FormatCache().LastParsedCount(), 0);
    }

    void UnparsableTextFallsBackToTheStoredText()
    {
        TDDLFixture fixture;
        TUnparsableItem unparsable;
        QObject *table = fixture.Metadata->FindTable(QStringLiteral("customer"));
        const QString tableText = qobject_cast<TMetadataBaseItem *>(table)->DDL();
        // Makes sure the formatter really rejects this text. Otherwise the fallback checks below
        // would pass without a fallback.
        QVERIFY_THROWS_EXCEPTION(ECustomException, ReformatSQL(TUnparsableItem::Text()));
        TTallowinDDLViewModel model;
        model.SetCurrentMetadata(fixture.Metadata);
        model.SetCurrentObject(table);
        model.SetShowFormatted(true);
        QCOMPARE(model.DDL(), ReformatSQL(tableText));
        // A selection shows the item's own text unformatted (never the table's), with no message.
        model.SetCurrentObject(&unparsable);
        QCOMPARE(model.DDL(), TUnparsableItem::Text());
        // A refresh with formatting on must take the silent path too: an exception leaving this
        // call would fail the test.
        model.MetadataAfterRefresh(fixture.Metadata);
        QCOMPARE(model.DDL(), TUnparsableItem::Text());
        // The toggle, off and on again, raises the parser's error with the item's text shown.
        model.SetShowFormatted(false);
        // Stays empty if the setter does not throw, and the comparison with the parser's message
        // then shows it.
        QString message;
        try {
            model.SetShowFormatted(true);
        } catch (const ECustomException &error) {
            message = error.Message();
        }
        QString expected;
        try {
            ReformatSQL(TUnparsableItem::Text());
        } catch (const ECustomException &error) {
            expected = error.Message();
        }
        QCOMPARE(message, expected);
        QCOMPARE(model.DDL(), TUnparsableItem::Text());
        // The setter raises an error but still keeps its new value, so formatting is on for the
        // next selection without another toggle.
        QVERIFY(model.ShowFormatted());
        // Back to the table: formatted again, silently.
        model.SetCurrentObject(table);
        QCOMPARE(model.DDL(), ReformatSQL(tableText));
    }

    void AnUnparsableStatementInTheScriptRaisesTheWholeTextsError()
    {
        TStatementFormatCache cache;
        // The middle statement is the broken one. The first is parsed and kept and the third adds
        // nothing, which gives the count of 1 at the end.
        const QString script = QStringLiteral("CREATE TABLE a(x);\nCREATE TABLE b(;\nCREATE TABLE c(y);");
        QString whole;
        try {
            ReformatSQL(script);
        } catch (const ECustomException &error) {
            whole = error.Message();
        }
        // Rules out that the comparison below succeeds on two empty messages.
        QVERIFY(!whole.isEmpty());
        QString mine;
        try {
            cache.Format(script);
        } catch (const ECustomException &error) {
            mine = error.Message();
        }
        // Whatever in the message depends on the place in the text must refer to the whole script,
        // not to the second statement alone.
        QCOMPARE(mine, whole);
        // What parsed before the failure is kept for the next try.
        QCOMPARE(cache.Count(), 1);
    }

    void ForgetsADestroyedSelection()
    {
        // Held by pointer so that it can be destroyed while the model lives on.
        auto fixture = std::make_unique<TDDLFixture>();
        TTallowinDDLViewModel model;
        model.SetCurrentMetadata(fixture->Metadata);
        model.SetCurrentObject(fixture->Metadata->FindTable(QStringLiteral("customer")));
        fixture.reset();
        QVERIFY(!model.CurrentMetadata());
        QVERIFY(!model.CurrentObject());
        // By now the model has neither metadata nor selection. The call must cope with that and
        // with a null sender, and leave the text empty.
        model.MetadataAfterRefresh(nullptr);
        QVERIFY(model.DDL().isEmpty());
    }
};

// These tests need no windows, so the guiless macro with its plain core application is enough.
QTEST_GUILESS_MAIN(TTallowinDDLViewModelTest)

#include "TTallowinDDLViewModelTest.moc"
