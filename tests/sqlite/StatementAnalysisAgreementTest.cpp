// The connection's token-based statement facts (TSQLStatementInfo) and the schema queries' DDL
// facts (TSchemaDDLFacts) against the grammar-based analysis, over the statement corpus of the
// parser tests: they must give the same answers. A failure names each field that differs, with
// the statement and both answers.
#include "sql/SQLQuoting.h"
#include "sql/StatementCorpusGenerator.h"
#include "sql/TCreateVirtualTableStmt.h"
#include "sql/TPragmaStmt.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/TSQLStatementInfo.h"
#include "sqlite/TSchemaDDLFacts.h"

#include <QTest>

#include <map>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// One disagreement of a fact for one statement, with the field's name.
struct TDisagreement
{
    // Name of the compared fact, which starts the line in the report.
    QString Field;
    QString SQL;
    // Answer of the token-based analysis, as text.
    QString Tokens;
    // Answer of the grammar-based parser, as text and with any quoting of names removed.
    QString Grammar;
};

// Gives the number of the enumerator, not its name, so that commands can go through the same text
// comparison as the other facts.
QString CommandName(TSQLCommand command)
{
    return QString::number(static_cast<int>(command));
}

// Beside the generated corpus, the shapes the connection meets most and the quoting it must undo.
QStringList FixedStatements()
{
    // The names appear in double quotes, brackets and backquotes as well as bare. Other entries
    // put something before the main command, such as a WITH clause, comments or EXPLAIN QUERY
    // PLAN, which a check of the first word alone would misjudge.
    return {
        QStringLiteral("savepoint \"my point\""),
        QStringLiteral("release savepoint [p1]"),
        QStringLiteral("rollback transaction to savepoint `p2`"),
        QStringLiteral("rollback"),
        QStringLiteral("attach database 'other.db' as \"Other Db\""),
        QStringLiteral("attach 'x.db' as x key 'secret'"),
        QStringLiteral("detach database [Other Db]"),
        QStringLiteral("pragma main.\"table_info\"(t)"),
        QStringLiteral("pragma foreign_keys = on"),
        QStringLiteral("pragma key = 'abc'"),
        QStringLiteral("with c(x) as (select 1) insert into t select x from c"),
        QStringLiteral("with c(x) as (select 1) select * from c"),
        QStringLiteral("/* lead */ -- line\n select 1"),
        QStringLiteral("explain query plan select 1"),
        QStringLiteral("begin immediate"),
        QStringLiteral("end transaction"),
        QStringLiteral("vacuum"),
        QStringLiteral("select load_extension('a.so')"),
    };
}

// Puts the fixed statements first and then the generated ones, keeping only the group "valid"; the
// other groups have no agreed answer to compare.
QStringList CorpusStatements()
{
    QStringList statements = FixedStatements();
    for (const TCorpusStatement &statement : GenerateStatementCorpus(3000))
        if (statement.Group == u"valid")
            statements.append(statement.SQL);
    return statements;
}

// Schema statements of every kind TSchemaDDLFacts reads, beside those of the corpus.
QStringList DDLStatements()
{
    QStringList ddl = StatementCorpusSchema();
    // The tables vary how the key is declared: on the column, as a table constraint with the
    // columns in another order than the table's, or not at all. STRICT and WITHOUT ROWID occur
    // alone and together.
    ddl << QStringLiteral("create table k(a integer primary key, b)")
        << QStringLiteral("create table k2(a, b, primary key (b, a)) without rowid")
        << QStringLiteral("create table k3(a int, b text) strict")
        << QStringLiteral("create table k4(a, b, primary key (a)) strict, without rowid")
        << QStringLiteral("create table \"q k\"([a b] primary key desc, c)")
        << QStringLiteral("create temp table if not exists main.k5 as select 1")
        << QStringLiteral("create virtual table v using fts5(a, b)")
        << QStringLiteral("create virtual table if not exists main.r using rtree(id, x1, x2)")
        << QStringLiteral("create virtual table [my docs] using \"fts4\"(x)")
        << QStringLiteral("create view w as select 1") << QStringLiteral("create unique index ix on k(b)")
        << QStringLiteral("create trigger tr after insert on k begin select 1; end");
    // Looks at the first characters only, so a CREATE behind a leading comment or blank is not
    // picked up.
    for (const QString &sql : CorpusStatements())
        if (sql.startsWith(u"create", Qt::CaseInsensitive))
            ddl.append(sql);
    return ddl;
}

// Collects a difference instead of failing at once, so that one run shows the disagreements of all
// statements. Both answers must already be in the same form, because the texts are compared
// exactly, including case.
void Compare(std::vector<TDisagreement> &found, const QString &field, const QString &sql, const QString &tokens,
             const QString &grammar)
{
    if (tokens != grammar)
        found.push_back({field, sql, tokens, grammar});
}

QString Report(const std::vector<TDisagreement> &found)
{
    QStringList lines;
    for (const TDisagreement &d : found) {
        lines.append(d.Field + u": "_qs + d.SQL + u" -- tokens \""_qs + d.Tokens + u"\", grammar \""_qs + d.Grammar +
                     u'"');
    }
    // Prints at most 30 differences to keep the message readable, but the number at the end counts
    // all of them: with 45 found, 30 lines are followed by "(45 in all)".
    return lines.mid(0, 30).join(u'\n') + u"\n("_qs + QString::number(lines.size()) + u" in all)"_qs;
}

} // namespace

class StatementAnalysisAgreementTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Takes the parser's answer as the reference for each statement. The command is compared for
    // every statement that parses, the names only for the commands that can carry one.
    void StatementInfoAgreesWithTheGrammar()
    {
        // The fixed statements must parse, or the loop below would pass over them silently and the
        // shapes they stand for would go untested.
        for (const QString &sql : FixedStatements())
            QVERIFY2(TSQLiteParser::GetParser(sql)->GetSuccessful(), qPrintable(sql));
        std::vector<TDisagreement> found;
        int compared = 0;
        std::map<TSQLCommand, int> kinds;
        for (const QString &sql : CorpusStatements()) {
            const auto parser = TSQLiteParser::GetParser(sql);
            // Without a successful parse there is no reference answer, so the statement is neither
            // compared nor counted.
            if (!parser->GetSuccessful())
                continue;
            ++compared;
            const TSQLStatementInfo info = TSQLStatementInfo::Analyze(sql);
            const TSQLCommand command = parser->GetMainSQLCommand();
            ++kinds[command];
            Compare(found, u"Command"_qs, sql, CommandName(info.Command), CommandName(command));
            // MainCommand is a separate entry point that works from the SQL alone; it has to give
            // the same command as the full analysis.
            Compare(found, u"MainCommand"_qs, sql, CommandName(TSQLStatementInfo::MainCommand(sql)),
                    CommandName(command));
            switch (command) {
            case TSQLCommand::scSavepoint:
            case TSQLCommand::scRelease:
            case TSQLCommand::scRollback:
                // The parser's name is dequoted before the comparison, while the token-based name
                // is expected without quotes already: for release savepoint [p1] both sides must
                // be p1.
                Compare(found, u"SavepointName"_qs, sql, info.SavepointName,
                        DequoteIdentifier(parser->GetSavepointName()));
                break;
            case TSQLCommand::scAttach:
            case TSQLCommand::scDetach:
                Compare(found, u"DatabaseName"_qs, sql, info.DatabaseName,
                        DequoteIdentifier(parser->GetDatabaseName()));
                break;
            case TSQLCommand::scPragma:
                if (const auto *pragma = dynamic_cast<const TPragmaStmt *>(parser->GetMainStmt()))
                    Compare(found, u"PragmaName"_qs, sql, info.PragmaName, DequoteIdentifier(pragma->PragmaName()));
                break;
            default:
                break;
            }
        }
        // Guards against a run that passes because almost nothing was compared. The fixed list has
        // only 18 entries, so the generated statements must supply the bulk.
        QVERIFY2(compared > 1000, qPrintable(QString::number(compared)));
        // The names are compared for every kind that carries one.
        for (TSQLCommand kind : {TSQLCommand::scSavepoint, TSQLCommand::scRelease, TSQLCommand::scRollback,
                                 TSQLCommand::scAttach, TSQLCommand::scDetach, TSQLCommand::scPragma,
                                 TSQLCommand::scSelect, TSQLCommand::scInsert, TSQLCommand::scCreateTable})
            QVERIFY2(kinds[kind] > 0, qPrintable(CommandName(kind)));
        QVERIFY2(found.empty(), qPrintable(Report(found)));
    }

    // Compares the command for every schema statement, the module name for virtual tables only,
    // and the table options and key columns for ordinary tables only.
    void SchemaDDLFactsAgreeWithTheGrammar()
    {
        std::vector<TDisagreement> found;
        int compared = 0;
        for (const QString &ddl : DDLStatements()) {
            const auto parser = TSQLiteParser::GetParser(ddl);
            if (!parser->GetSuccessful())
                continue;
            ++compared;
            const TSchemaDDLFacts facts = TSchemaDDLFacts::Analyze(ddl);
            const TSQLCommand command = parser->GetSQLCommand();
            Compare(found, u"Command"_qs, ddl, CommandName(facts.Command), CommandName(command));
            if (command == TSQLCommand::scCreateVirtualTable) {
                if (const auto *table = dynamic_cast<const TCreateVirtualTableStmt *>(parser->GetMainStmt()))
                    Compare(found, u"ModuleName"_qs, ddl, facts.ModuleName, DequoteIdentifier(table->ModuleName()));
            }
            if (command == TSQLCommand::scCreateTable) {
                // The flags are turned into "true" or "false" because Compare takes text.
                Compare(found, u"WithoutRowID"_qs, ddl, QVariant(facts.WithoutRowID).toString(),
                        QVariant(parser->IsWithoutRowID()).toString());
                Compare(found, u"Strict"_qs, ddl, QVariant(facts.Strict).toString(),
                        QVariant(parser->IsStrict()).toString());
                QStringList grammarKey;
                // The parser gives the key columns as one text separated by semicolons. Each part
                // is trimmed and dequoted, then joined by commas like the other side. Order
                // matters: primary key (b, a) in k2 must give "b,a". A table without a key gives
                // an empty text.
                for (const QString &column : parser->GetPrimaryKeyColumns().split(u';', Qt::SkipEmptyParts))
                    grammarKey.append(DequoteIdentifier(column.trimmed()));
                Compare(found, u"PrimaryKeyColumns"_qs, ddl, facts.PrimaryKeyColumns.join(u','), grammarKey.join(u','));
            }
        }
        // The list written out in DDLStatements has 12 entries, so more than 20 can only be
        // reached if the corpus schema or the generated statements contribute too.
        QVERIFY2(compared > 20, qPrintable(QString::number(compared)));
        QVERIFY2(found.empty(), qPrintable(Report(found)));
    }
};

QTEST_GUILESS_MAIN(StatementAnalysisAgreementTest)
#include "StatementAnalysisAgreementTest.moc"
