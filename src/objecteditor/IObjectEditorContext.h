// The caller's view of one editing: it may replace the model, validate and default the edited
// object, and make the whole editor read-only.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <memory>

namespace Tallowin {

class TObjectViewModel;

/// One editing's context, shared (std::shared_ptr) by the caller and the built editor. Main thread.
class IObjectEditorContext
{
public:
    virtual ~IObjectEditorContext() = default;

    virtual bool GetAcceptSameValue() const = 0;
    virtual void SetAcceptSameValue(bool value) = 0;
    virtual bool GetReadOnly() const = 0;
    virtual void SetReadOnly(bool value) = 0;
    /// A model for the class, or null to let the registry decide. The caller owns it.
    virtual std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &sourceClass) = 0;
    /// Fills errors with the lines to show for source (errors and warnings alike).
    virtual void Validate(QObject *source, QStringList &errors) = 0;
    /// Fills the defaults of a freshly loaded buffer.
    virtual void SetDefault(QObject *source) = 0;
    /// Rows of the validation area; 0 for none.
    virtual int GetValidatorRows() = 0;
    /// Whether source may be confirmed.
    virtual bool IsValid(QObject *source) = 0;
};

} // namespace Tallowin
