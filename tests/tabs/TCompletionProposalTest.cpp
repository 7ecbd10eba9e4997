/*
 * Checks SQL completion: which items are proposed at a caret position, what text they insert and
 * for which table the fields are requested. The usual path wires a TFakeSchema to a
 * TCompletionProposal, turns the text before and after the caret into a request and compares the
 * items as strings of the form kind|name|insert. The fake answers from lists and records what it
 * was asked. Its handlers refer to it, so it is declared before the proposal and outlives it. The
 * quote pair for identifiers is shared by the process, so init() sets it to brackets before each
 * test.
 */
#include "tabs/TCompletionProposal.h"

#include "sql/SQLQuoting.h"

#include <QFile>
#include <QHash>
#include <QTest>

#include <stdexcept>

using namespace Tallowin;

namespace {

using K = TSQLTokenType;

// An item as the tests compare it: kind word, name and inserted text, joined by "|".
QString Describe(const TCompletionItem &item)
{
    QString display = item.Display;
    // The column tag separates the kind word from the name, and the 9 below is its length. Once
    // the two bold tags are gone, a field id that inserts id reads field|id|id.
    const qsizetype column = display.indexOf(QLatin1String("\\column{}"));
    const QString kind = display.left(column);
    QString name = display.mid(column + 9);
    name.remove(QLatin1String("\\style{+B}"));
    name.remove(QLatin1String("\\style{-B}"));
    return kind + QLatin1Char('|') + name + QLatin1Char('|') + item.Insert;
}

// A schema of main, temp, an attached aux and an attached "my db", answered from lists.
class TFakeSchema : public QObject
{
public:
    QStringList Databases{"main", "temp", "aux", "my db"};
    // Tables of attached databases are listed with their schema in front, quoted where needed; a
    // name without one belongs to main.
    QStringList Tables{"customers", "orders", "p", "aux.items", "[my db].t2"};
    QStringList Views{"v_orders", "aux.v_items"};
    QStringList Indexes{"ix_orders"};
    QStringList Triggers{"tr_orders"};
    QStringList Functions{"abs", "count"};
    QStringList Savepoints{"sp1", "my sp"};
    QStringList Collations{"BINARY", "NOCASE"};
    // The expected lists hold table_info and user_version but not the other three, which the
    // proposal leaves out itself.
    QStringList Pragmas{"table_info", "vdbe_trace", "Stats", "user_version", "count_changes"};
    // The keys are the names as the proposal asks for them, with each part quoted on its own. A
    // table that is not listed here, such as customers, gives no fields.
    QHash<QString, QStringList> Fields{{"[orders]", {"id", "customer_id", "unit price", "order"}},
                                       {"[p]", {"x", "y"}},
                                       {"[aux].[items]", {"item_id"}}};
    QStringList FieldRequests;
    int Calls = 0;
    bool FieldsThrow = false;

    // The lambda holds its own copy of names, so changing a list after Wire() has no effect.
    // Fields, in contrast, is read through this at the time of the request.
    TStringsEvent List(const QStringList &names)
    {
        return TStringsEvent(this, QByteArrayLiteral("list"), [this, names](QObject *, QStringList &values) {
            ++Calls;
            values = names;
        });
    }

    // Has to run before the first completion; a proposal without handlers has no schema names to
    // offer, as HandlersThatAreMissingAddNoNames() shows.
    void Wire(TCompletionProposal &proposal)
    {
        proposal.SetOnGetDatabases(List(Databases));
        proposal.SetOnGetTableNames(List(Tables));
        proposal.SetOnGetViewNames(List(Views));
        proposal.SetOnGetIndexNames(List(Indexes));
        proposal.SetOnGetTriggerNames(List(Triggers));
        proposal.SetOnGetFunctions(List(Functions));
        proposal.SetOnGetSavepoints(List(Savepoints));
        proposal.SetOnGetCollations(List(Collations));
        proposal.SetOnGetPragmas(List(Pragmas));
        proposal.SetOnGetFieldNames(TGetFieldNamesEvent(this, QByteArrayLiteral("fields"),
                                                        [this](QObject *, const QString &table, QStringList &names) {
                                                            ++Calls;
                                                            // Recorded before the throw, so a test can count the
                                                            // request that failed.
                                                            FieldRequests.append(table);
                                                            if (FieldsThrow)
                                                                throw std::runtime_error("no such table");
                                                            names = Fields.value(table);
                                                        }));
    }
};

// The request of an editor whose text is before + after with the caret between them.
TCompletionRequest Request(const QString &before, const QString &after, const QString &input)
{
    TCompletionRequest request;
    request.Lines = (before + after).split(QLatin1Char('\n'));
    const QStringList beforeLines = before.split(QLatin1Char('\n'));
    request.CaretLine = int(beforeLines.size()) - 1;
    request.CaretColumn = int(beforeLines.last().size());
    request.CurrentInput = input;
    return request;
}

// Keeps the order of the items, which the tests compare, and drops the return value; tests that
// need it call CompletionProposalExecute() themselves.
QStringList Complete(TCompletionProposal &proposal, const QString &before, const QString &after = QString(),
                     const QString &input = QString())
{
    QList<TCompletionItem> items;
    proposal.CompletionProposalExecute(Request(before, after, input), items);
    QStringList described;
    for (const TCompletionItem &item : std::as_const(items))
        described.append(Describe(item));
    return described;
}

// The distinct kinds in the order in which they first appear: items of the kinds field, function,
// field give field, function.
QStringList KindsOf(const QStringList &items)
{
    QStringList kinds;
    for (const QString &item : items) {
        const QString kind = item.section(QLatin1Char('|'), 0, 0);
        if (!kinds.contains(kind))
            kinds.append(kind);
    }
    return kinds;
}

} // namespace

class TCompletionProposalTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QuotesNamesThatNeedIt() changes the pair and, when one of its checks fails, leaves before
    // setting it back.
    void init() { SetIdentifierQuotePair(TQuoteChars::qcBrackets); }

    // The expected lists are complete and ordered, so an additional, missing or moved item fails
    // the row.
    void GivesTheItemsOfTheContext_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("expected");

        // Sorted by name, not in the order of the fake. The blank forces quotes around unit price,
        // while the keyword order stays bare.
        const QStringList ordersFields{"field|customer_id|customer_id", "field|id|id", "field|order|order",
                                       "field|unit price|[unit price]"};
        const QStringList functions{"function|abs|abs(", "function|count|count("};
        // The alias is declared only after the caret, so the proposal has to read the text on both
        // sides. The star comes last, behind the functions.
        QTest::newRow("alias before its FROM clause") << "select o."
                                                      << " from orders o"
                                                      << "" << (ordersFields + functions + QStringList{"field|*|*"});
        // The typed cu does not shorten the list: the proposal returns the same items as for an
        // empty input.
        QTest::newRow("alias while typing a column") << "select o.cu"
                                                     << " from orders as o"
                                                     << "cu" << (ordersFields + functions + QStringList{"field|*|*"});
        // The schema is gone from the names, as it has been typed already, and views come under
        // the kind table.
        QTest::newRow("attached schema's tables and views")
            << "select * from aux."
            << ""
            << "" << QStringList{"table|items|items", "table|v_items|v_items"};
        // aux.items, aux.v_items and the table of my db are left out, because they are listed with
        // another schema.
        QTest::newRow("main's tables, also those listed without a schema")
            << "select * from main."
            << ""
            << ""
            << QStringList{"table|customers|customers", "table|orders|orders", "table|p|p", "table|v_orders|v_orders"};
        QTest::newRow("insert column list") << "insert into orders ("
                                            << ""
                                            << "" << (ordersFields + functions);
        QTest::newRow("references column list") << "create table c (a integer references p("
                                                << ""
                                                << "" << QStringList{"field|x|x", "field|y|y"};
        // The column names in this list are new, so there is nothing to propose.
        QTest::newRow("create table column list") << "create table c (a, b, "
                                                  << ""
                                                  << "" << QStringList{};
        QTest::newRow("pragmas without the hidden ones")
            << "pragma "
            << ""
            << "" << QStringList{"pragma|table_info|table_info", "pragma|user_version|user_version"};
        QTest::newRow("open savepoints and the command")
            << "release "
            << ""
            << "" << QStringList{"savepoint|my sp|[my sp]", "savepoint|sp1|sp1", "command|SAVEPOINT|SAVEPOINT"};
        QTest::newRow("trigger timing") << "CREATE TRIGGER tr "
                                        << ""
                                        << ""
                                        << QStringList{"keyword|AFTER|AFTER", "keyword|BEFORE|BEFORE",
                                                       "keyword|INSTEAD OF|INSTEAD OF"};
        QTest::newRow("collations") << "select a from t order by a collate "
                                    << ""
                                    << "" << QStringList{"collation|BINARY|BINARY", "collation|NOCASE|NOCASE"};
        // Indexes appear under the kind table as well, while real tables are absent. The databases
        // fit here since SQLite accepts a schema before the index name.
        QTest::newRow("drop index") << "drop index "
                                    << ""
                                    << "" << QStringList{"database|aux|aux",          "database|main|main",
                                                         "database|my db|[my db]",    "database|temp|temp",
                                                         "table|ix_orders|ix_orders", "keyword|IF EXISTS|IF EXISTS"};
    }

    void GivesTheItemsOfTheContext()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, input);
        QFETCH(QStringList, expected);
        TFakeSchema schema;
        TCompletionProposal proposal;
        schema.Wire(proposal);
        QCOMPARE(Complete(proposal, before, after, input), expected);
    }

    void OffersTheStatementStartersInAnEmptyEditor_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty editor") << ""
                                      << "";
        QTest::newRow("behind a complete statement") << "select 1;"
                                                     << "";
        // The caret stands on a blank line between two statements, and neither of them counts as
        // the current one.
        QTest::newRow("blank line after a statement") << "select 1;\n"
                                                      << "\nselect 2";
    }

    void OffersTheStatementStartersInAnEmptyEditor()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        TFakeSchema schema;
        TCompletionProposal proposal;
        schema.Wire(proposal);
        const QStringList items = Complete(proposal, before, after);
        // Pins the size of the list of commands: adding or removing a starter means changing this
        // number. The three rows expect the same list, whatever surrounds the empty statement.
        QCOMPARE(items.size(), 31);
        QCOMPARE(KindsOf(items), QStringList{"command"});
        QVERIFY(items.contains("command|CREATE TEMPORARY TABLE|CREATE TEMPORARY TABLE"));
        QVERIFY(!items.contains("command|WITH|WITH"));
        QCOMPARE(items.first(), QStringLiteral("command|ALTER TABLE|ALTER TABLE"));
    }

    void ListsTablesAndDatabasesAfterFrom_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("input");
        QTest::newRow("after FROM") << "select * from "
                                    << "";
        QTest::newRow("while typing the name") << "select * from ord"
                                               << "ord";
        QTest::newRow("second statement on the line") << "select 1; select * from "
                                                      << "";
        QTest::newRow("on the next line") << "select *\nfrom "
                                          << "";
    }

    void ListsTablesAndDatabasesAfterFrom()
    {
        QFETCH(QString, before);
        QFETCH(QString, input);
        TFakeSchema schema;
        TCompletionProposal proposal;
        schema.Wire(proposal);
        const QStringList items = Complete(proposal, before, QString(), input);
        // Databases come before tables, and no further kind such as field or function may appear.
        QCOMPARE(KindsOf(items), (QStringList{"database", "table"}));
        QCOMPARE(items.first(), QStringLiteral("database|aux|aux"));
        QVERIFY(items.contains("database|my db|[my db]"));
        QVERIFY(items.contains("table|orders|orders"));
        // Here the schema stays in the name, unlike in the row for aux above, because it has not
        // been typed yet.
        QVERIFY(items.contains("table|aux.items|aux.items"));
        QVERIFY(items.contains("table|v_orders|v_orders"));
        QVERIFY(!items.contains("table|ix_orders|ix_orders"));
    }

    void AllowsEveryKindWhereNoRuleMatches()
    {
        TFakeSchema schema;
        TCompletionProposal proposal;
        schema.Wire(proposal);
        const QStringList items = Complete(proposal, "select * from orders where ");
        QStringList kinds = KindsOf(items);
        // Sorted, as only the set of kinds matters here. No rule matches this WHERE clause, so
        // nothing is filtered by kind.
        kinds.sort();
        QCOMPARE(kinds, (QStringList{"collation", "command", "database", "entry point", "field", "function", "keyword",
                                     "pragma", "savepoint", "table", "type"}));
        // One word may be offered under two kinds, while NULL, counted below, must appear just
        // once as a keyword.
        QVERIFY(items.contains("command|REPLACE|REPLACE"));
        QVERIFY(items.contains("keyword|REPLACE|REPLACE"));
        QCOMPARE(items.count("keyword|NULL|NULL"), 1);
        QVERIFY(items.contains("type|INTEGER|INTEGER"));
        QVERIFY(items.contains("field|unit price|[unit price]"));
        QVERIFY(items.contains("table|ix_orders|ix_orders"));
        QVERIFY(items.contains("pragma|user_version|user_version"));
        QVERIFY(!items.contains("pragma|vdbe_trace|vdbe_trace"));
        QVERIFY(!items.contains("pragma|Stats|Stats"));
    }

    void QuotesNamesThatNeedIt_data()
    {
        QTest::addColumn<int>("quoteChars");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("database");
        QTest::newRow("brackets") << int(TQuoteChars::qcBrackets) << "[unit price]"
                                  << "[my db]";
        QTest::newRow("double quotes") << int(TQuoteChars::qcDoubleQuotes) << "\"unit price\""
                                       << "\"my db\"";
    }

    void QuotesNamesThatNeedIt()
    {
        QFETCH(int, quoteChars);
        QFETCH(QString, column);
        QFETCH(QString, database);
        // Has to come first: QuoteObjectName() below builds the key with the current pair. With
        // double quotes the proposal asks for orders in those quotes, a key that the fake's own
        // list of fields lacks.
        SetIdentifierQuotePair(TQuoteChars(quoteChars));
        TFakeSchema schema;
        schema.Fields.insert(QuoteObjectName(QString(), "orders"), {"unit price", "order"});
        TCompletionProposal proposal;
        schema.Wire(proposal);
        const QStringList fields = Complete(proposal, "insert into orders (");
        QVERIFY2(fields.contains("field|unit price|" + column), qPrintable(fields.join(", ")));
        // Keywords are not considered: a column named order stays bare.
        QVERIFY(fields.contains("field|order|order"));
        QVERIFY(Complete(proposal, "select * from ").contains("database|my db|" + database));
        SetIdentifierQuotePair(TQuoteChars::qcBrackets);
    }

    void AsksForTheResolvedTable_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("table");
        QTest::newRow("alias of an attached table") << "select i."
                                                    << " from aux.items i"
                                                    << "[aux].[items]";
        QTest::newRow("schema typed before the table") << "select aux.items."
                                                       << " from aux.items"
                                                       << "[aux].[items]";
        QTest::newRow("table without alias") << "select orders."
                                             << " from orders"
                                             << "[orders]";
        // The fake has no fields for customers; that does not matter, since only the request is
        // compared.
        QTest::newRow("alias in a join") << "select c."
                                         << " from orders o join customers c on c.id = o.id"
                                         << "[customers]";
        QTest::newRow("update set") << "update orders set "
                                    << ""
                                    << "[orders]";
        // The parser marks the names of a SET list as table names; they are no tables.
        QTest::newRow("update set expression") << "update orders set qty = "
                                               << ""
                                               << "[orders]";
        // Neither the assigned qty and note nor the qty that is read may be taken for a table.
        QTest::newRow("update where") << "update orders set qty = qty + 1, note = 'a' where "
                                      << ""
                                      << "[orders]";
        QTest::newRow("update a row of columns") << "update aux.items set (a, b) = (1, 2) where "
                                                 << ""
                                                 << "[aux].[items]";
        // With a FROM clause the first request is for the table named there, not for the updated
        // one.
        QTest::newRow("update from") << "update orders set qty = p.x from p where "
                                     << ""
                                     << "[p]";
        QTest::newRow("update in a trigger body")
            << "create trigger tr after insert on orders begin update orders set qty = new.qty where "
            << " end"
            << "[orders]";
        // A CTE name is passed on like a table name, although the schema has no such table. The
        // subquery alias below is treated alike.
        QTest::newRow("CTE name in a select") << "with x as (select 1 a) select x."
                                              << " from x"
                                              << "[x]";
        QTest::newRow("subquery alias") << "select s."
                                        << " from (select 1 a) s"
                                        << "[s]";
    }

    void AsksForTheResolvedTable()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, table);
        TFakeSchema schema;
        TCompletionProposal proposal;
        schema.Wire(proposal);
        Complete(proposal, before, after);
        QVERIFY2(!schema.FieldRequests.isEmpty(), qPrintable(before));
        QCOMPARE(schema.FieldRequests.first(), table);
    }

    void LeavesAnEmptyListWhenAHandlerRaises()
    {
        TFakeSchema schema;
        schema.FieldsThrow = true;
        TCompletionProposal proposal;
        schema.Wire(proposal);
        // The stale item shows that the output list is cleared, not merely left without additions.
        QList<TCompletionItem> items{{"stale", "stale"}};
        // The exception stays inside the call, which still returns true. One request is made, and
        // it is not repeated after the failure.
        QVERIFY(proposal.CompletionProposalExecute(Request("select o.", " from orders o", QString()), items));
        QVERIFY(items.isEmpty());
        QCOMPARE(schema.FieldRequests.size(), 1);
    }

    void AsksNothingWhileDisabled()
    {
        TFakeSchema schema;
        TCompletionProposal proposal;
        schema.Wire(proposal);
        proposal.SetEnabled(false);
        QList<TCompletionItem> items{{"stale", "stale"}};
        // Unlike after a failing handler, false is returned here. The list is still emptied, and
        // no handler is called.
        QVERIFY(!proposal.CompletionProposalExecute(Request("select * from ", QString(), QString()), items));
        QVERIFY(items.isEmpty());
        QCOMPARE(schema.Calls, 0);
        proposal.SetEnabled(true);
        QVERIFY(!Complete(proposal, "select * from ").isEmpty());
        QVERIFY(schema.Calls > 0);
    }

    void HandlersThatAreMissingAddNoNames()
    {
        TCompletionProposal proposal;
        // After FROM only names from handlers are offered, so nothing remains. The statement
        // starters come from the proposal itself.
        QCOMPARE(Complete(proposal, "select * from "), QStringList{});
        QCOMPARE(KindsOf(Complete(proposal, "")), QStringList{"command"});
    }

    void KeepsTheRuleTableOfTheDocument()
    {
        // The file holds one printed rule per line; its folder comes from a macro that has to be a
        // string literal to be joined with the name.
        QFile file(QStringLiteral(TALLOWIN_TEST_DATA_DIR "/completion-rules.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList golden = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // stUnknown is printed as any in the first-token and section columns; the sequence and
        // allowed columns use the plain type names.
        const auto name = [](K kind) { return kind == K::stUnknown ? QStringLiteral("any") : SQLTokenTypeName(kind); };
        QStringList printed;
        int number = 0;
        for (const TCompletionRule &rule : CompletionRules()) {
            QStringList sequence;
            for (K kind : rule.Sequence)
                sequence.append(SQLTokenTypeName(kind));
            QStringList allowed;
            for (K kind : rule.Allowed)
                allowed.append(SQLTokenTypeName(kind));
            // The first arg() fills %1 and the second fills %2 to %5 in one go, so a percent sign
            // in a name could not be taken for a place marker.
            printed.append(QStringLiteral("%1 | %2 | %3 | %4 | %5")
                               .arg(++number)
                               .arg(name(rule.FirstToken), name(rule.Section), sequence.join(QLatin1Char(' ')),
                                    allowed.join(QStringLiteral(", "))));
        }
        // The printed number makes the order count too: a rule inserted in the middle changes the
        // lines after it. A change to the table therefore needs the same change in the file and in
        // this count.
        QCOMPARE(printed.size(), 229);
        // Comparing line by line before the sizes makes a failure show the first rule that
        // differs. value(i) yields an empty string past the end, so a longer file fails cleanly.
        for (int i = 0; i < golden.size(); ++i)
            QCOMPARE(printed.value(i), golden[i]);
        QCOMPARE(printed.size(), golden.size());
    }

    void ReducesTheTextToTheStatementUnderTheCaret_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("statementBefore");
        QTest::addColumn<QString>("statementAfter");
        QTest::newRow("one statement") << "select a"
                                       << " from t"
                                       << "select a"
                                       << " from t";
        // The blank after the first semicolon belongs to the second statement; the tail ends with
        // its own semicolon and leaves out what follows.
        QTest::newRow("second of two on a line") << "select 1; select a"
                                                 << " from t; select 2"
                                                 << " select a"
                                                 << " from t;";
        // A finished statement is dropped completely: the caret is at the start of an empty one.
        QTest::newRow("behind a complete statement") << "select 1;"
                                                     << ""
                                                     << ""
                                                     << "";
        // The semicolon inside the trigger body does not end the trigger, the one after end does.
        // The line break behind it is not part of the head.
        QTest::newRow("blank after FROM in a script with a trigger")
            << "create trigger x after insert on t begin select 1; end;\nselect * from "
            << "o where a = 1; select 2"
            << "select * from "
            << "o where a = 1;";
        QTest::newRow("blank after a statement in a script with a trigger")
            << "create trigger x after insert on t begin select 1; end; "
            << "select 2"
            << " "
            << "select 2";
        // From inside the body the whole CREATE TRIGGER is the statement, from its first word to
        // the semicolon after end.
        QTest::newRow("inside a trigger body") << "create trigger tr after insert on t begin update t set "
                                               << "a = 1; end; select 1"
                                               << "create trigger tr after insert on t begin update t set "
                                               << "a = 1; end;";
    }

    void ReducesTheTextToTheStatementUnderTheCaret()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QString head;
        QString tail;
        TCompletionProposal::ReduceToStatement(before, after, head, tail);
        QFETCH(QString, statementBefore);
        QFETCH(QString, statementAfter);
        QCOMPARE(head, statementBefore);
        QCOMPARE(tail, statementAfter);
    }
};

QTEST_GUILESS_MAIN(TCompletionProposalTest)
#include "TCompletionProposalTest.moc"
