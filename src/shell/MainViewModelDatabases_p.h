// What the main view model does to the connections of the open databases, kept apart from the
// event types of the view-model layer.
#pragma once

namespace Tallowin {

class IMetadataListSettings;
class TDLSQLiteDatabase;
class TDLSQLiteMetadata;
class TDLTypeMappingsExt;

/// What the open-database list reads of the application's settings (sorting, generic collations;
/// the extension profiles come with the database commands). One instance for the process.
IMetadataListSettings &MainMetadataListSettings();
/// The schema names of the connection other than "main" and "temp".
int CountAttachedSchemas(const TDLSQLiteDatabase &database);
/// Copies the mappings into the database's connection and refreshes its schema model.
void ApplyTypeMappingsTo(TDLSQLiteMetadata &metadata, const TDLTypeMappingsExt &mappings);

} // namespace Tallowin
