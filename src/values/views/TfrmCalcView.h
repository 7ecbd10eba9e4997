// The number editor: one cell's number in a calculator box of its own window.
#pragma once

#include "ui/views/TViewForm.h"

namespace Tallowin {

class TCalcEdit;
class TField;
class TQeltButton;

/// A small fixed-size modal dialog over the main form with the calculator edit box, OK and
/// Cancel; its placement is kept under "Calculator". The box works in doubles: integer fields
/// whose values a double cannot hold exactly never reach it (CanEdit). Built and owned by
/// EditNumber (or a test); main thread.
class TfrmCalcView : public TViewForm
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TfrmCalcView(QWidget *parent = nullptr);
    ~TfrmCalcView() override;

    /// The field is of a numeric kind and not read-only; false for no field.
    static bool IsNumericField(const TField *field);
    /// The field is of an integer kind (small, integer, word, large, long word, short, byte).
    static bool IsIntegerField(const TField *field);
    /// False for no field; for an integer kind holding a value, true only below 2^53 in magnitude.
    static bool CanEdit(const TField *field);
    /// Edits the field's number; nothing for no field. A value CanEdit refuses gets the
    /// calculator's information message instead.
    static void EditNumber(TField *field);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TCalcEdit *Edit() const { return FEdit; }
    TQeltButton *OKButton() const { return FOKButton; }
    TQeltButton *CancelButton() const { return FCancelButton; }

    /// The information message of a value the calculator cannot hold.
    static QString CannotHoldMessage();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FitSize();

    QWidget *FMainPanel = nullptr;
    QWidget *FPanelRight = nullptr;
    QWidget *FEditPanel = nullptr;
    TCalcEdit *FEdit = nullptr;
    TQeltButton *FOKButton = nullptr;
    TQeltButton *FCancelButton = nullptr;
    bool FInitialized = false;
    bool FReadOnly = false;
};

} // namespace Tallowin
