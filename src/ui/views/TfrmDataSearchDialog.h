// The data search dialog: the text-search dialog with a row naming the fields to search.
#pragma once

#include "ui/views/TfrmTextSearchDialog.h"

#include <QStringList>

namespace Tallowin {

class TQeltButton;
class TQeltComboBox;
class TQeltLabel;
class TQeltPanel;

/// "Search Text" with "Search in fields:", a fields combo box with its history and "..." for
/// choosing the fields from a list. Owned by whoever shows it; main thread.
class TfrmDataSearchDialog : public TfrmTextSearchDialog
{
    Q_OBJECT
    Q_PROPERTY(QString FieldsText READ FieldsText WRITE SetFieldsText)
    Q_PROPERTY(QString FieldsTextHistory READ FieldsTextHistory WRITE SetFieldsTextHistory)

public:
    explicit TfrmDataSearchDialog(QWidget *parent = nullptr);

    QString FieldsText() const;
    void SetFieldsText(const QString &value);
    /// At most the first 10 entries, joined by CR LF; setting it replaces the entries.
    QString FieldsTextHistory() const;
    void SetFieldsTextHistory(const QString &value);
    /// The names offered by "..." (without the record-number column), their display names and
    /// the chosen names.
    QStringList &AvailableFields() { return FAvailableFields; }
    QStringList &DisplayNames() { return FDisplayNames; }
    QStringList &SelectedFields() { return FSelectedFields; }

    TQeltComboBox *FieldsCombo() const { return FFieldsComboBox; }
    TQeltButton *SelectFieldsButton() const { return FSelectFieldsButton; }
    TQeltLabel *SearchInFieldsLabel() const { return FSearchInFieldsLabel; }
    TQeltPanel *FieldsPanel() const { return FFieldsPanel; }

    void ArrangeControls() override;

protected:
    void CloseQueryHistory() override;
    int ExtraPanelsHeight() const override;

private:
    void SelectFieldsClick();

    TQeltPanel *FFieldsPanel = nullptr;
    TQeltComboBox *FFieldsComboBox = nullptr;
    TQeltLabel *FSearchInFieldsLabel = nullptr;
    TQeltButton *FSelectFieldsButton = nullptr;
    QStringList FDisplayNames;
    QStringList FSelectedFields;
    QStringList FAvailableFields;
};

} // namespace Tallowin
