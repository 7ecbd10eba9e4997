/*
 * Checks the file and byte detection functions before and after the process-wide detector is
 * replaced. TFixedDetector ignores its input, so its answer shows which detector is in use. The
 * steps share that global state and build on one another, so their order matters.
 */
#include "foundation/TEncodingDetector.h"

#include "foundation/ECustomException.h"
#include "support/RaisedMessage.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A detector that answers one fixed encoding.
class TFixedDetector : public TEncodingDetector
{
public:
    explicit TFixedDetector(TEncoding answer) : FAnswer(std::move(answer)) {}
    TEncoding GetFileEncoding(const QString &) const override { return FAnswer; }
    TEncoding GetBytesEncoding(QByteArrayView) const override { return FAnswer; }

private:
    TEncoding FAnswer;
};

} // namespace

// One function: the installed detector is process-wide and can be replaced once.
class TEncodingDetectorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void TheBaseDetectorCanBeReplacedOnce()
    {
        QCOMPARE(DetectFileEncoding(QStringLiteral("/no/such/file")), TEncoding::UTF8());
        // A lone E9 byte is not valid UTF-8, yet the base detector answers UTF-8, just as it does
        // for a missing file.
        QCOMPARE(DetectBytesEncoding(QByteArrayView("\xE9")), TEncoding::UTF8());
        // The base detector may stand in for itself.
        SetEncodingDetector(std::make_unique<TEncodingDetector>());

        // Installing a base detector above did not use up the one replacement, so this call must
        // still succeed.
        SetEncodingDetector(std::make_unique<TFixedDetector>(TEncoding::Ansi()));
        QCOMPARE(DetectFileEncoding(QStringLiteral("any.txt")), TEncoding::Ansi());
        QCOMPARE(DetectBytesEncoding(QByteArrayView("abc")), TEncoding::Ansi());

        QCOMPARE(
            RaisedMessage([] { RegisterEncodingDetector(std::make_unique<TFixedDetector>(TEncoding::UTF16LE())); }),
            QStringLiteral("Encoding detector already assigned"));
        // The refused detector would have answered UTF-16; the earlier one must still be in place.
        QCOMPARE(DetectFileEncoding(QStringLiteral("any.txt")), TEncoding::Ansi());
    }
};

QTEST_GUILESS_MAIN(TEncodingDetectorTest)
#include "TEncodingDetectorTest.moc"
