// A fake of the maintenance models' dialogs: records every input, viewed text and message, and
// answers the input with a text the test sets (or cancels it).
#pragma once

#include "maintenance/IMaintenanceUi.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tallowin::Test {

class TRecordingMaintenanceUi : public IMaintenanceUi
{
public:
    struct TInput
    {
        QString Caption;
        QString Prompt;
        QStringList Values;
        QString Value;
    };
    struct TViewed
    {
        QString Caption;
        QString Text;
    };

    bool InputText(const QString &caption, const QString &prompt, const QStringList &values, QString &value) override
    {
        Inputs.append({caption, prompt, values, value});
        if (!Answer)
            return false;
        value = *Answer;
        return true;
    }
    void ViewText(const QString &caption, const QString &text) override { Viewed.append({caption, text}); }
    void ShowMessage(const QString &text, TMsgDlgType type) override { Messages.append({text, type}); }

    /// What the input answers on OK; none cancels it.
    std::optional<QString> Answer;
    QList<TInput> Inputs;
    QList<TViewed> Viewed;
    struct TMessage
    {
        QString Text;
        TMsgDlgType Type;
    };
    QList<TMessage> Messages;
};

} // namespace Tallowin::Test
