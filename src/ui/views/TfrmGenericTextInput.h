// The one-line text input: a prompt with an edit box, or with a fixed drop-down list when values
// are given, and OK and Cancel.
#pragma once

#include "ui/views/TViewForm.h"

#include <QStringList>

namespace Tallowin {

class TQeltButton;
class TQeltComboBox;
class TQeltEdit;
class TQeltLabel;
class TQeltPanel;

/// The form of ShowGenericTextInput. With values, a list restricted to them (no free text) with
/// the entry equal to the value selected, compared ignoring case (none when absent); else an
/// edit box holding the value. Owned by whoever created it; main thread.
class TfrmGenericTextInput : public TViewForm
{
    Q_OBJECT
public:
    TfrmGenericTextInput(const QString &caption, const QString &prompt, const QStringList &values, const QString &value,
                         QWidget *parent = nullptr);

    TQeltLabel *PromptLabel() const { return FPromptLabel; }
    /// Null when the form shows an edit box.
    TQeltComboBox *ComboBox() const { return FComboBox; }
    /// Null when the form shows a list.
    TQeltEdit *Edit() const { return FEdit; }
    TQeltButton *OkButton() const { return FOkButton; }
    TQeltButton *CancelButton() const { return FCancelButton; }
    TQeltPanel *TopPanel() const { return FTopPanel; }
    TQeltPanel *BottomPanel() const { return FBottomPanel; }

    /// The list's text when it shows a list, else the edit box's text.
    QString Text() const;

private:
    // All children of the form.
    TQeltPanel *FTopPanel = nullptr;
    TQeltLabel *FPromptLabel = nullptr;
    TQeltComboBox *FComboBox = nullptr;
    TQeltEdit *FEdit = nullptr;
    TQeltPanel *FBottomPanel = nullptr;
    TQeltButton *FOkButton = nullptr;
    TQeltButton *FCancelButton = nullptr;
};

/// Asks for one text: typed when values is empty, chosen from values otherwise. True on OK, with
/// value set to the text; on Cancel (or closing) false, value unchanged. Main thread.
bool ShowGenericTextInput(const QString &caption, const QString &prompt, const QStringList &values, QString &value);

} // namespace Tallowin
