// The crash-report window: the report's text in a read-only pane.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace Tallowin {

class TCrashReport;

/// The detail box of one report: the text in a read-only pane, with "Save" (to the configured
/// report file) and "Close". Owned by its parent or the caller; main thread.
class TCrashReportDetailBox : public QDialog
{
    Q_OBJECT
public:
    explicit TCrashReportDetailBox(const TCrashReport &report, QWidget *parent = nullptr);

    /// The text shown.
    QString ReportText() const;

private:
    QPlainTextEdit *FText = nullptr;
};

/// Shows the report the way the settings ask: in a modal detail box over parent for
/// ssDetailBox (nothing without a widget application), not at all for ssNothing. Main thread.
void ShowCrashReport(const TCrashReport &report, QWidget *parent = nullptr);

} // namespace Tallowin
