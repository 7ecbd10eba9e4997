// What the maintenance windows share of their layout.
#pragma once

#include <QLabel>

class QProgressBar;
class QString;
class QVBoxLayout;
class QWidget;

namespace Tallowin {

class IUxGuide;
class TQeltButton;

/// The form's top-to-bottom layout, inset by the dialog-box margins, spaced by spacing; the form
/// keeps the size it is given.
QVBoxLayout *MakeDialogColumn(QWidget *form, IUxGuide &guide, int spacing);

/// The close button of a maintenance window ("btnClose", with caption): default and cancel
/// button, command-button high.
TQeltButton *MakeCloseButton(QWidget *parent, IUxGuide &guide, const QString &caption);

/// A label that cuts its text at the end instead of widening the window.
class TElidedLabel : public QLabel
{
public:
    explicit TElidedLabel(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// Moves the form so that its centre is the main window's (the primary screen's work area while
/// there is none).
void CentreOnMainForm(QWidget *form);

/// Shows a done fraction in percent, or a running bar (marquee) while it is negative (unknown).
void ShowProgressFraction(QProgressBar *bar, double fraction);

} // namespace Tallowin
