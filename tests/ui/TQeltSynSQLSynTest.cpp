/*
 * Checks a SQL highlighter by turning its output into readable text and comparing that with
 * expected strings, dialect by dialect. A helper feeds lines in order and lets the range left by
 * one line carry into the next, which is how open strings and comments are followed over line
 * ends. Other tests cover word lookup, the number of table rebuilds, word lists, attributes,
 * sample texts and assignment. The keyword set and the SQLite function list are shared by the
 * whole process, so a test that changes one puts the defaults back before it ends.
 */
#include "ui/TQeltSynSQLSyn.h"

#include "sql/SQLQuoting.h"
#include "ui/TQeltSynSQLiteSyn.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>

using namespace Tallowin;

using K = TQeltSynSQLSyn::TtkTokenKind;
using D = TQeltSynSQLSyn::TSQLDialect;
using R = TQeltSynSQLSyn::TRangeState;

namespace {

// Looks up the enumerator's key and drops its two-letter prefix, so tkKey becomes Key. A value
// without an enumerator gives an empty string, because valueToKey then returns null.
QString KindName(int kind)
{
    return QString::fromLatin1(QMetaEnum::fromType<K>().valueToKey(kind)).mid(2);
}

// Works like KindName, so the state expected at the end of a plain line prints as Unknown.
QString RangeName(int range)
{
    return QString::fromLatin1(QMetaEnum::fromType<R>().valueToKey(range)).mid(2);
}

// Every line as its tokens "Kind(text)" without blanks and the end token, then "/" and the range
// after the line; lines joined by " | ".
QString Scan(TQeltSynSQLSyn &highlighter, const QStringList &lines)
{
    QStringList out;
    // Clears whatever range an earlier scan left behind, so one highlighter can be scanned several
    // times. Inside the loop the range is not reset, or multi-line strings and comments would
    // break off at the line end.
    highlighter.ResetRange();
    for (const QString &line : lines) {
        QStringList tokens;
        highlighter.SetLine(line);
        // Next must run before the token is read. GetEol turns true only once the end token has
        // been reached, so that token also passes through the loop and has to be skipped below.
        while (!highlighter.GetEol()) {
            highlighter.Next();
            const int kind = highlighter.GetTokenKind();
            if (kind == int(K::tkSpace) || kind == int(K::tkNull))
                continue;
            tokens << KindName(kind) + u'(' + highlighter.GetToken().toString() + u')';
        }
        // Read after the last token, this is the state the next line starts from. An empty line
        // inside a string thus yields just "/String".
        tokens << u'/' + RangeName(highlighter.GetRange());
        out << tokens.join(u' ');
    }
    return out.join(QStringLiteral(" | "));
}

} // namespace

// The scanning tests take a dialect and lines of text from their rows and build a new highlighter
// per row, so no dialect or range leaks between rows.
class TQeltSynSQLSynTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test, so the highlighters built later find the
    // default keywords loaded.
    void initTestCase() { LoadDefaultKeywords(); }

    void ScansTokensAndRanges_data()
    {
        QTest::addColumn<D>("dialect");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        const D lite = D::sqlSQLite;
        QTest::newRow("keywords ignore case")
            << lite << QStringList{"SELECT select Select"} << "Key(SELECT) Key(select) Key(Select) /Unknown";
        QTest::newRow("functions and types")
            << lite << QStringList{"count COUNT integer max foo"}
            << "Function(count) Function(COUNT) Datatype(integer) Function(max) Identifier(foo) /Unknown";
        // The word ends at two hyphens, so the comment needs no blank before it.
        QTest::newRow("word before a line comment")
            << lite << QStringList{"select-- note"} << "Key(select) Comment(-- note) /Unknown";
        QTest::newRow("variable before a line comment")
            << lite << QStringList{"@name-- note"} << "Variable(@name) Comment(-- note) /Unknown";
        // In SQLite a colon does not start a variable; the Oracle and Ingres rows below show the
        // other outcome.
        QTest::newRow("colon then word in SQLite")
            << lite << QStringList{":name ?"} << "Symbol(:) Identifier(name) Symbol(?) /Unknown";
        QTest::newRow("decimal") << lite << QStringList{"1.5"} << "Number(1.5) /Unknown";
        // A dot followed by another dot does not join the number. In 1..5 the number stops after
        // 1, both dots become symbols, and 5 starts a new number.
        QTest::newRow("range of numbers")
            << lite << QStringList{"1..5"} << "Number(1) Symbol(.) Symbol(.) Number(5) /Unknown";
        // A single hyphen between digits stays in the number, which keeps a date in one piece.
        QTest::newRow("date") << lite << QStringList{"2023-01-01"} << "Number(2023-01-01) /Unknown";
        // The price of the date rule: 5-3 is one number token, not a subtraction of two.
        QTest::newRow("difference") << lite << QStringList{"5-3"} << "Number(5-3) /Unknown";
        QTest::newRow("number before a comment")
            << lite << QStringList{"LIMIT 10-- x"} << "Key(LIMIT) Number(10) Comment(-- x) /Unknown";
        // Two hyphens in a row end the number even when a third follows, so 10---x gives 10 and
        // the comment ---x.
        QTest::newRow("number before three minus signs")
            << lite << QStringList{"10---x"} << "Number(10) Comment(---x) /Unknown";
        // The string opened in the first line stays open through the second and closes at the
        // quote in the third, after which x is an ordinary identifier again.
        QTest::newRow("open string continues")
            << lite << QStringList{"select 'abc", "def", "gh' x"}
            << "Key(select) String('abc) /String | String(def) /String | String(gh') Identifier(x) /Unknown";
        QTest::newRow("string closing at the line start")
            << lite << QStringList{"'a", "' b"} << "String('a) /String | String(') Identifier(b) /Unknown";
        // A doubled quote is not treated as an escape: the first of the pair closes 'it' and the
        // second opens 's'. The range still ends up closed.
        QTest::newRow("doubled quote gives two strings")
            << lite << QStringList{"'it''s'"} << "String('it') String('s') /Unknown";
        // The empty line yields no token but must hand the String range on, or b' would be read as
        // an identifier and a new string.
        QTest::newRow("empty line inside a string")
            << lite << QStringList{"'a", "", "b'"} << "String('a) /String | /String | String(b') /Unknown";
        QTest::newRow("open block comment continues")
            << lite << QStringList{"a /* one", "two", "three */ b"}
            << "Identifier(a) Comment(/* one) /Comment | Comment(two) /Comment | Comment(three */) Identifier(b) "
               "/Unknown";
        QTest::newRow("slash star slash stays open")
            << lite << QStringList{"/*/", "*/"} << "Comment(/*/) /Comment | Comment(*/) /Unknown";
        // Unlike the quotes of a string, a doubled closing delimiter stays inside the token, for
        // double quotes, brackets and back quotes alike.
        QTest::newRow("delimited identifiers")
            << lite << QStringList{"\"a\"\"b\" [c]]d] `e``f`"}
            << "DelimitedIdentifier(\"a\"\"b\") DelimitedIdentifier([c]]d]) DelimitedIdentifier(`e``f`) /Unknown";
        // A delimited identifier does not carry over: the range is Unknown at the line end, and
        // select on the next line is a keyword.
        QTest::newRow("unclosed double quote ends at the line")
            << lite << QStringList{"x \"abc", "select"}
            << "Identifier(x) DelimitedIdentifier(\"abc) /Unknown | Key(select) /Unknown";
        // Operators are taken as one token where possible, up to the three characters of <<=, but
        // <> comes out as two symbols.
        QTest::newRow("symbols") << lite << QStringList{"<> <= << <<= == || != >= >> => += &&"}
                                 << "Symbol(<) Symbol(>) Symbol(<=) Symbol(<<) Symbol(<<=) Symbol(==) Symbol(||) "
                                    "Symbol(!=) Symbol(>=) Symbol(>>) Symbol(=>) Symbol(+=) Symbol(&&) /Unknown";
        QTest::newRow("two slashes in SQLite") << lite << QStringList{"//"} << "Symbol(/) Symbol(/) /Unknown";
        QTest::newRow("slash equal") << lite << QStringList{"/="} << "Symbol(/=) /Unknown";
        // The C++ escape stands for one backslash. These four characters fit no other kind in
        // SQLite and come out one by one.
        QTest::newRow("hash, dollar and non-ASCII")
            << lite << QStringList{"#$\\é"} << "Unknown(#) Unknown($) Unknown(\\) Unknown(é) /Unknown";
        QTest::newRow("at sign name is a variable") << lite << QStringList{"@p"} << "Variable(@p) /Unknown";

        QTest::newRow("MySQL hash comment")
            << D::sqlMySQL << QStringList{"select # note"} << "Key(select) Comment(# note) /Unknown";
        // The scanned text is 'it\'s' x. In MySQL the backslash keeps the quote from closing the
        // string, so the whole literal is one token.
        QTest::newRow("MySQL backslash quote")
            << D::sqlMySQL << QStringList{"'it\\'s' x"} << "String('it\\'s') Identifier(x) /Unknown";
        QTest::newRow("MySQL conditional comment")
            << D::sqlMySQL << QStringList{"/*!40001 x", "y */ z"}
            << "ConditionalComment(/*!40001 x) /ConditionalComment | ConditionalComment(y */) Identifier(z) /Unknown";
        // Brackets do not delimit identifiers in MySQL, so b stands alone between two symbols.
        QTest::newRow("MySQL back quotes and brackets")
            << D::sqlMySQL << QStringList{"`a` [b]"}
            << "DelimitedIdentifier(`a`) Symbol([) Identifier(b) Symbol(]) /Unknown";
        QTest::newRow("MySQL at sign is a symbol")
            << D::sqlMySQL << QStringList{"@v"} << "Symbol(@) Identifier(v) /Unknown";
        // Two at signs mark a system function and one a variable, while brackets may enclose a
        // name with blanks.
        QTest::newRow("SQL Server system function")
            << D::sqlMSSQL7 << QStringList{"@@version @id [a b]"}
            << "Function(@@version) Variable(@id) DelimitedIdentifier([a b]) /Unknown";
        QTest::newRow("SQL Server 2000 system function")
            << D::sqlMSSQL2K << QStringList{"@@ROWCOUNT"} << "Function(@@ROWCOUNT) /Unknown";
        // Both REM and remark turn the rest of their line into a comment, in either case. The
        // range stays Unknown, so the third line is scanned normally.
        QTest::newRow("Oracle REM line")
            << D::sqlOracle << QStringList{"REM select this", "remark x", "select"}
            << "Comment(REM select this) /Unknown | Comment(remark x) /Unknown | Key(select) /Unknown";
        // Oracle accepts # and $ within a name, and it is the colon, not the at sign, that starts
        // a variable.
        QTest::newRow("Oracle identifiers and at sign")
            << D::sqlOracle << QStringList{"a#b$c @x :y"}
            << "Identifier(a#b$c) Symbol(@) Identifier(x) Variable(:y) /Unknown";
        // Two slashes open a line comment in Nexus, where SQLite sees two division symbols.
        QTest::newRow("Nexus slash comment")
            << D::sqlNexus << QStringList{"select // note"} << "Key(select) Comment(// note) /Unknown";
        // The standard dialect lets a single hyphen join a word, which is what makes end-exec one
        // keyword. A double hyphen still starts a comment, so a--b splits after a.
        QTest::newRow("standard hyphenated word")
            << D::sqlStandard << QStringList{"end-exec a-b a--b"}
            << "Key(end-exec) Identifier(a-b) Identifier(a) Comment(--b) /Unknown";
        QTest::newRow("standard brackets and back quotes")
            << D::sqlStandard << QStringList{"[a] `b`"}
            << "Symbol([) Identifier(a) Symbol(]) Unknown(`) Identifier(b) Unknown(`) /Unknown";
        QTest::newRow("Ingres colon is a variable") << D::sqlIngres << QStringList{":v"} << "Variable(:v) /Unknown";
    }
    void ScansTokensAndRanges()
    {
        QFETCH(D, dialect);
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        TQeltSynSQLSyn highlighter;
        highlighter.SetSQLDialect(dialect);
        QCOMPARE(Scan(highlighter, lines), expected);
    }

    void StopsNumbersBeforeLineCommentsInEveryDialect_data()
    {
        QTest::addColumn<D>("dialect");
        // Rows come from the enum's meta data, so a dialect added to the enum is tested here
        // without a new row.
        const QMetaEnum dialects = QMetaEnum::fromType<D>();
        for (int i = 0; i < dialects.keyCount(); ++i)
            QTest::newRow(dialects.key(i)) << D(dialects.value(i));
    }
    void StopsNumbersBeforeLineCommentsInEveryDialect()
    {
        QFETCH(D, dialect);
        TQeltSynSQLSyn highlighter;
        highlighter.SetSQLDialect(dialect);
        // The four scans share one highlighter, which works because Scan resets the range at its
        // start.
        QCOMPARE(Scan(highlighter, {"10-- x"}), QStringLiteral("Number(10) Comment(-- x) /Unknown"));
        QCOMPARE(Scan(highlighter, {"10---x"}), QStringLiteral("Number(10) Comment(---x) /Unknown"));
        QCOMPARE(Scan(highlighter, {"5-3"}), QStringLiteral("Number(5-3) /Unknown"));
        QCOMPARE(Scan(highlighter, {"2023-01-01"}), QStringLiteral("Number(2023-01-01) /Unknown"));
    }

    void ReturnsTokensWithTheirPositions()
    {
        TQeltSynSQLiteSyn highlighter;
        highlighter.SetLine(u"Select 1");
        // Position and length per token: Select is {0, 6}, the blank {6, 1}, the digit {7, 1}.
        // Blanks are kept here, unlike in Scan.
        QVector<std::pair<int, int>> spans;
        while (!highlighter.GetEol()) {
            highlighter.Next();
            spans.append({highlighter.GetTokenPos(), highlighter.GetTokenLength()});
        }
        // The end token is one position past the line.
        QCOMPARE(spans, (QVector<std::pair<int, int>>{{0, 6}, {6, 1}, {7, 1}, {8, 1}}));
        // The loop has stopped on the end token, which has a kind but no attribute, so callers
        // must expect null.
        QCOMPARE(highlighter.GetTokenID(), K::tkNull);
        QCOMPARE(highlighter.GetTokenAttribute(), nullptr);
    }

    void KeepsTheFirstKindOfAWord()
    {
        TQeltSynSQLiteSyn highlighter;
        // Names that clash with other kinds of word: order is also a keyword, max a built-in
        // function, and planets and shared go into both lists.
        highlighter.SetTableNames({"Orders", "order", "max", "Planets", "shared"});
        highlighter.SetFunctionNames({"planets", "shared", "myfunc", "integer"});
        // A keyword, built-in function or data type keeps its kind against these lists, and a
        // table name wins over a function name. Orders matches orders, so case does not matter.
        QCOMPARE(Scan(highlighter, {"order orders planets shared myfunc max integer"}),
                 QStringLiteral("Key(order) TableName(orders) TableName(planets) TableName(shared) "
                                "Function(myfunc) Function(max) Datatype(integer) /Unknown"));
        // The attributes follow the kinds.
        highlighter.SetLine(u"orders");
        highlighter.Next();
        QCOMPARE(highlighter.GetTokenAttribute(), highlighter.TableNameAttri());
    }

    void RebuildsTheTableOnlyOnItsTriggers()
    {
        TQeltSynSQLSyn highlighter;
        QSignalSpy changed(&highlighter, &TSynCustomHighlighter::HighlightChanged);
        // Counts are compared with this baseline, since the number of builds done by the
        // constructor is no part of what is tested.
        const int before = highlighter.RebuildCount();
        // The standard dialect is already the default, so setting it again must not rebuild the
        // table.
        highlighter.SetSQLDialect(D::sqlStandard);
        QCOMPARE(highlighter.RebuildCount(), before);
        highlighter.SetSQLDialect(D::sqlSQLite);
        QCOMPARE(highlighter.RebuildCount(), before + 1);
        highlighter.SetTableNames({"t"});
        QCOMPARE(highlighter.RebuildCount(), before + 2);
        // Editing the list in place counts as a change too, not just replacing it through a
        // setter.
        highlighter.FunctionNames()->Add("f");
        QCOMPARE(highlighter.RebuildCount(), before + 3);
        // One signal for each of the three rebuilds; setting the unchanged dialect sent none.
        QCOMPARE(changed.count(), 3);
    }

    void AnswersKeywordQuestions()
    {
        TQeltSynSQLiteSyn highlighter;
        QVERIFY(highlighter.IsKeyword(u"select"));
        QVERIFY(highlighter.IsKeyword(u"count"));
        QVERIFY(highlighter.IsKeyword(u"integer"));
        QVERIFY(!highlighter.IsKeyword(u"SELECT")); // looked up unchanged
        QVERIFY(!highlighter.IsKeyword(u"planets"));
        QVERIFY(!highlighter.IsKeyword(u"select x"));
        highlighter.SetTableNames({"planets"});
        // Table names are coloured in the text but do not count as keywords, even once they are
        // set.
        QVERIFY(!highlighter.IsKeyword(u"planets"));
        QCOMPARE(highlighter.GetKeyWords(K::tkDatatype), QStringLiteral("integer,real,text,blob"));
        QCOMPARE(highlighter.GetKeyWords(K::tkFunction).split(u',').size(), 113);
        // The keyword list keeps the order of SQLiteKeywords() and differs from it in letter case
        // alone.
        QCOMPARE(highlighter.GetKeyWords(K::tkKey), SQLiteKeywords().join(u',').toLower());
        QCOMPARE(highlighter.GetKeyWords(K::tkKey).split(u',').size(), 147);
        QVERIFY(highlighter.GetKeyWords(K::tkPLSQL).isEmpty());
    }

    void FollowsTheEnginesKeywords()
    {
        // The replaced keywords must be in place before the highlighter is built. With WHERE
        // missing from the set, where is scanned as a plain identifier.
        SetSQLiteKeywords({"SELECT", "FROBNICATE"});
        TQeltSynSQLiteSyn highlighter;
        QCOMPARE(Scan(highlighter, {"frobnicate where"}), QStringLiteral("Key(frobnicate) Identifier(where) /Unknown"));
        // The keyword set is shared, and the tests that follow expect the defaults.
        LoadDefaultKeywords();
    }

    void ListsEveryDialectsWords_data()
    {
        QTest::addColumn<D>("dialect");
        QTest::addColumn<QList<K>>("kinds");
        using L = QList<K>;
        QTest::newRow("standard") << D::sqlStandard << L{K::tkKey};
        QTest::newRow("Interbase") << D::sqlInterbase6 << L{K::tkKey, K::tkFunction, K::tkDatatype};
        QTest::newRow("SQL Server 7") << D::sqlMSSQL7 << L{K::tkKey, K::tkFunction, K::tkDatatype};
        QTest::newRow("MySQL") << D::sqlMySQL << L{K::tkKey, K::tkFunction, K::tkDatatype, K::tkPLSQL};
        QTest::newRow("Oracle") << D::sqlOracle << L{K::tkKey,       K::tkFunction,       K::tkDatatype, K::tkComment,
                                                     K::tkException, K::tkDefaultPackage, K::tkPLSQL,    K::tkSQLPlus};
        QTest::newRow("Sybase") << D::sqlSybase << L{K::tkKey};
        QTest::newRow("Ingres") << D::sqlIngres << L{K::tkKey, K::tkFunction, K::tkDatatype};
        QTest::newRow("SQL Server 2000") << D::sqlMSSQL2K << L{K::tkKey, K::tkFunction, K::tkDatatype};
        QTest::newRow("Postgres") << D::sqlPostgres << L{K::tkKey, K::tkFunction, K::tkDatatype, K::tkException};
        QTest::newRow("Nexus") << D::sqlNexus << L{K::tkKey, K::tkFunction, K::tkDatatype};
        QTest::newRow("SQLite") << D::sqlSQLite << L{K::tkKey, K::tkFunction, K::tkDatatype};
    }
    void ListsEveryDialectsWords()
    {
        QFETCH(D, dialect);
        QFETCH(QList<K>, kinds);
        TQeltSynSQLSyn highlighter;
        highlighter.SetSQLDialect(dialect);
        // Walks over kinds by number, so a kind missing from the row is checked as well: it must
        // give an empty list.
        for (int k = 0; k <= int(K::tkDelimitedIdentifier); ++k) {
            const QString words = highlighter.GetKeyWords(K(k));
            if (!kinds.contains(K(k))) {
                QVERIFY2(words.isEmpty(), qPrintable(KindName(k)));
                continue;
            }
            QVERIFY2(!words.isEmpty(), qPrintable(KindName(k)));
            QCOMPARE(words, words.toLower());
            // Splitting on commas lets the checks below catch a word listed twice and, through an
            // empty entry, a stray comma.
            QStringList list = words.split(u',');
            const auto count = list.size();
            list.removeDuplicates();
            QVERIFY2(list.size() == count, qPrintable(KindName(k)));
            QVERIFY(!list.contains(QString()));
        }
    }

    void DescribesItself()
    {
        TQeltSynSQLSyn highlighter;
        // A new highlighter starts in the standard dialect, which the rebuild test also relies on.
        QCOMPARE(highlighter.SQLDialect(), D::sqlStandard);
        QCOMPARE(highlighter.DefaultFilter(), QStringLiteral("SQL Files (*.sql)|*.sql"));
        QCOMPARE(highlighter.GetLanguageName(), QStringLiteral("SQL"));
        QStringList names;
        QStringList captions;
        for (const TSynHighlighterAttributes *attribute : highlighter.Attributes()) {
            names << attribute->Name();
            captions << attribute->Caption();
        }
        // The attributes follow the order of their properties, not of their names: ReservedWord
        // sits between Identifier and Number because its property is KeyAttri.
        QCOMPARE(names.join(u','), QStringLiteral("Comment,ConditionalComment,DataType,DefaultPackages,"
                                                  "DelimitedIdentifier,Exception,Function,Identifier,ReservedWord,"
                                                  "Number,PLSQL-ReservedWord,Space,SQLPlus-Command,String,Symbol,"
                                                  "TableName,Variable"));
        QCOMPARE(captions.join(u','), QStringLiteral("Comment,Conditional Comment,Data Type,Default Packages,"
                                                     "Delimited Identifier,Exception,Function,Identifier,Reserved "
                                                     "Word,Number,PL/SQL Reserved Word,Space,SQL*Plus Command,"
                                                     "String,Symbol,Table Name,Variable"));
        const TFont::TFontStyles bold{TFont::TFontStyle::fsBold};
        const TFont::TFontStyles italic{TFont::TFontStyle::fsItalic};
        QCOMPARE(highlighter.CommentAttri()->Style(), italic);
        QCOMPARE(highlighter.KeyAttri()->Style(), bold);
        QCOMPARE(highlighter.ExceptionAttri()->Style(), italic);
        QCOMPARE(highlighter.StringAttri()->Style(), TFont::TFontStyles{});
        // Default attributes are looked up by index; 6 has none and yields null rather than a
        // fallback.
        QCOMPARE(highlighter.GetDefaultAttribute(0), highlighter.CommentAttri());
        QCOMPARE(highlighter.GetDefaultAttribute(2), highlighter.KeyAttri());
        QCOMPARE(highlighter.GetDefaultAttribute(5), highlighter.SymbolAttri());
        QCOMPARE(highlighter.GetDefaultAttribute(6), nullptr);

        // Published properties in their stored order.
        QStringList properties;
        const QMetaObject *meta = highlighter.metaObject();
        // Starts at 1 because property 0 is objectName, inherited from QObject. The remaining
        // order is compared too, so moving a property declaration makes this fail.
        for (int i = 1; i < meta->propertyCount(); ++i)
            properties << QString::fromLatin1(meta->property(i).name());
        QCOMPARE(
            properties.join(u','),
            QStringLiteral("Name,Tag,DefaultFilter,Enabled,Options,CommentAttri,ConditionalCommentAttri,DataTypeAttri,"
                           "DefaultPackageAttri,DelimitedIdentifierAttri,ExceptionAttri,FunctionAttri,"
                           "IdentifierAttri,KeyAttri,NumberAttri,PLSQLAttri,SpaceAttri,SQLPlusAttri,StringAttri,"
                           "SymbolAttri,TableNameAttri,TableNames,FunctionNames,VariableAttri,SQLDialect"));
    }

    void GivesEachDialectItsSample_data()
    {
        QTest::addColumn<D>("dialect");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("standard") << D::sqlStandard << "-- ANSI SQL sample source";
        QTest::newRow("Interbase") << D::sqlInterbase6 << "/* Interbase sample source */";
        QTest::newRow("SQL Server 7") << D::sqlMSSQL7 << "/* SQL Server 7 example source */";
        QTest::newRow("MySQL") << D::sqlMySQL << "/* MySQL sample source*/";
        QTest::newRow("Oracle") << D::sqlOracle << "PROMPT Oracle sample source";
        QTest::newRow("Sybase") << D::sqlSybase << "/* SyBase example source */";
        QTest::newRow("Ingres") << D::sqlIngres << "/* Ingres example source */";
        QTest::newRow("SQL Server 2000") << D::sqlMSSQL2K << "/* SQL Server2000 example source */";
        QTest::newRow("Postgres") << D::sqlPostgres << "-- ANSI SQL sample source";
        // Nexus has no sample text. Splitting an empty string still gives one empty element, so
        // first() has something to return.
        QTest::newRow("Nexus") << D::sqlNexus << "";
    }
    void GivesEachDialectItsSample()
    {
        QFETCH(D, dialect);
        QFETCH(QString, firstLine);
        TQeltSynSQLSyn highlighter;
        highlighter.SetSQLDialect(dialect);
        QCOMPARE(highlighter.SampleSource().split(QStringLiteral("\r\n")).first(), firstLine);
    }

    void GivesSQLiteItsFiveLineSample()
    {
        TQeltSynSQLiteSyn highlighter;
        // Lines are joined by CR LF with none after the last, and the whole text is compared, not
        // just its first line as in the table above.
        QCOMPARE(highlighter.SampleSource(), QStringLiteral("-- ANSI SQL sample source\r\nSELECT *\r\nFROM planets\r\n"
                                                            "WHERE diameter < 13000\r\n  AND name <> 'Earth'"));
    }

    void AssignsAttributesAndDialect()
    {
        TQeltSynSQLSyn source;
        source.SetSQLDialect(D::sqlMySQL);
        // A colour set on an attribute, a dialect and a filter, all different from the defaults,
        // so each compare below fails if Assign skips that part.
        source.KeyAttri()->SetForeground(TColor::FromRGB(1, 2, 3));
        source.SetDefaultFilter("x");
        TQeltSynSQLSyn target;
        target.Assign(source);
        QCOMPARE(target.SQLDialect(), D::sqlMySQL);
        QCOMPARE(target.KeyAttri()->Foreground(), TColor::FromRGB(1, 2, 3));
        QCOMPARE(target.DefaultFilter(), QStringLiteral("x"));
    }

    void PushesTheFunctionListOncePerUpdate()
    {
        TFunctionList *list = SQLiteFunctionList();
        QCOMPARE(list->Strings(), DefaultSQLiteFunctionNames());
        QCOMPARE(list->Count(), 116);
        // Taken as a baseline, because other subscribers may exist before the two highlighters do.
        const int subscribers = list->SubscriberCount();
        {
            // The block ends the life of both highlighters before the subscriber count is checked
            // again.
            TQeltSynSQLiteSyn first;
            TQeltSynSQLiteSyn second;
            QCOMPARE(first.SQLDialect(), D::sqlSQLite);
            QCOMPARE(list->SubscriberCount(), subscribers + 2);
            QCOMPARE(Scan(first, {"nocase myfunc"}), QStringLiteral("Function(nocase) Identifier(myfunc) /Unknown"));
            const int firstBefore = first.RebuildCount();
            const int secondBefore = second.RebuildCount();
            // Changes made until EndUpdate are held back: clearing and adding two names leaves the
            // rebuild count alone, then gives one rebuild per highlighter instead of three.
            list->BeginUpdate();
            list->Clear();
            list->Add("myfunc");
            list->Add("mycollation");
            QCOMPARE(first.RebuildCount(), firstBefore);
            list->EndUpdate();
            QCOMPARE(first.RebuildCount(), firstBefore + 1);
            QCOMPARE(second.RebuildCount(), secondBefore + 1);
            QCOMPARE(Scan(second, {"myfunc mycollation"}),
                     QStringLiteral("Function(myfunc) Function(mycollation) /Unknown"));
            // Outside an update a single change is passed on at once.
            list->Add("other");
            QCOMPARE(first.RebuildCount(), firstBefore + 2);
        }
        // Both highlighters are gone by now and must have unsubscribed, or the list would go on
        // notifying destroyed objects.
        QCOMPARE(list->SubscriberCount(), subscribers);
        // The list outlives this test, so its default names are put back.
        list->SetStrings(DefaultSQLiteFunctionNames());
    }
};

QTEST_GUILESS_MAIN(TQeltSynSQLSynTest)
#include "TQeltSynSQLSynTest.moc"
