// The base of the table, view and virtual-table editors, which turn an edited definition into
// the script that changes the database, and the explanation of a failed rename.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"

#include <QString>
#include <QStringList>

namespace Tallowin {

/// An editor of one schema object's definition. Modified is true while the latest script is not
/// blank. Owned by whoever creates it (a design view model, a conversion or comparison step);
/// main thread only.
class TSQLiteBaseEditor : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(bool Modified READ Modified WRITE SetModified)
public:
    explicit TSQLiteBaseEditor(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    bool Modified() const { return FModified; }
    void SetModified(bool value);

    /// Appends the change script's entries (each statement text, ";" and CRLF).
    virtual void GetSQL(QStringList &sql) = 0;
    /// Schedules the script to be built again.
    virtual void Refresh() = 0;

private:
    bool FModified = false;
};

/// The explanation shown in place of the engine's error when a rename failed because another
/// object no longer compiles ("error in " in the message); empty otherwise or when !renamed.
QString GetRenameFailureMessage(const QString &errorText, bool renamed);

} // namespace Tallowin
