/*
 * Shows a finished report in a dialog and lets the user save it. The text is rendered once, at
 * construction, so later changes to the report do not reach the window. ShowCrashReport first
 * checks the settings and the application type, then blocks until the box is closed.
 */
#include "platform/crashreport/TCrashReportDetailBox.h"

#include "platform/crashreport/TCrashReport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tallowin {

TCrashReportDetailBox::TCrashReportDetailBox(const TCrashReport &report, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CrashReportDetailBox"));
    setWindowTitle(QStringLiteral("Error details"));
    FText = new QPlainTextEdit(this);
    FText->setObjectName(QStringLiteral("ReportText"));
    FText->setReadOnly(true);
    FText->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The report pads its labels with spaces, which line up only in a fixed-width font.
    FText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FText->setPlainText(report.Text());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("SaveButton"));
    save->setEnabled(!CrashReportSettings().ReportFile.isEmpty());
    // The lambda holds its own copy of the report, as the constructor's reference may be gone by
    // the click. A failed save leaves the button enabled for another try.
    connect(save, &QPushButton::clicked, this, [report, save]() { save->setEnabled(!report.Save()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FText);
    layout->addWidget(buttons);
    resize(640, 480);
}

QString TCrashReportDetailBox::ReportText() const
{
    return FText->toPlainText();
}

void ShowCrashReport(const TCrashReport &report, QWidget *parent)
{
    // The cast gives null under a non-widget application, where creating a widget would abort.
    if (CrashReportSettings().ShowSetting != TCrashShowSetting::ssDetailBox || !qobject_cast<QApplication *>(qApp))
        return;
    TCrashReportDetailBox box(report, parent);
    box.exec();
}

} // namespace Tallowin
