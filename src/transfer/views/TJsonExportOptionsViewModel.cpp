/*
 * Describes the JSON export options to the object editor as a list of named properties, added in
 * the constructor in display order. The file name and source come from shared helpers; the other
 * three are added here by name. Registration makes the class known to the editor, which then
 * creates it.
 */
#include "transfer/views/TJsonExportOptionsViewModel.h"

#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"
#include "objecteditor/TPickListProperty.h"
#include "transfer/views/ExportFileNameProp.h"
#include "ui/Localization.h"

#include <mutex>

namespace Tallowin {

QString JsonFileFilter()
{
    // Captions and patterns alternate, separated by "|"; the captions are translated while the
    // patterns stay fixed.
    return Localize(QStringLiteral("JSON files")) + QStringLiteral(" (*.json)|*.json|") +
           Localize(QStringLiteral("All files")) + QStringLiteral(" (*.*)|*.*");
}

TJsonExportOptionsViewModel::TJsonExportOptionsViewModel(QObject *parent) : TObjectViewModel(parent)
{
    SetTitle(Localize(QStringLiteral("JSON export options")));
    SetShowApplyButton(false);
    const std::shared_ptr<IKeyValueSettings> settings = GetService<IKeyValueSettings>();
    // Without a settings service the start folder is an empty string.
    AddExportFileNameProperty(*this, Localize(QStringLiteral("Export To JSON")), QStringLiteral(".json"),
                              JsonFileFilter(),
                              settings ? settings->GetValues(QStringLiteral("LastJSONFileFolder")) : QString());
    AddExportSourceProperty(*this);

    auto *values = Add<TPickListProperty>(QStringLiteral("JsonValues"), QString());
    // The property is looked up by name in the metaobject of TJsonExportOptions, so renaming it
    // there needs the same change here.
    values->Initialize(FindPublishedProperty(TJsonExportOptions::staticMetaObject, QStringLiteral("JsonValues")));
    values->SetValue(QStringLiteral("Label"), Localize(QStringLiteral("JSON values")));
    values->SetEditorType(TPickListProperty::TPickListEditorType::plRadioGroup);
    values->SetDisplayValues(
        {Localize(QStringLiteral("Embedded in the file")), Localize(QStringLiteral("As JSON-escaped strings"))});
    Add<TProperty>(QStringLiteral("IncludeBlobs"),
                   QStringLiteral("Label=") + Localize(QStringLiteral("Include BLOB columns")));
    Add<TProperty>(QStringLiteral("Indented"), QStringLiteral("Label=") + Localize(QStringLiteral("Format JSON")));
}

void RegisterJsonExportOptionsViewModel()
{
    // The flag makes repeated calls harmless: the registry receives the class once per process.
    static std::once_flag once;
    std::call_once(once, [] { RegisterObjectViewModel(TJsonExportOptionsViewModel::staticMetaObject); });
}

} // namespace Tallowin
