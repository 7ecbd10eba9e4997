/*
 * Holds what the extensions view displays for one extension and turns text-representation codes
 * into display text. Each setter returns early when the value is unchanged, so listeners hear of
 * real changes only. The value is stored before the notification goes out, so a listener that
 * reads the property back gets the new one.
 */
#include "TSQLiteExtensionInfo.h"

namespace Tallowin {

QString ExtensionTextRepEncoding(int textRep)
{
    // The whole number has to match: 1 gives "UTF-8", but 1 | 2048 = 2049, UTF-8 with the
    // deterministic flag, gives an empty string.
    switch (textRep) {
    case 1:
        return QStringLiteral("UTF-8");
    case 2:
        return QStringLiteral("UTF16-LE");
    case 3:
        return QStringLiteral("UTF16-BE");
    case 4:
        return QStringLiteral("UTF-16");
    case 5:
        return QStringLiteral("ANY");
    default:
        return QString();
    }
}

TSQLiteExtensionInfo::TSQLiteExtensionInfo(QObject *parent)
    : TNotifyPropertyChanged(parent), FFunctions(new TSQLiteFunctionList(this)),
      FCollations(new TSQLiteCollationList(this))
{}

void TSQLiteExtensionInfo::SetFileName(const QString &value)
{
    if (FFileName == value)
        return;
    FFileName = value;
    NotifyPropertyChanged(QStringLiteral("FileName"));
}

void TSQLiteExtensionInfo::SetAuto(bool value)
{
    if (FAuto == value)
        return;
    FAuto = value;
    NotifyPropertyChanged(QStringLiteral("Auto"));
}

void TSQLiteExtensionInfo::SetEntryPoint(const QString &value)
{
    if (FEntryPoint == value)
        return;
    FEntryPoint = value;
    NotifyPropertyChanged(QStringLiteral("EntryPoint"));
}

void TSQLiteExtensionInfo::SetLoaded(bool value)
{
    if (FLoaded == value)
        return;
    FLoaded = value;
    NotifyPropertyChanged(QStringLiteral("Loaded"));
}

void TSQLiteExtensionInfo::SetLoadWithDatabase(bool value)
{
    if (FLoadWithDatabase == value)
        return;
    FLoadWithDatabase = value;
    NotifyPropertyChanged(QStringLiteral("LoadWithDatabase"));
}

} // namespace Tallowin
