// What the open-database list needs of the settings; the shell registers the implementation.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace Tallowin {

class TDLSQLiteDatabase;

class IMetadataListSettings
{
public:
    virtual ~IMetadataListSettings() = default;
    /// The open databases are kept sorted by alias.
    virtual bool SortDatabases() const = 0;
    virtual bool AutoInstallGenericCollations() const = 0;
    /// Loads the extensions remembered for the database's file; appends the ones that fail.
    virtual void ApplyExtensionProfiles(TDLSQLiteDatabase &database, QStringList &failures) = 0;
    /// The object's published properties as JSON text (equal objects give equal texts).
    virtual QString ObjectToJSONString(const QObject *object) const = 0;
    /// Copies the current type mappings into the connection.
    virtual void ApplyTypeMappings(TDLSQLiteDatabase &database) const = 0;
    /// Calls handler after every change of the type mappings; an empty handler ends that.
    virtual void SetOnTypeMappingsChanged(std::function<void()> handler) = 0;
};

} // namespace Tallowin
