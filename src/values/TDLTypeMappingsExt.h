// The settings' editable, observable copy of the type mappings, which the user changes on the
// Options page and which is copied into every connection opened by the application.
#pragma once

#include "foundation/TQeltObjectList.h"
#include "values/TDLTypeMappingExt.h"
#include "values/TFieldType.h"

#include <QString>

namespace Tallowin {

class TDLTypeMappings;

/// The owning observable list of TDLTypeMappingExt items (ItemClass accepts only
/// TDLTypeMappingExt and descendants). Owned by the settings object; main thread.
class TDLTypeMappingsExt : public TQeltObjectList<TDLTypeMappingExt>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDLTypeMappingsExt(QObject *parent = nullptr);

    /// Appends an item with the upper-cased declared type. A declared type already present is a
    /// programming error: ECustomException, nothing added.
    void AddTypeMapping(const QString &declaredType, TFieldType dataType);
    /// The first item whose declared type equals the text ignoring ASCII case; nullptr when none.
    TDLTypeMappingExt *FindDeclaredType(const QString &declaredType) const;
    /// Adds the entry only when the declared type is missing; an existing one keeps its type.
    void EnsureTypeMapping(const QString &declaredType, TFieldType dataType);
    /// Nothing for nullptr; else, inside one update, EnsureTypeMapping for each entry of source.
    void EnsureFrom(const TDLTypeMappings *source);
    /// Ensures the types SQLite itself names: INT, INTEGER, REAL, TEXT, BLOB and ANY.
    void EnsureSQLiteTypeMappings();

    /// Copies another editable list (the observable list's own copy).
    void Assign(const TDLTypeMappingsExt &source);
    /// Clears the list and appends an item for every run-time entry, in order, keeping the
    /// declared type unchanged; inside one update.
    void Assign(const TDLTypeMappings &source);
    /// Clears target and appends an entry for every item, in this list's order.
    void AssignTo(TDLTypeMappings &target) const;

    /// Inside one update, orders the items by declared type, ignoring ASCII case (stable).
    void Sort();
    using TQeltObjectListBase::Sort;
};

/// Registers the type-mapping item and list classes with the meta-type system, so that the
/// settings reader can create them by name. Called once at start-up.
void RegisterTypeMappingClasses();

} // namespace Tallowin
