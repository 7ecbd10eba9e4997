// The object-editor row model of one type mapping, for the list editor of the Options dialog.
#pragma once

#include "objecteditor/TObjectViewModel.h"

#include <QStringList>

namespace Tallowin {

/// "Type mapping": the declared type and, from a drop-down list, the data type it maps to.
/// Made by the object editor; main thread.
class TTypeMappingViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTypeMappingViewModel(QObject *parent = nullptr);

    const QMetaObject &SourceClassType() const override;
};

/// The display names of the field types the record store keeps, sorted.
void FillDataTypePickList(QStringList &items);

/// Registers the model with the object editor's registry. Idempotent; start-up.
void RegisterTypeMappingViewModel();

} // namespace Tallowin
