// The pick dialog of the alias prompts: a database's alias, refused when blank or already in use.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "objecteditor/TObjectEditorContext.h"
#include "objecteditor/TObjectViewModel.h"

#include <QString>
#include <QStringList>

namespace Tallowin {

/// The object the dialog edits: the alias. Main thread.
class TPickAlias : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Alias READ Alias WRITE SetAlias)
public:
    Q_INVOKABLE explicit TPickAlias(QObject *parent = nullptr) : TNotifyPropertyChanged(parent) {}

    const QString &Alias() const { return FAlias; }
    /// Stores a different alias and notifies "Alias".
    void SetAlias(const QString &value);

private:
    QString FAlias;
};

/// The model: no Apply button, the title "Select Alias" and one line "Alias".
class TPickAliasViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPickAliasViewModel(QObject *parent = nullptr);

    const QMetaObject &SourceClassType() const override { return TPickAlias::staticMetaObject; }
};

/// The context of one alias prompt: the aliases in use and the alias the dialog starts from,
/// which stays acceptable. One validation line.
class TPickAliasContext : public TObjectEditorContext
{
public:
    /// The aliases already in use (owned).
    QStringList &Aliases() { return FAliases; }
    const QStringList &Aliases() const { return FAliases; }
    void SetAliases(const QStringList &value) { FAliases = value; }
    const QString &DefaultAlias() const { return FDefaultAlias; }
    void SetDefaultAlias(const QString &value) { FDefaultAlias = value; }

    /// For TPickAlias its model; null for any other class.
    std::unique_ptr<TObjectViewModel> CreateViewModel(const QMetaObject &sourceClass) override;
    /// The loaded copy takes DefaultAlias.
    void SetDefault(QObject *source) override;
    int GetValidatorRows() override { return 1; }
    /// "Alias already exists" for an alias in use other than the default one (both compared
    /// ignoring case), else "Alias is blank" for an alias of blanks only, else nothing.
    void Validate(QObject *source, QStringList &errors) override;

private:
    QStringList FAliases;
    QString FDefaultAlias;
};

/// Registers TPickAliasViewModel with the model registry. Idempotent; start-up.
void RegisterPickAliasViewModel();

} // namespace Tallowin
