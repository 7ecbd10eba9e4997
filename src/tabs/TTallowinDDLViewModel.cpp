/*
 * Turns the current selection into the script text to show. The setters store and announce their
 * value, then call UpdateDDL, which takes the text from SourceText, passes it through the
 * statement cache when formatting is on, and publishes it through SetDDL.
 */
#include "tabs/TTallowinDDLViewModel.h"

#include "foundation/ECustomException.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataBaseItem.h"

namespace Tallowin {

TTallowinDDLViewModel::TTallowinDDLViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(QStringLiteral("DDL"));
}

TTallowinDDLViewModel::~TTallowinDDLViewModel() = default;

void TTallowinDDLViewModel::SetCurrentMetadata(TDLSQLiteMetadata *value)
{
    if (FCurrentMetadata == value)
        return;
    // Stored before it is announced, so a listener reading the property back gets the new model;
    // the DDL text is still the old one until UpdateDDL runs.
    FCurrentMetadata = value;
    NotifyPropertyChanged(QStringLiteral("CurrentMetadata"));
    UpdateDDL(false);
}

void TTallowinDDLViewModel::SetCurrentObject(QObject *value)
{
    if (FCurrentObject == value)
        return;
    FCurrentObject = value;
    NotifyPropertyChanged(QStringLiteral("CurrentObject"));
    UpdateDDL(false);
}

void TTallowinDDLViewModel::SetDDL(const QString &value)
{
    if (FDDL == value)
        return;
    FDDL = value;
    NotifyPropertyChanged(QStringLiteral("DDL"));
}

void TTallowinDDLViewModel::SetShowFormatted(bool value)
{
    if (FShowFormatted == value)
        return;
    FShowFormatted = value;
    NotifyPropertyChanged(QStringLiteral("ShowFormatted"));
    UpdateDDL(true);
}

void TTallowinDDLViewModel::MetadataAfterRefresh(QObject *)
{
    UpdateDDL(false);
}

QString TTallowinDDLViewModel::SourceText() const
{
    if (!FCurrentMetadata)
        return QString();
    // A destroyed object reads as null here, so the cast fails and the whole schema script is
    // used.
    if (const auto *item = qobject_cast<const TMetadataBaseItem *>(FCurrentObject.data()))
        return item->DDL();
    return FCurrentMetadata->DDL();
}

void TTallowinDDLViewModel::UpdateDDL(bool raiseErrors)
{
    const QString text = SourceText();
    if (!FShowFormatted || text.isEmpty()) {
        // With formatting off no renderings are held, so switching it on again parses the whole
        // script anew.
        FFormatCache.Clear();
        SetDDL(text);
        return;
    }
    QString formatted;
    try {
        formatted = FFormatCache.Format(text);
    } catch (const ECustomException &) {
        // The text of what is selected, never the previous object's.
        SetDDL(text);
        if (raiseErrors)
            throw;
        return;
    }
    SetDDL(formatted);
}

} // namespace Tallowin
