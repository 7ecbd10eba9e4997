// The fixed catalogue of SQLite pragmas every connection carries: name, access, category, kind of
// value and value names, and reading and writing a pragma's value for one database.
#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

namespace Tallowin {

class ISQLiteQueryConnection;
class TSQLitePragmaOptions;

enum class TPragmaFlag : unsigned { pfRead = 1u << 0, pfWrite = 1u << 1 };
Q_DECLARE_FLAGS(TPragmaFlags, TPragmaFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPragmaFlags)

enum class TPragmaType { ptBoolean, ptEnum, ptInteger, ptString, ptList };

/// A setting of the connection, or a property stored in (or of) one database file.
enum class TPragmaCategory { pcLibrary, pcDatabase };

/// One pragma of the catalogue. Owned by its TSQLitePragmaOptions; used on the connection's thread.
class TSQLitePragmaOption
{
public:
    /// The value names are stored as texts; a boolean given none gets "off" and "on".
    TSQLitePragmaOption(TSQLitePragmaOptions *owner, const QString &name, TPragmaFlags flags, TPragmaType pragmaType,
                        TPragmaCategory category, const QVariantList &values);

    TSQLitePragmaOptions *Owner() const { return FOwner; }
    const QString &Name() const { return FName; }
    TPragmaType PragmaType() const { return FPragmaType; }
    /// Index i names the numeric value i.
    const QStringList &Values() const { return FValues; }
    TPragmaFlags Flags() const { return FFlags; }
    TPragmaCategory PragmaCategory() const { return FPragmaCategory; }

    /// The current value for the database (empty: the connection's default). Lists read as their
    /// quoted items joined by ", "; a number that indexes the value names reads as that name.
    /// Raises the engine's errors, for instance for a database that is not attached.
    QString GetValue(const QString &database) const;
    /// Writes the value as one double-quoted token (inner double quotes doubled, so the value can
    /// never end the statement). The write flag is not checked here; it is for the user interface.
    void SetValue(const QString &database, const QString &value) const;

private:
    QString Target(const QString &database) const;
    ISQLiteQueryConnection &Connection() const;

    TSQLitePragmaOptions *FOwner = nullptr;
    QString FName;
    TPragmaType FPragmaType = TPragmaType::ptString;
    QStringList FValues;
    TPragmaFlags FFlags;
    TPragmaCategory FPragmaCategory = TPragmaCategory::pcLibrary;
};

/// The catalogue of 42 pragmas of one connection, in a fixed order. Owned by the connection it
/// reads through; used on that connection's thread.
class TSQLitePragmaOptions
{
public:
    explicit TSQLitePragmaOptions(ISQLiteQueryConnection &database);
    TSQLitePragmaOptions(const TSQLitePragmaOptions &) = delete;
    TSQLitePragmaOptions &operator=(const TSQLitePragmaOptions &) = delete;

    ISQLiteQueryConnection &Database() const { return FDatabase; }
    int Count() const { return static_cast<int>(FItems.size()); }
    /// Raises ECustomException "Argument out of range" for an index outside the list.
    TSQLitePragmaOption *Items(int index) const;
    /// Replaces (and frees) the entry at the index; the same range check as Items.
    void SetItems(int index, std::unique_ptr<TSQLitePragmaOption> option);
    /// The first entry of that name, ignoring case; null when none.
    TSQLitePragmaOption *GetByName(const QString &name) const;
    /// Creates and appends one entry.
    TSQLitePragmaOption *AddOption(const QString &name, TPragmaFlags flags, TPragmaType pragmaType,
                                   TPragmaCategory category, const QVariantList &values = {});

    /// The integer of "pragma [main].page_count" and "pragma [main].page_size"; 0 when the connection
    /// is closed, there is no row, the text is no integer, or the read fails (the error is swallowed).
    int PageCount() const;
    int PageSize() const;

private:
    void CheckIndex(int index) const;
    int FirstInteger(const QString &sql) const;

    ISQLiteQueryConnection &FDatabase;
    std::vector<std::unique_ptr<TSQLitePragmaOption>> FItems; // owned
};

} // namespace Tallowin
