// The about box and splash card: a frameless white card with the header picture, the logo, the
// edition title, the version, the maker's notice and a random tagline, scaled to the screen.
#pragma once

#include "ui/TWindowEvents.h"
#include "ui/views/TViewPanel.h"

#include <QStringList>

class QLabel;

namespace Tallowin {

/// The card's content, built in code inside the form the registry created (its owner). A click
/// anywhere closes the form; a click on the tagline shows another one three times and closes it
/// the fourth time; Esc closes it, Enter does not. The form is never skinned (Tag 9999) and keeps
/// no placement. Main thread.
class TTallowinHelpAboutView : public TViewPanel
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString Version READ Version WRITE SetVersion)
    Q_PROPERTY(Tallowin::TNotifyEvent OnClose READ OnClose WRITE SetOnClose)
public:
    /// Builds the card inside form (a TQeltForm) and hooks its show and close events.
    explicit TTallowinHelpAboutView(QWidget *form);

    QString Title() const;
    void SetTitle(const QString &value);
    QString Version() const;
    void SetVersion(const QString &value);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnClose)

    /// The form closes: raises OnClose.
    Q_INVOKABLE void ViewClose(QObject *sender, Tallowin::TCloseAction &action);
    /// The form shows: stacks the labels and cuts the window to the outer panel.
    Q_INVOKABLE void ViewShow(QObject *sender);

    /// The forty taglines.
    static const QStringList &Taglines();
    /// The scale index of the about box for a horizontal dpi (0 up to 96 ... 8 above 264).
    static int ScaleIndexForDpi(int dpi);

    QLabel *DescriptionLabel() const { return FDescriptionLabel; }
    QWidget *OuterPanel() const { return FOuterPanel; }
    QLabel *AboutHeader() const { return FAboutHeader; }
    QLabel *AboutLogo() const { return FAboutLogo; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CloseForm();
    void TaglineClicked();
    void ShowRandomTagline();

    QWidget *FForm = nullptr;
    QWidget *FOuterPanel = nullptr;
    QWidget *FInnerPanel = nullptr;
    QWidget *FCenterPanel = nullptr;
    QWidget *FRightPanel = nullptr;
    QLabel *FAboutLogo = nullptr;
    QLabel *FAboutHeader = nullptr;
    QLabel *FTitleLabel = nullptr;
    QLabel *FVersionLabel = nullptr;
    QLabel *FNoticeLabel = nullptr;
    QLabel *FDescriptionLabel = nullptr;
    int FClickCount = 0;
};

} // namespace Tallowin
