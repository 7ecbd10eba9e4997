#include "sqlite/TSQLStatementInfo.h"

#include "foundation/ECustomException.h"

#include <QTest>

using namespace Tallowin;

// Lets Qt Test keep a TSQLCommand in a data column and fetch it again. The macro has to stand
// outside any namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(Tallowin::TSQLCommand)

class TSQLStatementInfoTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void TellsTheMainStatementKind_data();
    void TellsTheMainStatementKind();
    void TellsTheKindsOfTextsAskedAboutInTurn_data();
    void TellsTheKindsOfTextsAskedAboutInTurn();
    void TellsEachTextOfARunItsOwnKind_data();
    void TellsEachTextOfARunItsOwnKind();
    void ReadsSavepointDatabaseAndPragmaNames_data();
    void ReadsSavepointDatabaseAndPragmaNames();
    void ReadsTheKeyOfAnAttach_data();
    void ReadsTheKeyOfAnAttach();
    void MasksKeysInEveryStatement_data();
    void MasksKeysInEveryStatement();
    void MapsPositionsAroundMaskedKeys();
    void TurnsKeyValuesIntoBytes_data();
    void TurnsKeyValuesIntoBytes();
    void RefusesAHexKeyThatIsNoHex();
};

void TSQLStatementInfoTest::TellsTheMainStatementKind_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<TSQLCommand>("command");
    QTest::newRow("select") << "select 1" << TSQLCommand::scSelect;
    // Kinds are grouped by effect, not by first word: VALUES yields rows and counts as scSelect,
    // and REPLACE further down counts as scInsert.
    QTest::newRow("values") << "VALUES (1)" << TSQLCommand::scSelect;
    // Both comment styles and the line break are skipped before the first word is judged.
    QTest::newRow("comments before") << "-- note\n/* block */ insert into t values (1)" << TSQLCommand::scInsert;
    QTest::newRow("replace") << "replace into t values (1)" << TSQLCommand::scInsert;
    QTest::newRow("create temp table") << "create temp table t(a)" << TSQLCommand::scCreateTable;
    QTest::newRow("create unique index") << "CREATE UNIQUE INDEX i ON t(a)" << TSQLCommand::scCreateIndex;
    QTest::newRow("create virtual table")
        << "create virtual table v using fts4(a)" << TSQLCommand::scCreateVirtualTable;
    QTest::newRow("create view") << "create view v as select 1" << TSQLCommand::scCreateView;
    QTest::newRow("create trigger") << "create trigger tr after insert on t begin select 1; end"
                                    << TSQLCommand::scCreateTrigger;
    QTest::newRow("drop table") << "drop table t" << TSQLCommand::scDropTable;
    QTest::newRow("drop index") << "DROP INDEX i" << TSQLCommand::scDropIndex;
    QTest::newRow("drop trigger") << "drop trigger tr" << TSQLCommand::scDropTrigger;
    QTest::newRow("drop view") << "drop view v" << TSQLCommand::scDropView;
    // For WITH, the kind is that of the statement after the common table expressions. A SELECT
    // inside the parentheses must not decide, which the insert and delete rows make visible.
    QTest::newRow("with select") << "with c(x) as (select 1) select x from c" << TSQLCommand::scSelect;
    QTest::newRow("with insert") << "with c(x) as (select 1 union select 2) insert into t select x from c"
                                 << TSQLCommand::scInsert;
    QTest::newRow("with delete") << "WITH c AS (SELECT 1) DELETE FROM t" << TSQLCommand::scDelete;
    QTest::newRow("pragma") << "pragma foreign_keys" << TSQLCommand::scPragma;
    QTest::newRow("end") << "end transaction" << TSQLCommand::scEnd;
    // The explained statement does not count: this is scExplain although a select follows.
    QTest::newRow("explain") << "explain query plan select 1" << TSQLCommand::scExplain;
    QTest::newRow("blank") << "  \n " << TSQLCommand::scUnknown;
    QTest::newRow("comment only") << "-- nothing" << TSQLCommand::scUnknown;
    QTest::newRow("unknown word") << "frobnicate" << TSQLCommand::scUnknown;
}

void TSQLStatementInfoTest::TellsTheMainStatementKind()
{
    QFETCH(QString, sql);
    QFETCH(TSQLCommand, command);
    QCOMPARE(TSQLStatementInfo::MainCommand(sql), command);
    // Two ways to the same answer: the short query for the kind and the full analysis must not
    // drift apart.
    QCOMPARE(TSQLStatementInfo::Analyze(sql).Command, command);
}

void TSQLStatementInfoTest::TellsTheKindsOfTextsAskedAboutInTurn_data()
{
    // Indexes into the texts below, asked about in this order: an answer remembered for a text
    // asked before must not be given to another, of the same length or not.
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("one text again and again") << QList<int>{0, 0, 0};
    QTest::newRow("two in turn") << QList<int>{0, 1, 0, 1, 0, 1};
    // Texts 2 and 3, "drop table t" and "drop index i", are both 12 characters long, so a memory
    // keyed on length alone would mix up their kinds. Text 4 has 13 characters.
    QTest::newRow("same length, other kind") << QList<int>{2, 3, 2, 3, 4, 2};
    // Asks seven different texts, 0 to 6, and then returns to some of them, so that answers may
    // have been pushed out in between. Text 6 is the null string.
    QTest::newRow("more texts than are remembered") << QList<int>{0, 1, 2, 3, 4, 5, 6, 0, 6, 1, 5, 2};
    // Five other texts come between the first and the second question about text 5, which is then
    // asked twice in a row.
    QTest::newRow("the oldest asked again after many") << QList<int>{5, 0, 1, 2, 3, 4, 5, 5};
    QTest::newRow("texts equal but for case") << QList<int>{7, 8, 7, 8};
    // Texts 9 and 10 have the same length, 19 + 2000 + 9 characters, and hold an update and a
    // select in opposite order. The first statement of a script decides its kind.
    QTest::newRow("long scripts") << QList<int>{9, 10, 9, 0, 10, 0};
}

void TSQLStatementInfoTest::TellsTheKindsOfTextsAskedAboutInTurn()
{
    QFETCH(QList<int>, order);
    // The order rows refer to these texts by index, so a new text belongs at the end; inserting
    // one earlier would change what those rows test.
    const QList<QPair<QString, TSQLCommand>> texts = {
        {QStringLiteral("insert into t(a, b) values(?, ?)"), TSQLCommand::scInsert},
        {QStringLiteral("insert into t(a) values(?)"), TSQLCommand::scInsert},
        {QStringLiteral("drop table t"), TSQLCommand::scDropTable},
        {QStringLiteral("drop index i"), TSQLCommand::scDropIndex},
        {QStringLiteral("select 1 as t"), TSQLCommand::scSelect},
        {QStringLiteral("with c(x) as (select 1) delete from t"), TSQLCommand::scDelete},
        {QString(), TSQLCommand::scUnknown},
        {QStringLiteral("DROP VIEW v"), TSQLCommand::scDropView},
        {QStringLiteral("drop view v"), TSQLCommand::scDropView},
        {QStringLiteral("update t set a = 1;") + QString(2000, u' ') + QStringLiteral("select 1;"),
         TSQLCommand::scUpdate},
        {QStringLiteral("select 2;") + QString(2000, u' ') + QStringLiteral("update t set a = 1;"),
         TSQLCommand::scSelect},
    };
    for (const int i : order) {
        // Builds a second string with its own buffer. The answer has to follow from the
        // characters, whether or not the address of the text was met before.
        const QString copy = QString(texts[i].first.constData(), texts[i].first.size()); // not shared
        QCOMPARE(TSQLStatementInfo::MainCommand(texts[i].first), texts[i].second);
        QCOMPARE(TSQLStatementInfo::MainCommand(copy), texts[i].second);
    }
}

// The answer for the text asked last is remembered: texts of the same length, a text edited in
// place after it was asked, and texts too long to remember must each get their own answer.
void TSQLStatementInfoTest::TellsEachTextOfARunItsOwnKind_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("commands");
    // The commands column holds plain ints, so the enum values are converted here and the answer
    // of MainCommand is converted in the same way before the comparison.
    const auto ids = [](std::initializer_list<TSQLCommand> list) {
        QList<int> result;
        for (TSQLCommand command : list)
            result.append(static_cast<int>(command));
        return result;
    };
    // Both texts have 23 characters, so nothing but their content tells the insert from the
    // delete.
    QTest::newRow("same length, other words")
        << QStringList{"insert into t values(1)", "delete from t where a<1", "insert into t values(1)"}
        << ids({TSQLCommand::scInsert, TSQLCommand::scDelete, TSQLCommand::scInsert});
    QTest::newRow("same text repeated") << QStringList{"update t set a = 1", "update t set a = 1"}
                                        << ids({TSQLCommand::scUpdate, TSQLCommand::scUpdate});
    QTest::newRow("empty, then a statement, then null")
        << QStringList{QString(""), "select 1", QString()}
        << ids({TSQLCommand::scUnknown, TSQLCommand::scSelect, TSQLCommand::scUnknown});
    const QString longTail = QString(5000, u' ');
    // The tail is cut to 4995 for the delete so that all three texts have 5008 characters: 8 +
    // 5000 and 13 + 4995. Equal length again rules out telling them apart by size.
    QTest::newRow("long texts") << QStringList{"select 1" + longTail, "delete from t" + longTail.left(4995),
                                               "select 1" + longTail}
                                << ids({TSQLCommand::scSelect, TSQLCommand::scDelete, TSQLCommand::scSelect});
}

void TSQLStatementInfoTest::TellsEachTextOfARunItsOwnKind()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, commands);
    for (qsizetype i = 0; i < texts.size(); ++i)
        QCOMPARE(static_cast<int>(TSQLStatementInfo::MainCommand(texts[i])), commands[i]);
    // A text changed in place after it was asked (it shares nothing with what was asked).
    QString edited = QStringLiteral("insert into t values(2)");
    QCOMPARE(TSQLStatementInfo::MainCommand(edited), TSQLCommand::scInsert);
    // Swaps six characters for six, so the length stays at 23. The result is no valid SQL, but the
    // first word is enough to make it scSelect.
    edited.replace(0, 6, QStringLiteral("select"));
    QCOMPARE(TSQLStatementInfo::MainCommand(edited), TSQLCommand::scSelect);
}

// A row gives the four names or values expected from one statement, with "" for those the
// statement does not have. All four are compared for each row, so a savepoint name turning up as a
// database name would fail as well.
void TSQLStatementInfoTest::ReadsSavepointDatabaseAndPragmaNames_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("savepoint");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("pragma");
    QTest::addColumn<QString>("value");
    QTest::newRow("savepoint") << "savepoint sp1"
                               << "sp1"
                               << ""
                               << ""
                               << "";
    // Names are returned without their quotes; the rows below do the same for square brackets and
    // for the alias of an attach.
    QTest::newRow("quoted savepoint") << "SAVEPOINT \"my point\""
                                      << "my point"
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("release savepoint") << "release savepoint a"
                                       << "a"
                                       << ""
                                       << ""
                                       << "";
    QTest::newRow("release") << "RELEASE b"
                             << "b"
                             << ""
                             << ""
                             << "";
    QTest::newRow("rollback to") << "rollback to c"
                                 << "c"
                                 << ""
                                 << ""
                                 << "";
    QTest::newRow("rollback transaction to savepoint") << "ROLLBACK TRANSACTION TO SAVEPOINT d"
                                                       << "d"
                                                       << ""
                                                       << ""
                                                       << "";
    // A transaction name may stand between TRANSACTION and TO. It has to be skipped: the savepoint
    // is e, not tx.
    QTest::newRow("rollback of a named transaction to a savepoint") << "ROLLBACK TRANSACTION tx TO SAVEPOINT e"
                                                                    << "e"
                                                                    << ""
                                                                    << ""
                                                                    << "";
    // Without TO there is no savepoint, so tx must not be reported as one. Mistaking it would make
    // a full rollback look like a partial one.
    QTest::newRow("rollback of a named transaction") << "ROLLBACK TRANSACTION tx"
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << "";
    QTest::newRow("plain rollback") << "rollback"
                                    << ""
                                    << ""
                                    << ""
                                    << "";
    QTest::newRow("detach") << "detach other"
                            << ""
                            << "other"
                            << ""
                            << "";
    QTest::newRow("detach database quoted") << "DETACH DATABASE [odd name]"
                                            << ""
                                            << "odd name"
                                            << ""
                                            << "";
    // The operand starts with a quoted string, but more follows it, so the text 'x' is not the
    // schema name and the field stays empty.
    QTest::newRow("detach of an expression names no schema") << "DETACH 'x' || 'y'"
                                                             << ""
                                                             << ""
                                                             << ""
                                                             << "";
    QTest::newRow("attach") << "attach 'a.db' as \"x y\""
                            << ""
                            << "x y"
                            << ""
                            << "";
    // The file may be any expression. The name is the one after AS, found past the whole
    // parenthesised part.
    QTest::newRow("attach expression") << "attach ('a' || '.db') as z"
                                       << ""
                                       << "z"
                                       << ""
                                       << "";
    QTest::newRow("pragma value") << "pragma foreign_keys = ON"
                                  << ""
                                  << ""
                                  << "foreign_keys"
                                  << "ON";
    QTest::newRow("pragma with schema") << "PRAGMA main.page_size=4096"
                                        << ""
                                        << ""
                                        << "page_size"
                                        << "4096";
    // The call form gives the same fields as the form with an equals sign. The value keeps its
    // quotes, and KeyValueToBytes accepts a value in that shape.
    QTest::newRow("pragma call form") << "pragma key('s3cret')"
                                      << ""
                                      << ""
                                      << "key"
                                      << "'s3cret'";
    // The sign is a separate token in SQL, yet it belongs to the value: the result is -2000, not
    // 2000 or a lone minus.
    QTest::newRow("negative pragma value") << "pragma cache_size = -2000"
                                           << ""
                                           << ""
                                           << "cache_size"
                                           << "-2000";
    QTest::newRow("pragma without value") << "pragma database_list"
                                          << ""
                                          << ""
                                          << "database_list"
                                          << "";
}

void TSQLStatementInfoTest::ReadsSavepointDatabaseAndPragmaNames()
{
    QFETCH(QString, sql);
    QFETCH(QString, savepoint);
    QFETCH(QString, database);
    QFETCH(QString, pragma);
    QFETCH(QString, value);
    const TSQLStatementInfo info = TSQLStatementInfo::Analyze(sql);
    QCOMPARE(info.SavepointName, savepoint);
    QCOMPARE(info.DatabaseName, database);
    QCOMPARE(info.PragmaName, pragma);
    QCOMPARE(info.PragmaValue, value);
}

void TSQLStatementInfoTest::ReadsTheKeyOfAnAttach_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("text key") << "attach 'a.db' as a key 'pass'" << QByteArray("pass");
    // A blob literal is decoded to its bytes, here three: 00, FF and 10. The leading zero byte
    // must survive, so the key cannot be handled as a zero-terminated string.
    QTest::newRow("blob key") << "ATTACH 'a.db' AS a KEY x'00FF10'" << QByteArray::fromHex("00ff10");
    // An empty key and a missing KEY clause both end as an empty byte array, so EncryptionKey
    // alone does not tell these two statements apart.
    QTest::newRow("empty key") << "attach 'a.db' as a key ''" << QByteArray();
    QTest::newRow("no key") << "attach 'a.db' as a" << QByteArray();
}

void TSQLStatementInfoTest::ReadsTheKeyOfAnAttach()
{
    QFETCH(QString, sql);
    QFETCH(QByteArray, key);
    QCOMPARE(TSQLStatementInfo::Analyze(sql).EncryptionKey, key);
}

void TSQLStatementInfoTest::MasksKeysInEveryStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("masked");
    // The mask stands for the whole literal with its quotes and has a fixed size, so it gives away
    // neither the key nor its length.
    QTest::newRow("pragma key") << "PRAGMA key = 'topsecret'"
                                << "PRAGMA key = '***'";
    QTest::newRow("pragma rekey call") << "pragma rekey('topsecret')"
                                       << "pragma rekey('***')";
    QTest::newRow("pragma hexkey") << "pragma hexkey = '0A0B'"
                                   << "pragma hexkey = '***'";
    QTest::newRow("pragma hexrekey with schema") << "pragma main.hexrekey = \"0A0B\""
                                                 << "pragma main.hexrekey = '***'";
    QTest::newRow("attach key") << "attach 'f.db' as f key 'topsecret'"
                                << "attach 'f.db' as f key '***'";
    // The x of the blob literal is part of the key and goes with it; leaving it would produce
    // x'***', which is no valid blob.
    QTest::newRow("attach blob key") << "attach 'f.db' as f key x'0102'"
                                     << "attach 'f.db' as f key '***'";
    // Masking goes through the whole script, while the statement kind is taken from the first
    // statement alone. The text around the key keeps its case and line breaks.
    QTest::newRow("second statement of a script") << "select 1;\nPRAGMA KEY = 'topsecret';\nselect 2"
                                                  << "select 1;\nPRAGMA KEY = '***';\nselect 2";
    QTest::newRow("other pragmas stay") << "pragma foreign_keys = 1"
                                        << "pragma foreign_keys = 1";
    // The word key is not enough by itself: as a column name compared with a string it has to
    // stay, or ordinary queries would be altered.
    QTest::newRow("a key column stays") << "select key from t where key = 'x'"
                                        << "select key from t where key = 'x'";
    // Here key occurs inside the file name and as the alias, but no KEY clause follows, so the
    // text comes back unchanged.
    QTest::newRow("attach without key stays") << "attach 'key.db' as key"
                                              << "attach 'key.db' as key";
    QTest::newRow("pragma key in mixed case") << "pragma kEy='topsecret'"
                                              << "pragma kEy='***'";
    QTest::newRow("key after other k letters") << "attach 'k.db' as kk KEY 'topsecret'"
                                               << "attach 'k.db' as kk KEY '***'";
    QTest::newRow("key after a long non-ASCII text")
        << QString(QString(40, u'\u00e9') + "';\npragma Key = 'topsecret'").prepend("select '")
        << QString(QString(40, u'\u00e9') + "';\npragma Key = '***'").prepend("select '");
    // An empty key is masked too, so the result can be longer than the input: two units become
    // five.
    QTest::newRow("attach with an empty key near the end") << "attach 'f.db' as f key ''"
                                                           << "attach 'f.db' as f key '***'";
    // The quick test reads the text in blocks of 16 and 4 units, then unit by unit: the word
    // "key" at each place of a block, across two blocks and in the last units.
    // "key" at each place of the first three blocks of 16, in either half of a block's units.
    for (int spaces = 0; spaces < 42; ++spaces)
        QTest::addRow("key at unit %d", spaces + 7)
            << QString(spaces, u' ') + "pragma kEY = 'topsecret'" << QString(spaces, u' ') + "pragma kEY = '***'";
    // Blocks where every unit is the letter k, and "key" after them.
    QTest::newRow("k letters only") << "select '" + QString(45, u'k') + "'"
                                    << "select '" + QString(45, u'k') + "'";
    // Units 8 to 44 are all K, and the real word starts at unit 54, in the fourth block of 16.
    // Many false candidates must not end the search early.
    QTest::newRow("key after blocks of k letters") << "select '" + QString(37, u'K') + "';pragma key = 'topsecret'"
                                                   << "select '" + QString(37, u'K') + "';pragma key = '***'";
    // Units that fold to k only in their low byte are other letters: the engine folds ASCII only.
    QTest::newRow("letters beyond ASCII are no k")
        << QString(20, u' ') + QStringLiteral("pragma \u212Aey = 'a'; pragma \u014Bey = 'b'")
        << QString(20, u' ') + QStringLiteral("pragma \u212Aey = 'a'; pragma \u014Bey = 'b'");
    // KEY starts at unit 18 plus the number of letters, so 18 to 25, and the text ends two units
    // after the word, with a total of 23 to 30. That moves the word through the shorter reads
    // after the first block of 16. No space separates KEY from its literal, which must still be
    // recognised.
    for (int letters = 0; letters < 8; ++letters)
        QTest::addRow("key at the end, after a %d-letter name", letters)
            << "attach '" + QString(letters, u'f') + ".db' as f KEY''"
            << "attach '" + QString(letters, u'f') + ".db' as f KEY'***'";
}

void TSQLStatementInfoTest::MasksKeysInEveryStatement()
{
    QFETCH(QString, sql);
    QFETCH(QString, masked);
    QCOMPARE(MaskEncryptionKeys(sql), masked);
}

// The key literal takes units 13 to 32 of the original, 20 in all, and its mask takes 13 to 17. A
// position behind it therefore moves back by 15: "selec" goes from 35 to 20. This is what keeps an
// error position pointing at the right word when the masked text is shown.
void TSQLStatementInfoTest::MapsPositionsAroundMaskedKeys()
{
    const QString sql = QStringLiteral("pragma key = 'a-very-long-secret'; selec 1");
    QList<TMaskedSpan> spans;
    const QString masked = MaskEncryptionKeys(sql, &spans);
    QCOMPARE(spans.size(), 1);
    const int original = int(sql.indexOf(QStringLiteral("selec")));
    QCOMPARE(MapToMaskedPosition(spans, original), int(masked.indexOf(QStringLiteral("selec"))));
    // A position before the first span is not shifted.
    QCOMPARE(MapToMaskedPosition(spans, 3), 3);
    // The first hyphen, at unit 15, lies inside the key and has no counterpart in the masked text.
    // It maps to the opening quote of the mask, unit 13.
    QCOMPARE(MapToMaskedPosition(spans, int(sql.indexOf(u'-'))), int(masked.indexOf(u'\'')));
}

void TSQLStatementInfoTest::TurnsKeyValuesIntoBytes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("quoted text") << "'pass word'" << false << QByteArray("pass word");
    // A doubled quote inside the literal stands for one quote, as usual in SQL, so the key has
    // four bytes and not five.
    QTest::newRow("quoted text with a doubled quote") << "'it''s'" << false << QByteArray("it's");
    QTest::newRow("bare word") << "pass" << false << QByteArray("pass");
    // The x prefix makes this a blob even with hex false: the four digits become the two bytes 0A
    // and FF.
    QTest::newRow("blob literal") << "x'0AFF'" << false << QByteArray::fromHex("0aff");
    // The outer double quotes are taken off first, and what remains is then read as a blob
    // literal. Taken as text, the key would be the seven characters between the quotes.
    QTest::newRow("double-quoted blob literal") << "\"x'0AFF'\"" << false << QByteArray::fromHex("0aff");
    // With hex true the digits are decoded without an x prefix, quoted or bare. The same value
    // with hex false would be four bytes of text.
    QTest::newRow("hex digits quoted") << "'0AFF'" << true << QByteArray::fromHex("0aff");
    QTest::newRow("hex digits bare") << "0aff" << true << QByteArray::fromHex("0aff");
}

void TSQLStatementInfoTest::TurnsKeyValuesIntoBytes()
{
    QFETCH(QString, value);
    QFETCH(bool, hex);
    QFETCH(QByteArray, bytes);
    QCOMPARE(KeyValueToBytes(value, hex), bytes);
}

void TSQLStatementInfoTest::RefusesAHexKeyThatIsNoHex()
{
    // A wrong digit has to raise an error. QByteArray::fromHex skips characters that are not hex
    // digits, so on its own it would turn xyz into an empty key without complaint.
    QVERIFY_THROWS_EXCEPTION(ECustomException, KeyValueToBytes(QStringLiteral("'xyz'"), true));
}

QTEST_GUILESS_MAIN(TSQLStatementInfoTest)
#include "TSQLStatementInfoTest.moc"
