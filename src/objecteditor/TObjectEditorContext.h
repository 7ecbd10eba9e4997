// The base of every editing context of the system.
#pragma once

#include "objecteditor/IObjectEditorContext.h"

namespace Tallowin {

/// A context that changes nothing: no model of its own, no validation lines, no defaults, not
/// read-only, the same value not accepted. Descendants override the operations they need.
class TObjectEditorContext : public IObjectEditorContext
{
public:
    TObjectEditorContext() = default;
    ~TObjectEditorContext() override = default;

    bool AcceptSameValue() const { return FAcceptSameValue; }
    void SetAcceptSameValue(bool value) override { FAcceptSameValue = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) override { FReadOnly = value; }

    bool GetAcceptSameValue() const override { return FAcceptSameValue; }
    bool GetReadOnly() const override { return FReadOnly; }
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &sourceClass) override;
    /// Clears errors.
    void Validate(QObject *source, QStringList &errors) override;
    void SetDefault(QObject *source) override;
    int GetValidatorRows() override { return 0; }
    /// True exactly when Validate into an empty list leaves it empty.
    bool IsValid(QObject *source) override;

private:
    bool FAcceptSameValue = false;
    bool FReadOnly = false;
};

} // namespace Tallowin
