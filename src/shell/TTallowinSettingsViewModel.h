// The model of the Options dialog: every page, group, label, hint, editor kind, limit and choice
// list of the settings object's rows.
#pragma once

#include "objecteditor/TObjectViewModel.h"

#include <QString>
#include <QStringList>

namespace Tallowin {

class TPickListProperty;

/// The object model of TTallowinSettings: 71 rows in the dialog's order, with the choice lists
/// filled. Created by the object editor when the settings are edited and freed with the dialog.
/// Main thread.
class TTallowinSettingsViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTallowinSettingsViewModel(QObject *parent = nullptr);

    const QMetaObject &SourceClassType() const override;

    /// The folder the library choices list (empty: the program's folder). Tests only.
    static void SetLibraryFolder(const QString &folder);

    /// Writes the items of an attribute text joined by commas: an item whose value holds a comma
    /// or begins with a double quote is written double-quoted, inner quotes doubled, so that
    /// TProperty::SplitAttributeText reads every item back unchanged.
    static QString JoinAttributeItems(const QStringList &items);

private:
    // The OnRefreshItems handler of the SQLite library row.
    void RefreshLibraries(QObject *sender);
    // The OnExecute handler of the diagnostic files row.
    void ClearDiagnostics(QObject *sender);
};

/// The choice fillers: each clears the row's items (and display values), sets its editor type
/// and adds the texts in order.
void FillShowResultsChoices(TPickListProperty &prop);
void FillTimeTypeChoices(TPickListProperty &prop);
void FillNumTimeTypeChoices(TPickListProperty &prop);
void FillGuidTypeChoices(TPickListProperty &prop);
void FillCapitalizationChoices(TPickListProperty &prop);
void FillDiagnosticLevelChoices(TPickListProperty &prop);
void FillRestructureChoices(TPickListProperty &prop);
void FillQuoteChoices(TPickListProperty &prop);
void FillHorzAlignmentChoices(TPickListProperty &prop);
void FillVertAlignmentChoices(TPickListProperty &prop);
/// "Light", "Dark", "System", stored as text.
void FillThemeModeChoices(TPickListProperty &prop);
/// The skins that suit the mode (0 light, 1 dark), shown by the theme editor.
void FillSkinChoices(TPickListProperty &prop, bool dark);
/// The usable SQLite libraries of folder (the program's folder when empty) and the system's:
/// Items the file names, DisplayValues their descriptions; a radio group.
void FillLibraryChoices(TPickListProperty &prop, const QString &folder);

/// Adds the model to the object editor's model registry. Idempotent; start-up.
void RegisterTallowinSettingsViewModel();

} // namespace Tallowin
