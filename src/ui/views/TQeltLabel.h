// The label: a transparent caption with horizontal and vertical alignment.
#pragma once

#include "ui/views/TControlEvents.h"

#include <QLabel>

namespace Tallowin {

/// A transparent label with Caption, Alignment (horizontal), Layout (vertical) and OnResize.
/// Owned by its parent widget; main thread.
class TQeltLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(Tallowin::TQeltLabel::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(Tallowin::TQeltLabel::TTextLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(Tallowin::TNotifyEvent OnResize READ OnResize WRITE SetOnResize)
public:
    enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)
    enum class TTextLayout { tlTop, tlCenter, tlBottom };
    Q_ENUM(TTextLayout)

    explicit TQeltLabel(QWidget *parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString &value) { setText(value); }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    /// An alignment that is neither top nor bottom reads as centre.
    TTextLayout Layout() const;
    void SetLayout(TTextLayout value);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnResize)

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace Tallowin
