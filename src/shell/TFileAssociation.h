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

private:
    QStringList FAssociatedExtensions;
};

} // namespace Tallowin
