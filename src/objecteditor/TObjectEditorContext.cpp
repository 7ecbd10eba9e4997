/*
 * Neutral answers of an editing context: a null model leaves the choice to the caller, and IsValid
 * asks the virtual Validate, so overriding Validate alone changes both.
 */
#include "objecteditor/TObjectEditorContext.h"

#include "objecteditor/TObjectViewModel.h"

namespace Tallowin {

std::unique_ptr<TObjectViewModel> TObjectEditorContext::CreateViewModel(const QMetaObject &sourceClass)
{
    Q_UNUSED(sourceClass);
    return nullptr;
}

void TObjectEditorContext::Validate(QObject *source, QStringList &errors)
{
    Q_UNUSED(source);
    errors.clear();
}

void TObjectEditorContext::SetDefault(QObject *source)
{
    Q_UNUSED(source);
}

bool TObjectEditorContext::IsValid(QObject *source)
{
    QStringList errors;
    Validate(source, errors);
    return errors.isEmpty();
}

} // namespace Tallowin
