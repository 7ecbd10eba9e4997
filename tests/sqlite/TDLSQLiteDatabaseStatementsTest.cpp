// Statements, scripts, parameters and probes of TDLSQLiteDatabase.
#include "TDLSQLiteDatabaseFixture.h"
#include "platform/dataaccess/TDataAccessTypes.h"
#include "platform/dataaccess/TField.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLiteSQLHandle.h"
#include "sqlite/TStatementGuards.h"
#include "values/DayCount.h"
#include "values/TSQLiteStorageSettings.h"

#include <QTest>
#include <QUuid>

#include <limits>

#include <sqlite3.h>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// typeof and quote() of the single value stored in t.
QString StoredValue(TDLSQLiteDatabase &db)
{
    // The type goes first because quote() alone leaves it to be inferred. A text it's comes back
    // as text:'it''s', a null as null:NULL, a blob as blob:X'...'.
    return db.GetStringValue(QStringLiteral("select typeof(v) || ':' || quote(v) from t"));
}

} // namespace

// Tests that need a connection open their own :memory: database, so no test or data row sees
// tables left by another. A _data slot supplies the rows for the slot of the same name without the
// suffix.
class TDLSQLiteDatabaseStatementsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void RunsScriptsUntilTheFirstFailingStatement_data();
    void RunsScriptsUntilTheFirstFailingStatement();
    void ReportsTheErrorPositionAndTheStatement_data();
    void ReportsTheErrorPositionAndTheStatement();
    void AbbreviatesLongStatementsInErrors();
    void FiresNoEventsForAStatementThatIsOnlyAComment();
    void StepsARowReturningStatementOnce();
    void MovesToTheNextStatementWhenOneFailsToCompile();
    void BindsEveryParameterType_data();
    void BindsEveryParameterType();
    void StoresTextsAsTheEnginesUTF16BindingDoes_data();
    void StoresTextsAsTheEnginesUTF16BindingDoes();
    void CompilesTextsAsTheEnginesUTF16CompileDoes_data();
    void CompilesTextsAsTheEnginesUTF16CompileDoes();
    void BindsByNameAndByPosition_data();
    void BindsByNameAndByPosition();
    void RefusesUnsupportedParameterTypes_data();
    void RefusesUnsupportedParameterTypes();
    void RefusesAQuestionMarkNameWithoutDigits();
    void BindsPositionalValues();
    void ListsTheParametersOfTheFirstStatement();
    void CountsRows_data();
    void CountsRows();
    void ReadsTheCountTextAs64Bits_data();
    void ReadsTheCountTextAs64Bits();
    void TellsWhetherAStatementReturnsRows_data();
    void TellsWhetherAStatementReturnsRows();
    void ProbesStatementsWithoutRaising_data();
    void ProbesStatementsWithoutRaising();
    void ReadsValuesColumnsAndRecordSets();
    void SuspendsDefensiveModeForWritableSchema();
};

void TDLSQLiteDatabaseStatementsTest::RunsScriptsUntilTheFirstFailingStatement_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error"); // empty: the script succeeds
    QTest::addColumn<QString>("rows");  // count(*) of t afterwards, "none" when t does not exist
    QTest::newRow("all three run")
        << "create table t(a primary key); insert into t values (1); insert into t values (2)"
        << ""
        << "2";
    // Two values for one column fail when the insert is compiled. The table already exists by then
    // and the last insert is never reached, so the count is 0, not 1.
    QTest::newRow("the first insert fails")
        << "create table t(a primary key); insert into t values (1, 2); insert into t values (2)"
        << "table t has 1 columns but 2 values were supplied"
        << "0";
    // The second 1 violates the key. The row inserted before it stays, since no transaction spans
    // the script, and the 3 is not reached, so the count is 1.
    QTest::newRow("a constraint stops the rest")
        << "create table t(a primary key); insert into t values (1); insert into t values (1); insert into t values (3)"
        << "UNIQUE constraint failed: t.a"
        << "1";
    QTest::newRow("a syntax error stops the rest")
        << "create table t(a); insert into t valuez (1); insert into t values (2)"
        << "near \"valuez\": syntax error"
        << "0";
    // Statements are compiled one at a time as the script proceeds, so the insert fails before the
    // create has run and t is never made.
    QTest::newRow("the first statement fails") << "insert into t values (1); create table t(a)"
                                               << "no such table: t"
                                               << "none";
    QTest::newRow("a trailing comment is no statement") << "create table t(a); insert into t values (1); -- done"
                                                        << ""
                                                        << "1";
}

void TDLSQLiteDatabaseStatementsTest::RunsScriptsUntilTheFirstFailingStatement()
{
    QFETCH(QString, script);
    QFETCH(QString, error);
    QFETCH(QString, rows);
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    const QString message = RaisedMessage([&] { db->Execute(script); });
    // The empty case is checked on its own because startsWith is true of an empty prefix, so an
    // unexpected error would otherwise pass.
    QVERIFY2(error.isEmpty() ? message.isEmpty() : message.startsWith(error), qPrintable(message));
    // Counting t directly would raise when the table is missing, so the schema is asked first.
    const bool exists =
        db->GetStringValue(QStringLiteral("select count(*) from sqlite_master where name = 't'")) == u"1";
    QCOMPARE(exists ? db->GetStringValue(QStringLiteral("select count(*) from t")) : QStringLiteral("none"), rows);
    // A failing script has to give back its holds just as a successful one does, hence depth 0 in
    // both cases.
    QCOMPARE(db->HoldDepth(), 0);
}

// The expected position is given as the token found there. In the second row whre is read as an
// alias of t, so the parser stops at the a after it, not at the misspelled word.
void TDLSQLiteDatabaseStatementsTest::ReportsTheErrorPositionAndTheStatement_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("failing"); // the statement named under "SQL Statement:"
    QTest::addColumn<QString>("token");   // the token the position points at
    QTest::addColumn<int>("line");
    QTest::newRow("tenth character") << "select * fro t"
                                     << "select * fro t"
                                     << "fro" << 1;
    // The second statement begins with the line break after the first one's ";", so its
    // second line is line 3 of its own text.
    QTest::newRow("second statement, second line") << "create table t(a);\nselect a\nfrom t whre a = 1"
                                                   << "select a\nfrom t whre a = 1"
                                                   << "a" << 3;
    // Positions count UTF-16 units, not UTF-8 bytes. The four characters in quotes take 9 bytes,
    // so from stands at position 16 while a byte count would give 21.
    QTest::newRow("after non-ASCII text") << "select 'äöü€', from t"
                                          << "select 'äöü€', from t"
                                          << "from" << 1;
    // The emoji is one code point but two UTF-16 units. That puts from at position 16, where
    // counting code points would give 15 and counting UTF-8 bytes 19.
    QTest::newRow("after a surrogate pair") << "select '\U0001F600 \u00e9', from t"
                                            << "select '\U0001F600 \u00e9', from t"
                                            << "from" << 1;
}

void TDLSQLiteDatabaseStatementsTest::ReportsTheErrorPositionAndTheStatement()
{
    QFETCH(QString, script);
    QFETCH(QString, failing);
    QFETCH(QString, token);
    QFETCH(int, line);
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    // The alias is set before the failure because the error is expected to carry it as a
    // parameter.
    db->SetAliasName(QStringLiteral("Scratch"));
    const ESQLiteException error = CatchSQLiteError([&] { db->Execute(script); });
    const QString statement = failing.trimmed();
    // The position counts from 1 in the failing statement's text as the splitter gave it.
    const QString &text = error.GetParam(QStringLiteral("SQL"));
    QVERIFY2(text.trimmed() == statement, qPrintable(text));
    // Zero is ruled out first: mid would then start at -1 and compare the wrong characters.
    QVERIFY(error.ErrorOffset() > 0);
    // The offset counts from 1 and mid from 0, hence the minus one.
    QCOMPARE(text.mid(error.ErrorOffset() - 1, error.ErrorLength()), token);
    const QString message = error.Message();
    const qsizetype positionAt = message.indexOf(QStringLiteral("Error at line %1, column").arg(line));
    const qsizetype statementAt = message.indexOf(QStringLiteral("SQL Statement:"));
    // The position has to come after the beginning of the message and before the statement, which
    // closes it.
    QVERIFY2(positionAt > 0 && statementAt > positionAt, qPrintable(message));
    QVERIFY(message.endsWith(statement));
    QCOMPARE(error.GetParam(QStringLiteral("Database Alias")), QStringLiteral("Scratch"));
    QCOMPARE(error.GetParam(QStringLiteral("File")), QStringLiteral(":memory:"));
    // 1 is the engine's general SQLITE_ERROR code, which it gives for syntax errors.
    QCOMPARE(error.GetParam(QStringLiteral("ErrorCode")), QStringLiteral("1"));
}

void TDLSQLiteDatabaseStatementsTest::AbbreviatesLongStatementsInErrors()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    // The statement has seven lines. The message keeps the first five and puts "..." after them,
    // while the SQL parameter of the error still holds the whole text.
    const QString sql = QStringLiteral("select\n1,\n2,\n3,\n4,\n5,\n6 from nowhere");
    const ESQLiteException error = CatchSQLiteError([&] { db->Execute(sql); });
    QVERIFY2(error.Message().endsWith(QStringLiteral("select\n1,\n2,\n3,\n4,...")), qPrintable(error.Message()));
    QCOMPARE(error.GetParam(QStringLiteral("SQL")), sql);
}

void TDLSQLiteDatabaseStatementsTest::FiresNoEventsForAStatementThatIsOnlyAComment()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    QStringList executed;
    db->BeforeExecute = [&](TDLSQLiteDatabase *, const QString &sql) { executed << QStringLiteral("before ") + sql; };
    db->AfterExecute = [&](TDLSQLiteDatabase *, const QString &sql) { executed << QStringLiteral("after ") + sql; };
    db->Execute(QStringLiteral("create table t(a);\n-- only a comment"));
    // What follows the semicolon compiles to no statement, so neither event fires for it. The
    // events get the text of the single statement with its semicolon, not the whole script.
    QCOMPARE(executed,
             (QStringList{QStringLiteral("before create table t(a);"), QStringLiteral("after create table t(a);")}));
}

void TDLSQLiteDatabaseStatementsTest::StepsARowReturningStatementOnce()
{
    // The second row would overflow; stepping once reads only the first.
    auto db =
        OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(x); insert into t values (1), (2)"));
    // abs() of the smallest 64-bit integer raises an overflow. It is written as a subtraction
    // because the literal 9223372036854775808 does not fit an integer and would be read as a real.
    // Only the row with x = 2 gets there, so a single step passes.
    db->Execute(QStringLiteral("select case when x = 2 then abs(-9223372036854775807 - 1) else x end from t"));
    // The counterpart: GetValues reads on to the second row and does raise, which proves that the
    // query above really would fail if it were stepped again.
    QVERIFY(!RaisedMessage([&] {
                 // The temporary list lives until the end of the full expression, so the reference
                 // stays valid during the call.
                 db->GetValues(QStringLiteral("select case when x = 2 then abs(-9223372036854775807 - 1) else x end "
                                              "from t"),
                               *std::make_unique<QStringList>());
             }).isEmpty());
}

void TDLSQLiteDatabaseStatementsTest::MovesToTheNextStatementWhenOneFailsToCompile()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    auto handle = db->CreateSQLHandle(QStringLiteral("selec 1; select 2"));
    // The failed Prepare still moves the handle past the bad statement. Without that the next call
    // would fail on the same text again.
    QVERIFY(!RaisedMessage([&] { db->Prepare(handle.get()); }).isEmpty());
    QVERIFY(!handle->Prepared());
    // Not complete, because select 2 is still waiting behind the statement that failed.
    QVERIFY(!handle->Complete());
    db->Prepare(handle.get());
    QVERIFY(handle->Prepared());
    QCOMPARE(handle->CurrentStatement().trimmed(), QStringLiteral("select 2"));
    // Complete means that no text is left after the current statement. It is already true here
    // although select 2 has not run yet.
    QVERIFY(handle->Complete());
    // Runs the prepared statement. As no further one follows, the handle is left with nothing
    // prepared.
    db->ExecuteNext(handle.get());
    QVERIFY(!handle->Prepared());
}

void TDLSQLiteDatabaseStatementsTest::BindsEveryParameterType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stored");
    TDateTime day = 0;
    TryEncodeDate(2024, 2, 29, day);
    TDateTime time = 0;
    TryEncodeTime(13, 45, 30, 250, time);
    const QUuid guid(QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}"));
    using F = TFieldType;
    QTest::newRow("wide string") << int(F::ftWideString) << QVariant(QStringLiteral("abc")) << "text:'abc'";
    QTest::newRow("string with quote") << int(F::ftString) << QVariant(QStringLiteral("it's")) << "text:'it''s'";
    QTest::newRow("memo") << int(F::ftMemo) << QVariant(QStringLiteral("long")) << "text:'long'";
    // An empty string stays a value of length 0, unlike the empty blob further down, which is
    // bound as null.
    QTest::newRow("empty string is a value") << int(F::ftString) << QVariant(QStringLiteral("")) << "text:''";
    QTest::newRow("smallint") << int(F::ftSmallint) << QVariant(-7) << "integer:-7";
    QTest::newRow("integer") << int(F::ftInteger) << QVariant(123456) << "integer:123456";
    QTest::newRow("word") << int(F::ftWord) << QVariant(65535) << "integer:65535";
    // The largest unsigned 32-bit value; bound as a signed 32-bit integer it would be stored as
    // -1.
    QTest::newRow("longword") << int(F::ftLongWord) << QVariant(4294967295u) << "integer:4294967295";
    // This is 2^53 + 1, the first whole number a double cannot hold. A detour through a double
    // would store 9007199254740992.
    QTest::newRow("largeint") << int(F::ftLargeint) << QVariant(qint64(9007199254740993)) << "integer:9007199254740993";
    // The parameter's type decides what is bound, not the type inside the variant, so the text 42
    // arrives as an integer.
    QTest::newRow("largeint from text") << int(F::ftLargeint) << QVariant(QStringLiteral("42")) << "integer:42";
    QTest::newRow("autoinc") << int(F::ftAutoInc) << QVariant(5) << "integer:5";
    QTest::newRow("byte") << int(F::ftByte) << QVariant(255) << "integer:255";
    QTest::newRow("boolean true") << int(F::ftBoolean) << QVariant(true) << "integer:1";
    QTest::newRow("boolean false") << int(F::ftBoolean) << QVariant(false) << "integer:0";
    QTest::newRow("float") << int(F::ftFloat) << QVariant(2.5) << "real:2.5";
    QTest::newRow("currency") << int(F::ftCurrency) << QVariant(19.99) << "real:19.99";
    QTest::newRow("bcd") << int(F::ftBCD) << QVariant(0.5) << "real:0.5";
    QTest::newRow("date") << int(F::ftDate) << QVariant(day) << "text:'2024-02-29'";
    QTest::newRow("time") << int(F::ftTime) << QVariant(time) << "text:'13:45:30.250'";
    // The whole days and the fraction of a day add up to one date-time value, which is stored with
    // milliseconds.
    QTest::newRow("date-time") << int(F::ftDateTime) << QVariant(day + time) << "text:'2024-02-29 13:45:30.250'";
    QTest::newRow("blob") << int(F::ftBlob) << QVariant(QByteArray::fromHex("00ff10")) << "blob:X'00FF10'";
    QTest::newRow("varbytes") << int(F::ftVarBytes) << QVariant(QByteArray("ab")) << "blob:X'6162'";
    QTest::newRow("empty blob binds null") << int(F::ftBlob) << QVariant(QByteArray()) << "null:NULL";
    QTest::newRow("null of any type") << int(F::ftInteger) << QVariant() << "null:NULL";
    // The first three groups of the GUID are stored with their bytes reversed: 01234567 becomes
    // 67452301, 89AB becomes AB89 and CDEF becomes EFCD. The last eight bytes keep the order in
    // which they are written.
    QTest::newRow("guid as blob") << int(F::ftGuid) << QVariant(guid.toString(QUuid::WithBraces).toUpper())
                                  << "blob:X'67452301AB89EFCD0123456789ABCDEF'";
}

void TDLSQLiteDatabaseStatementsTest::BindsEveryParameterType()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    // Column v is declared without a type and so has no affinity. The engine stores what was bound
    // as it is, and typeof shows the binding and not a conversion by the column.
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(v)"));
    TParams params;
    TParam &param = params.CreateParam(TFieldType(type), QStringLiteral(":v"));
    param.SetValue(value);
    db->Execute(QStringLiteral("insert into t values (:v)"), &params);
    QCOMPARE(StoredValue(*db), stored);
}

namespace {

// One row per database encoding and text for the tests of how texts reach the engine.
void AddEncodingAndTextRows()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    // The texts aim at the places where a conversion from UTF-16 can go wrong: surrogates without
    // a partner, which have no valid UTF-8 form, a NUL that must not end the text, and a text of
    // 6001 bytes in UTF-8.
    const QList<QPair<const char *, QString>> texts = {
        {"ASCII", QStringLiteral("plain text")},
        {"empty", QString(u""_qs)},
        {"accents and euro", QStringLiteral("caf\u00e9 \u20ac \u00fc")},
        {"a surrogate pair", QStringLiteral("smile \U0001F600 end")},
        {"a lone high surrogate", QString(u"a"_qs) + QChar(0xD83D) + u"b"_qs},
        {"a lone low surrogate at the end", QString(u"x"_qs) + QChar(0xDE00)},
        {"a NUL inside", QString(u"a\0b"_qs)},
        {"longer than the stack room", QString(3000, u'\u00e9') + u"z"_qs},
        {"CJK", QStringLiteral("\u65e5\u672c\u8a9e")},
    };
    // Each text runs once per encoding, which makes 18 rows. The engine stores UTF-8 text
    // unconverted in one database and has to convert it in the other.
    for (const char *encoding : {"UTF-8", "UTF-16le"}) {
        for (const auto &[name, text] : texts)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(encoding), QLatin1String(name))))
                << QString::fromLatin1(encoding) << text;
    }
}

// A database of the encoding with an empty table t(n, v).
std::unique_ptr<TDLSQLiteDatabase> OpenEncodedDatabase(const QString &encoding)
{
    return OpenDatabase(QStringLiteral(":memory:"),
                        QStringLiteral("pragma encoding = '%1'; create table t(n, v);").arg(encoding));
}

// Type, length and bytes of each value of t, by n.
QStringList StoredTexts(TDLSQLiteDatabase &db)
{
    QStringList rows;
    // The bytes are needed beside the length because length() stops at the first NUL: for a, NUL,
    // b it gives 1, while hex() shows what follows too. Sorting by n puts the row under test
    // before the reference.
    db.GetValues(QStringLiteral("select typeof(v) || ' ' || length(v) || ' ' || hex(v) from t order by n"), rows);
    return rows;
}

} // namespace

void TDLSQLiteDatabaseStatementsTest::StoresTextsAsTheEnginesUTF16BindingDoes_data()
{
    AddEncodingAndTextRows();
}

void TDLSQLiteDatabaseStatementsTest::StoresTextsAsTheEnginesUTF16BindingDoes()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    auto db = OpenEncodedDatabase(encoding);
    TParams params;
    // Without a name the parameter binds to the placeholder at its own position, here the single
    // question mark.
    params.CreateParam(TFieldType::ftWideString, QString()).SetValue(text);
    db->Execute(QStringLiteral("insert into t values (1, ?)"), &params);
    // The reference: the same text bound as UTF-16 straight through the engine.
    {
        TStatementGuard statement(*db->SQLite3Driver());
        db->SQLite3Driver()->sqlite3_prepare_v2(db->Handle(), "insert into t values (2, ?)", -1, statement.Receive(),
                                                nullptr);
        // The length is in bytes, two for each UTF-16 unit. Giving it explicitly keeps what
        // follows a NUL, where -1 would end the text. SQLITE_TRANSIENT makes the engine take its
        // own copy.
        db->SQLite3Driver()->sqlite3_bind_text16(statement.Get(), 1, text.utf16(), int(text.size() * 2),
                                                 SQLITE_TRANSIENT);
        QCOMPARE(db->SQLite3Driver()->sqlite3_step(statement.Get()), SQLITE_DONE);
    }
    const QStringList rows = StoredTexts(*db);
    QCOMPARE(rows.size(), 2);
    // Type, length and bytes have to agree with the engine's own binding, whatever it makes of an
    // unpaired surrogate. So the test needs no table of expected bytes.
    QCOMPARE(rows.at(0), rows.at(1));
}

void TDLSQLiteDatabaseStatementsTest::CompilesTextsAsTheEnginesUTF16CompileDoes_data()
{
    AddEncodingAndTextRows();
}

void TDLSQLiteDatabaseStatementsTest::CompilesTextsAsTheEnginesUTF16CompileDoes()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    // None of the texts holds a single quote, so they can stand inside the literal without
    // escaping.
    auto db = OpenEncodedDatabase(encoding);
    // A literal of the text; a NUL ends the statement's text there, so it compiles on neither.
    const QString ours = QStringLiteral("insert into t values (1, '%1')").arg(text);
    // Failure is a legitimate outcome here, so it is recorded and compared with the engine's own
    // result below.
    const bool compiled = RaisedMessage([&] { db->Execute(ours); }).isEmpty();
    // The reference: the same statement compiled from UTF-16 straight through the engine.
    const QString reference = QStringLiteral("insert into t values (2, '%1')").arg(text);
    {
        TStatementGuard statement(*db->SQLite3Driver());
        // With -1 the engine reads up to the first NUL. A text with a NUL inside thus leaves the
        // literal without its closing quote, and the compile fails.
        const int code = db->SQLite3Driver()->sqlite3_prepare16_v2(db->Handle(), reference.utf16(), -1,
                                                                   statement.Receive(), nullptr);
        // Both ways have to accept the statement or both refuse it; a refusal on one side alone
        // fails the test.
        QCOMPARE(compiled, code == SQLITE_OK);
        if (code == SQLITE_OK)
            QCOMPARE(db->SQLite3Driver()->sqlite3_step(statement.Get()), SQLITE_DONE);
    }
    const QStringList rows = StoredTexts(*db);
    // When the text does not compile, neither insert has run, so there are no rows at all.
    QCOMPARE(rows.size(), compiled ? 2 : 0);
    if (compiled)
        QCOMPARE(rows.at(0), rows.at(1));
}

void TDLSQLiteDatabaseStatementsTest::BindsByNameAndByPosition_data()
{
    // Parameters given in order; the statement is "insert into t values (?, ?, ?, ?)" or named.
    QTest::addColumn<QString>("sql");
    // The parameter at index i carries the value i + 1, so the row shows which parameter reached
    // which column. In the first case @name carries 1 and :id carries 2; :id feeds column a, which
    // gives 2|1||.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("row");
    QTest::newRow("colon and at sign by name")
        << "insert into t values (:id, @name, null, null)" << QStringList{"@name", ":id"} << "2|1||";
    QTest::newRow("dollar by name") << "insert into t values ($a, $b, null, null)" << QStringList{"$b", "$a"}
                                    << "2|1||";
    // Plain question marks are numbered from 1. The first parameter, ?3, puts 1 into column c and
    // the second, ?1, puts 2 into column a.
    QTest::newRow("question mark with number")
        << "insert into t values (?, ?, ?, ?)" << QStringList{"?3", "?1"} << "2||1|";
    // A lone question mark counts as unnamed, just like an empty name: the third parameter goes to
    // the third placeholder.
    QTest::newRow("unnamed binds its own position")
        << "insert into t values (?, ?, ?, ?)" << QStringList{"", "", "?"} << "1|2|3|";
    // The x matches nothing and raises nothing. Column a stays null because a placeholder without
    // a value is null to the engine.
    QTest::newRow("a name without prefix is ignored")
        << "insert into t values (?, ?, ?, ?)" << QStringList{"x", "?2"} << "|2||";
    // Positions are those in the parameter list, and skipped entries count too. ?7 is dropped, the
    // second parameter goes to placeholder 2, and the third finds no placeholder 3.
    QTest::newRow("an index past the count is ignored")
        << "insert into t values (?, ?, null, null)" << QStringList{"?7", "", ""} << "|2||";
    // The value of :zz is dropped, and :a still receives its own value 2.
    QTest::newRow("an unknown name is ignored")
        << "insert into t values (:a, null, null, null)" << QStringList{":zz", ":a"} << "2|||";
}

void TDLSQLiteDatabaseStatementsTest::BindsByNameAndByPosition()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(QString, row);
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a, b, c, d)"));
    TParams params;
    for (int i = 0; i < names.size(); ++i)
        params.CreateParam(TFieldType::ftInteger, names.at(i)).SetValue(i + 1);
    db->Execute(sql, &params);
    const auto set = db->GetRecordSet(QStringLiteral("select a, b, c, d from t"));
    QCOMPARE(set->GetRecordCount(), 1);
    // A null column reads as an empty string, which is why unbound columns leave nothing between
    // the bars.
    QCOMPARE(set->GetRecords().at(0).join(u'|'), row);
}

void TDLSQLiteDatabaseStatementsTest::RefusesUnsupportedParameterTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    for (TFieldType type : {TFieldType::ftBytes, TFieldType::ftUnknown, TFieldType::ftVariant, TFieldType::ftTimeStamp,
                            TFieldType::ftExtended, TFieldType::ftSingle, TFieldType::ftFmtMemo})
        QTest::newRow(qPrintable(FieldTypeName(type))) << int(type) << FieldTypeName(type);
}

void TDLSQLiteDatabaseStatementsTest::RefusesUnsupportedParameterTypes()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a, b)"));
    TParams params;
    // The first parameter is a good one, so the refusal comes with one value already accepted.
    params.CreateParam(TFieldType::ftInteger, QString()).SetValue(1);
    TParam &bad = params.CreateParam(TFieldType::ftUnknown, QString());
    bad.SetValue(QVariant(QByteArray("x")));
    // The type under test is set after the value, so it is the one in force when Execute binds.
    bad.SetDataType(TFieldType(type));
    const ESQLiteException error =
        CatchSQLiteError([&] { db->Execute(QStringLiteral("insert into t values (?, ?)"), &params); });
    // The whole message is compared, so neither a position nor the statement may be added to it.
    QCOMPARE(error.Message(), QStringLiteral("Unsupported field type in BindParams: ") + name);
    QVERIFY(!error.IsFatal());
    // Refusing the parameter has to keep the insert from running at all, not store a null in its
    // place.
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
}

void TDLSQLiteDatabaseStatementsTest::RefusesAQuestionMarkNameWithoutDigits()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a)"));
    TParams params;
    // After the question mark a number is expected and x is none. This raises, whereas an unknown
    // name or one without a prefix is skipped quietly.
    params.CreateParam(TFieldType::ftInteger, QStringLiteral("?x")).SetValue(1);
    QVERIFY_THROWS_EXCEPTION(EConvertError, db->Execute(QStringLiteral("insert into t values (?)"), &params));
}

void TDLSQLiteDatabaseStatementsTest::BindsPositionalValues()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a, b, c, d, e)"));
    // No field types are given here; they are derived from the variants. 1 << 40 does not fit 32
    // bits and has to arrive as 1099511627776.
    db->Execute(QStringLiteral("insert into t values (?, ?, ?, ?, ?)"),
                QVariantList{42, qint64(1) << 40, true, 1.5, QStringLiteral("text")});
    // The five values run together without separators: 42, 1099511627776, 1, 1.5 and 'text'. The
    // replace turns "115." into "11.5", which is the true stored as 1 followed by 1.5.
    QCOMPARE(db->GetStringValue(QStringLiteral("select quote(a)||quote(b)||quote(c)||quote(d)||quote(e) from t")),
             QStringLiteral("421099511627776115.'text'").replace(QStringLiteral("115."), QStringLiteral("11.5")));
    // The same parameters go to every statement of the script.
    db->Execute(QStringLiteral("insert into t(a) values (?); insert into t(a) values (?)"), QVariantList{7});
    // Two rows show that the second insert got the value as well. The row inserted before holds 42
    // in column a and is not counted.
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t where a = 7")), QStringLiteral("2"));
    const QString message = RaisedMessage([&] {
        // A QPoint has no matching field type, so it ends up as ftUnknown and is refused by the
        // same check as explicitly typed parameters.
        db->Execute(QStringLiteral("insert into t(a) values (?)"), QVariantList{QVariant::fromValue(QPoint())});
    });
    QVERIFY2(message.startsWith(QStringLiteral("Unsupported field type in BindParams: ftUnknown")),
             qPrintable(message));
}

void TDLSQLiteDatabaseStatementsTest::ListsTheParametersOfTheFirstStatement()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a, b, c)"));
    QStringList names;
    db->GetParamNames(QStringLiteral("select :a, ?, @b, ?5 from t; select :other"), names);
    // The list has one entry per parameter number, not per placeholder. Numbers 1 to 3 go to :a, ?
    // and @b, and ?5 takes number 5, so the unused number 4 leaves an empty name. The second
    // statement's :other is not listed.
    QCOMPARE(names, (QStringList{":a", "", "@b", "", "?5"}));
    db->GetParamNames(QStringLiteral("select from nowhere"), names);
    // The statement does not compile, which raises nothing here. The five names of the previous
    // call have to be gone, not left over.
    QVERIFY(names.isEmpty());
    TParams params;
    db->CreateParams(QStringLiteral("insert into t values (:x, :y, :z)"), params);
    QCOMPARE(params.Count(), 3);
    // The parameters follow the order of the placeholders, and their names keep the prefix by
    // which they are bound later.
    QCOMPARE(params[2].Name(), QStringLiteral(":z"));
}

void TDLSQLiteDatabaseStatementsTest::CountsRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<qint64>("count");
    QTest::newRow("select") << "select * from t" << qint64(3);
    QTest::newRow("select with order by") << "select * from t order by a desc" << qint64(3);
    // Zero means that the update was not run. If it were, the sum checked at the end would be 9
    // and not 6.
    QTest::newRow("update is no query") << "update t set a = a + 1" << qint64(0);
    // table_info gives one row per column, and t has a single column.
    QTest::newRow("pragma counts by stepping") << "pragma table_info(t)" << qint64(1);
    // The filter is inside the common table expression, so of 1, 2 and 3 only the last two remain.
    QTest::newRow("with query") << "with c as (select a from t where a > 1) select * from c" << qint64(2);
    QTest::newRow("values") << "values (1), (2)" << qint64(2);
}

void TDLSQLiteDatabaseStatementsTest::CountsRows()
{
    QFETCH(QString, sql);
    QFETCH(qint64, count);
    auto db = OpenDatabase(QStringLiteral(":memory:"),
                           QStringLiteral("create table t(a); insert into t values (1), (2), (3)"));
    QCOMPARE(db->GetRecordCount(sql), count);
    // Counting must leave the data alone: 1 + 2 + 3 is still 6.
    QCOMPARE(db->GetStringValue(QStringLiteral("select sum(a) from t")), QStringLiteral("6"));
}

void TDLSQLiteDatabaseStatementsTest::ReadsTheCountTextAs64Bits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("count");
    QTest::newRow("small") << "1250" << true << qint64(1250);
    QTest::newRow("zero") << "0" << true << qint64(0);
    // Larger than a 32-bit integer holds, signed or, as 3000000000 shows for the signed case, past
    // 2147483647.
    QTest::newRow("above 2^31") << "3000000000" << true << qint64(3000000000);
    QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("negative") << "-1" << false << qint64(0);
    QTest::newRow("empty (no row)") << "" << false << qint64(0);
    QTest::newRow("real") << "1.5" << false << qint64(0);
    // One more than the largest signed 64-bit value. It has to be refused and not wrap round to a
    // negative count.
    QTest::newRow("past 64 bits") << "9223372036854775808" << false << qint64(0);
}

void TDLSQLiteDatabaseStatementsTest::ReadsTheCountTextAs64Bits()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, count);
    const std::optional<qint64> read = TDLSQLiteDatabase::CountFromText(text);
    QCOMPARE(read.has_value(), valid);
    // Rows that are not valid carry a count of 0 merely as a filler, and reading an empty optional
    // would be undefined, so the value is compared only for valid ones.
    if (valid)
        QCOMPARE(*read, count);
}

void TDLSQLiteDatabaseStatementsTest::TellsWhetherAStatementReturnsRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("rows");
    QTest::newRow("select") << "select 1" << true;
    QTest::newRow("pragma") << "pragma foreign_keys = 1" << true;
    QTest::newRow("explain") << "explain select 1" << true;
    QTest::newRow("insert") << "insert into t values (1)" << false;
    // A select by its form, but treated as a plain statement, so the first word alone does not
    // decide.
    QTest::newRow("icu collation loader") << "SELECT icu_load_collation('de_DE', 'german')" << false;
    QTest::newRow("lone select word") << "select" << false;
    // The engine cannot compile this word. The answer is then false, and no error is raised.
    QTest::newRow("unknown kind asks the engine") << "frobnicate" << false;
}

void TDLSQLiteDatabaseStatementsTest::TellsWhetherAStatementReturnsRows()
{
    QFETCH(QString, sql);
    QFETCH(bool, rows);
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a)"));
    QCOMPARE(db->HasSQLCursor(sql), rows);
}

void TDLSQLiteDatabaseStatementsTest::ProbesStatementsWithoutRaising_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("preparable");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("syntaxError");
    QTest::newRow("good select") << "select a from t" << true << true << false;
    // The grammar is fine and only the table is missing, so this is not reported as a syntax error
    // although it does not compile.
    QTest::newRow("unknown table") << "select a from nowhere" << false << false << false;
    QTest::newRow("syntax error") << "select from where" << false << false << true;
    // Compiles, but overflows when it is stepped. This is the case that separates preparable from
    // valid: validity of a select includes running it.
    QTest::newRow("select failing at run time") << "select abs(-9223372036854775807 - 1)" << true << false << false;
    // Reported as valid without being run; the count of 0 at the end of the test confirms that no
    // row was added.
    QTest::newRow("insert is compiled only") << "insert into t values (1)" << true << true << false;
}

void TDLSQLiteDatabaseStatementsTest::ProbesStatementsWithoutRaising()
{
    QFETCH(QString, sql);
    QFETCH(bool, preparable);
    QFETCH(bool, valid);
    QFETCH(bool, syntaxError);
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a)"));
    QCOMPARE(db->IsPreparableSQL(sql), preparable);
    QCOMPARE(db->IsValidSQL(sql), valid);
    QCOMPARE(db->IsUnsupportedSyntax(sql), syntaxError);
    // CheckValidSQL raises exactly when the statement does not compile. The select that fails at
    // run time passes it, although IsValidSQL returns false.
    QCOMPARE(RaisedMessage([&] { db->CheckValidSQL(sql); }).isEmpty(), preparable);
    QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
}

void TDLSQLiteDatabaseStatementsTest::ReadsValuesColumnsAndRecordSets()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"),
                           QStringLiteral("create table t(a, b); insert into t values (1, 'x'), (2, null)"));
    // A null value and a query without a row both compare equal to an empty string, so this result
    // does not tell them apart.
    QCOMPARE(db->GetStringValue(QStringLiteral("select b from t where a = 2")), QString());
    QCOMPARE(db->GetStringValue(QStringLiteral("select b from t where a = 3")), QString());
    // GetValues appends, so the entry put in beforehand has to survive. A caller that reuses a
    // list has to clear it first.
    QStringList values{QStringLiteral("kept")};
    db->GetValues(QStringLiteral("select a from t order by a"), values);
    QCOMPARE(values, (QStringList{"kept", "1", "2"}));
    QStringList column;
    // The column index counts from 0, so 1 reads b. The null of the second row becomes an empty
    // entry, which keeps the list in step with the rows.
    db->GetColumnValues(QStringLiteral("select a, b from t order by a"), column, 1);
    QCOMPARE(column, (QStringList{"x", ""}));
    const auto set = db->GetRecordSet(QStringLiteral("select a as First, b from t order by a"));
    QCOMPARE(set->GetFieldNames(), (QStringList{"First", "b"}));
    // Rows count from 0, and field names are looked up without regard to case: FIRST finds the
    // alias First, while GetFieldNames keeps the spelling of the query.
    QCOMPARE(set->GetValueByName(1, QStringLiteral("FIRST")), QStringLiteral("2"));
    QCOMPARE(set->GetValueByName(1, QStringLiteral("b")), QString());
    // The line break is part of the result, so comparing it with a bare ok would fail.
    QCOMPARE(db->IntegrityCheck(), QStringLiteral("ok\r\n"));
    db->Execute(QStringLiteral("insert into t values (3, 'y')"));
    QCOMPARE(db->GetChanges(), 1);
    // The rowid comes from the engine: t has no primary key, and this is the third row put into
    // it. That column a also holds 3 plays no part.
    QCOMPARE(db->GetLastInsertRowID(), 3);
}

void TDLSQLiteDatabaseStatementsTest::SuspendsDefensiveModeForWritableSchema()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("create table t(a)"));
    const QString edit = QStringLiteral("update sqlite_master set sql = 'CREATE TABLE t(a, b)' where name = 't'");
    // Outside a script that turns on writable_schema, the schema table refuses the edit.
    QVERIFY(!RaisedMessage([&] { db->Execute(edit); }).isEmpty());
    db->Execute(QStringLiteral("pragma writable_schema = ON;\n") + edit +
                QStringLiteral(";\npragma writable_schema = 0"));
    int value = -1;
    // Passing -1 leaves the setting unchanged and only writes its present state to value. That
    // starts at -1, so a call that wrote nothing would not pass as 1.
    db->SQLite3Driver()->sqlite3_db_config(db->Handle(), 1010, -1, &value);
    QCOMPARE(value, 1);
    // The same edit is refused again, which shows that the protection is back in effect after the
    // script.
    QVERIFY(!RaisedMessage([&] { db->Execute(edit); }).isEmpty());
}

QTEST_GUILESS_MAIN(TDLSQLiteDatabaseStatementsTest)
#include "TDLSQLiteDatabaseStatementsTest.moc"
