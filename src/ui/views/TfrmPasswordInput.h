// The password prompts: a secret text typed once or twice, masked unless "Show characters" is
// on, optionally for one of several database aliases.
#pragma once

#include "ui/views/TViewForm.h"

#include <QStringList>

class QStyle;

namespace Tallowin {

class TQeltButton;
class TQeltComboBox;
class TQeltEdit;
class TQeltLabel;
class TQeltPanel;
class TQeltToggleSwitch;

/// The form of InputPassword and, with aliases, of InputAliasPassword (TfrmAliasPasswordInput).
/// OK is enabled while confirmation is off or both edits hold exactly the same text. Owned by
/// whoever created it; main thread.
class TfrmPasswordInput : public TViewForm
{
    Q_OBJECT
public:
    TfrmPasswordInput(const QString &caption, const QString &prompt, const QString &confirmPrompt, bool confirm,
                      QWidget *parent = nullptr);

    TQeltEdit *ValueEdit() const { return FValueEdit; }
    TQeltEdit *ConfirmEdit() const { return FConfirmEdit; }
    TQeltPanel *ConfirmPanel() const { return FConfirmPanel; }
    TQeltToggleSwitch *ShowCharsSwitch() const { return FShowChars; }
    TQeltButton *OkButton() const { return FOkButton; }
    TQeltButton *CancelButton() const { return FCancelButton; }
    /// Null unless the form asks for an alias.
    TQeltComboBox *AliasBox() const { return FAliasBox; }

    QString Value() const;
    QString Alias() const;

protected:
    /// The alias form: the alias row above the password row, the first alias selected.
    TfrmPasswordInput(const QString &caption, const QString &aliasPrompt, const QStringList &aliases,
                      const QString &prompt, const QString &confirmPrompt, bool confirm, QWidget *parent);

private:
    void Build(const QString &caption, const QString &aliasPrompt, const QStringList *aliases, const QString &prompt,
               const QString &confirmPrompt);
    TQeltPanel *AddRow(const QString &panelName, const QString &labelName, const QString &text, int labelWidth,
                       QWidget *&control);
    void UpdateOkButton();
    void UpdateMasking();

    bool FConfirm = false;
    // All children of the form (the style too).
    QStyle *FMaskStyle = nullptr;
    TQeltComboBox *FAliasBox = nullptr;
    TQeltEdit *FValueEdit = nullptr;
    TQeltPanel *FConfirmPanel = nullptr;
    TQeltEdit *FConfirmEdit = nullptr;
    TQeltToggleSwitch *FShowChars = nullptr;
    TQeltButton *FOkButton = nullptr;
    TQeltButton *FCancelButton = nullptr;
};

/// The form of InputAliasPassword.
class TfrmAliasPasswordInput : public TfrmPasswordInput
{
    Q_OBJECT
public:
    TfrmAliasPasswordInput(const QString &caption, const QString &aliasPrompt, const QStringList &aliases,
                           const QString &passwordPrompt, const QString &confirmPrompt, bool confirm,
                           QWidget *parent = nullptr)
        : TfrmPasswordInput(caption, aliasPrompt, aliases, passwordPrompt, confirmPrompt, confirm, parent)
    {}
};

/// Asks for a secret; on OK value takes the first edit's text and the result is true; otherwise
/// false, value unchanged. The texts are only returned, never kept. Main thread.
bool InputPassword(const QString &caption, const QString &prompt, const QString &confirmPrompt, bool confirm,
                   QString &value);
/// The same with a choice among aliases (the first selected); on OK alias takes the choice.
bool InputAliasPassword(const QString &caption, const QString &aliasPrompt, const QString &passwordPrompt, bool confirm,
                        QString &password, QString &alias, const QStringList &aliases, const QString &confirmPrompt);

} // namespace Tallowin
