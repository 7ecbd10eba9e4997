// The convert-to-STRICT wizard as a service: the shell gives it the schema model and the tables
// the user selected, runs it, and refreshes the model when a table was converted.
#pragma once

#include <QStringList>

namespace Tallowin {

class TDLSQLiteMetadata;

/// Obtained from the service registry; main thread.
class IStrictWizard
{
public:
    virtual ~IStrictWizard() = default;

    virtual TDLSQLiteMetadata *GetMetadata() const = 0;
    /// Not owned.
    virtual void SetMetadata(TDLSQLiteMetadata *value) = 0;
    virtual QStringList GetTables() const = 0;
    /// The wizard keeps a copy of the list.
    virtual void SetTables(const QStringList &value) = 0;
    /// At least one table was converted by the last Execute.
    virtual bool GetConverted() const = 0;
    /// Shows the wizard modally.
    virtual void Execute() = 0;
};

} // namespace Tallowin
