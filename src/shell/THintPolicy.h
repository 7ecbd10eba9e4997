// Which tooltips the application shows: a tooltip that only repeats its control's caption is
// not worth showing.
#pragma once

#include <QObject>

class QWidget;

namespace Tallowin {

/// An application event filter on tooltip events: for a control that is not a label, a tooltip
/// whose text equals the control's caption (both trimmed, ignoring case, the caption without its
/// mnemonic ampersands) is suppressed. Labels keep theirs. Owned by the settings unit; main thread.
class THintPolicy : public QObject
{
    Q_OBJECT
public:
    explicit THintPolicy(QObject *parent = nullptr);

    /// Whether the hint of the widget may be shown.
    bool MayShowHint(const QWidget *widget) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Set while a decision runs, so that a nested tooltip event is left to Qt.
    mutable bool FDeciding = false;
};

/// The caption of a widget (button text, label text, window title), ampersands of mnemonics
/// removed; empty when it has none.
QString GetCaptionText(const QWidget *widget);

/// Switches the tooltips of the form and its children on (depth at most 128).
void EnableFormHints(QWidget *form);
void EnableControlHints(QWidget *control, int depth);

} // namespace Tallowin
