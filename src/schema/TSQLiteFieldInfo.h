// A column of a SQLite table (views and virtual tables use it too) with its named column
// constraints, collation, generated-column expression and CHECK constraints.
#pragma once

#include "schema/TBaseFieldInfo.h"
#include "schema/TSQLiteConstraintInfo.h"

#include <memory>

namespace Tallowin {

/// A SQLite column. The constraint names are those given with CONSTRAINT, unquoted. A change
/// inside CheckConstraints is announced as "CheckConstraints". Owned by its container's column
/// list; main thread only.
class TSQLiteFieldInfo : public TBaseFieldInfo
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TIdentString NotNullConstraintName READ NotNullConstraintName WRITE SetNotNullConstraintName)
    Q_PROPERTY(QString NotNullConflictClause READ NotNullConflictClause WRITE SetNotNullConflictClause)
    Q_PROPERTY(bool Unique READ Unique WRITE SetUnique)
    Q_PROPERTY(Tallowin::TIdentString UniqueConstraintName READ UniqueConstraintName WRITE SetUniqueConstraintName)
    Q_PROPERTY(QString UniqueConflictClause READ UniqueConflictClause WRITE SetUniqueConflictClause)
    Q_PROPERTY(Tallowin::TIdentString CollateConstraintName READ CollateConstraintName WRITE SetCollateConstraintName)
    Q_PROPERTY(QString CollateValue READ CollateValue WRITE SetCollateValue)
    Q_PROPERTY(Tallowin::TIdentString DefaultConstraintName READ DefaultConstraintName WRITE SetDefaultConstraintName)
    Q_PROPERTY(QString GeneratedConstraintName READ GeneratedConstraintName WRITE SetGeneratedConstraintName)
    Q_PROPERTY(QString GeneratedExpr READ GeneratedExpr WRITE SetGeneratedExpr)
    Q_PROPERTY(QString GeneratedStorage READ GeneratedStorage WRITE SetGeneratedStorage)
    Q_PROPERTY(
        Tallowin::TSQLiteCheckConstraintInfoList *CheckConstraints READ CheckConstraints WRITE SetCheckConstraints)
    Q_PROPERTY(QString FKDisplay READ FKDisplay WRITE SetFKDisplay)
public:
    // Creates the CHECK list and starts observing it, so CheckConstraints returns a list for the
    // whole life of the column.
    Q_INVOKABLE explicit TSQLiteFieldInfo(QObject *parent = nullptr);
    ~TSQLiteFieldInfo() override;

    TIdentString NotNullConstraintName() const { return FNotNullConstraintName; }
    void SetNotNullConstraintName(const TIdentString &value)
    {
        // The announced text repeats the Q_PROPERTY name above; the two have to be renamed
        // together, here and in the setters below.
        SetAndAnnounce(FNotNullConstraintName, value, QStringLiteral("NotNullConstraintName"));
    }
    QString NotNullConflictClause() const { return FNotNullConflictClause; }
    // The table editor compares this clause along with NotNull, so changing the clause alone also
    // leads to an alter step for the column.
    void SetNotNullConflictClause(const QString &value)
    {
        SetAndAnnounce(FNotNullConflictClause, value, QStringLiteral("NotNullConflictClause"));
    }
    bool Unique() const { return FUnique; }
    // The table editor neither drops nor adds a column with this flag in place; such a change goes
    // through a table rebuild.
    void SetUnique(bool value) { SetAndAnnounce(FUnique, value, QStringLiteral("Unique")); }
    TIdentString UniqueConstraintName() const { return FUniqueConstraintName; }
    void SetUniqueConstraintName(const TIdentString &value)
    {
        SetAndAnnounce(FUniqueConstraintName, value, QStringLiteral("UniqueConstraintName"));
    }
    QString UniqueConflictClause() const { return FUniqueConflictClause; }
    void SetUniqueConflictClause(const QString &value)
    {
        SetAndAnnounce(FUniqueConflictClause, value, QStringLiteral("UniqueConflictClause"));
    }
    TIdentString CollateConstraintName() const { return FCollateConstraintName; }
    void SetCollateConstraintName(const TIdentString &value)
    {
        SetAndAnnounce(FCollateConstraintName, value, QStringLiteral("CollateConstraintName"));
    }
    /// The collation as written.
    QString CollateValue() const { return FCollateValue; }
    void SetCollateValue(const QString &value) { SetAndAnnounce(FCollateValue, value, QStringLiteral("CollateValue")); }
    TIdentString DefaultConstraintName() const { return FDefaultConstraintName; }
    void SetDefaultConstraintName(const TIdentString &value)
    {
        SetAndAnnounce(FDefaultConstraintName, value, QStringLiteral("DefaultConstraintName"));
    }
    /// A plain text, so that it compares exactly.
    QString GeneratedConstraintName() const { return FGeneratedConstraintName; }
    void SetGeneratedConstraintName(const QString &value)
    {
        SetAndAnnounce(FGeneratedConstraintName, value, QStringLiteral("GeneratedConstraintName"));
    }
    QString GeneratedExpr() const { return FGeneratedExpr; }
    // Text that is blank after trimming counts as "not generated" for the table editor. A
    // generated column is left out when a rebuild copies the rows.
    void SetGeneratedExpr(const QString &value)
    {
        SetAndAnnounce(FGeneratedExpr, value, QStringLiteral("GeneratedExpr"));
    }
    /// "STORED", "VIRTUAL" or empty.
    QString GeneratedStorage() const { return FGeneratedStorage; }
    // Stores the text as given, without checking it against those values.
    void SetGeneratedStorage(const QString &value)
    {
        SetAndAnnounce(FGeneratedStorage, value, QStringLiteral("GeneratedStorage"));
    }
    // The pointer is borrowed: it stays owned by the column and ends with it.
    TSQLiteCheckConstraintInfoList *CheckConstraints() const { return FCheckConstraints.get(); }
    // Assigns into the owned list instead of swapping it, so pointers taken from CheckConstraints
    // and the observer set up in the constructor stay valid.
    void SetCheckConstraints(TSQLiteCheckConstraintInfoList *value);
    /// The referenced parent columns, for display; a plain field.
    QString FKDisplay() const { return FFKDisplay; }
    // Assigned directly, without SetAndAnnounce, so listeners hear nothing of a change.
    void SetFKDisplay(const QString &value) { FFKDisplay = value; }

private:
    // Registered by the constructor and removed by the destructor with the same object and method
    // pair; both places must name the same handler.
    void CheckConstraintsChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);

    QString FCollateValue;
    // Covers UNIQUE written on the column itself. Table-level constraints are kept in the table's
    // UniqueConstraints, which the table editor checks separately before it drops a column.
    bool FUnique = false;
    QString FUniqueConflictClause;
    QString FNotNullConflictClause;
    TIdentString FUniqueConstraintName;
    TIdentString FCollateConstraintName;
    TIdentString FNotNullConstraintName;
    TIdentString FDefaultConstraintName;
    QString FGeneratedConstraintName;
    QString FGeneratedExpr;
    QString FGeneratedStorage;
    // Owned, with the constraints it holds.
    std::unique_ptr<TSQLiteCheckConstraintInfoList> FCheckConstraints;
    QString FFKDisplay;
};

} // namespace Tallowin
