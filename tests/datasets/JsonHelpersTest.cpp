#include "datasets/JsonHelpers.h"

#include "datasets/TDLQuery.h"
#include "datasets/TJsonbVerdictCache.h"
#include "sqlite/ESQLiteException.h"
#include "sqlite/SQLiteTestLibraries.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

const QString StandInEntry = QStringLiteral("sqlite3_jsonstandin_init");

/// The stand-in's JSONB form of a JSON text.
QByteArray StandInJsonb(const QByteArray &json)
{
    // The prefix is 6 bytes long, and later tests rely on that: mid(6) strips it, and the size
    // limits are reached by subtracting 6 or 5.
    return QByteArrayLiteral("JSONB:") + json;
}

/// An in-memory connection of the driver with the JSONB stand-ins loaded and their counters cleared.
std::unique_ptr<TDLSQLiteDatabaseExt> StandInDatabase(TSQLite3Driver &driver = Driver())
{
    // The connection holds a pointer to the driver, so a driver passed in must outlive the
    // returned database.
    auto db = std::make_unique<TDLSQLiteDatabaseExt>(nullptr, &driver);
    db->SetFileName(QStringLiteral(":memory:"));
    db->Open();
    db->LoadExtension(TestLib(QStringLiteral("jsonstandin")), StandInEntry);
    // Comes last because the function exists only once the extension is loaded.
    db->GetStringValue(QStringLiteral("select tallowin_json_reset()"));
    return db;
}

// Counts accumulate from the last reset, so a test compares running totals, not the calls since
// its previous check.
int Calls(TDLSQLiteDatabase &db, const char *function)
{
    return db.GetStringValue(QStringLiteral("select tallowin_json_calls('%1')").arg(QLatin1String(function))).toInt();
}

} // namespace

class JsonHelpersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void FormatJsonTextFollowsTheTokens_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        // Line ends are CRLF, each depth adds two blanks, and empty containers stay closed up on
        // their line.
        QTest::newRow("compact object with a nested array")
            << "{\"a\":1,\"b\":[true,null],\"c\":[],\"d\":{}}"
            << "{\r\n  \"a\": 1,\r\n  \"b\": [\r\n    true,\r\n    null\r\n  ],\r\n  \"c\": [],\r\n  \"d\": {}\r\n}";
        // The escaped quotes must not end the string, while the final pair of backslashes is one
        // escaped backslash, so the quote after it does end it.
        QTest::newRow("string literal copied unchanged") << "[\"x,y:{}[]\\\"q\\\\\"]"
                                                         << "[\r\n  \"x,y:{}[]\\\"q\\\\\"\r\n]";
        QTest::newRow("whitespace between tokens disappears, inside strings it stays")
            << "{ \"k e y\" :\t[ 1 ,\r\n 2 ] }"
            << "{\r\n  \"k e y\": [\r\n    1,\r\n    2\r\n  ]\r\n}";
        QTest::newRow("empty array with blanks stays together") << "[ \n ]"
                                                                << "[]";
        // The formatter follows brackets as tokens without pairing them: a closing bracket right
        // after an opening one counts as empty, whichever kind it is.
        QTest::newRow("mismatched empty brackets stay on one line") << "[}"
                                                                    << "[}";
        // The missing quote and bracket are not supplied; the output simply stops where the input
        // does.
        QTest::newRow("unterminated literal runs to the end") << "[\"abc"
                                                              << "[\r\n  \"abc";
        // A closing bracket still starts a new line here, and the indent stays at zero instead of
        // going negative.
        QTest::newRow("a closing bracket at depth 0") << "]1"
                                                      << "\r\n]1";
        // Blanks outside strings are dropped even between two stray words, which therefore run
        // together.
        QTest::newRow("stray text is copied") << "abc def"
                                              << "abcdef";
        QTest::newRow("scalar") << " -1.5e3 "
                                << "-1.5e3";
    }
    void FormatJsonTextFollowsTheTokens()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(FormatJsonText(input, 2), expected);
    }

    void FormatJsonTextUsesTheIndentSize()
    {
        QCOMPARE(FormatJsonText(QStringLiteral("[[1]]"), 4), QStringLiteral("[\r\n    [\r\n        1\r\n    ]\r\n]"));
    }

    void OnTheDebianLibraryJsonTextIsKnownAndNoBlobIsJsonb()
    {
        auto db = OpenMemoryDatabase();
        const TJsonSupport support = JsonSupport(*db);
        QVERIFY(support.JsonValid);
        QVERIFY(!support.JsonValidFlags);
        // This library has the plain json_valid but no JSONB functions, so the text checks below
        // work while every blob is refused.
        QVERIFY(!support.Jsonb);
        QVERIFY(IsJsonText(db.get(), QStringLiteral("[1]")));
        QVERIFY(!IsJsonText(db.get(), QStringLiteral("[1")));
        QVERIFY(!IsJsonText(db.get(), QString()));
        QVERIFY(!IsJsonbBlob(db.get(), QByteArray("\x0b\x01", 2)));
        QVERIFY(!IsJsonbBlob(db.get(), QByteArray()));
        // Converting can't be answered with a plain "no" as the checks can, so the missing
        // function is reported as an error that names jsonb.
        const QString message = RaisedMessage([&db] { TextToJsonb(db.get(), QStringLiteral("[1]")); });
        QVERIFY2(message.contains(QStringLiteral("jsonb")), qPrintable(message));
        TJsonbVerdictCache cache;
        QString text = QStringLiteral("untouched");
        // A lookup that finds no JSONB leaves the caller's text alone. TryFieldJsonbAsText, by
        // contrast, empties it.
        QVERIFY(!cache.Lookup(db.get(), QByteArray("[1]"), true, false, text));
        QCOMPARE(text, QStringLiteral("untouched"));
    }

    void OnALibraryWithoutJsonFunctionsNothingIsJsonAndNothingRaises()
    {
        auto db = OpenMemoryDatabase(QString(), Driver(DebianSQLCipher()));
        // Without json_valid in the library the answer is false, not the engine's "no such
        // function" error.
        QVERIFY(!IsJsonText(db.get(), QStringLiteral("[1]")));
        QVERIFY(!IsJsonbBlob(db.get(), QByteArray("[1]")));
    }

    void WithoutAConnectionEverythingIsEmpty()
    {
        QVERIFY(!IsJsonText(nullptr, QStringLiteral("[1]")));
        QVERIFY(!IsJsonbBlob(nullptr, QByteArray("x")));
        QCOMPARE(JsonbToText(nullptr, QByteArray("x")), QString());
        // With no connection at all the conversion returns an empty array instead of raising,
        // unlike on a connection that lacks jsonb.
        QCOMPARE(TextToJsonb(nullptr, QStringLiteral("[1]")), QByteArray());
        TJsonbVerdictCache cache;
        QString text;
        QVERIFY(!cache.Lookup(nullptr, QByteArray("x"), true, false, text));
    }

    void TheStandInsAnswerAfterTheExtensionIsLoaded()
    {
        // Built by hand, not with StandInDatabase, because the first check has to run before the
        // extension is loaded.
        auto db = std::make_unique<TDLSQLiteDatabaseExt>(nullptr, &Driver());
        db->SetFileName(QStringLiteral(":memory:"));
        db->Open();
        const QByteArray jsonb = StandInJsonb("[1]");
        QVERIFY(!IsJsonbBlob(db.get(), jsonb));
        db->LoadExtension(TestLib(QStringLiteral("jsonstandin")), StandInEntry);
        // Probed again: the connection loaded an extension.
        QVERIFY(IsJsonbBlob(db.get(), jsonb));
        QVERIFY(!IsJsonbBlob(db.get(), QByteArray("[1]")));
        QVERIFY(IsJsonText(db.get(), QStringLiteral("[1]")));
        QCOMPARE(JsonbToText(db.get(), jsonb), QStringLiteral("[1]"));
        QCOMPARE(TextToJsonb(db.get(), QStringLiteral("{\"a\":1}")), StandInJsonb("{\"a\":1}"));
        // The engine's error reaches the caller (as the query dataset reports a failing step).
        QVERIFY(
            RaisedMessage([&db] { TextToJsonb(db.get(), QStringLiteral("?not json")); }).contains(u"malformed JSON"));
    }

    void FieldHelpersReadJsonbOfASQLDataSetsField()
    {
        auto db = StandInDatabase();
        db->Execute(QStringLiteral("create table t(id integer primary key, v blob)"));
        // Row 1 holds JSONB and row 2 two bytes that are not, so the same field gives both
        // outcomes as the query moves on.
        db->Execute(QStringLiteral("insert into t values (1, jsonb('[1,2]')), (2, x'00ff')"));
        TDLQuery query;
        query.SetDatabase(db.get());
        query.SetSQL({QStringLiteral("select v from t order by id")});
        query.Open();
        const TField *field = query.Field(0);
        QString text;
        QVERIFY(TryFieldJsonbAsText(field, text));
        QCOMPARE(text, QStringLiteral("[1,2]"));
        QCOMPARE(FieldJsonbAsTextOrDefault(field, QStringLiteral("-")), QStringLiteral("[1,2]"));
        // The bytes judged are those passed in, not the field's own: the current row holds valid
        // JSONB, yet "plain" yields the default.
        QCOMPARE(JsonbAsTextOrDefault(field, QByteArray("plain"), QStringLiteral("-")), QStringLiteral("-"));
        QVERIFY(TryJsonbAsText(field, StandInJsonb("{}"), text));
        QCOMPARE(text, QStringLiteral("{}"));
        query.Next();
        QVERIFY(!TryFieldJsonbAsText(field, text));
        // The failed attempt clears the "{}" left by the previous call, so a stale text can't be
        // mistaken for this row's.
        QCOMPARE(text, QString());
        QCOMPARE(FieldJsonbAsTextOrDefault(field, QStringLiteral("-")), QStringLiteral("-"));
        QVERIFY(!TryFieldJsonbAsText(nullptr, text));
    }

    void LookupAsksTheEngineOnceAndReplacesTheTextOfAnotherForm()
    {
        auto db = StandInDatabase();
        // Padded with blanks to 100 bytes; the plain text keeps them, hence the trimmed() below.
        const QByteArray value = StandInJsonb("{\"a\":[1,2],\"b\":\"x\"}").leftJustified(100, ' ');
        TJsonbVerdictCache cache;
        QString text;
        // The first flag asks for the text and the second for its formatted form. With both false
        // only the verdict is worked out, so json is not called until the next lookup.
        QVERIFY(cache.Lookup(db.get(), value, false, false, text));
        QVERIFY(cache.Lookup(db.get(), value, true, false, text));
        QCOMPARE(text.trimmed(), QStringLiteral("{\"a\":[1,2],\"b\":\"x\"}"));
        QCOMPARE(Calls(*db, "json_valid"), 1);
        QCOMPARE(Calls(*db, "json"), 1);
        QVERIFY(cache.Lookup(db.get(), value, true, false, text));
        QCOMPARE(Calls(*db, "json"), 1);
        // Formatted: the text is worked out again and replaces the plain one.
        QVERIFY(cache.Lookup(db.get(), value, true, true, text));
        QCOMPARE(text, FormatJsonText(QString::fromUtf8(value.mid(6)), 2));
        QCOMPARE(Calls(*db, "json"), 2);
        QVERIFY(cache.Lookup(db.get(), value, true, true, text));
        QCOMPARE(Calls(*db, "json"), 2);
        // One text is kept per value. The formatted form has replaced the plain one, so going back
        // to plain costs a third json call, while the verdict is still the first one.
        QVERIFY(cache.Lookup(db.get(), value, true, false, text));
        QCOMPARE(Calls(*db, "json"), 3);
        QCOMPARE(Calls(*db, "json_valid"), 1);
        // Both forms belong to the same value and share one entry.
        QCOMPARE(cache.Count(), 1);
        // Not JSONB: remembered too, and no text is asked for.
        QVERIFY(!cache.Lookup(db.get(), QByteArray("plain"), true, false, text));
        QVERIFY(!cache.Lookup(db.get(), QByteArray("plain"), true, false, text));
        QCOMPARE(Calls(*db, "json_valid"), 2);
        QCOMPARE(Calls(*db, "json"), 3);
    }

    void LookupLimitsWhatItKeeps_data()
    {
        QTest::addColumn<int>("jsonLength");
        QTest::addColumn<int>("validCalls");
        QTest::addColumn<int>("jsonCalls");
        QTest::addColumn<int>("count");
        // Each row asks twice for the text of one value.
        QTest::newRow("small value: verdict and text kept") << 100 << 1 << 1 << 1;
        // With the 6-byte prefix the value is exactly MaxCachedBytes long, the largest whose
        // verdict is kept. Its text is far above MaxCachedText, so json runs on both lookups.
        QTest::newRow("1 MiB value: its verdict kept, its long text not")
            << int(TJsonbVerdictCache::MaxCachedBytes - 6) << 1 << 2 << 1;
        // One byte over the limit: both lookups ask for verdict and text again, and the count
        // stays 0.
        QTest::newRow("above 1 MiB: nothing kept") << int(TJsonbVerdictCache::MaxCachedBytes - 5) << 2 << 2 << 0;
        QTest::newRow("text of 65,536 characters: kept") << int(TJsonbVerdictCache::MaxCachedText) << 1 << 1 << 1;
        QTest::newRow("longer text: only the verdict kept")
            << int(TJsonbVerdictCache::MaxCachedText + 1) << 1 << 2 << 1;
    }
    void LookupLimitsWhatItKeeps()
    {
        QFETCH(int, jsonLength);
        QFETCH(int, validCalls);
        QFETCH(int, jsonCalls);
        QFETCH(int, count);
        auto db = StandInDatabase();
        // The brackets take two of the jsonLength characters. All are ASCII, so the length in
        // bytes and in characters is the same.
        const QByteArray value = StandInJsonb("[" + QByteArray(jsonLength - 2, '1') + "]");
        TJsonbVerdictCache cache;
        QString text;
        QVERIFY(cache.Lookup(db.get(), value, true, false, text));
        QVERIFY(cache.Lookup(db.get(), value, true, false, text));
        QCOMPARE(text.size(), jsonLength);
        QCOMPARE(Calls(*db, "json_valid"), validCalls);
        QCOMPARE(Calls(*db, "json"), jsonCalls);
        QCOMPARE(cache.Count(), count);
    }

    void TheCacheIsClearedWhenFull()
    {
        auto db = StandInDatabase();
        TJsonbVerdictCache cache;
        QString text;
        // The numbers are distinct values and none is JSONB; negative verdicts take up entries
        // too, filling the cache exactly.
        for (int i = 0; i < TJsonbVerdictCache::MaxEntries; ++i)
            cache.Lookup(db.get(), QByteArray::number(i), false, false, text);
        QCOMPARE(cache.Count(), TJsonbVerdictCache::MaxEntries);
        cache.Lookup(db.get(), QByteArray("one more"), false, false, text);
        // The extra value empties the whole cache and is then stored itself, which leaves 1 and
        // not MaxEntries.
        QCOMPARE(cache.Count(), 1);
        cache.Clear();
        QCOMPARE(cache.Count(), 0);
    }

    void TheCacheIsClearedWhenTheLibraryWasLoadedAgain()
    {
        // A driver of its own, so that unloading the library doesn't pull it from under
        // connections on the shared driver.
        TSQLite3Driver driver;
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        TJsonbVerdictCache cache;
        QString text;
        {
            // The inner scope closes this connection before the library is unloaded, because
            // closing it still needs the library's functions.
            auto db = StandInDatabase(driver);
            QVERIFY(cache.Lookup(db.get(), StandInJsonb("[1]"), false, false, text));
            QVERIFY(!cache.Lookup(db.get(), QByteArray("x"), false, false, text));
            QCOMPARE(cache.Count(), 2);
        }
        driver.sqlite3drv_unload_library();
        QVERIFY(driver.sqlite3drv_load_library(DebianSQLite()));
        auto db = StandInDatabase(driver);
        QVERIFY(cache.Lookup(db.get(), StandInJsonb("[1]"), false, false, text));
        // Both earlier verdicts are gone and only the new one is stored. The same value was looked
        // up before, so the single json_valid call below shows that the old answer was not reused.
        QCOMPARE(cache.Count(), 1);
        QCOMPARE(Calls(*db, "json_valid"), 1);
    }

    void HashIsFnv1aWithTheLengthMixedIn()
    {
        // FNV-1a 64 of no bytes is the offset basis; the length (0) is then mixed in.
        QCOMPARE(TJsonbVerdictCache::Hash(QByteArray()), 14695981039346656037ULL * 1099511628211ULL);
        // Traced for one byte: the basis is xored with 'a' and multiplied by the prime, then the
        // length 1 goes through the same two steps.
        quint64 a = (14695981039346656037ULL ^ 'a') * 1099511628211ULL;
        a = (a ^ 1) * 1099511628211ULL;
        QCOMPARE(TJsonbVerdictCache::Hash(QByteArray("a")), a);
        // Same bytes and same length, so only their order can make the hashes differ.
        QVERIFY(TJsonbVerdictCache::Hash(QByteArray("ab")) != TJsonbVerdictCache::Hash(QByteArray("ba")));
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The moc include below is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(JsonHelpersTest)
#include "JsonHelpersTest.moc"
