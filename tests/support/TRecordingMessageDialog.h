// A message box for tests: it records every box it is asked to show and answers with a set result.
#pragma once

#include "ui/IMessageDialog.h"

#include <QList>
#include <QStringList>

namespace Tallowin::Test {

/// Install with SetMessageDialog; main thread.
class TRecordingMessageDialog : public IMessageDialog
{
public:
    TModalResult AskYesNo(const QString &, const QString &text, TMsgDlgType type) override
    {
        Record(text, type, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo);
        return Answer;
    }
    int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int,
                   std::optional<TMsgDlgBtn>) override
    {
        Record(msg, type, buttons);
        return static_cast<int>(Answer);
    }

    TModalResult Answer = TModalResult::mrNo;
    QStringList Texts;
    QList<TMsgDlgType> Types;
    QList<TMsgDlgButtons> Buttons;

private:
    void Record(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
    {
        Texts.append(text);
        Types.append(type);
        Buttons.append(buttons);
    }
};

} // namespace Tallowin::Test
