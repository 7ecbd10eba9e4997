// The option dialog of the JSON export: the file, what is exported and the three choices.
#pragma once

#include "objecteditor/TObjectViewModel.h"
#include "transfer/TJsonExportOptions.h"

namespace Tallowin {

/// "JSON export options" over TJsonExportOptions: "File Name" (save dialog "Export To JSON",
/// ".json", starting in the stored "LastJSONFileFolder"), "Source" (read-only), "JSON values"
/// (radio group), "Include BLOB columns" and "Format JSON"; no Apply button. Created by the
/// object editor; main thread.
class TJsonExportOptionsViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TJsonExportOptionsViewModel(QObject *parent = nullptr);

    const QMetaObject &SourceClassType() const override { return TJsonExportOptions::staticMetaObject; }
};

/// "JSON files (*.json)|*.json|All files (*.*)|*.*".
QString JsonFileFilter();

/// Registers the model with the object editor's registry. Idempotent; start-up.
void RegisterJsonExportOptionsViewModel();

} // namespace Tallowin
