// A fake of the maintenance models' dialogs and windows: records every input, viewed text,
// message, file dialog, run and window, and answers the input and the file dialogs with what the
// test sets (or cancels them). Its runner returns a set result, or hands the run to a function
// the test gives (the real runner without its window, or one that leaves a partial file).
#pragma once

#include "maintenance/IMaintenanceUi.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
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
    struct TMessage
    {
        QString Text;
        TMsgDlgType Type;
    };
    struct TRun
    {
        TDLSQLiteDatabase *Database = nullptr;
        TDatabaseTaskArgs Args;
        TTaskResult Result;
    };
    /// One window shown: "check", "repair", "recover", "backup", "analyzer" or "open statements".
    struct TWindow
    {
        QString Kind;
        TDLSQLiteDatabase *Database = nullptr;
        std::function<void()> Before;
        std::function<void()> After;
        TDatabaseFileDialogSetup Setup;
        /// The analyzer's title and file.
        QStringList Texts;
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
    bool SaveDatabaseFileName(const TDatabaseFileDialogSetup &setup, QString &fileName) override
    {
        SaveDialogs.append(setup);
        if (!SaveAnswer)
            return false;
        fileName = *SaveAnswer;
        return true;
    }
    TTaskResult RunTask(TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args) override
    {
        const TTaskResult result = Runner ? Runner(database, args) : TaskResult;
        Runs.append({&database, args, result});
        return result;
    }
    void ShowDatabaseCheck(TDLSQLiteDatabase &database) override
    {
        Windows.append({QStringLiteral("check"), &database, {}, {}, {}, {}});
    }
    void ShowRepair(TDLSQLiteDatabase &database, std::function<void()> before, std::function<void()> after) override
    {
        Windows.append({QStringLiteral("repair"), &database, std::move(before), std::move(after), {}, {}});
    }
    void ShowRecover(TDLSQLiteDatabase &database, std::function<void()> before, std::function<void()> after) override
    {
        Windows.append({QStringLiteral("recover"), &database, std::move(before), std::move(after), {}, {}});
    }
    QString ShowBackup(TDLSQLiteDatabase &database, const TDatabaseFileDialogSetup &setup) override
    {
        Windows.append({QStringLiteral("backup"), &database, {}, {}, setup, {}});
        return BackupFileName;
    }
    void ShowAnalyzer(const QString &title, const QString &fileName) override
    {
        Windows.append({QStringLiteral("analyzer"), nullptr, {}, {}, {}, {title, fileName}});
    }
    void ShowOpenStatements(TMetadataList *) override
    {
        Windows.append({QStringLiteral("open statements"), nullptr, {}, {}, {}, {}});
    }

    /// Whether anything at all was asked or shown.
    bool Untouched() const
    {
        return Inputs.isEmpty() && Viewed.isEmpty() && Messages.isEmpty() && SaveDialogs.isEmpty() && Runs.isEmpty() &&
               Windows.isEmpty();
    }

    /// What the input answers on OK; none cancels it.
    std::optional<QString> Answer;
    /// What the save dialog answers; none cancels it.
    std::optional<QString> SaveAnswer;
    /// What the runner returns without a Runner.
    TTaskResult TaskResult;
    std::function<TTaskResult(TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args)> Runner;
    /// What the backup window's edit holds when it closes.
    QString BackupFileName;

    QList<TInput> Inputs;
    QList<TViewed> Viewed;
    QList<TMessage> Messages;
    QList<TDatabaseFileDialogSetup> SaveDialogs;
    QList<TRun> Runs;
    QList<TWindow> Windows;
};

} // namespace Tallowin::Test
