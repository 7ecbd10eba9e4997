// The row helper of the simple property editors: it binds one property of a control (or of
// itself) to the edited property of each new buffer, both ways.
#pragma once

#include "objecteditor/TEditorHelper.h"

#include <QPointer>

namespace Tallowin {

/// Binds Bound.BoundProperty to the source's PropertyName: the source's value flows to the
/// control, and the control's value (announced by ChangeEvent) back to the source. Owned by the
/// object-editor helper; main thread.
class TPropertyHelper : public TPropertyEditorHelper
{
    Q_OBJECT
public:
    explicit TPropertyHelper(QObject *parent = nullptr) : TPropertyEditorHelper(parent) {}
    ~TPropertyHelper() override;

    /// The object whose property is bound (a control, or the helper itself).
    void SetBinding(QObject *bound, const QString &boundProperty, const QString &changeEvent);
    QObject *Bound() const { return FBound; }

protected:
    void AttachSource() override;
    void DetachSource() override;

private:
    QPointer<QObject> FBound;
    QString FBoundProperty;
    QString FChangeEvent;
};

} // namespace Tallowin
