// The object-editor row model of one file association, for the list editor of the Options dialog.
#pragma once

#include "objecteditor/TObjectViewModel.h"

namespace Tallowin {

/// "File associations": whether the extension is associated, and the extension. Made by the
/// object editor; main thread.
class TFileAssociationViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFileAssociationViewModel(QObject *parent = nullptr);

    const QMetaObject &SourceClassType() const override;
};

/// Registers the model with the object editor's registry. Idempotent; start-up.
void RegisterFileAssociationViewModel();

} // namespace Tallowin
