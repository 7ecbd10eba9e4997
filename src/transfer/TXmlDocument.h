// A read-only XML element tree over QXmlStreamReader: element names, attributes in document
// order, child elements and text, for the importers that walk a whole document.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class QXmlStreamReader;

namespace Tallowin {

class TXmlDocument;

/// A view of one element of a TXmlDocument; valid while the document lives. A default-made
/// element is not valid and answers empty.
class TXmlElement
{
public:
    TXmlElement() = default;

    bool IsValid() const { return FDocument != nullptr; }
    QStringView Name() const;
    /// Whether the name equals name ignoring case.
    bool NameIs(QStringView name) const;
    /// A number that two elements share exactly when their names are equal ignoring case.
    quint32 FoldedNameId() const;

    int AttributeCount() const;
    QStringView AttributeName(int index) const;
    QStringView AttributeValue(int index) const;
    /// The value of the first attribute of exactly that name; nullopt without one.
    std::optional<QStringView> Attribute(QStringView name) const;
    /// The value of that attribute, empty without one.
    QString AttributeText(QStringView name) const;

    int ChildCount() const;
    TXmlElement FirstChild() const;
    TXmlElement NextSibling() const;
    /// The first child element of exactly that name; not valid without one.
    TXmlElement Child(QStringView name) const;
    /// The first child element of that name ignoring case; not valid without one.
    TXmlElement ChildIgnoringCase(QStringView name) const;
    /// Whether the element has child elements.
    bool HasChildren() const { return ChildCount() > 0; }

    /// The character data of the element and all its descendants in document order, CDATA
    /// included; runs of nothing but white space between two tags are left out.
    QStringView Text() const;

    bool operator==(const TXmlElement &other) const = default;

private:
    friend class TXmlDocument;
    TXmlElement(const TXmlDocument *document, quint32 index) : FDocument(document), FIndex(index) {}

    const TXmlDocument *FDocument = nullptr;
    quint32 FIndex = 0;
};

/// A parsed document held whole in memory: names interned, every text in one pool, elements and
/// attributes in two flat arrays. External entities are never fetched (the reader resolves none)
/// and internal ones are expanded within the reader's expansion limit. Any thread, one at a time.
class TXmlDocument
{
public:
    /// The tree of the device's content from its current position; null when it is not
    /// well-formed XML or holds no element. errorText, when given, receives the reader's reason.
    static std::unique_ptr<TXmlDocument> Load(QIODevice &device, QString *errorText = nullptr);
    static std::unique_ptr<TXmlDocument> Load(const QByteArray &bytes, QString *errorText = nullptr);

    /// The document element.
    TXmlElement Root() const { return TXmlElement(this, 0); }
    /// How many elements the tree holds.
    qsizetype ElementCount() const { return qsizetype(FElements.size()); }

private:
    friend class TXmlElement;
    struct TNode
    {
        quint32 Name = 0; // index into FNames
        quint32 FirstAttribute = 0;
        quint32 AttributeCount = 0;
        quint32 FirstChild = 0;  // 0: none (the root is never a child)
        quint32 NextSibling = 0; // 0: none
        quint32 ChildCount = 0;
        qsizetype TextStart = 0; // into FTexts
        qsizetype TextEnd = 0;
    };
    struct TAttribute
    {
        quint32 Name = 0;
        qsizetype ValueStart = 0; // into FValues
        qsizetype ValueLength = 0;
    };
    TXmlDocument() = default;
    quint32 Intern(QStringView name);
    static std::unique_ptr<TXmlDocument> Build(QXmlStreamReader &reader, QString *errorText);
    /// The folded-name id of name; nullopt when no name of the document equals it ignoring case.
    std::optional<quint32> FindFoldedName(QStringView name) const;

    std::vector<TNode> FElements;
    std::vector<TAttribute> FAttributes;
    std::vector<QString> FNames;       // interned element and attribute names
    std::vector<quint32> FFoldedNames; // per name, the index of its first name equal ignoring case
    QHash<QString, quint32> FNameIndex;
    QHash<QString, quint32> FFoldedIndex;
    QString FTexts;  // the text of every element in document order, end to end
    QString FValues; // attribute values end to end
};

} // namespace Tallowin
