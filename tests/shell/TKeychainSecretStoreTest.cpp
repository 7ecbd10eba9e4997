/*
 * Checks secrets going through the process-wide store: bytes written and read back directly, then
 * a setting text sealed and opened with a key held there. initTestCase() installs the store and
 * reads the environment switch, and both tests branch on that flag. Without a keyring they expect
 * refusal, not a fallback.
 */
#include "platform/secretstore/TKeychainSecretStore.h"

#include "shell/ProtectedSettingText.h"

#include <QTest>

using namespace Tallowin;

// Runs twice: under a private session bus with an unlocked keyring (TALLOWIN_EXPECT_KEYRING=1),
// and with no session bus at all (=0), where nothing may be remembered.
class TKeychainSecretStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        FExpectKeyring = qEnvironmentVariable("TALLOWIN_EXPECT_KEYRING") == QLatin1String("1");
        SetSecretStore(std::make_shared<TKeychainSecretStore>(QStringLiteral("TallowinTest")));
    }

    void StoresAndReadsASecret()
    {
        QByteArray secret;
        const TSecretReadResult before = SecretStore().ReadSecret(QStringLiteral("probe"), secret);
        if (!FExpectKeyring) {
            // Unavailable differs from NotFound, which an unlocked keyring gives for a name it
            // does not hold.
            QCOMPARE(before, TSecretReadResult::Unavailable);
            QVERIFY(!SecretStore().WriteSecret(QStringLiteral("probe"), "x"));
            return;
        }
        // The explicit length 4 keeps the leading zero byte; built from the literal alone, the
        // array would be empty.
        QVERIFY(SecretStore().WriteSecret(QStringLiteral("probe"), QByteArray("\x00\x01zz", 4)));
        QCOMPARE(SecretStore().ReadSecret(QStringLiteral("probe"), secret), TSecretReadResult::Found);
        QCOMPARE(secret, QByteArray("\x00\x01zz", 4));
        QCOMPARE(SecretStore().ReadSecret(QStringLiteral("never written"), secret), TSecretReadResult::NotFound);
    }

    void ProtectsKeysThroughTheKeyring()
    {
        const QString sealed = ProtectSettingText(QStringLiteral("x'00FF'"));
        if (!FExpectKeyring) {
            // With no place for the key, sealing gives an empty text instead of the plain one.
            QCOMPARE(sealed, QString());
            return;
        }
        QVERIFY(IsProtectedSettingText(sealed));
        QVERIFY(!sealed.contains(QLatin1String("00FF")));
        // A fresh store object reads the key the keyring keeps.
        SetSecretStore(std::make_shared<TKeychainSecretStore>(QStringLiteral("TallowinTest")));
        QCOMPARE(UnprotectSettingText(sealed), QStringLiteral("x'00FF'"));
    }

private:
    bool FExpectKeyring = false;
};

QTEST_GUILESS_MAIN(TKeychainSecretStoreTest)
#include "TKeychainSecretStoreTest.moc"
