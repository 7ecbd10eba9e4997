// The column models of the extension lists: which properties of an extension, a function and a
// collation the Extensions tab's grids show, in which order and under which captions.
#pragma once

#include "objecteditor/TObjectViewModel.h"

namespace Tallowin {

/// "File Name", "Entry Point", "Auto", "Loaded", "With database". Made by the object editor;
/// main thread.
class TSQLiteExtensionInfoViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteExtensionInfoViewModel(QObject *parent = nullptr);
    const QMetaObject &SourceClassType() const override;
};

/// "Name", "Installer Function", "Encoding", "Args".
class TSQLiteFunctionViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteFunctionViewModel(QObject *parent = nullptr);
    const QMetaObject &SourceClassType() const override;
};

/// "Name", "Installer Function", "Encoding".
class TSQLiteCollationViewModel : public TObjectViewModel
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLiteCollationViewModel(QObject *parent = nullptr);
    const QMetaObject &SourceClassType() const override;
};

/// Registers the three column models and the extension options model with the object editor.
/// Idempotent; start-up, before the main view model.
void RegisterExtensionViewModels();

} // namespace Tallowin
