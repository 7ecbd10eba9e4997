/*
 * Keeps a list of file extensions with a selected flag in step with the file types registered on
 * the desktop. Refresh reads the extensions associated now into FAssociatedExtensions and rebuilds
 * the entries from them and the defaults. Apply compares each entry's flag with that cached list,
 * registers or unregisters only the differences, and refreshes again. The cache is Apply's only
 * picture of the present state, so it has to be filled first. The dialog filter merges extensions
 * by the same rule as Refresh.
 */
#include "shell/TFileAssociation.h"

#include "foundation/FileTypeRegistration.h"
#include "ui/Localization.h"

#include <QCoreApplication>

#include <algorithm>

namespace Tallowin {

TFileAssociation::TFileAssociation(QObject *parent) : TNotifyPropertyChanged(parent) {}

// Sets the fields directly, so building an entry sends no notification.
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
    // Compared exactly: going from ".DB" to ".db" is a change and notifies, although the list's
    // sorting and lookups ignore case.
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
    // A selected a against an unselected b gives 0 - 1 = -1, which puts a first.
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
    // Sorting both makes the entry order irrelevant, so only the contents decide. The comparison
    // below respects case, unlike the sort: ".DB" and ".db" count as different.
    Sort();
    other.Sort();
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Extension() != other.Items(i)->Extension() || Items(i)->Selected() != other.Items(i)->Selected())
            return false;
    return true;
}

namespace {

// The extensions sorted ignoring case, each once (the first spelling stays).
QStringList SortedUnion(const QStringList &a, const QStringList &b)
{
    // The spelling from a wins because a is walked first: {".DB"} with {".sqlite", ".db"} gives
    // ".DB", ".sqlite". Empty strings are dropped.
    QStringList all;
    for (const QStringList *list : {&a, &b}) {
        for (const QString &extension : *list) {
            if (!extension.isEmpty() && !all.contains(extension, Qt::CaseInsensitive))
                all.append(extension);
        }
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const QString &x, const QString &y) { return x.compare(y, Qt::CaseInsensitive) < 0; });
    return all;
}

QString ProgramPath()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace

void TFileAssociationList::Refresh(const QStringList &defaultExtensions)
{
    // Has to come before the entries are built, since their selected flags are looked up in this
    // list.
    FAssociatedExtensions = GetAssociatedExtensions(DatabaseProgId(), ProgramPath());
    const QStringList all = SortedUnion(FAssociatedExtensions, defaultExtensions);
    BeginUpdate();
    Clear();
    for (const QString &extension : all)
        Add(std::make_unique<TFileAssociation>(extension,
                                               FAssociatedExtensions.contains(extension, Qt::CaseInsensitive)));
    EndUpdate();
}

void TFileAssociationList::Apply(const QStringList &defaultExtensions)
{
    bool anySelected = false;
    for (int i = 0; i < Count(); ++i) {
        const TFileAssociation *entry = Items(i);
        // The cached list stays unchanged during the loop, so entries that already agree with it
        // cause no registration call.
        const bool associated = FAssociatedExtensions.contains(entry->Extension(), Qt::CaseInsensitive);
        anySelected = anySelected || entry->Selected();
        if (entry->Selected() && !associated)
            RegisterFileType(entry->Extension(), DatabaseProgId(), DatabaseFileTypeDescription(), ProgramPath());
        else if (!entry->Selected() && associated)
            UnregisterFileType(entry->Extension());
    }
    // An empty list also counts as nothing selected and removes the file type.
    if (!anySelected)
        UnregisterProgId(DatabaseProgId());
    // Reads the result back from the desktop, so the flags show what is registered rather than
    // what was asked for. The entries are replaced by new objects, and an unselected extension
    // that is neither associated nor a default drops out.
    Refresh(defaultExtensions);
}

QString DatabaseProgId()
{
    return QStringLiteral("sqlitedb");
}

QString DatabaseFileTypeDescription()
{
    return QStringLiteral("SQLite Database");
}

QStringList GetAssociatedExtensions(const QString &progId, const QString &programPath)
{
    return RegisteredFileTypeExtensions(progId, programPath);
}

QString DefaultDatabaseExtension()
{
    return QStringLiteral(".db3");
}

QString DatabaseFileFilter(const QStringList &associatedExtensions, const QStringList &defaultExtensions)
{
    QStringList patterns;
    // ".sqlite" associated and ".db3" as default give "*.db3, *.sqlite" for display and
    // "*.db3;*.sqlite" for matching.
    for (const QString &extension : SortedUnion(associatedExtensions, defaultExtensions))
        patterns.append(QLatin1Char('*') + extension);
    // The bars separate captions from patterns in pairs, so a translated caption must not contain
    // one.
    return Localize(QStringLiteral("SQLite database files")) +
           QStringLiteral(" (%1)|%2|").arg(patterns.join(QStringLiteral(", ")), patterns.join(QLatin1Char(';'))) +
           Localize(QStringLiteral("All files")) + QStringLiteral(" (*.*)|*.*");
}

} // namespace Tallowin
