// Helpers of the STRICT conversion tests: a schema model over a database file built by a plain
// SQLite connection (so a setup may rewrite the schema under writable_schema), and the census
// counts and proposals of a plan as compact texts.
#pragma once

#include "schema/StrictConversion.h"
#include "schema/TDLSQLiteMetadata.h"
#include "support/TTestDatabase.h"

namespace Tallowin::Test {

/// A file built from setup and a schema model over our connection to it.
struct TStrictFixture
{
    explicit TStrictFixture(const QString &setup) : File(setup)
    {
        Model.SetDatabase(File.Database.get());
        Model.DatabaseAfterConnect(File.Database.get());
    }

    TDLSQLiteDatabase &Database() const { return *File.Database; }
    QString Value(const QString &sql) const { return File.Database->GetStringValue(sql); }

    TTestDatabaseFile File;
    TDLSQLiteMetadata Model;
};

/// The ten counts in field order, separated by blanks.
inline QString CountsText(const TStrictColumnCounts &c)
{
    QStringList parts;
    for (qint64 value : {c.Rows, c.Nulls, c.Integers, c.BigIntegers, c.Reals, c.WholeReals, c.Texts, c.NumericTexts,
                         c.IntegralTexts, c.Blobs})
        parts << QString::number(value);
    return parts.join(u' ');
}

/// "refused converted damaged".
inline QString OutcomeText(const TStrictOutcome &outcome)
{
    return QStringLiteral("%1 %2 %3").arg(outcome.Refused).arg(outcome.Converted).arg(outcome.Damaged);
}

/// Every column's proposal, separated by blanks.
inline QString ProposalsText(const TStrictTablePlan &plan)
{
    QStringList names;
    for (const auto &column : plan.Columns())
        names << StrictTypeName(column->Proposed());
    return names.join(u' ');
}

/// The STRICT type of a name ("" for stNone).
inline TSQLiteStrictType StrictTypeOfName(const QString &name)
{
    for (TSQLiteStrictType type : {TSQLiteStrictType::stAny, TSQLiteStrictType::stInt, TSQLiteStrictType::stReal,
                                   TSQLiteStrictType::stText, TSQLiteStrictType::stBlob})
        if (StrictTypeName(type) == name)
            return type;
    return TSQLiteStrictType::stNone;
}

} // namespace Tallowin::Test
