// What a data comparison found for one table: the columns that took part, the exact counts of
// rows on one side only and of changed rows, and a limited listing of those rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tallowin {

enum class TRowDifferenceKind { rdOnlyInLeft, rdOnlyInRight, rdDifferent };

/// One column of a listed row. A value type.
struct TRowColumnDifference
{
    QString Name;
    /// The value on each side as the engine's text form; empty on a side that has no row.
    QString Left;
    QString Right;
    /// The column exists on the left only.
    bool NotOnTheRight = false;
    /// The storage class typeof gives ("null", "integer", "real", "text", "blob"); empty when no
    /// descriptor was read.
    QString LeftKind;
    QString RightKind;
    /// The engine's length of the value; -1 for NULL or when no descriptor was read.
    qint64 LeftSize = -1;
    qint64 RightSize = -1;

    /// Either side holds a blob.
    bool Binary() const;
    /// Both sides hold blobs, so their text forms say nothing.
    bool TextIsMeaningless() const;
};

/// One listed row: what kind of difference, how it is shown, and how it is selected again.
/// Owned by its table comparison; a plain value otherwise.
struct TRowDifference
{
    TRowDifference(TRowDifferenceKind kind, const QString &keyDisplay, const QString &detail);

    TRowDifferenceKind Kind;
    /// The row's key values as shown to the user.
    QString KeyDisplay;
    /// One line that says what differs.
    QString Detail;
    /// The row as column blocks (see ColumnTextBlock), for a side-by-side view.
    QString LeftText;
    QString RightText;
    /// An SQL condition that selects the row by its key; empty without a key.
    QString KeyPredicate;
    QList<TRowColumnDifference> Columns;

    void AddColumn(const QString &name, const QString &left, const QString &right, const QString &leftKind,
                   qint64 leftSize, const QString &rightKind, qint64 rightSize, bool notOnTheRight);
};

/// The result for one table. Created by the comparer with the table's name and owned by its
/// Tables list; read by the synchronisation script, the report and the view model after the
/// comparison has ended (not while it runs).
struct TTableComparison
{
    explicit TTableComparison(const QString &tableName) : TableName(tableName) {}

    QString TableName;
    /// The table was not compared; SkipReason says why.
    bool Skipped = false;
    /// The sentence shown for the table: why it was skipped, or how it was compared.
    QString SkipReason;
    /// Reading the rows failed (SkipReason holds the engine's message).
    bool Unreadable = false;
    /// The left's primary key, in key order; empty when rows are matched as sets.
    QStringList KeyColumns;
    /// The left's ordinary columns (no hidden or generated ones), in column order.
    QStringList DataColumns;
    /// The data columns the right has too.
    QStringList ComparableColumns;
    /// The data columns the right lacks.
    QStringList ColumnsToFill;
    bool MissingOnTheRight = false;
    qint32 OnlyInLeft = 0;
    qint32 OnlyInRight = 0;
    qint32 Different = 0;
    /// At most the listing limit of rows per kind.
    std::vector<std::unique_ptr<TRowDifference>> Differences;
    /// Fewer rows listed than counted.
    bool ListTruncated = false;

    bool HasKey() const { return !KeyColumns.isEmpty(); }
    bool HasColumnsToFill() const { return ComparableColumns.size() < DataColumns.size(); }
    /// No key and a column to fill: the right's rows are all replaced.
    bool RewrittenWholesale() const { return !MissingOnTheRight && !HasKey() && HasColumnsToFill(); }
    qint64 Total() const { return qint64(OnlyInLeft) + OnlyInRight + Different; }
    /// The columns that identify a row: the key, else the comparable columns, else the data columns.
    const QStringList &IdentityColumns() const;
};

} // namespace Tallowin
