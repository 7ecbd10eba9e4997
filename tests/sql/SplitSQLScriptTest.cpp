/*
 * Tests how SQL scripts are cut into statements, how the cut lists are cached and how SQL text is
 * reflowed. Fixed tables pin the exact pieces from the plain and the trigger splitter, and the
 * rule that chooses between them. Seeded random scripts are then run in SQLite and cut twice, by
 * the splitter and through the SQLite test library, and both lists get the same normalisation
 * before they are compared. One more table holds scripts where the two must differ. The tests
 * share one split cache, which is cleared before each of them so that its counts start from zero.
 */
#include "sql/SplitSQLScript.h"

#include "support/TTestSQLite.h"

#include <QRandomGenerator>
#include <QTest>

#include <thread>

using namespace Tallowin;
using Tallowin::Test::TTestSQLiteConnection;
using Tallowin::Test::TTestSQLiteLibrary;

namespace {

// A statement as SQLite reads it: comments removed (quotes as SQLite lexes them: '', "", ``, [])
// and surrounding whitespace trimmed. Empty statements are left out of a list.
QString Normalized(const QString &statement)
{
    QString out;
    const qsizetype n = statement.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = statement.at(i);
        // Past the last character a null QChar stands in, so a lone "-" or "/" at the very end
        // matches neither comment opener and is copied as text.
        const QChar next = i + 1 < n ? statement.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            // A doubled quote needs no case of its own. In 'it''s' the first piece ends at the
            // apostrophe after "it", and the next round opens a second piece with the rest, so
            // both together copy the text unchanged. A quote that never closes gives -1, and the
            // piece then runs to the end.
            qsizetype j = statement.indexOf(close, i + 1);
            j = j < 0 ? n : j + 1;
            out += statement.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // Stops in front of the line feed, which the next round copies as ordinary text, so
            // the words before and after the comment stay apart. A carriage return does not stop
            // the loop, because SQLite goes on to the line feed.
            while (i < n && statement.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype j = statement.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
            out += QLatin1Char(' ');
        } else {
            out += c;
            ++i;
        }
    }
    return out.trimmed();
}

// The two sides put line breaks and comments between statements in different places, sometimes as
// an item of their own. Such an item normalises to nothing and is dropped here, so list sizes
// count statements. A piece holding a bare ";" is not empty and stays.
QStringList NormalizedList(const QStringList &statements)
{
    QStringList out;
    for (const QString &s : statements) {
        const QString normal = Normalized(s);
        if (!normal.isEmpty())
            out.append(normal);
    }
    return out;
}

// Generated scripts in SQLite's own syntax, built so that no listed disagreement can occur:
// no "//" outside strings and comments, backquoted names (plain scripts) free of quotes and ";",
// and END used only as a keyword.
class TScriptGenerator
{
public:
    // The seed fixes the sequence of draws, so a failing data row can be repeated with the same
    // scripts.
    explicit TScriptGenerator(quint32 seed) : FRandom(seed) {}

    // Builds one script of 3 to 12 rounds, each a statement and a separator. FTables starts empty,
    // which makes the first Statement() call create a table, and later statements name only tables
    // that this script has created. FNext is not reset, so names do not repeat between scripts of
    // one generator.
    QString Script(bool withTriggers)
    {
        FTables.clear();
        QString script = Separator();
        const int count = 3 + int(FRandom.bounded(10));
        // With triggers the index lies in 0 to count - 1, so the loop meets it exactly once; the
        // -1 of a plain script never equals k.
        const int triggerAt = withTriggers ? int(FRandom.bounded(count)) : -1;
        for (int k = 0; k < count; ++k) {
            script += Statement(withTriggers);
            script += Separator();
            if (k == triggerAt) // at least one trigger, so the token splitter does the work
                script += Trigger(AnyTable(withTriggers)) + Separator();
        }
        // One script in four ends in a statement without a semicolon, which covers the piece that
        // only the end of the text closes.
        if (FRandom.bounded(4) == 0)
            script += QStringLiteral("SELECT 'no semicolon at the end'");
        return script;
    }

private:
    // The list must not be empty, since the drawn index has to be smaller than its size.
    QString Pick(const QStringList &options) { return options.at(int(FRandom.bounded(options.size()))); }

    // Each choice is empty, whitespace or one finished comment. The line comments bring their own
    // line feed, as they would otherwise swallow the statement that follows. The empty choice
    // works because the statement before it ends in a semicolon.
    QString Separator()
    {
        return Pick({QStringLiteral("\n"), QStringLiteral(" "), QStringLiteral("\r\n\t"),
                     QStringLiteral("\n-- note; it's \"quoted\" [here\n"), QStringLiteral("/* a ; b ' c */"),
                     QStringLiteral("\n/* multi\n line; */\n"), QStringLiteral("-- tab\t; after a tab\n"),
                     QStringLiteral(""), QStringLiteral("--\n")});
    }

    QString NewTable(bool withTriggers)
    {
        const int id = FNext++;
        // The names try the quoting styles SQLite accepts, several with a semicolon inside that
        // must not cut. The backquoted form gets its semicolon only in trigger scripts, because
        // the plain splitter would cut there.
        const QString name =
            Pick({QStringLiteral("\"t;%1\""), QStringLiteral("[t %1;x]"), QStringLiteral("t%1"),
                  QStringLiteral("\"q\"\"%1\""), QStringLiteral("'s;%1'"), QStringLiteral("\"Grüße;名前%1\""),
                  withTriggers ? QStringLiteral("`b;%1`") : QStringLiteral("`b %1`")})
                .arg(id);
        FTables.append(name);
        return name;
    }

    // NewTable() only registers a name and writes no CREATE TABLE. That branch is not reached by
    // the callers here: Statement() returns early while the list is empty, and Script() asks for a
    // table only after a call of Statement().
    QString AnyTable(bool withTriggers) { return FTables.isEmpty() ? NewTable(withTriggers) : Pick(FTables); }

    // All tables get the same four columns, so any later statement fits any table. The optional
    // tail comment stands behind the semicolon and so belongs to the following piece, with a
    // semicolon of its own as a trap.
    QString Create(const QString &table)
    {
        return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ([a;b] INTEGER, \"c;d\" TEXT DEFAULT 'x;y', "
                              "e REAL /* e; */ CHECK (e <> 'a''b;'), f);%2")
            .arg(table, FRandom.bounded(2) ? QStringLiteral("") : QStringLiteral(" -- tail; comment\n"));
    }

    QString Statement(bool withTriggers)
    {
        if (FTables.isEmpty())
            return Create(NewTable(withTriggers));
        const QString t = AnyTable(withTriggers);
        // Without triggers the draw ends at 9, so the default case is out of reach. With triggers
        // 10 and 11 both lead to it, which makes an extra trigger as likely as the random SELECT
        // of cases 8 and 9.
        switch (FRandom.bounded(withTriggers ? 12 : 10)) {
        case 0:
            return Create(NewTable(withTriggers));
        case 1:
            return QStringLiteral("INSERT INTO %1 VALUES (1, 'it''s; fine', 2.5e3, x'0A0B'), (-3, \"c;d\", -.5, NULL);")
                .arg(t);
        case 2:
            return QStringLiteral("SELECT count(*), 6/2, 'a--b', '/* not; a comment */' FROM %1 WHERE [a;b] >= 0;")
                .arg(t);
        case 3:
            return QStringLiteral(
                       "UPDATE %1 SET f = CASE WHEN [a;b] > 1 THEN ';' ELSE \"c;d\" END WHERE e IS NOT NULL;")
                .arg(t);
        case 4:
            return QStringLiteral("SELECT [a;b] || ';' AS \"x;y\" FROM %1 ORDER BY 1 LIMIT 3;").arg(t);
        case 5:
            return QStringLiteral("DELETE FROM %1 WHERE f = '\";[' ;").arg(t);
        case 6:
            // Two statements in one string. The release closes the savepoint at once, so no
            // transaction stays open for the rest of the script.
            return QStringLiteral("SAVEPOINT \"sp;1\";\nRELEASE \"sp;1\";");
        case 7:
            // The string holds both words that select the token splitter, so a plain script
            // containing this line is cut by that splitter too.
            return QStringLiteral("SELECT 'trigger and create; only in a string';");
        case 8:
        case 9:
            return RandomSelect(withTriggers);
        default:
            return Trigger(t);
        }
    }

    // Random text for the inside of a quote or comment, drawn from the characters that matter.
    QString Content(bool safe)
    {
        // The risky alphabet holds quotes, brackets, the semicolon, comment characters and line
        // breaks; the plain one has none of them, so its text can stand where a splitter does not
        // recognise the quoting.
        static const QString risky = QStringLiteral("ab ;\"'[]`-/*\n\t\rüé名");
        static const QString plain = QStringLiteral("ab xyzü名0");
        const QString &alphabet = safe ? plain : risky;
        QString text;
        const int length = 1 + int(FRandom.bounded(12));
        for (int k = 0; k < length; ++k)
            text += alphabet.at(int(FRandom.bounded(alphabet.size())));
        return text;
    }

    // Doubles the quote as SQL expects inside quoted text: a'b becomes a''b. Without this, random
    // content could close its own quote and spill semicolons into the statement.
    QString Escaped(QString text, QChar quote) { return text.replace(quote, QString(2, quote)); }

    QString RandomAtom(bool withTriggers)
    {
        switch (FRandom.bounded(7)) {
        case 0:
            return QLatin1Char('\'') + Escaped(Content(false), QLatin1Char('\'')) + QLatin1Char('\'');
        case 1:
            return QStringLiteral("1 AS \"") + Escaped(Content(false), QLatin1Char('"')) + QLatin1Char('"');
        case 2:
            // A bracketed name has no way to escape "]", so the character is removed. The fixed
            // "x" keeps the name from being empty when nothing else is left.
            return QStringLiteral("2 AS [") + Content(false).remove(QLatin1Char(']')) + QStringLiteral("x]");
        case 3: // backquotes are ordinary characters to the plain splitter (a listed disagreement)
            return QStringLiteral("3 AS `") +
                   (withTriggers ? Escaped(Content(false), QLatin1Char('`')) : Content(true)) + QLatin1Char('`');
        case 4: // a line comment ends at a line feed for SQLite, also at a carriage return here (listed)
            return QStringLiteral("4 --") + Content(false).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')) +
                   QLatin1Char('\n');
        case 5:
            return QStringLiteral("5 /*") + Content(false).replace(QLatin1String("*/"), QLatin1String("* /")) +
                   QStringLiteral("*/");
        default:
            return QStringLiteral("x'0a', -6.5e-1, 7/1");
        }
    }

    // Joins one to four result columns with a comma and a line feed. An atom that ends in a line
    // comment brings its own line feed, so the comma or semicolon after it is outside the comment.
    QString RandomSelect(bool withTriggers)
    {
        QStringList atoms;
        const int count = 1 + int(FRandom.bounded(4));
        for (int k = 0; k < count; ++k)
            atoms.append(RandomAtom(withTriggers));
        return QStringLiteral("SELECT ") + atoms.join(QStringLiteral(",\n")) + QLatin1Char(';');
    }

    // The body collects what could end a trigger too early: nested CASE with two ENDs in a row,
    // 'end;' in a string, and semicolons in strings and comments. The inner INSERT leaves [a;b]
    // null, so the WHEN condition does not hold for the row it adds.
    QString Trigger(const QString &table)
    {
        const QString head =
            Pick({QStringLiteral("CREATE TRIGGER"), QStringLiteral("create temp trigger"),
                  QStringLiteral("CREATE TEMPORARY TRIGGER"), QStringLiteral("CREATE TRIGGER IF NOT EXISTS")});
        // Each arg() call fills the lowest marker still present, wherever it occurs, so the order
        // must be head, number, table. The last call puts the table name into all four places of
        // %3.
        return QStringLiteral("%1 \"tr;%2\" AFTER INSERT ON %3 WHEN new.[a;b] > 0 BEGIN\n"
                              "  UPDATE %3 SET f = CASE WHEN new.[a;b] > 1 THEN 'x;y' ELSE CASE f WHEN 1 THEN 2 END END"
                              " WHERE rowid = new.rowid; -- body; comment\n"
                              "  INSERT INTO %3 (f) SELECT CASE 1 WHEN 1 THEN ';' END;\n"
                              "  DELETE FROM %3 WHERE f = 'end;' /* ; */;\n"
                              "END;")
            .arg(head)
            .arg(FNext++)
            .arg(table);
    }

    QRandomGenerator FRandom;
    // Table names of the current script, stored with their quotes so that they can be pasted into
    // a statement as they are.
    QStringList FTables;
    // Numbers tables and triggers from one counter that is never reset.
    int FNext = 1;
};

} // namespace

class SplitSQLScriptTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row finds
    // lists cached by an earlier one and checks on the cache count hold in any order.
    void init() { ClearSplitCache(); }

    // Joined together, the expected pieces of each row give the input back: the plain splitter
    // cuts but drops nothing, so comments and line breaks stay with the piece that follows the
    // cut.
    void SplitsPlainScripts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("comment line joins the next statement")
            << "SELECT 1;\n-- second\nSELECT 2;" << QStringList{"SELECT 1;", "\n-- second\nSELECT 2;"};
        QTest::newRow("no empty tail after the last semicolon")
            << "SELECT 1;SELECT 2;" << QStringList{"SELECT 1;", "SELECT 2;"};
        QTest::newRow("line break after the last semicolon is an item") << "SELECT 1;SELECT 2;\n"
                                                                        << QStringList{"SELECT 1;", "SELECT 2;", "\n"};
        QTest::newRow("unterminated last statement") << "SELECT 1; SELECT 2" << QStringList{"SELECT 1;", " SELECT 2"};
        QTest::newRow("semicolon in a string")
            << "SELECT 'a;b'; SELECT 2;" << QStringList{"SELECT 'a;b';", " SELECT 2;"};
        QTest::newRow("doubled apostrophe") << "SELECT 'it''s;'; X;" << QStringList{"SELECT 'it''s;';", " X;"};
        QTest::newRow("semicolon in a double-quoted name")
            << "SELECT \"a;b\" FROM t; X;" << QStringList{"SELECT \"a;b\" FROM t;", " X;"};
        QTest::newRow("semicolon in brackets") << "SELECT [a;b]; X;" << QStringList{"SELECT [a;b];", " X;"};
        QTest::newRow("quote inside brackets is ordinary") << "SELECT [a'b]; X;" << QStringList{"SELECT [a'b];", " X;"};
        QTest::newRow("bracket inside a string is ordinary") << "SELECT '[' ; X;" << QStringList{"SELECT '[' ;", " X;"};
        QTest::newRow("semicolon in a dash comment")
            << "SELECT 1 -- a; b\n; X;" << QStringList{"SELECT 1 -- a; b\n;", " X;"};
        QTest::newRow("semicolon after a tab in a dash comment")
            << "SELECT 1 -- a\t; b\n; X;" << QStringList{"SELECT 1 -- a\t; b\n;", " X;"};
        QTest::newRow("semicolon in a block comment")
            << "SELECT /* ; */ 1; X;" << QStringList{"SELECT /* ; */ 1;", " X;"};
        QTest::newRow("block comment directly before the semicolon")
            << "SELECT 1 /* c */; SELECT 2" << QStringList{"SELECT 1 /* c */;", " SELECT 2"};
        QTest::newRow("block comment needs its own star") << "SELECT /*/ ; */ 1;" << QStringList{"SELECT /*/ ; */ 1;"};
        // A tab ends a slash comment, so the semicolon behind it cuts. In the dash comment above,
        // the semicolon after a tab is still inside the comment.
        QTest::newRow("slash comment ends at a tab") << "SELECT 1 //a\t; X;" << QStringList{"SELECT 1 //a\t;", " X;"};
        QTest::newRow("lone minus and slash") << "SELECT 4-2/1; X;" << QStringList{"SELECT 4-2/1;", " X;"};
        QTest::newRow("comment markers inside a string")
            << "SELECT '--', '/*'; X;" << QStringList{"SELECT '--', '/*';", " X;"};
        QTest::newRow("unterminated string runs to the end")
            << "SELECT 'a; SELECT 2;" << QStringList{"SELECT 'a; SELECT 2;"};
        QTest::newRow("whitespace only") << " \n" << QStringList{" \n"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void SplitsPlainScripts()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(SplitPlainScript(text), expected);
        // No row contains both "create" and "trigger", so the choosing function must return the
        // plain splitter's list.
        QCOMPARE(SplitSQLScript(text), expected);
    }

    // Here the pieces need not add up to the input: the token splitter leaves out whitespace and
    // comments between statements, but keeps a comment before the first one and a line break after
    // the last.
    void SplitsTriggerScripts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString trigger = QStringLiteral("CREATE TRIGGER tr AFTER INSERT ON t BEGIN\n"
                                               "  UPDATE t SET a = CASE WHEN a > 1 THEN 1 ELSE 2 END;\n"
                                               "  INSERT INTO t VALUES (1);\n"
                                               "  DELETE FROM t WHERE a = 3;\n"
                                               "END;");
        QTest::newRow("trigger kept whole between two statements")
            << "CREATE TABLE t(a);\n" + trigger + "\nSELECT 1;"
            << QStringList{"CREATE TABLE t(a);", trigger, "SELECT 1;"};
        QTest::newRow("comment between statements dropped, trailing break kept")
            << "SELECT 1;\n-- note\nSELECT 2;\n"
            << QStringList{"SELECT 1;", "SELECT 2;", "\n"};
        QTest::newRow("leading comment stays with the first statement")
            << "-- head\nSELECT 1; SELECT 2;" << QStringList{"-- head\nSELECT 1;", "SELECT 2;"};
        QTest::newRow("temp trigger") << "create temp trigger x before delete on t begin select 1; end; select 2;"
                                      << QStringList{"create temp trigger x before delete on t begin select 1; end;",
                                                     "select 2;"};
        // EXPLAIN shifts the head by one, so TRIGGER is the third token, the last place where a
        // trigger head is still recognised.
        QTest::newRow("temporary trigger after explain")
            << "EXPLAIN CREATE TRIGGER x AFTER UPDATE ON t BEGIN SELECT 1; END;"
            << QStringList{"EXPLAIN CREATE TRIGGER x AFTER UPDATE ON t BEGIN SELECT 1; END;"};
        // The second END is followed by a semicolon like the last one, but it closes the outer
        // CASE. Only the third END stands outside a CASE, and there the trigger is complete.
        QTest::newRow("nested case ends inside the body")
            << "CREATE TRIGGER x AFTER INSERT ON t BEGIN SELECT CASE WHEN CASE 1 WHEN 1 THEN 1 END THEN 2 END; END;"
            << QStringList{"CREATE TRIGGER x AFTER INSERT ON t BEGIN SELECT CASE WHEN CASE 1 WHEN 1 THEN 1 END THEN 2 "
                           "END; END;"};
        // The END before BEGIN closes a CASE of the trigger's head. It must not disturb the search
        // for the end of the body, so the cut comes after "END;" and SELECT 2 is a piece of its
        // own.
        QTest::newRow("case in the when clause is not counted")
            << "CREATE TRIGGER x AFTER INSERT ON t WHEN CASE 1 WHEN 1 THEN 1 END BEGIN SELECT 1; END; SELECT 2;"
            << QStringList{"CREATE TRIGGER x AFTER INSERT ON t WHEN CASE 1 WHEN 1 THEN 1 END BEGIN SELECT 1; END;",
                           "SELECT 2;"};
        QTest::newRow("backquoted semicolon")
            << "SELECT `a;b`; CREATE TABLE trigger_t(a);" << QStringList{"SELECT `a;b`;", "CREATE TABLE trigger_t(a);"};
        QTest::newRow("unterminated trigger runs to the end")
            << "SELECT 0; CREATE TRIGGER x AFTER INSERT ON t BEGIN SELECT 1;"
            << QStringList{"SELECT 0;", "CREATE TRIGGER x AFTER INSERT ON t BEGIN SELECT 1;"};
        QTest::newRow("no tokens at all") << "-- create trigger" << QStringList{"-- create trigger"};
    }
    void SplitsTriggerScripts()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(SplitTriggerScript(text), expected);
        // Rows without both words would reach the plain splitter through SplitSQLScript() and give
        // other pieces, so they are checked against SplitTriggerScript() alone.
        if (text.contains(QLatin1String("create"), Qt::CaseInsensitive) &&
            text.contains(QLatin1String("trigger"), Qt::CaseInsensitive))
            QCOMPARE(SplitSQLScript(text), expected);
    }

    void ChoosesTheTriggerSplitterForTheWordsAnywhere()
    {
        // Both words only inside a string: the token splitter still cuts the same statements,
        // only the comment between them is dropped.
        const QString text = QStringLiteral("SELECT 'create a trigger';\n-- c\nSELECT 2;");
        QCOMPARE(SplitSQLScript(text),
                 (QStringList{QStringLiteral("SELECT 'create a trigger';"), QStringLiteral("SELECT 2;")}));
        QCOMPARE(SplitPlainScript(text),
                 (QStringList{QStringLiteral("SELECT 'create a trigger';"), QStringLiteral("\n-- c\nSELECT 2;")}));
        // Only one of the two words: the plain splitter.
        const QString onlyCreate = QStringLiteral("CREATE TABLE t(a);\n-- c\nSELECT 2;");
        QCOMPARE(SplitSQLScript(onlyCreate), SplitPlainScript(onlyCreate));
    }

    // Two statements with a comment between them: the token splitter drops the comment, the
    // character splitter keeps it with the second statement, so the result shows the choice.
    void ChoosesTheSplitterByBothWordsInAnyCase_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("trigger");
        QTest::newRow("upper case") << u"CREATE TRIGGER"_qs << true;
        QTest::newRow("lower case") << u"create trigger"_qs << true;
        QTest::newRow("mixed case") << u"cReAtE tRiGgEr"_qs << true;
        QTest::newRow("words apart and swapped") << u"trigger ... x ... create"_qs << true;
        QTest::newRow("inside a word") << u"recreated triggers"_qs << true;
        QTest::newRow("dotless i") << u"CREATE TR\u0131GGER"_qs << true;
        QTest::newRow("create only") << u"CREATE TABLE"_qs << false;
        QTest::newRow("trigger only") << u"TRIGGER"_qs << false;
        QTest::newRow("no G at all") << u"CREATE TRIER"_qs << false;
        QTest::newRow("G elsewhere") << u"CREATE TRIXXER GG"_qs << false;
        QTest::newRow("a word cut short at the end") << u"CREATE TRIGGE"_qs << false;
        QTest::newRow("a non-ASCII G-like letter") << u"CREATE TRI\u0262\u0262ER"_qs << false;
    }
    void ChoosesTheSplitterByBothWordsInAnyCase()
    {
        QFETCH(QString, words);
        QFETCH(bool, trigger);
        // The words stand inside a string, so they never form a real trigger head; they influence
        // which splitter is chosen and nothing else.
        const QString text = QStringLiteral("SELECT '%1';\n-- c\nSELECT 2;").arg(words);
        const QStringList expected = trigger ? SplitTriggerScript(text) : SplitPlainScript(text);
        QCOMPARE(SplitSQLScript(text), expected);
        QCOMPARE(SplitSQLScriptUncached(text), expected);
        QCOMPARE(SplitCacheCount(), 1);
    }

    void TheUncachedSplitLeavesTheCacheAlone()
    {
        const QString text = QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES(1);");
        QCOMPARE(SplitSQLScriptUncached(text),
                 (QStringList{QStringLiteral("CREATE TABLE t(a);"), QStringLiteral(" INSERT INTO t VALUES(1);")}));
        QCOMPARE(SplitSQLScriptUncached(QString()), QStringList());
        QCOMPARE(SplitCacheCount(), 0);
        QVERIFY(!SplitCacheContains(text));
    }

    void ReturnsEqualListsFromTheCache()
    {
        const QString text = QStringLiteral("SELECT 1; SELECT 2;");
        const QStringList first = SplitSQLScript(text);
        QVERIFY(SplitCacheContains(text));
        QCOMPARE(SplitSQLScript(text), first);
        QCOMPARE(SplitCacheCount(), 1);
    }

    void KeepsTheNewest64Scripts()
    {
        for (int k = 0; k < 65; ++k)
            SplitSQLScript(QStringLiteral("SELECT %1;").arg(k));
        QCOMPARE(SplitCacheCount(), 64);
        // The loop adds "SELECT 0;" to "SELECT 64;", which is 65 scripts for 64 places, so the
        // first one added has to go and the second is now the oldest.
        QVERIFY(!SplitCacheContains(QStringLiteral("SELECT 0;")));
        QVERIFY(SplitCacheContains(QStringLiteral("SELECT 1;")));
        QVERIFY(SplitCacheContains(QStringLiteral("SELECT 64;")));
    }

    // Entries leave in the order they were added. Had the hit refreshed "SELECT 0;", the new
    // script would push out "SELECT 1;" instead and the check would fail.
    void HitsDoNotProtectAnEntryFromEviction()
    {
        for (int k = 0; k < 64; ++k)
            SplitSQLScript(QStringLiteral("SELECT %1;").arg(k));
        SplitSQLScript(QStringLiteral("SELECT 0;")); // a hit does not move the oldest entry
        SplitSQLScript(QStringLiteral("SELECT 64;"));
        QVERIFY(!SplitCacheContains(QStringLiteral("SELECT 0;")));
    }

    void SplitsFromManyThreadsAtOnce()
    {
        std::vector<std::thread> threads;
        // The threads only count mismatches; the QCOMPARE checks run in the test's own thread
        // after all of them have been joined.
        std::atomic<int> wrong{0};
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([t, &wrong] {
                for (int k = 0; k < 300; ++k) {
                    // As 300 is a multiple of 100, n equals k % 100 in each thread. All eight walk
                    // through the same 100 texts three times and so meet on the same entries,
                    // while 100 texts for 64 places keep evictions going.
                    const int n = (t * 300 + k) % 100;
                    const QString text = QStringLiteral("SELECT %1; SELECT 'x;%1';").arg(n);
                    const QStringList expected{QStringLiteral("SELECT %1;").arg(n),
                                               QStringLiteral(" SELECT 'x;%1';").arg(n)};
                    if (SplitSQLScript(text) != expected)
                        ++wrong;
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(SplitCacheCount(), 64);
    }

    void ReflowsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QStringList thirty;
        for (int k = 0; k < 30; ++k)
            thirty.append(QStringLiteral("w%1").arg(k));
        // Of 30 tokens the first 21 fill a line; the break is a carriage return with a line feed
        // and replaces the blank between w20 and w21.
        QTest::newRow("line break after 21 tokens")
            << thirty.join(QStringLiteral("  "))
            << thirty.mid(0, 21).join(QLatin1Char(' ')) + "\r\n" + thirty.mid(21).join(QLatin1Char(' '));
        QTest::newRow("no blanks around dots") << "a . b"
                                               << "a.b";
        // Blanks around a dot disappear next to a word but stay next to a digit, since ".5"
        // without the blank would read as a number.
        QTest::newRow("a dot keeps the blank beside a digit") << "t . 5 . x"
                                                              << "t. 5 .x";
        QTest::newRow("comments and whitespace collapse") << "SELECT  a,\n\tb -- c\nFROM /* x */ s.t ;"
                                                          << "SELECT a , b FROM s.t ;";
        QTest::newRow("exactly 21 tokens get no trailing break")
            << QStringList(thirty.mid(0, 21)).join(QLatin1Char(' ')) << thirty.mid(0, 21).join(QLatin1Char(' '));
        QTest::newRow("empty") << ""
                               << "";
    }
    void ReflowsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ReflowSQLText(text), expected);
    }

    // Reflowing must be stable: its own output, read again, has to give the same tokens and the
    // same line breaks. The rows use characters and dots that could be read differently the second
    // time.
    void ReflowingTwiceGivesTheTextOfOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("token beginning with a form feed") << u"SELECT \fa FROM t"_qs;
        QTest::newRow("form feed first and last") << u"\fSELECT 1\f"_qs;
        QTest::newRow("vertical tab and no-break space") << u"\va b\u00A0"_qs;
        // The place of the line break depends on the number of tokens, so it would move if the
        // form feed counted as a token in one pass but not in the other.
        QTest::newRow("form feed before 21 tokens") << u"\f "_qs + u"a "_qs.repeated(21);
        QTest::newRow("dot before a number") << u"SELECT 1; EN.; SELECTN\x0e; SELEN. 6"_qs;
        QTest::newRow("number before a dot") << u"SELECT 1 . 5, a . b"_qs;
        QTest::newRow("dots between numbers and words") << u"-1....9... .aR\x08.GETE TRIGG I..\x01"_qs;
        QTest::newRow("dots between numbers and words") << u"-1....9... .aR\x08.GETE TRIGG I..\x01"_qs;
    }
    void ReflowingTwiceGivesTheTextOfOnce()
    {
        QFETCH(QString, text);
        const QString once = ReflowSQLText(text);
        QCOMPARE(ReflowSQLText(once), once);
    }

    // --- Against SQLite's own view of statement ends --------------------------------------------

    void AgreesWithSQLiteOnGeneratedScripts_data()
    {
        QTest::addColumn<bool>("withTriggers");
        QTest::addColumn<quint32>("seed");
        // Four seeds in both modes give eight rows, and each row checks 150 scripts.
        for (quint32 seed = 1; seed <= 4; ++seed) {
            QTest::addRow("plain scripts, seed %u", seed) << false << seed;
            QTest::addRow("trigger scripts, seed %u", seed) << true << seed;
        }
    }
    void AgreesWithSQLiteOnGeneratedScripts()
    {
        QFETCH(bool, withTriggers);
        QFETCH(quint32, seed);
        const TTestSQLiteLibrary &sqlite = TTestSQLiteLibrary::Instance();
        QVERIFY2(sqlite.IsLoaded(), qPrintable(sqlite.LoadError()));
        TScriptGenerator generator(seed);
        for (int k = 0; k < 150; ++k) {
            const QString script = generator.Script(withTriggers);
            {
                // The script is run first, on a connection of its own. An error here means that
                // the generator wrote invalid SQL, and it is reported as such instead of as a
                // difference in splitting.
                TTestSQLiteConnection db;
                const QString error = db.Exec(script);
                QVERIFY2(error.isEmpty(), qPrintable(error + QLatin1String("\n") + script));
            }
            const QStringList ours = NormalizedList(SplitSQLScript(script));
            const QStringList engine = NormalizedList(sqlite.SplitByComplete(script));
            // QCOMPARE names only the first differing item, so the whole script and both lists are
            // printed before it ends the test.
            if (ours != engine)
                qWarning().noquote() << "script:" << script << "\nours:" << ours << "\nSQLite:" << engine;
            QCOMPARE(ours, engine);
        }
    }

    void DisagreesWithSQLiteOnlyWhereListed_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("ourCount");
        QTest::addColumn<int>("engineCount");
        // The plain splitter treats backquotes as ordinary characters.
        QTest::newRow("backquoted name holding a semicolon, plain splitter")
            << "CREATE TABLE t(`a;b`); SELECT `a;b` FROM t;" << 4 << 2;
        // For the splitter the apostrophe opens a string that never closes, so the whole script is
        // one piece; SQLite sees a quoted name and two statements.
        QTest::newRow("backquoted name holding an apostrophe, plain splitter")
            << "SELECT 1 AS `it's`; SELECT 2;" << 1 << 2;
        // "//" starts a comment that runs to the next tab or line break, for both splitters.
        QTest::newRow("slash slash starts a comment, plain splitter") << "SELECT 6//**/2; SELECT 1;" << 1 << 2;
        // Both lists have three items here, so the counts cannot show the difference and only the
        // comparison of the lists does.
        QTest::newRow("slash slash starts a comment, trigger splitter")
            << "CREATE TABLE t(a); CREATE TRIGGER r AFTER INSERT ON t BEGIN SELECT 6//**/2; SELECT 1; END; SELECT 2;"
            << 3 << 3;
        // A "--" comment ends at a carriage return too; SQLite ends it at a line feed only.
        QTest::newRow("line comment ends at a carriage return, plain splitter") << "SELECT 1 -- note\r; SELECT 2;\n"
                                                                                << 2 << 1;
        // Table, trigger and two SELECTs make four. For SQLite the text after the carriage return
        // still belongs to the comment, which leaves three.
        QTest::newRow("line comment ends at a carriage return, trigger splitter")
            << "CREATE TABLE t(a); CREATE TRIGGER r AFTER INSERT ON t BEGIN SELECT 1; END; SELECT 1 -- c\r; SELECT 2;\n"
            << 4 << 3;
        // The trigger body ends at the first END directly followed by ";" outside a CASE, even when
        // that END is a name.
        QTest::newRow("END as a name inside a trigger body")
            << "CREATE TABLE t(a); CREATE TRIGGER r AFTER INSERT ON t BEGIN SELECT 1 AS end; SELECT 2; END;" << 4 << 2;
        // A trigger head is only looked for within the first three tokens of a statement.
        QTest::newRow("trigger head after the third token")
            << "CREATE TABLE t(a); EXPLAIN QUERY PLAN CREATE TRIGGER r AFTER INSERT ON t BEGIN SELECT 1; SELECT 2; END;"
            << 4 << 2;
    }
    void DisagreesWithSQLiteOnlyWhereListed()
    {
        QFETCH(QString, script);
        QFETCH(int, ourCount);
        QFETCH(int, engineCount);
        const TTestSQLiteLibrary &sqlite = TTestSQLiteLibrary::Instance();
        QVERIFY2(sqlite.IsLoaded(), qPrintable(sqlite.LoadError()));
        {
            TTestSQLiteConnection db;
            const QString error = db.Exec(script);
            QVERIFY2(error.isEmpty(), qPrintable(error)); // each case is valid SQLite
        }
        const QStringList ours = NormalizedList(SplitSQLScript(script));
        const QStringList engine = NormalizedList(sqlite.SplitByComplete(script));
        // A listed difference that has disappeared fails here, so a change that brings a splitter
        // in line with SQLite must also take its row out of the table.
        QVERIFY(ours != engine);
        QCOMPARE(ours.size(), ourCount);
        QCOMPARE(engine.size(), engineCount);
    }
};

// Provides a main() that runs the tests without a GUI. The .moc include after it is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(SplitSQLScriptTest)
#include "SplitSQLScriptTest.moc"
