/*
 * Builds the title and version line of the about box from the program's file version, reports
 * changes of that line, and raises OnExecute when Execute is called.
 */
#include "shell/TTallowinHelpAboutViewModel.h"

#include "shell/TVersion.h"
#include "ui/Localization.h"

namespace Tallowin {

TTallowinHelpAboutViewModel::TTallowinHelpAboutViewModel(QObject *parent) : TViewModel(parent)
{
    SetTitle(Localize(QStringLiteral("Professional Edition")));
    SetVersion(VersionLine(GetFileVersion(ProgramFileName()).FileVersion()));
}

QString TTallowinHelpAboutViewModel::VersionLine(const QString &fileVersion)
{
    const QString version = fileVersion.isEmpty() ? QStringLiteral("5.3 (debug)") : fileVersion;
    return Localize(QStringLiteral("Version")) + QStringLiteral(": ") + version + QLatin1Char(' ') +
           Localize(QStringLiteral("(x86)"));
}

void TTallowinHelpAboutViewModel::SetVersion(const QString &value)
{
    if (FVersion == value)
        return;
    FVersion = value;
    NotifyPropertyChanged(QStringLiteral("Version"));
}

void TTallowinHelpAboutViewModel::Execute()
{
    FOnExecute(this);
}

void TTallowinHelpAboutViewModel::ViewClose(QObject *)
{
    deleteLater();
}

} // namespace Tallowin
