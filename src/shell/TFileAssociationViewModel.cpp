/*
 * Describes a file association to the object editor as two properties, with a flag and an
 * extension per row. The constructor adds them, SourceClassType names the class they belong to,
 * and registration makes the model known to the editor.
 */
#include "shell/TFileAssociationViewModel.h"

#include "objecteditor/TProperty.h"
#include "shell/TFileAssociation.h"
#include "ui/Localization.h"

#include <mutex>

namespace Tallowin {

TFileAssociationViewModel::TFileAssociationViewModel(QObject *parent) : TObjectViewModel(parent)
{
    SetTitle(Localize(QStringLiteral("File associations")));
    SetShowApplyButton(false);
    for (const QString &name : {QStringLiteral("Selected"), QStringLiteral("Extension")}) {
        // Only the caption is translated; the name itself must stay equal to the property declared
        // by TFileAssociation.
        const QString caption = Localize(name);
        Add<TProperty>(name, QStringLiteral("ColumnTitle=") + caption + QStringLiteral(",Label=") + caption);
    }
}

const QMetaObject &TFileAssociationViewModel::SourceClassType() const
{
    return TFileAssociation::staticMetaObject;
}

void RegisterFileAssociationViewModel()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterObjectViewModel(TFileAssociationViewModel::staticMetaObject); });
}

} // namespace Tallowin
