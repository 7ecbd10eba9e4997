// What the export option dialogs share: the "FileName" and "Source" rows and the editing context
// that refuses to close the dialog without a file name.
#pragma once

#include "objecteditor/TObjectEditorContext.h"

#include <QString>

#include <memory>

namespace Tallowin {

class TObjectViewModel;

/// Adds "A file name is required" when the edited object publishes a text property FileName
/// that is empty; shows no validator rows. Holds no state.
class TExportFileNameContext : public TObjectEditorContext
{
public:
    void Validate(QObject *source, QStringList &errors) override;
    int GetValidatorRows() override { return 0; }
};

/// A TExportFileNameContext that accepts unchanged values.
std::shared_ptr<IObjectEditorContext> CreateExportFileNameContext();

/// Appends the read-only row "Source" labelled "Source".
void AddExportSourceProperty(TObjectViewModel &viewModel);
/// Appends the file-name row "FileName" labelled "File Name", a save dialog that asks before
/// overwriting, with the title, default extension, filter and initial folder given.
void AddExportFileNameProperty(TObjectViewModel &viewModel, const QString &title, const QString &defaultExt,
                               const QString &filter, const QString &initialDir);

} // namespace Tallowin
