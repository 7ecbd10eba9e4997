#include "schema/TSQLiteBaseEditor.h"

namespace Tallowin {

void TSQLiteBaseEditor::SetModified(bool value)
{
    if (FModified == value)
        return;
    FModified = value;
    NotifyPropertyChanged(QStringLiteral("Modified"));
}

QString GetRenameFailureMessage(const QString &errorText, bool renamed)
{
    if (!renamed || !errorText.toLower().contains(QLatin1StringView("error in ")))
        return QString();
    return QStringLiteral("This change was not applied, because another object in the database no longer works:\r\n"
                          "\r\n    ") +
           errorText.trimmed() +
           QStringLiteral("\r\n\r\nRenaming carries the new name into every view and trigger that refers to the old "
                          "one, and SQLite cannot do that while any of them is broken.\r\n\r\nCorrect or drop the "
                          "object named above, then try again. Nothing has been changed.");
}

} // namespace Tallowin
