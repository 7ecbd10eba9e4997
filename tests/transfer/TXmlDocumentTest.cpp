/*
 * Checks how TXmlDocument loads XML into a tree that is walked through TXmlElement. A successful
 * Load gives a document whose Root leads to children, siblings, attributes and text; a failed one
 * gives a result that tests false, plus a message if the caller passed a string for it. The tests
 * cover order and lookup, which white space counts as text, input that must be refused, and
 * entities that could reach outside the document or grow without bound.
 */
#include "transfer/TXmlDocument.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Tallowin;

namespace {

/// The element's attributes as "name=value" in document order.
QStringList AttributeList(const TXmlElement &element)
{
    QStringList list;
    // Reads by index and not by name, so the list shows the order in which the document keeps the
    // attributes.
    for (int i = 0; i < element.AttributeCount(); ++i)
        list << element.AttributeName(i).toString() + u'=' + element.AttributeValue(i).toString();
    return list;
}

/// The names of the element's children, in order.
QStringList ChildNames(const TXmlElement &element)
{
    QStringList names;
    // Past the last child NextSibling gives an element that is not valid, which ends the loop.
    // Without children the loop does not start and the list is empty.
    for (TXmlElement child = element.FirstChild(); child.IsValid(); child = child.NextSibling())
        names << child.Name().toString();
    return names;
}

} // namespace

// The tests hold the loaded document in a local variable for as long as they use elements taken
// from it.
class TXmlDocumentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The names are neither sorted nor in the same order in both rows, so a store that sorts them,
    // or takes the order from the first row, would fail.
    void KeepsAttributesInDocumentOrder()
    {
        const auto document =
            TXmlDocument::Load(QByteArray(R"(<r><ROW z="1" a="2" M="x &amp; y" b=""/><ROW b="3" a="4"/></r>)"));
        QVERIFY(document);
        const TXmlElement first = document->Root().FirstChild();
        QCOMPARE(AttributeList(first), (QStringList{"z=1", "a=2", "M=x & y", "b="}));
        QCOMPARE(AttributeList(first.NextSibling()), (QStringList{"b=3", "a=4"}));
        // Lookups by name are exact; an empty attribute is there, a missing one is not.
        QCOMPARE(first.Attribute(u"M")->toString(), QStringLiteral("x & y"));
        QVERIFY(!first.Attribute(u"m"));
        QVERIFY(first.Attribute(u"b").has_value());
        QVERIFY(first.Attribute(u"b")->isEmpty());
        // The root and its two ROW elements make three; attributes do not count.
        QCOMPARE(document->ElementCount(), 3);
    }

    void TextHoldsCharacterDataOfDescendants_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("rootText");
        QTest::addColumn<QString>("firstChildText");
        // The line breaks and indentation between the elements are runs of white space alone and
        // are dropped, so the root's text is "xy".
        QTest::newRow("indentation left out") << QByteArray("<r>\n  <a>x</a>\n\t<b>y</b>\r\n</r>") << "xy"
                                              << "x";
        // The text of an element includes that of its descendants in document order: "one ", "two
        // ", "three" and " four" join to the root's text, and the first child holds the middle
        // two.
        QTest::newRow("text around children")
            << QByteArray("<r>one <a>two <b>three</b></a> four</r>") << "one two three four"
            << "two three";
        // Inside CDATA nothing is resolved, so &amp; stays five characters. The two blanks in the
        // second section are kept, although white space alone is dropped elsewhere.
        QTest::newRow("CDATA kept") << QByteArray("<r><a><![CDATA[<b>&amp;</b>]]></a><c><![CDATA[  ]]></c></r>")
                                    << "<b>&amp;</b>  "
                                    << "<b>&amp;</b>";
        QTest::newRow("white space inside text kept") << QByteArray("<r><a>  x  y  </a></r>") << "  x  y  "
                                                      << "  x  y  ";
        // The counterpart of the CDATA case: the same kind of blanks as ordinary text leave the
        // element empty.
        QTest::newRow("only white space") << QByteArray("<r><a>   </a></r>") << ""
                                          << "";
        // The entity's own text holds a reference, so it has to be resolved in two steps: &co;
        // gives "Tallowin &amp; Co", and that gives the plain ampersand.
        QTest::newRow("entities and character references")
            << QByteArray("<!DOCTYPE r [<!ENTITY co \"Tallowin &amp; Co\">]><r><a>&co; &#x1F600;&lt;</a></r>")
            << QString::fromUtf8("Tallowin & Co \U0001F600<") << QString::fromUtf8("Tallowin & Co \U0001F600<");
    }
    void TextHoldsCharacterDataOfDescendants()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, rootText);
        QFETCH(QString, firstChildText);
        const auto document = TXmlDocument::Load(xml);
        QVERIFY(document);
        QCOMPARE(document->Root().Text().toString(), rootText);
        QCOMPARE(document->Root().FirstChild().Text().toString(), firstChildText);
    }

    // Three spellings of one name separate the two lookups: the exact one finds the second
    // element, the one ignoring case takes the first in document order, whatever its spelling.
    void WalksChildrenByNameExactlyOrIgnoringCase()
    {
        const auto document =
            TXmlDocument::Load(QByteArray("<r><Item n='1'/><item n='2'/><ITEM n='3'><x/></ITEM></r>"));
        QVERIFY(document);
        const TXmlElement root = document->Root();
        QCOMPARE(ChildNames(root), (QStringList{"Item", "item", "ITEM"}));
        QCOMPARE(root.ChildCount(), 3);
        QCOMPARE(root.Child(u"item").AttributeText(u"n"), QStringLiteral("2"));
        QCOMPARE(root.ChildIgnoringCase(u"iTeM").AttributeText(u"n"), QStringLiteral("1"));
        QVERIFY(!root.Child(u"iTeM").IsValid());
        QVERIFY(!root.ChildIgnoringCase(u"other").IsValid());
        // Names that differ only in case share one folded id, so comparing ids can stand in for a
        // comparison ignoring case.
        QCOMPARE(root.FirstChild().FoldedNameId(), root.Child(u"ITEM").FoldedNameId());
        QVERIFY(root.Child(u"ITEM").HasChildren());
        QVERIFY(!root.FirstChild().HasChildren());
        QVERIFY(root.FirstChild().NameIs(u"ITEM"));
        // An element that is not valid answers empty.
        const TXmlElement none;
        QCOMPARE(none.ChildCount(), 0);
        QVERIFY(none.Name().isEmpty());
        QVERIFY(!none.FirstChild().IsValid());
    }

    void RefusesDocumentsThatAreNotWellFormed_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no element") << QByteArray("<?xml version=\"1.0\"?><!-- nothing -->");
        QTest::newRow("unclosed element") << QByteArray("<r><a></r>");
        QTest::newRow("two document elements") << QByteArray("<a/><b/>");
        QTest::newRow("text only") << QByteArray("just text");
        QTest::newRow("bad attribute") << QByteArray("<r a=1/>");
        // XML predefines only amp, lt, gt, quot and apos; nbsp comes from HTML and needs a
        // declaration.
        QTest::newRow("undeclared entity") << QByteArray("<r>&nbsp;</r>");
    }
    void RefusesDocumentsThatAreNotWellFormed()
    {
        QFETCH(QByteArray, xml);
        QString error;
        QVERIFY(!TXmlDocument::Load(xml, &error));
        // A refusal without a message would leave the caller with nothing to report.
        QVERIFY(!error.isEmpty());
    }

    void ReadsADeviceFromItsPosition()
    {
        QBuffer buffer;
        buffer.setData("xxxx<r><a>1</a></r>");
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // The four characters before the root would make the document malformed, so loading
        // succeeds only if it starts at the current position and does not rewind.
        buffer.seek(4);
        const auto document = TXmlDocument::Load(buffer);
        QVERIFY(document);
        QCOMPARE(document->Root().Text().toString(), QStringLiteral("1"));
    }

    void NeverFetchesExternalEntities()
    {
        QTemporaryDir folder;
        const QString markerFile = folder.filePath(QStringLiteral("secret.txt"));
        QFile file(markerFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("MARKER-7f3a");
        // Closing flushes the marker to disk, so it would really be found if the loader opened the
        // file.
        file.close();
        const QByteArray url = QUrl::fromLocalFile(markerFile).toEncoded();
        // The same file is named by a general entity, used in the text, and by a parameter entity,
        // used inside the DTD. They are resolved in different places, so both need covering.
        const QByteArray xml = "<!DOCTYPE r [<!ENTITY ext SYSTEM \"" + url + "\"><!ENTITY % pe SYSTEM \"" + url +
                               "\">%pe;]><r><a v=\"1\">before&ext;after</a></r>";
        const auto document = TXmlDocument::Load(xml);
        QVERIFY(document);
        const TXmlElement a = document->Root().FirstChild();
        // The document still loads; the external reference simply adds nothing, and the text on
        // either side of it joins up.
        QCOMPARE(a.Text().toString(), QStringLiteral("beforeafter"));
        QCOMPARE(AttributeList(a), QStringList{"v=1"});
        QVERIFY(!document->Root().Text().contains(u"MARKER"));
    }

    void StopsANestedEntityExpansion()
    {
        // Ten levels of ten: 10^10 copies when expanded in full.
        QByteArray xml = "<!DOCTYPE r [<!ENTITY e0 \"lol\">";
        // Each level refers ten times to the level below, so e1 holds 10 copies of "lol" and e2
        // holds 100. A few hundred bytes of input would grow to 3 * 10^10 characters at e10.
        for (int level = 1; level <= 10; ++level) {
            xml += "<!ENTITY e" + QByteArray::number(level) + " \"";
            for (int copy = 0; copy < 10; ++copy)
                xml += "&e" + QByteArray::number(level - 1) + ";";
            xml += "\">";
        }
        xml += "]><r>&e10;</r>";
        QString error;
        // The expansion has to be cut off and reported as an error, not returned as a shortened
        // document.
        QVERIFY(!TXmlDocument::Load(xml, &error));
        QVERIFY2(!error.isEmpty(), qPrintable(error));
    }
};

// No GUI application is created, so the tests run without a display.
QTEST_GUILESS_MAIN(TXmlDocumentTest)
#include "TXmlDocumentTest.moc"
