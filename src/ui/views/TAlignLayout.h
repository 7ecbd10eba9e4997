// The layout of every view written in code: controls aligned to the top, bottom, left, right or
// the rest of their container, with margins and the container's padding, as the layout texts
// describe them.
#pragma once

#include <QFontMetrics>
#include <QLayout>
#include <QMargins>

#include <vector>

namespace Tallowin {

class TQeltPanel;

/// How a control sits in its container.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

/// Lays out its widgets in this order: top-aligned from the top down, in the order of their top
/// position (ties in the order added), bottom-aligned from the bottom up (the lowest last placed
/// nearest the edge), then left and right likewise by their left position, and client-aligned in
/// what remains; alNone widgets keep their geometry. A widget's margins count only while it aligns
/// with margins (SetControlMargins); the layout's contents margins are the container's padding.
/// A top or bottom widget is as high as its explicit height (SetControlHeight) or else its size
/// hint; left and right widgets likewise with widths. The size hint of the layout is what its
/// content needs, so a panel with this layout sizes itself to its content. Owned by its widget;
/// main thread.
class TAlignLayout : public QLayout
{
    Q_OBJECT
public:
    explicit TAlignLayout(QWidget *parent = nullptr);
    ~TAlignLayout() override;

    /// Adds widget (reparented to the layout's widget) with that alignment.
    void AddWidget(QWidget *widget, TAlign align);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    QSize ContentSize(bool minimum) const;

    std::vector<QLayoutItem *> FItems;
};

/// The alignment of a control ("Align" property when the class publishes one, else as stored).
TAlign ControlAlign(const QWidget *control);
void SetControlAlign(QWidget *control, TAlign align);
/// Turns on align-with-margins and sets the four margins (each at least 0).
void SetControlMargins(QWidget *control, int left, int top, int right, int bottom);
/// The margins that count: zero unless the control aligns with margins.
QMargins ControlMargins(const QWidget *control);
/// The height a top or bottom control keeps, and the width a left or right control keeps.
void SetControlHeight(QWidget *control, int height);
void SetControlWidth(QWidget *control, int width);
/// Moves the control's top (or left), which orders top-aligned (left-aligned) controls.
void SetControlTop(QWidget *control, int top);
void SetControlLeft(QWidget *control, int left);

/// left margin + width + right margin.
int OuterWidth(const QWidget *control);
/// top margin + height + bottom margin.
int OuterHeight(const QWidget *control);
/// outer's height − inner's height.
int ExtraHeight(const QWidget *outer, const QWidget *inner);
/// outer's width − inner's width.
int ExtraWidth(const QWidget *outer, const QWidget *inner);
/// text width + indicator width + left margin + the width of "R" + extra + right margin.
int GetRadioButtonWidth(const QWidget *button, const QFontMetrics &metrics, const QString &text, int indicatorWidth,
                        int extra);
/// A new panel named name with an align layout of its own, placed at align in parent's align
/// layout (which parent must have).
TQeltPanel *AddAlignedPanel(QWidget *parent, const QString &name, TAlign align);

} // namespace Tallowin
