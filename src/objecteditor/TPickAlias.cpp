/*
 * Lets the user choose an alias that is neither blank nor taken. The context hands out the model
 * for the edited object, gives that object its starting alias and checks the entry. The model's
 * row and the published property share the name Alias, which is how the row finds its value.
 */
#include "objecteditor/TPickAlias.h"

#include "objecteditor/TProperty.h"
#include "ui/Localization.h"

#include <mutex>

namespace Tallowin {

void TPickAlias::SetAlias(const QString &value)
{
    // The comparison respects case, so changing only the case still stores and notifies.
    if (FAlias == value)
        return;
    FAlias = value;
    NotifyPropertyChanged(QStringLiteral("Alias"));
}

TPickAliasViewModel::TPickAliasViewModel(QObject *parent) : TObjectViewModel(parent)
{
    SetShowApplyButton(false);
    SetTitle(Localize(QStringLiteral("Select Alias")));
    Add<TProperty>(QStringLiteral("Alias"), QStringLiteral("Label=") + Localize(QStringLiteral("Alias")));
}

std::unique_ptr<TObjectViewModel> TPickAliasContext::CreateViewModel(const QMetaObject &sourceClass)
{
    // Meta-object addresses are compared, so a class derived from TPickAlias also gets null.
    if (&sourceClass != &TPickAlias::staticMetaObject)
        return nullptr;
    return std::make_unique<TPickAliasViewModel>();
}

void TPickAliasContext::SetDefault(QObject *source)
{
    if (auto *pick = qobject_cast<TPickAlias *>(source))
        pick->SetAlias(FDefaultAlias);
}

void TPickAliasContext::Validate(QObject *source, QStringList &errors)
{
    errors.clear();
    auto *pick = qobject_cast<TPickAlias *>(source);
    if (!pick)
        return;
    const QString &alias = pick->Alias();
    // With "main" and "temp" in use and "main" as the default, "MAIN" passes and "Temp" is
    // refused.
    if (FAliases.contains(alias, Qt::CaseInsensitive) && alias.compare(FDefaultAlias, Qt::CaseInsensitive) != 0)
        errors.append(Localize(QStringLiteral("Alias already exists")));
    else if (alias.trimmed().isEmpty())
        errors.append(Localize(QStringLiteral("Alias is blank")));
}

void RegisterPickAliasViewModel()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterObjectViewModel(TPickAliasViewModel::staticMetaObject); });
}

} // namespace Tallowin
