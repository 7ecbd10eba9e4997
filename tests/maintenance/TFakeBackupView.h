// The view of the backup logic for tests and benchmarks: it records what the backup shows,
// answers its questions and runs a hook on each event pass.
#pragma once

#include "maintenance/TDatabaseBackup.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace Tallowin::Test {

/// Records what the backup shows; answers its questions; runs a hook on each event pass.
class TFakeBackupView : public IBackupView
{
public:
    QString FileName() const override { return Name; }
    void SetFileName(const QString &value) override { Name = value; }
    QString InitialDir() const override { return Folder; }
    void SetStartEnabled(bool value) override { StartEnabled = value; }
    void SetStartCaption(const QString &value) override { StartCaption = value; }
    void SetCloseEnabled(bool value) override { CloseEnabled = value; }
    void SetBusy(bool value) override { Busy = value; }
    void SetProgress(int maximum, int position) override
    {
        Maximum = maximum;
        Position = position;
    }
    void SetProgressText(const QString &value) override
    {
        Text = value;
        Texts.append(value);
    }
    void ProcessEvents() override
    {
        ++EventPasses;
        if (OnEvents)
            OnEvents();
    }
    bool AskYesNo(const QString &text) override
    {
        Questions.append(text);
        return Answer;
    }
    void Notify(TNotice kind, const QString &text) override
    {
        Notices.append(text);
        Kinds.append(kind);
    }

    QString Name;
    QString Folder;
    bool StartEnabled = false;
    QString StartCaption;
    bool CloseEnabled = true;
    bool Busy = false;
    int Maximum = 0;
    int Position = 0;
    QString Text;
    QStringList Texts;
    int EventPasses = 0;
    std::function<void()> OnEvents;
    bool Answer = false;
    QStringList Questions;
    QStringList Notices;
    QList<TNotice> Kinds;
};

} // namespace Tallowin::Test
