/*
 * Puts a file-open and file-save service on top of Qt's widget-based file dialog. TOpenDialogVcl
 * passes its properties straight to one TQeltFileDialog, which it creates on the first access, and
 * they reach Qt when Show calls Apply. Execute runs the showings and puts the overwrite question
 * between them. The kind of dialog must be chosen before any other property is read or written,
 * because that first access creates the dialog.
 */
#include "ui/views/TOpenDialogVcl.h"

#include "foundation/ECustomException.h"
#include "ui/Localization.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TMessageForm.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

namespace Tallowin {

namespace {

/// The patterns of one filter pair in Qt's form: "*.*" matches every file.
QStringList QtPatterns(const QString &patterns)
{
    // Blanks around a pattern and empty parts are dropped: "*.txt; *.log;" gives "*.txt" and
    // "*.log".
    QStringList result;
    for (const QString &part : patterns.split(QLatin1Char(';'))) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty())
            continue;
        result.append(pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    return result;
}

} // namespace

TQeltFileDialog::TQeltFileDialog(bool isSaveDialog, QWidget *parent) : QFileDialog(parent), FIsSaveDialog(isSaveDialog)
{
    setOption(QFileDialog::DontUseNativeDialog);
    // The overwrite question is ours (TOpenDialogVcl::Execute).
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(isSaveDialog ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
}

// Walks the filter two parts at a time; a last part without a partner is ignored. "Text
// (*.txt;*.log)|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*)".
QStringList TQeltFileDialog::NameFilters(const QString &filter)
{
    // The description's own "(…)" is dropped when it lists exactly the pair's patterns, so that
    // Qt, which reads the last parenthesised list, sees the patterns once and in its own form.
    static const QRegularExpression trailingList(QStringLiteral("\\s*\\(([^()]*)\\)\\s*$"));
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = QtPatterns(parts[i + 1]);
        if (patterns.isEmpty())
            continue;
        QString description = parts[i].trimmed();
        const QRegularExpressionMatch match = trailingList.match(description);
        // The lists must agree in order as well as content. A description such as "Text (plain)"
        // keeps its parentheses, and the patterns follow in a second pair.
        if (match.hasMatch() && QtPatterns(match.captured(1)) == patterns)
            description.truncate(match.capturedStart());
        result.append((description.isEmpty() ? QString() : description + QLatin1Char(' ')) + QLatin1Char('(') +
                      patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return result;
}

void TQeltFileDialog::Apply()
{
    // The order decides between options: a save dialog ignores both flags, and multi-selection is
    // tested before ofFileMustExist because ExistingFiles already demands existing files.
    if (FIsSaveDialog)
        setFileMode(QFileDialog::AnyFile);
    else if (FOptions.testFlag(TOpenOption::ofAllowMultiSelect))
        setFileMode(QFileDialog::ExistingFiles);
    else if (FOptions.testFlag(TOpenOption::ofFileMustExist))
        setFileMode(QFileDialog::ExistingFile);
    else
        setFileMode(QFileDialog::AnyFile);
    // Only the Hidden bit changes; the other filter flags stay as Qt has them.
    setFilter(FOptions.testFlag(TOpenOption::ofForceShowHidden) ? filter() | QDir::Hidden : filter() & ~QDir::Hidden);
    const bool placesBar = !FOptionsEx.testFlag(TOpenOptionEx::ofExNoPlacesBar);
    if (!placesBar)
        setSidebarUrls({});
    // The side bar is found by the object name Qt gives it inside its own dialog, so the pointer
    // is tested before use.
    if (QWidget *sidebar = findChild<QWidget *>(QStringLiteral("sidebar")))
        sidebar->setVisible(placesBar);

    setWindowTitle(!FTitle.isEmpty() ? FTitle
                   : FIsSaveDialog   ? Localize(QStringLiteral("Save As"))
                                     : Localize(QStringLiteral("Open")));
    QString suffix = FDefaultExt;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    setDefaultSuffix(suffix);
    const QStringList nameFilters = NameFilters(FFilter);
    setNameFilters(nameFilters.isEmpty() ? QStringList{Localize(QStringLiteral("All files (*)"))} : nameFilters);
    if (!FInitialDir.isEmpty())
        setDirectory(FInitialDir);
    // Comes after setDirectory, so that a FileName with a full path moves the dialog to its own
    // folder. This matters when Execute shows the dialog again, since FFileName then holds the
    // full path chosen before.
    selectFile(FFileName);
}

// A cancelled showing leaves FFileName as it was; only a confirmed one replaces it.
bool TQeltFileDialog::Show()
{
    Apply();
    if (ExecuteModal(this) != QDialog::Accepted)
        return false;
    const QStringList files = selectedFiles();
    FFileName = files.value(0);
    return true;
}

void TQeltFileDialog::accept()
{
    if (FOptions.testFlag(TOpenOption::ofPathMustExist)) {
        const QStringList files = selectedFiles();
        const QFileInfo chosen(files.value(0));
        // A folder is let through because QFileDialog::accept opens it instead of finishing. For
        // "/missing/a.txt" the folder tested is "/missing". Returning without the inherited accept
        // keeps the dialog open for another name.
        if (!files.isEmpty() && !chosen.isDir() && !chosen.absoluteDir().exists()) {
            MessageDlg(Localize(QStringLiteral("The folder does not exist: %1")).arg(chosen.absolutePath()),
                       TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0);
            return;
        }
    }
    QFileDialog::accept();
}

TOpenDialogVcl::~TOpenDialogVcl()
{
    // FDialog is already null when the main form was destroyed first and took the dialog with it.
    // Otherwise deleteLater leaves the deletion to the event loop.
    if (FDialog)
        FDialog->deleteLater();
}

TQeltFileDialog &TOpenDialogVcl::Dialog()
{
    // Getters come through here too, so even reading a property creates the dialog and fixes its
    // kind. If the parent has destroyed the dialog, a new one starts with default properties.
    if (!FDialog)
        FDialog = new TQeltFileDialog(FIsSaveDialog, ApplicationMainForm());
    return *FDialog;
}

QString TOpenDialogVcl::GetDefaultExt()
{
    return Dialog().DefaultExt();
}

QString TOpenDialogVcl::GetFileName()
{
    return Dialog().FileName();
}

QString TOpenDialogVcl::GetFilter()
{
    return Dialog().Filter();
}

QString TOpenDialogVcl::GetInitialDir()
{
    return Dialog().InitialDir();
}

TOpenOptions TOpenDialogVcl::GetOptions()
{
    return Dialog().Options();
}

QString TOpenDialogVcl::GetTitle()
{
    return Dialog().Title();
}

void TOpenDialogVcl::SetDefaultExt(const QString &value)
{
    Dialog().SetDefaultExt(value);
}

void TOpenDialogVcl::SetFileName(const QString &value)
{
    Dialog().SetFileName(value);
}

void TOpenDialogVcl::SetFilter(const QString &value)
{
    Dialog().SetFilter(value);
}

void TOpenDialogVcl::SetInitialDir(const QString &value)
{
    Dialog().SetInitialDir(value);
}

void TOpenDialogVcl::SetOptions(TOpenOptions value)
{
    Dialog().SetOptions(value);
}

void TOpenDialogVcl::SetTitle(const QString &value)
{
    Dialog().SetTitle(value);
}

void TOpenDialogVcl::SetIsSaveDialog(bool value)
{
    // The kind goes to the dialog's constructor only, so a later change would not reach it. The
    // exception is thrown even when the value is the same.
    if (FDialog)
        throw ECustomException(QStringLiteral("Assertion failure: IsSaveDialog is set after the file dialog was "
                                              "created (") +
                               QString::fromLatin1(__FILE__) + QStringLiteral(", line ") + QString::number(__LINE__) +
                               QLatin1Char(')'));
    FIsSaveDialog = value;
}

TOpenOptionsEx TOpenDialogVcl::GetOptionsEx()
{
    return Dialog().OptionsEx();
}

void TOpenDialogVcl::SetOptionsEx(TOpenOptionsEx value)
{
    Dialog().SetOptionsEx(value);
}

bool TOpenDialogVcl::Execute()
{
    TQeltFileDialog &dialog = Dialog();
    // Qt never asks; the question is asked here so that No can bring the dialog back.
    const bool asking = FIsSaveDialog && dialog.Options().testFlag(TOpenOption::ofOverwritePrompt);
    for (;;) {
        if (!dialog.Show())
            return false;
        // QFileInfo::exists follows links: a link to an existing file asks, a dangling one does not.
        if (!asking || !QFileInfo::exists(dialog.FileName()))
            return true;
        // Only Yes ends the loop with success; No and closing the box both lead to another
        // showing, which the user can cancel.
        if (MessageDlg(Localize(QStringLiteral("Overwrite existing file?")), TMsgDlgType::mtWarning,
                       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, 0) == int(TModalResult::mrYes))
            return true;
        // The next showing has the chosen name filled in (Show selects FileName).
    }
}

void RegisterOpenDialogService()
{
    RegisterServiceFactory(std::make_shared<const TOpenDialogVclFactory>());
}

} // namespace Tallowin
