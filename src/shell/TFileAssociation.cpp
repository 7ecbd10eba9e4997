#include "shell/TFileAssociation.h"

namespace Tallowin {

TFileAssociation::TFileAssociation(QObject *parent) : TNotifyPropertyChanged(parent) {}

TFileAssociation::TFileAssociation(const QString &extension, bool selected, QObject *parent)
    : TNotifyPropertyChanged(parent), FSelected(selected), FExtension(extension)
{}

void TFileAssociation::SetSelected(bool value)
{
    if (value == FSelected)
        return;
    FSelected = value;
    NotifyPropertyChanged(QStringLiteral("Selected"));
}

void TFileAssociation::SetExtension(const QString &value)
{
    if (value == FExtension)
        return;
    FExtension = value;
    NotifyPropertyChanged(QStringLiteral("Extension"));
}

int CompareFileAssociations(const TFileAssociation &a, const TFileAssociation &b)
{
    const int byName = a.Extension().compare(b.Extension(), Qt::CaseInsensitive);
    if (byName != 0)
        return byName;
    return int(b.Selected()) - int(a.Selected());
}

TFileAssociationList::TFileAssociationList(QObject *parent) : TQeltObjectList<TFileAssociation>(parent) {}

void TFileAssociationList::Sort()
{
    TQeltObjectListBase::Sort([](const QObject *a, const QObject *b) {
        return CompareFileAssociations(*static_cast<const TFileAssociation *>(a),
                                       *static_cast<const TFileAssociation *>(b)) < 0;
    });
}

bool TFileAssociationList::SameAs(TFileAssociationList &other)
{
    if (Count() != other.Count())
        return false;
    Sort();
    other.Sort();
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Extension() != other.Items(i)->Extension() || Items(i)->Selected() != other.Items(i)->Selected())
            return false;
    return true;
}

} // namespace Tallowin
