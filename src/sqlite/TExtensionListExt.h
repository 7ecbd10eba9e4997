// The observable list of extension entries that the settings keep (the extensions loaded into
// every database, and those remembered per database).
#pragma once

#include "foundation/TQeltObjectList.h"
#include "sqlite/TSQLiteExtension.h"

namespace Tallowin {

class TExtensionList;

/// Owning observable list of TSQLiteExtension entries. Owned by the settings object or one of
/// its cache entries; main thread.
class TExtensionListExt : public TQeltObjectList<TSQLiteExtension>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TExtensionListExt(QObject *parent = nullptr);

    /// Inside one update, replaces the entries by copies (file name, entry point, Auto) of source's.
    void Assign(const TExtensionList &source);
    /// The same from another observable list.
    void Assign(const TExtensionListExt &source);
    /// Copies of the entries into a plain list (cleared first).
    void AssignTo(TExtensionList &target) const;

    /// The first entry of that file (SameExtensionFileName) and entry point (ignoring case).
    TSQLiteExtension *Find(const QString &fileName, const QString &entryPoint) const;
};

} // namespace Tallowin
