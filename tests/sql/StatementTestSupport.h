// Shared helpers of the statement-model tests: small node factories, the style switch, and the
// golden-text check (exact text in both styles, and SQLite preparing the text against a schema)
// with the test base that runs a golden table both ways.
#pragma once

#include "sql/SQLQuoting.h"
#include "sql/TExpr.h"
#include "sql/TInsertStmt.h"
#include "sql/TSQLBuilder.h"
#include "sql/TSelectStmt.h"
#include "support/TTestSQLite.h"

#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace Tallowin::Test {

/// Builds the node a table row is about; called once per style so each rendering starts fresh.
using TBuildNode = std::function<std::unique_ptr<TSQLBase>()>;

/// Line breaks of a test literal written with "\n" become CRLF, as generated SQL has them.
inline QString Crlf(QString text)
{
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

/// The two styles the golden tables check: upper case with brackets, lower case with double quotes.
enum class TStyle { UpperBrackets, LowerDoubleQuotes };

inline void ApplyStyle(TStyle style)
{
    const bool upper = style == TStyle::UpperBrackets;
    TSQLBuilder::SetKeywordCase(upper ? TSQLCase::Upper : TSQLCase::Lower);
    TSQLBuilder::SetFunctionCase(upper ? TSQLCase::Upper : TSQLCase::Lower);
    SetIdentifierQuotePair(upper ? TQuoteChars::qcBrackets : TQuoteChars::qcDoubleQuotes);
}

/// The start-up style: upper case, brackets, an indent of 2.
inline void ResetStyle()
{
    ApplyStyle(TStyle::UpperBrackets);
    TSQLBuilder::SetIndentWidth(2);
}

/// An expression kept as raw text (written back unchanged).
inline std::unique_ptr<TExpr> Raw(const QString &text)
{
    auto expr = std::make_unique<TExpr>();
    expr->SetRawText(text);
    return expr;
}

/// An expression made of leaf items.
inline std::unique_ptr<TExpr> Tokens(std::initializer_list<std::pair<TSQLItemToken, QString>> items)
{
    auto expr = std::make_unique<TExpr>();
    for (const auto &[kind, value] : items)
        expr->Add(kind, value);
    return expr;
}

/// A table source, optionally with an alias written after AS.
inline std::unique_ptr<TSingleSourceTable> Table(const QString &name, const QString &alias = QString())
{
    auto table = std::make_unique<TSingleSourceTable>();
    table->SetTableName(name);
    table->SetTableAlias(alias);
    table->SetUseAs(!alias.isEmpty());
    return table;
}

/// A table reference of UPDATE and DELETE: the bare table name.
inline std::unique_ptr<TQualifiedTableName> QualifiedTable(const QString &name)
{
    auto table = std::make_unique<TQualifiedTableName>();
    table->SetTableName(name);
    return table;
}

/// An ordering term over a raw expression; the empty strings leave a part out.
inline std::unique_ptr<TOrderingTerm> OrderingTerm(const QString &expr, const QString &dir = QString(),
                                                   const QString &collate = QString(), const QString &nulls = QString())
{
    auto term = std::make_unique<TOrderingTerm>();
    term->SetExpr(Raw(expr));
    term->SetOrderDir(dir);
    term->SetCollate(collate);
    term->SetNullsOrder(nulls);
    return term;
}

/// A FROM clause over one table.
inline std::unique_ptr<TJoinSource> From(const QString &name)
{
    auto join = std::make_unique<TJoinSource>();
    join->SetSingleSource(Table(name));
    return join;
}

/// A plain result column.
inline std::unique_ptr<TResultColumn> ColumnRef(const QString &name)
{
    auto column = std::make_unique<TResultColumn>();
    column->SetColumnName(name);
    return column;
}

/// A result column over an expression, with an optional alias written after AS.
inline std::unique_ptr<TResultColumn> ExprColumn(std::unique_ptr<TExpr> expr, const QString &alias = QString())
{
    auto column = std::make_unique<TResultColumn>();
    column->SetExpr(std::move(expr));
    column->SetColumnAlias(alias);
    column->SetUseAs(!alias.isEmpty());
    return column;
}

/// SELECT columns FROM table (the table left out when empty).
inline std::unique_ptr<TSelectStmt> SimpleSelect(const QStringList &columns, const QString &table)
{
    auto core = std::make_unique<TSelectCore>();
    for (const QString &column : columns)
        core->Columns().Add(ColumnRef(column));
    if (!table.isEmpty())
        core->SetJoinSource(From(table));
    auto select = std::make_unique<TSelectStmt>();
    select->SetSelectCore(std::move(core));
    return select;
}

/// The columns of a golden table: how to build the node, its text upper case with brackets,
/// its text lower case with double quotes, and the schema under which SQLite must accept it.
inline void AddGoldenColumns()
{
    QTest::addColumn<TBuildNode>("build");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("schema");
}

inline void AddGoldenRow(const char *name, const TBuildNode &build, const char *upper, const char *lower,
                         const char *schema)
{
    QTest::newRow(name) << build << Crlf(QString::fromUtf8(upper)) << Crlf(QString::fromUtf8(lower))
                        << QString::fromUtf8(schema);
}

/// Compares the node's text in both styles with the expected texts.
inline void VerifyGoldenText(const TBuildNode &build, const QString &upper, const QString &lower)
{
    ApplyStyle(TStyle::UpperBrackets);
    QCOMPARE(build()->Text(), upper);
    ApplyStyle(TStyle::LowerDoubleQuotes);
    QCOMPARE(build()->Text(), lower);
    ResetStyle();
}

/// Prepares the node's text in both styles on a fresh in-memory database holding the schema.
inline void VerifySQLiteAccepts(const TBuildNode &build, const QString &schema)
{
    const TTestSQLiteLibrary &library = TTestSQLiteLibrary::Instance();
    if (!library.IsLoaded())
        QFAIL(qPrintable(library.LoadError()));
    for (const TStyle style : {TStyle::UpperBrackets, TStyle::LowerDoubleQuotes}) {
        ApplyStyle(style);
        const QString sql = build()->Text();
        ResetStyle();
        TTestSQLiteConnection connection;
        QVERIFY(connection.IsOpen());
        if (!schema.isEmpty()) {
            const QString schemaError = connection.Exec(schema);
            QVERIFY2(schemaError.isEmpty(), qPrintable(schemaError));
        }
        const QString error = connection.PrepareError(sql);
        QVERIFY2(error.isEmpty(), qPrintable(error + QStringLiteral("\n") + sql));
    }
}

} // namespace Tallowin::Test

Q_DECLARE_METATYPE(Tallowin::Test::TBuildNode)

namespace Tallowin::Test {

/// Body of a test function over a golden table: the exact text in both styles.
inline void RunGoldenTextRow()
{
    QFETCH(TBuildNode, build);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    VerifyGoldenText(build, upper, lower);
}

/// Body of a test function over a golden table: SQLite prepares the text in both styles.
inline void RunSQLiteAcceptsRow()
{
    QFETCH(TBuildNode, build);
    QFETCH(QString, schema);
    VerifySQLiteAccepts(build, schema);
}

} // namespace Tallowin::Test

namespace Tallowin::Test {

/// Base of the statement-model test classes built around one golden table: runs the table once
/// for the exact text in both styles and once through SQLite, and puts the start-up style back
/// before every test function and after the last. A subclass gives the rows and may add test
/// functions of its own (and its own init, which then replaces this one).
class TGoldenTextTestCase : public QObject
{
    Q_OBJECT

protected:
    /// Adds the rows of the golden table, one AddGoldenRow each.
    virtual void Rows() const = 0;

private Q_SLOTS:
    void init() { ResetStyle(); }
    void cleanupTestCase() { ResetStyle(); }

    void WritesExactTextInBothStyles_data()
    {
        AddGoldenColumns();
        Rows();
    }
    void WritesExactTextInBothStyles() { RunGoldenTextRow(); }
    void SQLiteAcceptsGeneratedText_data()
    {
        AddGoldenColumns();
        Rows();
    }
    void SQLiteAcceptsGeneratedText() { RunSQLiteAcceptsRow(); }
};

} // namespace Tallowin::Test
