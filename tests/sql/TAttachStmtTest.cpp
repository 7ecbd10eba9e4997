/*
 * Checks how ATTACH and DETACH statements turn their settings into SQL text, and how the text of
 * an encryption key becomes bytes. The key tests set the text on a bare statement and compare the
 * decoded bytes or the message of the exception. The golden rows build a statement in a lambda and
 * give two spellings expected of it: capital keywords with bracketed names, and small-letter
 * keywords with double-quoted names.
 */
#include "sql/TAttachStmt.h"

#include "StatementTestSupport.h"
#include "foundation/ECustomException.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Builds the statement that the ATTACH rows share. The file name is passed with its SQL quotes
// because it is written as given, while the database name is passed bare and gets its quoting from
// the writer. A null key leaves the KEY clause out.
std::unique_ptr<TAttachStmt> AttachOf(const QString &key, bool fullForm)
{
    auto attach = std::make_unique<TAttachStmt>();
    attach->SetFileName(u"'other.db'"_qs);
    attach->SetDatabaseName(u"o"_qs);
    attach->SetFullForm(fullForm);
    attach->SetEncryptionKey(key);
    return attach;
}

} // namespace

class TAttachStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void KeyTextBecomesKeyBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Two hex digits make one byte, in either letter case, so 0aFF gives the bytes 0A and FF.
        QTest::newRow("blob literal") << "x'0aFF'" << QByteArray("\x0a\xff", 2);
        QTest::newRow("upper-case blob literal") << "X'41'" << QByteArray("A");
        // Only the outer quotes come off: the seven characters of 'it''s' give five bytes, with
        // both inner quotes kept.
        QTest::newRow("quoted text, inner quotes stay doubled") << "'it''s'" << QByteArray("it''s");
        QTest::newRow("plain text as UTF-8") << u"schlüssel"_qs
                                             << QByteArray("schl\xc3\xbc"
                                                           "ssel");
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("empty quoted text") << "''" << QByteArray();
    }
    void KeyTextBecomesKeyBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        TAttachStmt attach;
        attach.SetEncryptionKey(text);
        // A null and an empty byte array compare equal, so the two empty rows do not tell which of
        // them is returned.
        QCOMPARE(attach.EncryptionKey(), bytes);
    }

    void BadHexInKeyRaises_data()
    {
        QTest::addColumn<QString>("text");
        // Three digits leave the last one without a partner to form a byte.
        QTest::newRow("odd digit count") << "x'ABC'";
        QTest::newRow("not a hex digit") << "x'0G'";
    }
    void BadHexInKeyRaises()
    {
        QFETCH(QString, text);
        TAttachStmt attach;
        try {
            attach.SetEncryptionKey(text);
            // QFAIL does not raise an ECustomException, so the handler below cannot take the
            // missing exception for the expected one.
            QFAIL("no exception");
        } catch (const ECustomException &error) {
            QCOMPARE(error.Message(), u"Conversion error hex to string"_qs);
        }
    }

private:
    void Rows() const override
    {
        AddGoldenRow(
            "without a key", [] { return AttachOf(QString(), false); }, "ATTACH 'other.db' AS [o]",
            "attach 'other.db' as \"o\"", "");
        // The quotes are dropped and the bytes of k, e and y are written as 6B, 65 and 79.
        AddGoldenRow(
            "quoted key text as a hex blob of its UTF-8 bytes", [] { return AttachOf(u"'key'"_qs, true); },
            "ATTACH DATABASE 'other.db' AS [o] KEY x'6B6579'", "attach database 'other.db' as \"o\" key x'6B6579'", "");
        AddGoldenRow(
            "blob key in upper-case hex", [] { return AttachOf(u"x'0aff'"_qs, false); },
            "ATTACH 'other.db' AS [o] KEY x'0AFF'", "attach 'other.db' as \"o\" key x'0AFF'", "");
        // The key '' decodes to no bytes, just as no key does, yet KEY '' has to be written. Empty
        // bytes alone therefore cannot decide whether the clause is left out.
        AddGoldenRow(
            "an empty quoted key stays: it attaches without encryption", [] { return AttachOf(u"''"_qs, false); },
            "ATTACH 'other.db' AS [o] KEY ''", "attach 'other.db' as \"o\" key ''", "");
        AddGoldenRow(
            "key expression as written",
            [] {
                auto attach = AttachOf(QString(), false);
                // A key expression goes out unquoted and undecoded, so a parameter such as :key
                // stays a parameter.
                attach->SetKeyExpression(u":key"_qs);
                return attach;
            },
            "ATTACH 'other.db' AS [o] KEY :key", "attach 'other.db' as \"o\" key :key", "");
        AddGoldenRow(
            "DETACH of an expression",
            [] {
                auto detach = std::make_unique<TDetachStmt>();
                // Unlike a database name, the expression gets no brackets or double quotes in
                // either spelling.
                detach->SetDatabaseExpression(u"'o' || 'p'"_qs);
                return detach;
            },
            "DETACH 'o' || 'p'", "detach 'o' || 'p'", "");
        AddGoldenRow(
            "DETACH",
            [] {
                auto detach = std::make_unique<TDetachStmt>();
                detach->SetDatabaseName(u"o"_qs);
                return detach;
            },
            "DETACH [o]", "detach \"o\"", "");
        AddGoldenRow(
            "DETACH DATABASE",
            [] {
                auto detach = std::make_unique<TDetachStmt>();
                detach->SetDatabaseName(u"o"_qs);
                detach->SetFullForm(true);
                return detach;
            },
            "DETACH DATABASE [o]", "detach database \"o\"", "");
    }
};

QTEST_GUILESS_MAIN(TAttachStmtTest)
#include "TAttachStmtTest.moc"
