/*
 * Parses an XML document once into flat arrays and lets callers walk it through small element
 * handles. Build turns the reader's tokens into nodes that refer to each other, their names,
 * attributes and text by index or offset, so growing arrays never break a link. Intern stores each
 * spelling of a name once and gives spellings that differ only in case a common folded id. A
 * TXmlElement looks its answers up by document and index, and the string views it returns are good
 * only while the document lives.
 */
#include "transfer/TXmlDocument.h"

#include <QIODevice>
#include <QXmlStreamReader>

namespace Tallowin {

namespace {

// Also true for an empty text.
bool IsXmlWhiteSpace(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u != u' ' && u != u'\t' && u != u'\r' && u != u'\n')
            return false;
    }
    return true;
}

} // namespace

// --- TXmlElement ---

QStringView TXmlElement::Name() const
{
    // An element without a document is what a failed FirstChild, NextSibling or Child returns.
    // Answering it with an empty result lets lookups be chained without a test after each.
    if (!FDocument)
        return {};
    return FDocument->FNames[FDocument->FElements[FIndex].Name];
}

bool TXmlElement::NameIs(QStringView name) const
{
    return FDocument && Name().compare(name, Qt::CaseInsensitive) == 0;
}

// The id is the index of the first interned spelling with the same case folding: if "Row" is name
// 3 and "ROW" name 7, both answer 3. The 0 of an invalid element is also the id of the first name,
// so check validity before comparing.
quint32 TXmlElement::FoldedNameId() const
{
    return FDocument ? FDocument->FFoldedNames[FDocument->FElements[FIndex].Name] : 0;
}

int TXmlElement::AttributeCount() const
{
    return FDocument ? int(FDocument->FElements[FIndex].AttributeCount) : 0;
}

// Needs a valid element and an index from 0 to AttributeCount() - 1. An element's attributes lie
// side by side in FAttributes: with FirstAttribute 5, index 2 is entry 7.
QStringView TXmlElement::AttributeName(int index) const
{
    const auto &attribute = FDocument->FAttributes[FDocument->FElements[FIndex].FirstAttribute + quint32(index)];
    return FDocument->FNames[attribute.Name];
}

QStringView TXmlElement::AttributeValue(int index) const
{
    const auto &attribute = FDocument->FAttributes[FDocument->FElements[FIndex].FirstAttribute + quint32(index)];
    return QStringView(FDocument->FValues).mid(attribute.ValueStart, attribute.ValueLength);
}

// Matches the qualified name with its case. A missing attribute gives nullopt, one with an empty
// value an empty view; an invalid element has a count of 0 and so finds nothing.
std::optional<QStringView> TXmlElement::Attribute(QStringView name) const
{
    const int count = AttributeCount();
    for (int i = 0; i < count; ++i) {
        if (AttributeName(i) == name)
            return AttributeValue(i);
    }
    return std::nullopt;
}

QString TXmlElement::AttributeText(QStringView name) const
{
    const std::optional<QStringView> value = Attribute(name);
    return value ? value->toString() : QString();
}

int TXmlElement::ChildCount() const
{
    return FDocument ? int(FDocument->FElements[FIndex].ChildCount) : 0;
}

TXmlElement TXmlElement::FirstChild() const
{
    if (!FDocument)
        return {};
    const quint32 child = FDocument->FElements[FIndex].FirstChild;
    // Index 0 can stand for "none" because element 0 is the document element, which is nobody's
    // child or sibling. NextSibling relies on the same.
    return child == 0 ? TXmlElement() : TXmlElement(FDocument, child);
}

TXmlElement TXmlElement::NextSibling() const
{
    if (!FDocument)
        return {};
    const quint32 next = FDocument->FElements[FIndex].NextSibling;
    return next == 0 ? TXmlElement() : TXmlElement(FDocument, next);
}

TXmlElement TXmlElement::Child(QStringView name) const
{
    for (TXmlElement child = FirstChild(); child.IsValid(); child = child.NextSibling()) {
        if (child.Name() == name)
            return child;
    }
    return {};
}

TXmlElement TXmlElement::ChildIgnoringCase(QStringView name) const
{
    if (!FDocument)
        return {};
    // The name is folded once and the children are then compared by id alone. A name the document
    // holds in no spelling ends the search before a child is visited.
    const std::optional<quint32> folded = FDocument->FindFoldedName(name);
    if (!folded)
        return {};
    for (TXmlElement child = FirstChild(); child.IsValid(); child = child.NextSibling()) {
        if (child.FoldedNameId() == *folded)
            return child;
    }
    return {};
}

QStringView TXmlElement::Text() const
{
    if (!FDocument)
        return {};
    const auto &node = FDocument->FElements[FIndex];
    // FTexts is in document order, so the slice takes in the descendants' text. If a holds "x", a
    // child b with "y", then "z", FTexts is "xyz", a covers 0 to 3 and b covers 1 to 2.
    return QStringView(FDocument->FTexts).mid(node.TextStart, node.TextEnd - node.TextStart);
}

// --- TXmlDocument ---

quint32 TXmlDocument::Intern(QStringView name)
{
    // Documents use few names: while they are few a scan finds them without making a string.
    if (FNames.size() <= 64) {
        for (size_t i = 0; i < FNames.size(); ++i) {
            if (QStringView(FNames[i]) == name)
                return quint32(i);
        }
    } else {
        const auto found = FNameIndex.constFind(name.toString());
        if (found != FNameIndex.constEnd())
            return found.value();
    }
    // A new name adds one entry to both FNames and FFoldedNames, so one index serves both.
    const quint32 index = quint32(FNames.size());
    FNames.push_back(name.toString());
    // Filled while names are still few too, since lookups switch to it once FNames holds more than
    // 64.
    FNameIndex.insert(FNames.back(), index);
    const QString folded = FNames.back().toCaseFolded();
    const auto foldedFound = FFoldedIndex.constFind(folded);
    if (foldedFound != FFoldedIndex.constEnd()) {
        // A later spelling takes the id of the first one.
        FFoldedNames.push_back(foldedFound.value());
    } else {
        FFoldedIndex.insert(folded, index);
        FFoldedNames.push_back(index);
    }
    return index;
}

std::optional<quint32> TXmlDocument::FindFoldedName(QStringView name) const
{
    // Must fold exactly as Intern does, or stored names would not be found.
    const auto found = FFoldedIndex.constFind(name.toString().toCaseFolded());
    if (found == FFoldedIndex.constEnd())
        return std::nullopt;
    return found.value();
}

std::unique_ptr<TXmlDocument> TXmlDocument::Load(QIODevice &device, QString *errorText)
{
    QXmlStreamReader reader(&device);
    return Build(reader, errorText);
}

std::unique_ptr<TXmlDocument> TXmlDocument::Load(const QByteArray &bytes, QString *errorText)
{
    QXmlStreamReader reader(bytes);
    return Build(reader, errorText);
}

std::unique_ptr<TXmlDocument> TXmlDocument::Build(QXmlStreamReader &reader, QString *errorText)
{
    // Invariants while reading: FElements[open.back().Index] is the innermost open element;
    // FTexts holds the kept text of everything read so far, so an element's text (its own and its
    // descendants') is the part of FTexts added between its start and its end tag. Character data
    // is gathered in pending until the next tag, since the reader may hand one run over in parts.
    struct TOpen
    {
        quint32 Index;
        // Index of the newest child, 0 while there is none; it lets a child be linked without
        // walking its siblings.
        quint32 LastChild;
    };
    std::unique_ptr<TXmlDocument> document(new TXmlDocument);
    std::vector<TOpen> open;
    QString pending;
    bool pendingIsCDATA = false;
    const auto flush = [&] {
        // Drops a run made only of white space, such as indentation between tags, unless part of
        // it was CDATA. Any other run is kept whole, with its leading and trailing blanks.
        if (!pending.isEmpty() && (pendingIsCDATA || !IsXmlWhiteSpace(pending)))
            document->FTexts += pending;
        pending.clear();
        pendingIsCDATA = false;
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Text before this tag belongs to the parent, so it must reach FTexts before TextStart
            // is taken below.
            flush();
            if (open.empty() && !document->FElements.empty())
                break; // the reader refuses a second document element itself
            const quint32 index = quint32(document->FElements.size());
            TNode node;
            node.Name = document->Intern(reader.qualifiedName());
            const QXmlStreamAttributes attributes = reader.attributes();
            // All attributes of the element are appended in this one loop, so a first index and a
            // count describe them.
            node.FirstAttribute = quint32(document->FAttributes.size());
            node.AttributeCount = quint32(attributes.size());
            for (const QXmlStreamAttribute &attribute : attributes) {
                TAttribute stored;
                stored.Name = document->Intern(attribute.qualifiedName());
                // An offset rather than a view, because FValues may move as it grows.
                stored.ValueStart = document->FValues.size();
                stored.ValueLength = attribute.value().size();
                document->FValues += attribute.value();
                document->FAttributes.push_back(stored);
            }
            node.TextStart = document->FTexts.size();
            document->FElements.push_back(node);
            if (!open.empty()) {
                TOpen &parent = open.back();
                // Example: element 0 has the children 1 and 3, and 2 lies inside 1. Element 1
                // becomes FirstChild of 0, and when 3 arrives LastChild is 1, so 3 becomes the
                // NextSibling of 1.
                if (parent.LastChild == 0)
                    document->FElements[parent.Index].FirstChild = index;
                else
                    document->FElements[parent.LastChild].NextSibling = index;
                parent.LastChild = index;
                ++document->FElements[parent.Index].ChildCount;
            }
            // Comes after the last use of parent, which refers into open and may dangle once the
            // vector grows.
            open.push_back({index, 0});
            break;
        }
        case QXmlStreamReader::EndElement:
            // Has to run before TextEnd is taken, or the element would lose the text after its
            // last child.
            flush();
            if (!open.empty()) {
                document->FElements[open.back().Index].TextEnd = document->FTexts.size();
                open.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty()) {
                pending += reader.text();
                // One CDATA part marks the whole run, so white space next to it is kept too.
                pendingIsCDATA = pendingIsCDATA || reader.isCDATA();
            }
            break;
        case QXmlStreamReader::EntityReference:
            // An entity the reader did not expand (an external one) stands for nothing.
            if (!open.empty())
                pending += reader.text();
            break;
        default:
            // Comments and processing instructions end up here without a flush, so the text on
            // both sides of one forms a single run.
            break;
        }
    }
    // A document that breaks off midway yields nullptr, and the elements read so far are freed
    // with it. errorText may be null and is written only on failure.
    if (reader.hasError() || document->FElements.empty()) {
        if (errorText)
            *errorText = reader.hasError() ? reader.errorString() : QStringLiteral("The document holds no element.");
        return nullptr;
    }
    // Neither string grows after this point, so the spare capacity is given back.
    document->FTexts.squeeze();
    document->FValues.squeeze();
    return document;
}

} // namespace Tallowin
