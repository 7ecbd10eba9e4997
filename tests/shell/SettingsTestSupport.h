// Fakes and fixtures of the settings tests: a secret store in memory, a message box that
// answers by itself, the persistent classes the settings file names, and file helpers.
#pragma once

#include "foundation/TRtti.h"
#include "foundation/TTestFiles.h"
#include "foundation/TallowinFolders.h"
#include "platform/secretstore/ISecretStore.h"
#include "shell/TColumnsCache.h"
#include "shell/TDbCache.h"
#include "shell/TExtensionProfiles.h"
#include "shell/TFileAssociation.h"
#include "shell/TTallowinSettings.h"
#include "sqlite/TSQLiteExtension.h"
#include "ui/IMessageDialog.h"
#include "values/TDLTypeMappingsExt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTest>

#include <memory>

namespace Tallowin::Test {

/// Secrets in memory; Available false makes it answer like a desktop without secret service.
class TFakeSecretStore : public ISecretStore
{
public:
    TSecretReadResult ReadSecret(const QString &name, QByteArray &secret) override
    {
        if (!Available)
            return TSecretReadResult::Unavailable;
        if (!Secrets.contains(name))
            return TSecretReadResult::NotFound;
        secret = Secrets.value(name);
        return TSecretReadResult::Found;
    }
    bool WriteSecret(const QString &name, const QByteArray &secret) override
    {
        if (!Available)
            return false;
        Secrets.insert(name, secret);
        return true;
    }

    bool Available = true;
    QHash<QString, QByteArray> Secrets;
};

/// Installs a new fake store and returns it.
inline std::shared_ptr<TFakeSecretStore> InstallFakeSecretStore(bool available = true)
{
    auto store = std::make_shared<TFakeSecretStore>();
    store->Available = available;
    SetSecretStore(store);
    return store;
}

/// Answers every question with Answer and records what it was asked.
class TFakeMessageDialog : public IMessageDialog
{
public:
    TModalResult AskYesNo(const QString &caption, const QString &text, TMsgDlgType) override
    {
        Questions.append(caption + QLatin1Char('|') + text);
        return Answer;
    }
    int MessageDlg(const QString &msg, TMsgDlgType, TMsgDlgButtons, int, std::optional<TMsgDlgBtn>) override
    {
        Questions.append(msg);
        return int(Answer);
    }
    TModalResult Answer = TModalResult::mrNo;
    QStringList Questions;
};

inline void RegisterSettingsClasses()
{
    RegisterTypeMappingClasses();
    for (const QMetaObject *classRef :
         {&TSQLiteExtension::staticMetaObject, &TFileAssociation::staticMetaObject, &TDbCacheItem::staticMetaObject,
          &TDbItem::staticMetaObject, &TColumnsCacheItem::staticMetaObject, &TExtensionProfile::staticMetaObject})
        RegisterPersistentClass(*classRef);
}

/// The application's settings object as the program starts it (folders, classes, no keyring),
/// for tests of what reads the settings.
inline void StartApplicationSettings()
{
    RegisterSettingsClasses();
    InstallFakeSecretStore(false);
    InitializeTallowinFolders();
    InitializeSettings();
}

/// Removes a folder with everything in it (missing folders are fine).
inline void RemoveFolder(const QString &path)
{
    QDir(path).removeRecursively();
}

} // namespace Tallowin::Test
