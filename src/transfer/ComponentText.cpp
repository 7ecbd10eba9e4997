/*
 * Writes an object's string and string-list properties as text through Qt's meta-object system and
 * builds an object back from such text. ComponentToText walks the properties and quotes each
 * value; ComponentFromText strips the byte-order mark, decodes the bytes and passes them to a
 * one-pass scanner, which creates the object by class name and sets properties as it meets them.
 * The two clipboard functions only move the resulting bytes. Writer and reader must agree on
 * quoting, # codes and list layout, so change them together.
 */
#include "transfer/ComponentText.h"

#include "foundation/ECustomException.h"
#include "foundation/TRtti.h"
#include "transfer/ClipboardFormats.h"

#include <QMetaProperty>
#include <QObject>
#include <QStringList>

namespace Tallowin {

namespace {

const QByteArray Utf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// Published properties start after QObject's own (objectName).
int FirstPublishedProperty()
{
    // Qt numbers inherited properties first, so QObject's own count is the index of the first one
    // a subclass adds.
    return QObject::staticMetaObject.propertyCount();
}

void AppendQuoted(QString &out, const QString &value)
{
    // An empty list item still needs a piece of its own, or the reader would see no item there.
    if (value.isEmpty()) {
        out += QStringLiteral("''");
        return;
    }
    bool inQuotes = false;
    for (const QChar c : value) {
        // A control character closes any open quote before its code, and the next ordinary one
        // opens a new quote: a, line feed, b becomes 'a'#10'b'.
        if (c.unicode() < 32) {
            if (inQuotes)
                out += u'\'';
            inQuotes = false;
            out += u'#';
            out += QString::number(c.unicode());
            continue;
        }
        if (!inQuotes)
            out += u'\'';
        inQuotes = true;
        out += c;
        if (c == u'\'')
            out += u'\'';
    }
    if (inQuotes)
        out += u'\'';
}

[[noreturn]] void InvalidText(const QString &what)
{
    throw ECustomException(QStringLiteral("Invalid component text: %1").arg(what));
}

/// A small scanner over the text form: names, symbols, and quoted texts with # codes.
class TComponentTextReader
{
public:
    explicit TComponentTextReader(QString text) : FText(std::move(text)) {}

    // Reads exactly one object and requires nothing but blanks after its "end". The object is held
    // by a unique_ptr throughout, so an error halfway through frees it.
    std::unique_ptr<QObject> ReadObject()
    {
        if (NextName() != QLatin1String("object"))
            InvalidText(QStringLiteral("\"object\" expected"));
        QString name;
        QString className = NextName();
        // The first name is the object's name only if a colon follows; otherwise it already is the
        // class.
        if (SkipSymbol(u':')) {
            name = className;
            className = NextName();
        }
        const QMetaObject *classRef = FindPersistentClass(className);
        if (classRef == nullptr)
            throw ECustomException(QStringLiteral("Class %1 not found").arg(className));
        std::unique_ptr<QObject> object = CreateInstanceByRtti(*classRef);
        if (!name.isEmpty())
            object->setObjectName(name);
        for (;;) {
            const QString property = NextName();
            // NextName gives an empty name at the end of the text and at any unexpected symbol, so
            // this check also keeps the loop from running forever.
            if (property.isEmpty())
                InvalidText(QStringLiteral("\"end\" expected"));
            if (property == QLatin1String("end"))
                break;
            if (property == QLatin1String("object"))
                InvalidText(QStringLiteral("nested components are not supported"));
            if (!SkipSymbol(u'='))
                InvalidText(QStringLiteral("\"=\" expected after %1").arg(property));
            ReadProperty(*object, property);
        }
        SkipBlanks();
        if (FPos < FText.size())
            InvalidText(QStringLiteral("text after \"end\""));
        return object;
    }

private:
    void ReadProperty(QObject &object, const QString &path)
    {
        const bool isList = path.endsWith(QLatin1String(".Strings"));
        // The scanner counts dots as part of a name, so "Items.Strings" arrives whole, and
        // dropping its last 8 characters leaves "Items".
        const QString name = isList ? path.chopped(8) : path;
        const QMetaObject *classRef = object.metaObject();
        const int index = classRef->indexOfProperty(name.toUtf8().constData());
        // One comparison covers both an unknown name, for which Qt returns -1, and objectName,
        // which lies below the first published index.
        if (index < FirstPublishedProperty())
            throw ECustomException(
                QStringLiteral("Error reading %1.%2: Property %2 does not exist").arg(ClassNameOf(object), path));
        const QMetaProperty property = classRef->property(index);
        const int type = property.metaType().id();
        if (isList) {
            if (type != QMetaType::QStringList || !SkipSymbol(u'('))
                InvalidText(QStringLiteral("invalid value of %1").arg(path));
            QStringList items;
            // Items have no separator, and each ReadString takes one. If the closing bracket is
            // missing, ReadString finds no piece at the end of the text and raises, which ends the
            // loop.
            while (!SkipSymbol(u')'))
                items.push_back(ReadString(path));
            property.write(&object, items);
            return;
        }
        if (type != QMetaType::QString)
            InvalidText(QStringLiteral("invalid value of %1").arg(path));
        property.write(&object, ReadString(path));
    }

    // Quoted pieces and # codes: written next to each other they form one text, and "+" joins
    // pieces across line breaks (a list's items stand apart, one per line).
    QString ReadString(const QString &path)
    {
        QString value;
        SkipBlanks();
        if (!ReadPiece(value, path))
            InvalidText(QStringLiteral("text expected for %1").arg(path));
        for (;;) {
            // No blanks are skipped before this piece: 'a'#13'b' is one text, while 'a' and 'b' on
            // separate lines stay two list items.
            if (ReadPiece(value, path))
                continue;
            // SkipSymbol moves past blanks even when it finds no plus sign, so the position is put
            // back to just behind the last piece.
            const qsizetype mark = FPos;
            if (SkipSymbol(u'+')) {
                SkipBlanks();
                if (ReadPiece(value, path))
                    continue;
                InvalidText(QStringLiteral("text expected for %1").arg(path));
            }
            FPos = mark;
            return value;
        }
    }

    // Appends one quoted text or one # code to value. Returns false without moving when neither
    // starts at the current position; malformed pieces raise.
    bool ReadPiece(QString &value, const QString &path)
    {
        if (FPos >= FText.size())
            return false;
        if (FText[FPos] == u'\'') {
            ++FPos;
            for (;;) {
                if (FPos >= FText.size())
                    InvalidText(QStringLiteral("unterminated text in %1").arg(path));
                const QChar d = FText[FPos++];
                if (d == u'\'') {
                    // A doubled quote stands for one quote character and the text goes on; a
                    // single one ends the piece.
                    if (FPos < FText.size() && FText[FPos] == u'\'') {
                        value += u'\'';
                        ++FPos;
                        continue;
                    }
                    return true;
                }
                // A raw line break may not occur inside quotes; the writer emits it as #13#10.
                if (d == u'\r' || d == u'\n')
                    InvalidText(QStringLiteral("unterminated text in %1").arg(path));
                value += d;
            }
        }
        if (FText[FPos] == u'#') {
            ++FPos;
            const qsizetype start = FPos;
            while (FPos < FText.size() && FText[FPos].isDigit())
                ++FPos;
            bool ok = false;
            const uint code = FText.mid(start, FPos - start).toUInt(&ok);
            // A # without digits fails the conversion and is rejected here too. The limit is one
            // UTF-16 code unit.
            if (!ok || code > 0xFFFF)
                InvalidText(QStringLiteral("invalid character code in %1").arg(path));
            value += QChar(char16_t(code));
            return true;
        }
        return false;
    }

    void SkipBlanks()
    {
        // Blanks are the space and every control character below it, so line ends and indentation
        // mean nothing between tokens.
        while (FPos < FText.size() && FText[FPos].unicode() <= 32)
            ++FPos;
    }

    bool SkipSymbol(QChar symbol)
    {
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == symbol) {
            ++FPos;
            return true;
        }
        return false;
    }

    // Skips blanks, then takes the longest run of letters, digits, underscores and dots; the
    // result is empty if none stands there.
    QString NextName()
    {
        SkipBlanks();
        const qsizetype start = FPos;
        while (FPos < FText.size() && (FText[FPos].isLetterOrNumber() || FText[FPos] == u'_' || FText[FPos] == u'.'))
            ++FPos;
        return FText.mid(start, FPos - start);
    }

    QString FText;
    qsizetype FPos = 0;
};

} // namespace

QByteArray ComponentToText(const QObject &component)
{
    static const QString LineEnd = QStringLiteral("\r\n");
    QString text = QStringLiteral("object ");
    if (!component.objectName().isEmpty())
        text += component.objectName() + QStringLiteral(": ");
    text += ClassNameOf(component) + LineEnd;
    const QMetaObject *classRef = component.metaObject();
    for (int i = FirstPublishedProperty(); i < classRef->propertyCount(); ++i) {
        const QMetaProperty property = classRef->property(i);
        // Only properties that can be read back are worth writing, so read-only ones are left out
        // along with those marked as not stored.
        if (!property.isReadable() || !property.isWritable() || !property.isStored())
            continue;
        const QVariant value = property.read(&component);
        const QString name = QString::fromLatin1(property.name());
        if (property.metaType().id() == QMetaType::QString) {
            if (value.toString().isEmpty())
                continue;
            text += QStringLiteral("  ") + name + QStringLiteral(" = ");
            AppendQuoted(text, value.toString());
            text += LineEnd;
        } else if (property.metaType().id() == QMetaType::QStringList) {
            const QStringList items = value.toStringList();
            if (items.isEmpty())
                continue;
            text += QStringLiteral("  ") + name + QStringLiteral(".Strings = (");
            for (const QString &item : items) {
                // The line break before each item is what keeps neighbours apart, since the reader
                // joins pieces that touch.
                text += LineEnd + QStringLiteral("    ");
                AppendQuoted(text, item);
            }
            text += u')' + LineEnd;
        }
    }
    text += QStringLiteral("end") + LineEnd;
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() > 127) {
            ascii = false;
            break;
        }
    }
    // For pure ASCII, Latin-1 and UTF-8 give the same bytes, so the reader can decode both forms
    // as UTF-8.
    return ascii ? text.toLatin1() : Utf8Mark + text.toUtf8();
}

std::unique_ptr<QObject> ComponentFromText(const QByteArray &text)
{
    QByteArray bytes = text;
    if (bytes.startsWith(Utf8Mark))
        bytes.remove(0, Utf8Mark.size());
    const QString decoded = QString::fromUtf8(bytes);
    // Blank text counts as empty and gives null instead of an error.
    if (decoded.trimmed().isEmpty())
        return nullptr;
    return TComponentTextReader(decoded).ReadObject();
}

void CopyComponentToClipboard(const QString &format, const QObject &component)
{
    SetClipboardBytes(format, ComponentToText(component));
}

bool PasteComponentFromClipboard(const QString &format, std::unique_ptr<QObject> &component)
{
    // Reset first, so the caller holds null both when the format is missing and when reading
    // raises.
    component.reset();
    QByteArray bytes;
    if (!GetClipboardBytes(format, bytes))
        return false;
    component = ComponentFromText(bytes);
    return true;
}

} // namespace Tallowin
