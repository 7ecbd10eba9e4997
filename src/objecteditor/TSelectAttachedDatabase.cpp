/*
 * Offers the attached databases' aliases in a list and stores the chosen one in the edited object.
 * The model fixes the look of the dialog, and the context connects the model's Alias row to its
 * own list of names.
 */
#include "objecteditor/TSelectAttachedDatabase.h"

#include "objecteditor/TPickListProperty.h"
#include "ui/Localization.h"

#include <mutex>

namespace Tallowin {

void TSelectAttachedDatabase::SetAlias(const QString &value)
{
    if (FAlias == value)
        return;
    FAlias = value;
    NotifyPropertyChanged(QStringLiteral("Alias"));
}

TSelectAttachedDatabaseViewModel::TSelectAttachedDatabaseViewModel(QObject *parent) : TObjectViewModel(parent)
{
    SetShowApplyButton(false);
    SetTitle(Localize(QStringLiteral("Select Attached Database")));
    auto *alias =
        Add<TPickListProperty>(QStringLiteral("Alias"), QStringLiteral("Label=") + Localize(QStringLiteral("Alias")));
    // A new pick-list row starts as a radio group, so the list style has to be set explicitly.
    alias->SetEditorType(TPickListProperty::TPickListEditorType::plDropDownList);
}

std::unique_ptr<TObjectViewModel> TSelectAttachedDatabaseContext::CreateViewModel(const QMetaObject &sourceClass)
{
    // An exact class match; descendants get null too.
    if (&sourceClass != &TSelectAttachedDatabase::staticMetaObject)
        return nullptr;
    // The constructor adds the Alias row, so the lookup below finds it. The handler reads FAliases
    // on each call, so names changed after this point are still offered.
    auto model = std::make_unique<TSelectAttachedDatabaseViewModel>();
    // The model lives inside the editor, which holds this context as long as the model.
    model->GetPropertyByName(QStringLiteral("Alias"))
        ->SetOnGetItems(TGetItemsEvent(model.get(), "GetAliases",
                                       [this](QObject *, QObject *, QStringList &items) { items = FAliases; }));
    return model;
}

void RegisterSelectAttachedDatabaseViewModel()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterObjectViewModel(TSelectAttachedDatabaseViewModel::staticMetaObject); });
}

} // namespace Tallowin
