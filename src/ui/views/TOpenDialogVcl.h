// The file dialog service on Qt's own widget-based file dialog, with the overwrite question
// asked by the system's message box.
#pragma once

#include "foundation/TServices.h"
#include "ui/IOpenDialog.h"

#include <QFileDialog>
#include <QPointer>
#include <QStringList>

namespace Tallowin {

/// The platform dialog: Qt's widget-based QFileDialog carrying the properties of the file
/// dialog service, applied to Qt at each showing. Qt never asks about overwriting; a save dialog
/// keeps the kind it was created with. Owned by the application's main form (or by whoever
/// created it when there is none); main thread.
class TQeltFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    TQeltFileDialog(bool isSaveDialog, QWidget *parent);

    bool IsSaveDialog() const { return FIsSaveDialog; }
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString &value) { FDefaultExt = value; }
    /// The name filled in before a showing, the first chosen file after a confirmed one.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &value) { FFileName = value; }
    QString Filter() const { return FFilter; }
    void SetFilter(const QString &value) { FFilter = value; }
    QString InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString &value) { FInitialDir = value; }
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions value) { FOptions = value; }
    TOpenOptionsEx OptionsEx() const { return FOptionsEx; }
    void SetOptionsEx(TOpenOptionsEx value) { FOptionsEx = value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString &value) { FTitle = value; }

    /// Shows the dialog once with the properties; true when the user confirmed a file.
    bool Show();

    /// The Qt name filters of a "description|pattern|…" filter: each pair becomes the
    /// description followed by its patterns in parentheses ("*.*" becomes "*", ";" separates
    /// patterns); a trailing parenthesised pattern list in the description is replaced by them.
    /// Pairs without patterns are left out.
    static QStringList NameFilters(const QString &filter);

public Q_SLOTS:
    /// With ofPathMustExist, a name in a folder that does not exist is refused with a warning.
    void accept() override;

private:
    void Apply();

    bool FIsSaveDialog = false;
    QString FDefaultExt;
    QString FFileName;
    QString FFilter;
    QString FInitialDir;
    TOpenOptions FOptions;
    TOpenOptionsEx FOptionsEx;
    QString FTitle;
};

/// IOpenDialog on one TQeltFileDialog, created on first use (a save dialog when IsSaveDialog was
/// set before). Owned through the interface by the caller; main thread.
class TOpenDialogVcl : public IOpenDialog
{
public:
    TOpenDialogVcl() = default;
    ~TOpenDialogVcl() override;
    TOpenDialogVcl(const TOpenDialogVcl &) = delete;
    TOpenDialogVcl &operator=(const TOpenDialogVcl &) = delete;

    QString GetDefaultExt() override;
    QString GetFileName() override;
    QString GetFilter() override;
    QString GetInitialDir() override;
    TOpenOptions GetOptions() override;
    QString GetTitle() override;
    void SetDefaultExt(const QString &value) override;
    void SetFileName(const QString &value) override;
    void SetFilter(const QString &value) override;
    void SetInitialDir(const QString &value) override;
    void SetOptions(TOpenOptions value) override;
    void SetTitle(const QString &value) override;
    bool GetIsSaveDialog() override { return FIsSaveDialog; }
    void SetIsSaveDialog(bool value) override;
    TOpenOptionsEx GetOptionsEx() override;
    void SetOptionsEx(TOpenOptionsEx value) override;
    bool Execute() override;

    /// The platform dialog, created first when it does not exist yet.
    TQeltFileDialog &Dialog();

private:
    // Parented to the main form when there is one; released with this object either way.
    QPointer<TQeltFileDialog> FDialog;
    bool FIsSaveDialog = false;
};

/// The service factory: every look-up creates a new, independent TOpenDialogVcl.
using TOpenDialogVclFactory = TServiceFactoryFor<TOpenDialogVcl, IOpenDialog>;

/// Registers TOpenDialogVclFactory with the service registry (once, at start-up).
void RegisterOpenDialogService();

} // namespace Tallowin
