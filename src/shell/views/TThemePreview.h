// A miniature window in the colours of one skin: a SQL line and a small grid with headers,
// alternating rows and a scroll bar.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace Tallowin {

class TSkinPainter;

/// Paints the miniature of ThemeName (nothing but the button face for an empty name). Opaque,
/// 240 x 160 pixels when made. Owned by its parent widget; main thread.
class TThemePreview : public QWidget
{
    Q_OBJECT
public:
    explicit TThemePreview(QWidget *parent = nullptr);
    ~TThemePreview() override;

    const QString &ThemeName() const { return FThemeName; }
    /// Stores a different name and repaints; the same name does nothing.
    void SetThemeName(const QString &value);

    /// The height of one line of the miniature: the text height of "Wg" in the control's font + 4.
    int LineHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString FThemeName;
    // The painter of FThemeName; null for an empty name.
    std::unique_ptr<TSkinPainter> FPainter;
};

} // namespace Tallowin
