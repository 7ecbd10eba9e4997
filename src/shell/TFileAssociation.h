// The file-association choices of the Options dialog, kept in the settings.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"

#include <QStringList>

namespace Tallowin {

/// One extension that should (Selected) or should not be associated with the program.
/// Registered for creation by name. Owned by its TFileAssociationList; main thread.
class TFileAssociation : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
    Q_PROPERTY(QString Extension READ Extension WRITE SetExtension)
public:
    Q_INVOKABLE explicit TFileAssociation(QObject *parent = nullptr);
    TFileAssociation(const QString &extension, bool selected, QObject *parent = nullptr);

    bool Selected() const { return FSelected; }
    /// Notifies "Selected" on a change.
    void SetSelected(bool value);
    /// The extension with its leading ".", as shown and stored.
    QString Extension() const { return FExtension; }
    /// Notifies "Extension" on a change.
    void SetExtension(const QString &value);

private:
    bool FSelected = true;
    QString FExtension;
};

/// The order of two entries: by extension ignoring case; of equal extensions the selected first.
/// Negative, zero or positive.
int CompareFileAssociations(const TFileAssociation &a, const TFileAssociation &b);

/// The owning observable list of associations. It also holds the extensions associated with the
/// program now, as last found (not stored in the settings file). Owned by the settings; main
/// thread.
class TFileAssociationList : public TQeltObjectList<TFileAssociation>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFileAssociationList(QObject *parent = nullptr);

    const QStringList &AssociatedExtensions() const { return FAssociatedExtensions; }
    void SetAssociatedExtensions(const QStringList &value) { FAssociatedExtensions = value; }

    /// Orders the entries by CompareFileAssociations (stable; reports nothing).
    void Sort();
    /// False for different counts; else both lists are sorted (both change order) and compared
    /// entry by entry.
    bool SameAs(TFileAssociationList &other);
    /// AssociatedExtensions from the desktop's file types; then one entry per extension of the
    /// union of those and defaultExtensions (sorted, case ignored), selected exactly when
    /// associated now.
    void Refresh(const QStringList &defaultExtensions);
    /// Associates every selected extension that is not associated now and removes every
    /// association of an unselected one; with no entry selected the program's file type goes
    /// entirely. Then Refresh.
    void Apply(const QStringList &defaultExtensions);

private:
    QStringList FAssociatedExtensions;
};

/// The program's file-type identifier, "sqlitedb", and its description "SQLite Database".
QString DatabaseProgId();
QString DatabaseFileTypeDescription();

/// The extensions (with ".") whose files open with programPath now under progId.
QStringList GetAssociatedExtensions(const QString &progId, const QString &programPath);

/// ".db3", the default extension of the database file dialogs.
QString DefaultDatabaseExtension();

/// The filter of the database file dialogs: "SQLite database files (" the patterns of the
/// associated and the default extensions, sorted without duplicates (case ignored), joined by
/// ", ", then "|" the same joined by ";", then "|All files (*.*)|*.*".
QString DatabaseFileFilter(const QStringList &associatedExtensions, const QStringList &defaultExtensions);

} // namespace Tallowin
