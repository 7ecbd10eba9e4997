// A file dialog for window tests: records what the window gave it and answers with a set name.
#pragma once

#include "ui/IOpenDialog.h"

#include <QString>

namespace Tallowin::Test {

/// Execute returns true with FileName set to Chosen, or false when Chosen is empty. Options
/// start as read-only, so that a test sees whether the window set them.
class TFakeOpenDialog : public IOpenDialog
{
public:
    QString GetDefaultExt() override { return DefaultExt; }
    QString GetFileName() override { return FileName; }
    QString GetFilter() override { return Filter; }
    QString GetInitialDir() override { return InitialDir; }
    TOpenOptions GetOptions() override { return Options; }
    QString GetTitle() override { return Title; }
    void SetDefaultExt(const QString &value) override { DefaultExt = value; }
    void SetFileName(const QString &value) override { FileName = value; }
    void SetFilter(const QString &value) override { Filter = value; }
    void SetInitialDir(const QString &value) override { InitialDir = value; }
    void SetOptions(TOpenOptions value) override { Options = value; }
    void SetTitle(const QString &value) override { Title = value; }
    bool GetIsSaveDialog() override { return IsSaveDialog; }
    void SetIsSaveDialog(bool value) override { IsSaveDialog = value; }
    TOpenOptionsEx GetOptionsEx() override { return {}; }
    void SetOptionsEx(TOpenOptionsEx) override {}
    bool Execute() override
    {
        GivenFileName = FileName;
        InitialDirAtExecute = InitialDir;
        ++Executions;
        if (!Chosen.isEmpty())
            FileName = Chosen;
        return !Chosen.isEmpty();
    }

    QString DefaultExt, FileName, Filter, InitialDir, Title;
    /// The name the user picks; empty cancels.
    QString Chosen;
    /// FileName and InitialDir as Execute found them.
    QString GivenFileName, InitialDirAtExecute;
    TOpenOptions Options = TOpenOption::ofReadOnly;
    bool IsSaveDialog = false;
    int Executions = 0;
};

} // namespace Tallowin::Test
