// The status bar: panels of text with widths, one simple panel, and a text colour that follows
// the skin.
#pragma once

#include "ui/views/TControlEvents.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

namespace Tallowin {

/// One panel of a status bar: Text, Width (−1 stretches) and Style.
class TQeltStatusPanel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(int Width READ PanelWidth WRITE SetPanelWidth)
    Q_PROPERTY(Tallowin::TQeltStatusPanel::TPanelStyle Style READ Style WRITE SetStyle)
public:
    enum class TPanelStyle { psText, psKeyboardState };
    Q_ENUM(TPanelStyle)

    explicit TQeltStatusPanel(QWidget *parent = nullptr);

    int PanelWidth() const { return FWidth; }
    void SetPanelWidth(int value);
    TPanelStyle Style() const { return FStyle; }
    void SetStyle(TPanelStyle value) { FStyle = value; }

private:
    int FWidth = -1;
    TPanelStyle FStyle = TPanelStyle::psText;
};

/// A status bar of panels. SimplePanel reads true with exactly one panel; setting it true keeps
/// only the first (adding one when there is none), setting it false keeps the panels. SimpleText
/// is the first panel's text while SimplePanel holds. Owned by its parent widget; main thread.
class TQeltStatusBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool SimplePanel READ SimplePanel WRITE SetSimplePanel)
    Q_PROPERTY(QString SimpleText READ SimpleText WRITE SetSimpleText)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
public:
    explicit TQeltStatusBar(QWidget *parent = nullptr);

    bool SimplePanel() const { return PanelCount() == 1; }
    void SetSimplePanel(bool value);
    QString SimpleText() const;
    void SetSimpleText(const QString &value);
    bool ParentFont() const { return !testAttribute(Qt::WA_SetFont); }
    void SetParentFont(bool value);

    int PanelCount() const;
    TQeltStatusPanel *Panel(int index) const;
    TQeltStatusPanel *AddPanel(const QString &text = QString(), int width = -1);
    void DeletePanel(int index);

    /// The skin's status-bar text colour; the skins install it. Without one (or while it answers
    /// nothing) the text is black.
    static void SetTextColorHook(std::function<std::optional<QColor>()> hook);
    /// Sets the text colour of the bar and every panel (guarded against re-entry).
    void ApplyTextColor();

protected:
    void changeEvent(QEvent *event) override;

private:
    bool FApplyingTextColor = false;
};

} // namespace Tallowin
