// The validation area of an object editor: the context's lines for the current buffer.
#pragma once

#include "objecteditor/IObjectEditorContext.h"
#include "objecteditor/TEditorHelper.h"
#include "ui/views/TQeltMemo.h"

#include <QPointer>

#include <memory>

namespace Tallowin {

/// Follows the buffer like every editor helper and fills the memo with what the context's
/// Validate writes; the memo is visible exactly when there is a source and a line to show. Owned
/// by the editor helper; main thread.
class TValidator : public TEditorHelper
{
    Q_OBJECT
public:
    explicit TValidator(QObject *parent = nullptr) : TEditorHelper(parent) {}
    ~TValidator() override;

    const std::shared_ptr<IObjectEditorContext> &Context() const { return FContext; }
    void SetContext(std::shared_ptr<IObjectEditorContext> value) { FContext = std::move(value); }
    TQeltMemo *Memo() const { return FMemo; }
    void SetMemo(TQeltMemo *value) { FMemo = value; }

    /// Fills the memo again.
    void Revalidate();

protected:
    /// Raises ECustomException "Invalid class typecast" for a source that is not observable.
    void AttachSource() override;
    void DetachSource() override;

private:
    void SourceChanged(QObject *sender, const QString &propertyName);

    std::shared_ptr<IObjectEditorContext> FContext;
    QPointer<TQeltMemo> FMemo;
};

} // namespace Tallowin
