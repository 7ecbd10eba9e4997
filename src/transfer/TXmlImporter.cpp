/*
 * Turns an XML document into columns and then into dataset records, by one of three layouts picked
 * from the document element: DATAPACKET, CACHE or anything else. A load resets the importer, peeks
 * at that element, then either streams a packet into field descriptions plus, for a file, a
 * compact copy of its rows, or builds a TXmlDocument tree; Analyze derives FColumns from the
 * result. Import works on what the load left behind, so a load must come first. Packet rows come
 * from the held copy while the file's size and time are unchanged, else from a second pass over
 * the file. Both routes end in AppendPacketRecord.
 */
#include "transfer/TXmlImporter.h"

#include "datasets/DLFieldClasses.h"
#include "datasets/TDLDateTimeField.h"
#include "foundation/ECustomException.h"
#include "foundation/TUpdateScope.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TField.h"
#include "transfer/ImportRecords_p.h"
#include "values/NumberParsing.h"
#include "values/StoredDateTime.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <limits>

namespace Tallowin {

namespace {

const QString NotXml = QStringLiteral("The file does not contain XML");
const QString NoRows = QStringLiteral("The file contains no rows to import");

void OpenForReading(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw ECustomException(QStringLiteral("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()));
}

// Folds case, unlike the comparisons with DATAPACKET, METADATA, FIELDS and ROWDATA further down,
// which are exact.
bool SameText(QStringView a, QLatin1StringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsOneOf(QStringView text, std::initializer_list<QLatin1StringView> names)
{
    for (const QLatin1StringView name : names) {
        if (SameText(text, name))
            return true;
    }
    return false;
}

bool IsFloatType(QStringView fieldType)
{
    using L = QLatin1StringView;
    // Shared by PacketTypeName and PacketFieldType, so the listed column and the created field
    // agree on what is a float.
    return IsOneOf(fieldType, {L("r4"), L("r8"), L("float"), L("fixed"), L("number")});
}

/// The importer's type name for a FIELD's fieldtype and SUBTYPE.
QString PacketTypeName(QStringView fieldType, QStringView subType)
{
    using L = QLatin1StringView;
    if (IsOneOf(fieldType, {L("string"), L("char")}))
        return QStringLiteral("text");
    if (IsFloatType(fieldType))
        return SameText(subType, L("Money")) ? QStringLiteral("currency") : QStringLiteral("float");
    if (IsOneOf(fieldType,
                {L("i1"), L("byte"), L("i2"), L("i4"), L("ui1"), L("ui2"), L("int"), L("ui4"), L("i8"), L("ui8")}))
        return QStringLiteral("integer");
    if (SameText(fieldType, L("time")))
        return QStringLiteral("time");
    if (SameText(fieldType, L("date")))
        return QStringLiteral("date");
    if (SameText(fieldType, L("dateTime")))
        return QStringLiteral("datetime");
    if (SameText(fieldType, L("boolean")))
        return QStringLiteral("boolean");
    if (IsOneOf(fieldType, {L("bin.hex"), L("bin.base64")})) {
        if (SameText(subType, L("Text")))
            return QStringLiteral("text");
        if (SameText(subType, L("Graphics")))
            return QStringLiteral("graphic");
        return QStringLiteral("blob");
    }
    // Whatever is left, a missing fieldtype included, is listed as text. PacketFieldType is
    // stricter: there the same input gives ftUnknown, apart from uuid.
    return QStringLiteral("text");
}

/// The field type a data packet's FIELD gives a dataset without fields; ftUnknown when none.
TFieldType PacketFieldType(QStringView fieldType, QStringView subType, int width)
{
    using L = QLatin1StringView;
    using FT = TFieldType;
    // The width decides between a bounded string and a memo: WIDTH="20" gives ftWideString, while
    // a missing, zero or unreadable WIDTH arrives here as 0 and gives ftWideMemo.
    if (IsOneOf(fieldType, {L("string"), L("char")}))
        return width != 0 ? FT::ftWideString : FT::ftWideMemo;
    if (IsFloatType(fieldType))
        return SameText(subType, L("Money")) ? FT::ftCurrency : FT::ftFloat;
    if (IsOneOf(fieldType, {L("i1"), L("byte"), L("i2"), L("i4"), L("ui1"), L("ui2"), L("int")}))
        return FT::ftInteger;
    // A ui4 reaches 4294967295, which a signed 32-bit integer cannot hold, so it goes with the
    // 64-bit types although i4 does not.
    if (IsOneOf(fieldType, {L("ui4"), L("i8"), L("ui8")}))
        return FT::ftLargeint;
    if (SameText(fieldType, L("time")))
        return FT::ftTime;
    if (SameText(fieldType, L("date")))
        return FT::ftDate;
    if (SameText(fieldType, L("dateTime")))
        return FT::ftDateTime;
    if (SameText(fieldType, L("boolean")))
        return FT::ftBoolean;
    if (IsOneOf(fieldType, {L("bin.hex"), L("bin.base64")})) {
        if (SameText(subType, L("Text")))
            return FT::ftWideMemo;
        if (SameText(subType, L("Graphics")))
            return FT::ftGraphic;
        if (SameText(subType, L("TypedBinary")))
            return FT::ftBlob;
        // CreatePacketFields throws on ftUnknown, so another SUBTYPE stops an import into a
        // dataset without fields. A dataset that has its own fields never asks for this type.
        return FT::ftUnknown;
    }
    if (SameText(fieldType, L("uuid")))
        return FT::ftGuid;
    return FT::ftUnknown;
}

/// WIDTH as an integer; 0 when missing or not a number.
int WidthOf(QStringView width)
{
    bool ok = false;
    // " 20 " gives 20, while an empty text, "20.5" or a number beyond int gives 0, which the
    // callers read as no width.
    const int value = width.trimmed().toInt(&ok);
    return ok ? value : 0;
}

using TPacketField = TXmlImporter::TPacketField;

/// A float of a packet: with "." first, then in the user's notation, so that a packet that this
/// program wrote (always with ".") reads the same on every locale.
double PacketFloat(const QString &text)
{
    double value = 0;
    // The second attempt runs only when the first fails. "1.234" is settled by the first, so a
    // locale that groups digits with "." never gets to read it as 1234.
    if (TryStrToFloat(text, value, TFormatSettings::Invariant()) || TryStrToFloat(text, value, UserFormatSettings()))
        return value;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

/// Stores one attribute's text in the field by the field's type.
void SetPacketValue(TField &field, const QString &text, bool base64)
{
    using FT = TFieldType;
    // The dataset's field decides how the text is read, not the packet's fieldtype: the two can
    // differ when the dataset brought its own fields.
    switch (field.DataType()) {
    case FT::ftString:
    case FT::ftMemo:
    case FT::ftWideString:
    case FT::ftWideMemo:
        // The encoding flag matters for text fields only; the blob types below decode whatever it
        // says. The base64 alphabet is ASCII, so toLatin1 loses none of it, and the decoded bytes
        // are taken as UTF-8.
        if (base64)
            field.SetAsString(QString::fromUtf8(QByteArray::fromBase64(text.toLatin1())));
        else
            field.SetAsString(text);
        return;
    case FT::ftFloat:
    case FT::ftCurrency:
        // An empty attribute means null here, whereas a text field receives it as an empty string.
        if (text.isEmpty())
            field.Clear();
        else
            field.SetAsFloat(PacketFloat(text));
        return;
    // The field's own SetAsString does the conversion, so what an empty or malformed number or
    // GUID leads to is decided there.
    case FT::ftInteger:
    case FT::ftLargeint:
    case FT::ftGuid:
        field.SetAsString(text);
        return;
    case FT::ftBoolean:
        // Only these four spellings are true. Any other text that is not empty, such as "0", "no"
        // or "2", is stored as false without an error.
        if (text.isEmpty())
            field.Clear();
        else
            field.SetAsBoolean(text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                               text.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 ||
                               text.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0 ||
                               text == QLatin1String("1"));
        return;
    case FT::ftDate:
    case FT::ftTime:
    case FT::ftDateTime:
        if (text.isEmpty()) {
            field.Clear();
            return;
        }
        // Checked first, so that unreadable text ends in an error that quotes it and never reaches
        // the conversion.
        if (!IsReadableDateTimeText(text))
            throw EConvertError(QStringLiteral("Invalid date/time value: %1").arg(text));
        field.SetAsDateTime(TextToDateTime(text, StorageSettings().NumTimeType));
        return;
    case FT::ftBlob:
    case FT::ftGraphic:
        // fromBase64 skips characters outside its alphabet by default, so white space inside the
        // value does no harm.
        field.SetAsBytes(QByteArray::fromBase64(text.toLatin1()));
        return;
    default:
        // A target of a type without a conversion here ends up null instead of keeping what the
        // new record started with.
        field.Clear();
        return;
    }
}

} // namespace

/// A data packet's rows as the load read them: every attribute of every ROWDATA child, with the
/// values in UTF-8 end to end. Row r holds the attributes FirstAttribute[r] to
/// FirstAttribute[r + 1] - 1; attribute a's value runs from ValueEnd[a - 1] (0 for the first) to
/// ValueEnd[a]. Names are stored once.
struct TXmlImporter::THeldPacketRows
{
    std::vector<QString> Names;
    QHash<QString, quint32> NameIndex; // filled once Names outgrows a scan
    QByteArray Values;
    // An index into Names. It grows in step with ValueEnd, one entry each per attribute, so one
    // attribute number serves both.
    std::vector<quint32> NameOf;   // per attribute
    // 32-bit offsets are enough because ReadPacketSummary drops the rows once Values reaches
    // 2147483647 bytes.
    std::vector<quint32> ValueEnd; // per attribute
    // The leading 0 lets every row find its end at entry r + 1 without a special case: rows of 2
    // and 3 attributes give 0, 2, 5, which makes two rows.
    std::vector<quint32> FirstAttribute{0};
    // Needed only while rows are being added; ReadPacketSummary empties it at the end.
    std::vector<quint32> NameAtPosition; // per position in a row, the name the last row had there
    // Filled in by LoadFromFile. LoadDataPacketFile leaves it at -1, as it uses the rows at once
    // and compares no stamp.
    qint64 FileSize = -1;                // the file the rows came from, as it was when read
    QDateTime FileModified;

    qint32 RowCount() const { return qint32(FirstAttribute.size() - 1); }
    qint64 Bytes() const
    {
        // Counts what grows with the rows and leaves out the names, which are stored once. A row
        // of ten attributes adds 84 bytes to its values: 8 for each attribute and 4 for the row.
        return Values.size() + qint64(NameOf.size() + ValueEnd.size()) * qint64(sizeof(quint32)) +
               qint64(FirstAttribute.size()) * qint64(sizeof(quint32));
    }
    // Returns the id of name and adds the name when it is new. The guess by position comes first,
    // then FindName. After rows a, b, c a row a, c misses at position 1, finds c by lookup and
    // leaves c as the guess there for the next row.
    quint32 NameId(QStringView name, qsizetype position)
    {
        // Rows usually repeat the names of the row before in the same order.
        if (size_t(position) < NameAtPosition.size() && Names[NameAtPosition[size_t(position)]] == name)
            return NameAtPosition[size_t(position)];
        quint32 id = FindName(name);
        if (id == NoName) {
            id = quint32(Names.size());
            Names.push_back(name.toString());
            // Up to 32 names are scanned. The 33rd finds the index empty and so enters all 33;
            // from then on the loop starts at the index's size and enters just the new one. This
            // relies on Names holding no duplicates.
            if (!NameIndex.isEmpty() || Names.size() > 32) {
                for (size_t i = size_t(NameIndex.size()); i < Names.size(); ++i)
                    NameIndex.insert(Names[i], quint32(i));
            }
        }
        // Positions arrive in order from 0 within a row, so this grows by one slot, which is
        // filled at once.
        if (size_t(position) >= NameAtPosition.size())
            NameAtPosition.resize(size_t(position) + 1);
        NameAtPosition[size_t(position)] = id;
        return id;
    }
    // Marks a name that no row holds. PostHeldPacketRows keeps it as a field's id, which then
    // equals no attribute's id.
    static constexpr quint32 NoName = 0xFFFFFFFFu;
    quint32 FindName(QStringView name) const
    {
        // The index is either empty or covers all of Names, which NameId maintains, so a miss here
        // is final and needs no scan.
        if (!NameIndex.isEmpty()) {
            const auto found = NameIndex.constFind(name.toString());
            return found == NameIndex.constEnd() ? NoName : found.value();
        }
        for (size_t i = 0; i < Names.size(); ++i) {
            if (Names[i] == name)
                return quint32(i);
        }
        return NoName;
    }
    void AppendValue(QStringView value)
    {
        // ASCII text has the same bytes in UTF-8, so it is copied in place without a temporary
        // array. A single character from 0x80 up sends the whole value through toUtf8.
        bool ascii = true;
        for (const QChar c : value) {
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii) {
            const qsizetype start = Values.size();
            Values.resize(start + value.size());
            char *out = Values.data() + start;
            for (const QChar c : value)
                *out++ = char(c.unicode());
        } else {
            Values += value.toUtf8();
        }
        // Pushed for an empty value too, or later attributes would lose their place. The values
        // "ab", "" and "é" give the ends 2, 2 and 4.
        ValueEnd.push_back(quint32(Values.size()));
    }
    /// The value of an attribute as the reader gave it.
    QString Value(quint32 attribute) const
    {
        // The attribute number counts through all rows, not within one, so only the very first has
        // no predecessor to start from.
        const quint32 start = attribute == 0 ? 0 : ValueEnd[attribute - 1];
        return QString::fromUtf8(Values.constData() + start, qsizetype(ValueEnd[attribute] - start));
    }
};

namespace {

/// The most bytes a load keeps of a packet's rows; beyond it they are read from the file again.
qint64 HoldingLimit = qint64(512) << 20;

/// A data packet summed up: the children of its METADATA/FIELDS, how many children its ROWDATA
/// has and, when asked for and within the holding limit, their attributes.
struct TPacketSummary
{
    // Holds children that are not FIELD elements as well, told apart by IsField: the column list
    // uses them all, a load into a dataset only those that FieldElements lets through.
    std::vector<TPacketField> Fields;
    qint32 RowCount = 0;
    // Null when the rows were not asked for or outgrew the limit; ImportDataPacket then reads them
    // from the file.
    std::unique_ptr<TXmlImporter::THeldPacketRows> Rows;
};

/// The name of the device's document element from its current position, which it keeps;
/// empty when the reader meets none or an error first.
QString DocumentElementName(QIODevice &device)
{
    // The device must be able to seek: the reader takes in data in blocks and has moved past the
    // start tag by the time the name is known.
    const qint64 start = device.pos();
    QString name;
    {
        QXmlStreamReader reader(&device);
        while (!reader.atEnd()) {
            // Declaration, comments and document type come as other tokens and are passed over. An
            // error ends the loop with an empty name, which sends LoadDevice to TXmlDocument::Load
            // and its own check.
            if (reader.readNext() == QXmlStreamReader::StartElement) {
                name = reader.qualifiedName().toString();
                break;
            }
        }
    }
    device.seek(start);
    return name;
}

/// Reads a data packet whole from the device's position: nullopt when it is not well-formed XML
/// or its document element is not DATAPACKET, so a document that fails anywhere reads nothing.
/// Only the first METADATA, its first FIELDS and the first ROWDATA count, as path lookups find.
/// With holdRows the rows' attributes are kept too, unless they grow beyond the holding limit.
std::optional<TPacketSummary> ReadPacketSummary(QIODevice &device, bool holdRows)
{
    QXmlStreamReader reader(&device);
    TPacketSummary summary;
    if (holdRows)
        summary.Rows = std::make_unique<TXmlImporter::THeldPacketRows>();
    // Doubles as the switch for keeping rows: null when they were not asked for or have been
    // dropped.
    TXmlImporter::THeldPacketRows *held = summary.Rows.get();
    bool isPacket = false;
    // 1 is the document element, 2 METADATA and ROWDATA, 3 FIELDS or a row, 4 a child of FIELDS.
    // The flags tell which branch the reader is in, since depth 3 alone does not.
    int depth = 0;
    bool metadataSeen = false;
    bool fieldsSeen = false;
    bool rowDataSeen = false;
    bool inMetadata = false;
    bool inFields = false;
    bool inRowData = false;
    // Runs to the end of the document even when everything wanted has been seen, so that an error
    // after the last row still rejects the packet.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = reader.qualifiedName();
            if (depth == 1) {
                isPacket = name == u"DATAPACKET";
            } else if (depth == 2 && isPacket) {
                // The seen flags are never taken back, which is what shuts out a second METADATA
                // or ROWDATA; the in flags fall again at the end tag.
                if (!metadataSeen && name == u"METADATA")
                    metadataSeen = inMetadata = true;
                else if (!rowDataSeen && name == u"ROWDATA")
                    rowDataSeen = inRowData = true;
            } else if (depth == 3 && inRowData) {
                // Any child of ROWDATA is a row, whatever its name, and it is counted even after
                // the held rows have been dropped.
                ++summary.RowCount;
                if (held) {
                    const QXmlStreamAttributes attributes = reader.attributes();
                    for (qsizetype i = 0; i < attributes.size(); ++i) {
                        held->NameOf.push_back(held->NameId(attributes[i].qualifiedName(), i));
                        held->AppendValue(attributes[i].value());
                    }
                    // Also pushed for a row without attributes, which repeats the previous entry;
                    // the row still exists and later becomes a record of nulls.
                    held->FirstAttribute.push_back(quint32(held->NameOf.size()));
                    // Tested after each complete row. Dropping the rows frees them at once, and
                    // held must become null with them, or the next row would be written into the
                    // freed object. Only the counting goes on.
                    if (held->Bytes() > HoldingLimit ||
                        held->Values.size() >= qsizetype(std::numeric_limits<quint32>::max() / 2)) {
                        summary.Rows.reset();
                        held = nullptr;
                    }
                }
            } else if (depth == 3 && inMetadata && !fieldsSeen && name == u"FIELDS") {
                fieldsSeen = inFields = true;
            } else if (depth == 4 && inFields) {
                const QXmlStreamAttributes attributes = reader.attributes();
                TPacketField field;
                field.IsField = name == u"FIELD";
                field.AttrName = attributes.value(QLatin1StringView("attrname")).toString();
                const QString fieldName = attributes.value(QLatin1StringView("fieldname")).toString();
                // The two names have different jobs: AttrName finds the value in a row, Name finds
                // or names the dataset field. With attrname="UnitPrice" and fieldname="Unit Price"
                // the row is searched for UnitPrice and the field is called Unit Price.
                field.Name = fieldName.isEmpty() ? field.AttrName : fieldName;
                field.FieldType = attributes.value(QLatin1StringView("fieldtype")).toString();
                field.SubType = attributes.value(QLatin1StringView("SUBTYPE")).toString();
                field.Width = attributes.value(QLatin1StringView("WIDTH")).toString();
                field.Base64 = SameText(attributes.value(QLatin1StringView("encoding")), QLatin1StringView("base64"));
                summary.Fields.push_back(std::move(field));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Here depth is still that of the element being closed, so the flags must be cleared
            // before the decrement.
            if (depth == 3)
                inFields = false;
            else if (depth == 2)
                inMetadata = inRowData = false;
            --depth;
        }
    }
    // A document cut short counts as an error too, so a partial summary is never returned.
    if (reader.hasError() || !isPacket)
        return std::nullopt;
    // The rows may stay in memory until the next load, so spare capacity and the position guesses
    // are let go.
    if (held) {
        held->Values.squeeze();
        held->NameAtPosition.clear();
    }
    return summary;
}

/// The FIELD children of FIELDS, the only ones a load reads.
std::vector<TPacketField> FieldElements(const std::vector<TPacketField> &children)
{
    // Keeps the order, which matters when PacketTargets matches by position: other children of
    // FIELDS do not count there.
    std::vector<TPacketField> fields;
    for (const TPacketField &child : children) {
        if (child.IsField)
            fields.push_back(child);
    }
    return fields;
}

/// Gives a dataset without fields one field per FIELD.
void CreatePacketFields(TDataSet &dataSet, const std::vector<TPacketField> &fields)
{
    // Old definitions and fields are removed from the closed dataset before the new ones go in.
    // The field classes are registered ahead of the FieldClass lookups in the loop.
    dataSet.Close();
    dataSet.FieldDefs().Clear();
    dataSet.ClearFields();
    RegisterDLFieldClasses();
    for (const TPacketField &packetField : fields) {
        const int width = WidthOf(packetField.Width);
        const TFieldType type = PacketFieldType(packetField.FieldType, packetField.SubType, width);
        // An empty factory covers two cases, a packet type with no field type and a field type
        // with no class, and both end in the same error.
        const TFieldFactory factory = type == TFieldType::ftUnknown ? TFieldFactory() : FieldClass(type);
        if (!factory)
            throw ECustomException(QStringLiteral("Unsupported data type ") + packetField.FieldType);
        std::unique_ptr<TField> field = factory();
        field->SetFieldName(packetField.Name);
        field->SetFieldKind(TFieldKind::fkData);
        // A GUID field keeps its 38 characters where the packet gives no WIDTH.
        if (width != 0 || type != TFieldType::ftGuid)
            field->SetSize(width);
        dataSet.AddField(std::move(field));
    }
}

/// The target field of each FIELD position: by name when any name matches, else by position.
std::vector<TField *> PacketTargets(TDataSet &dataSet, const std::vector<TPacketField> &fields)
{
    // Entry i belongs to fields[i]; a null entry means that FIELD is skipped for every record.
    std::vector<TField *> targets(fields.size(), nullptr);
    bool anyByName = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        targets[i] = dataSet.FindField(fields[i].Name);
        anyByName = anyByName || targets[i] != nullptr;
    }
    // One match by name rules out positions altogether. FIELDs A, B, C against dataset fields B, X
    // fill only B; against X, Y they fill X from A and Y from B, and C goes nowhere.
    if (!anyByName) {
        for (size_t i = 0; i < fields.size() && int(i) < dataSet.FieldCount(); ++i)
            targets[i] = dataSet.Field(int(i));
    }
    // Filtered last on purpose of the result: a field that is not imported still counts as a match
    // by name, and by position it still uses up its place.
    for (TField *&target : targets) {
        if (target && !IsImportedField(*target))
            target = nullptr;
    }
    return targets;
}

/// Appends one record from a row of count attributes: isAttribute(at, i) tells whether the
/// attribute at a position is the one of FIELD i, valueAt(at) gives its value.
template <class TIsAttribute, class TValueAt>
void AppendPacketRecord(TDataSet &dataSet, const std::vector<TPacketField> &fields,
                        const std::vector<TField *> &targets, qsizetype count, const TIsAttribute &isAttribute,
                        const TValueAt &valueAt)
{
    dataSet.Append();
    // Takes back the open record when a value cannot be converted or Post throws. It is dismissed
    // only once Post has returned.
    TClosingScope cancel([&dataSet] { dataSet.Cancel(); });
    // Rows usually hold their attributes in column order: each search starts after the attribute
    // the previous column found. An element holds each name once, so the start never changes
    // what a search finds.
    qsizetype hint = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        TField *target = targets[i];
        if (!target)
            continue;
        qsizetype found = -1;
        // Goes once around the row from the hint: with 3 attributes and hint 2 it tries 2, 0, 1. A
        // hint equal to count wraps to 0, and for a row without attributes the loop does not run,
        // so there is no division by zero.
        for (qsizetype n = 0; n < count && found < 0; ++n) {
            const qsizetype at = (hint + n) % count;
            if (isAttribute(at, i))
                found = at;
        }
        // A missing attribute means null, also in a field that got a value when the record was
        // opened. The hint stays where it was.
        if (found < 0) {
            target->Clear();
            continue;
        }
        hint = found + 1;
        SetPacketValue(*target, valueAt(found), fields[i].Base64);
    }
    dataSet.Post();
    cancel.Dismiss();
}

/// Appends one record per ROWDATA child of the packet file.
void ReadPacketRows(TDataSet &dataSet, const QString &fileName, const std::vector<TPacketField> &fields,
                    const std::vector<TField *> &targets)
{
    QFile file(fileName);
    OpenForReading(file);
    QXmlStreamReader reader(&file);
    int depth = 0;
    bool rowDataSeen = false;
    bool inRowData = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // The same choice of rows as in ReadPacketSummary, the children of the first ROWDATA.
            // The two must stay in step, or held rows and rows read again would give different
            // records.
            if (depth == 2 && !rowDataSeen && reader.qualifiedName() == u"ROWDATA") {
                rowDataSeen = inRowData = true;
            } else if (depth == 3 && inRowData) {
                const QXmlStreamAttributes attributes = reader.attributes();
                // Attributes are matched by the exact AttrName. The position and value functions
                // only wrap this element's attributes, so nothing is gathered per row beforehand.
                AppendPacketRecord(
                    dataSet, fields, targets, attributes.size(),
                    [&](qsizetype at, size_t i) { return attributes[at].qualifiedName() == fields[i].AttrName; },
                    [&](qsizetype at) { return attributes[at].value().toString(); });
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2)
                inRowData = false;
            --depth;
        }
    }
    // The file was whole when its fields were read; it changed since.
    if (reader.hasError())
        throw ECustomException(QStringLiteral("%1: %2").arg(NotXml, reader.errorString()));
}

/// Appends one record per held row, as ReadPacketRows does from the file.
void PostHeldPacketRows(TDataSet &dataSet, const TXmlImporter::THeldPacketRows &rows,
                        const std::vector<TPacketField> &fields, const std::vector<TField *> &targets)
{
    // Each AttrName is looked up once, so that matching within the rows compares numbers instead
    // of strings.
    std::vector<quint32> nameOfField(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        nameOfField[i] = rows.FindName(fields[i].AttrName);
    for (qint32 r = 0; r < rows.RowCount(); ++r) {
        // Turns a position within the row into an attribute number across all rows: with starts 0,
        // 2, 5, row 1 has 3 attributes and its position 1 is attribute 3.
        const quint32 first = rows.FirstAttribute[size_t(r)];
        AppendPacketRecord(
            dataSet, fields, targets, qsizetype(rows.FirstAttribute[size_t(r) + 1] - first),
            [&](qsizetype at, size_t i) { return rows.NameOf[first + quint32(at)] == nameOfField[i]; },
            [&](qsizetype at) { return rows.Value(first + quint32(at)); });
    }
}

} // namespace

TXmlImporter::TXmlImporter() = default;

TXmlImporter::~TXmlImporter()
{
    Reset();
}

void TXmlImporter::Reset()
{
    // The rows are views into FDocument and valid only while it lives, so they go together with
    // it.
    FRows.clear();
    FDocument.reset();
    FPacketFields.clear();
    FHeldRows.reset();
    FFileName.clear();
    FLayout = TLayout::Generic;
    FDataPacketRows = 0;
    FCacheNames.clear();
    FTables.clear();
    // Forgotten only here. Analyze leaves it alone, so a selected table survives a repeated
    // analysis of the same document but not a new load.
    FSelectedTable.clear();
    FColumns.clear();
    FDeclaredColumns = false;
    FCanceled = false;
}

qint32 TXmlImporter::Count() const
{
    // The packet's rows may not be in memory at all, so their number was counted during the load.
    if (FLayout == TLayout::DataPacket)
        return FDataPacketRows;
    return qint32(FRows.size());
}

void TXmlImporter::LoadFromFile(const QString &fileName)
{
    Reset();
    // Must follow Reset, which clears the name. Import needs it to check the file and to read it
    // again.
    FFileName = fileName;
    QFile file(fileName);
    OpenForReading(file);
    // Taken before the read: a file that changes while it is read is read again on import.
    const QFileInfo stamp(fileName);
    const qint64 size = stamp.size();
    const QDateTime modified = stamp.lastModified();
    LoadDevice(file, true);
    // Null for the other layouts and for a packet beyond the holding limit; there is nothing to
    // stamp then.
    if (FHeldRows) {
        FHeldRows->FileSize = size;
        FHeldRows->FileModified = modified;
    }
}

void TXmlImporter::LoadFromStream(QIODevice &stream)
{
    Reset();
    stream.seek(0);
    // Held rows would serve no purpose: FFileName stays empty, and Import refuses a packet without
    // a file. Its columns and row count are available all the same.
    LoadDevice(stream, false);
}

void TXmlImporter::LoadDevice(QIODevice &device, bool holdPacketRows)
{
    // A packet is streamed and never becomes a tree. The peek puts the device back where it was,
    // so either reader starts at the beginning of the document.
    if (DocumentElementName(device) == u"DATAPACKET") {
        std::optional<TPacketSummary> summary = ReadPacketSummary(device, holdPacketRows);
        if (!summary)
            throw ECustomException(NotXml);
        // Must be set before Analyze, which takes this layout as given and chooses only between
        // the other two.
        FLayout = TLayout::DataPacket;
        FPacketFields = std::move(summary->Fields);
        FDataPacketRows = summary->RowCount;
        FHeldRows = std::move(summary->Rows);
    } else {
        FDocument = TXmlDocument::Load(device);
        if (!FDocument)
            throw ECustomException(NotXml);
    }
    Analyze();
}

void TXmlImporter::Analyze()
{
    FColumns.clear();
    FDeclaredColumns = false;
    // Returns before the check for rows, so a packet without any is accepted and still shows its
    // columns.
    if (FLayout == TLayout::DataPacket) {
        ReadDataPacketColumns();
        return;
    }
    if (!FDocument)
        throw ECustomException(NotXml);
    if (FDocument->Root().Name() == u"CACHE") {
        FLayout = TLayout::Cache;
        ReadCacheLines();
    } else {
        FLayout = TLayout::Generic;
        ReadElementRows();
    }
    // Both readers leave FRows empty when they find nothing, for example without a LINES element
    // or without children of the root, and this is where that becomes an error.
    if (FRows.empty())
        throw ECustomException(NoRows);
    InferColumns();
}

void TXmlImporter::ReadDataPacketColumns()
{
    for (const TPacketField &field : FPacketFields) {
        if (field.Name.isEmpty())
            continue; // both fieldname and attrname empty
        TQeltImportColumn column;
        column.Name = field.Name;
        column.TypeName = PacketTypeName(field.FieldType, field.SubType);
        column.Size = WidthOf(field.Width);
        column.Declared = true;
        // A field made only to learn which data type the type name leads to; it is destroyed at
        // the end of the pass. Without one the column stays ftUnknown.
        const std::unique_ptr<TField> made = CreateFieldForTypeName(column.TypeName, column.Size);
        column.DataType = made ? made->DataType() : TFieldType::ftUnknown;
        FColumns.push_back(std::move(column));
    }
    FDeclaredColumns = !FColumns.empty();
}

void TXmlImporter::ReadCacheLines()
{
    FRows.clear();
    FCacheNames.clear();
    // If LINES is missing this element is not valid and has no first child, so the loop below
    // simply does not run.
    const TXmlElement lines = FDocument->Root().Child(u"LINES");
    TXmlElement header;
    for (TXmlElement line = lines.FirstChild(); line.IsValid(); line = line.NextSibling()) {
        if (!line.NameIs(u"LINE"))
            continue;
        // The first LINE supplies the column names and is not a row; each later one is.
        if (!header.IsValid())
            header = line;
        else
            FRows.push_back(line);
    }
    if (!header.IsValid())
        return;
    for (TXmlElement cell = header.FirstChild(); cell.IsValid(); cell = cell.NextSibling()) {
        if (!cell.NameIs(u"CELL"))
            continue;
        QString name = cell.Text().trimmed().toString();
        // Blank and repeated names are replaced by their position, as values are looked up by
        // name: the cells "ID", "" and "id" become ID, Column2 and Column3.
        if (name.isEmpty() || FCacheNames.contains(name, Qt::CaseInsensitive))
            name = QStringLiteral("Column%1").arg(FCacheNames.size() + 1);
        FCacheNames.append(name);
    }
}

void TXmlImporter::ReadElementRows()
{
    FRows.clear();
    const TXmlElement root = FDocument->Root();
    // The distinct names ignoring case, in order of first appearance, with their counts.
    struct TName
    {
        QString Name;
        quint32 Folded;
        int Count;
    };
    std::vector<TName> names;
    for (TXmlElement child = root.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        // The folded id makes grouping a comparison of numbers, and it treats Item and ITEM as one
        // name; the spelling met first is kept.
        const quint32 folded = child.FoldedNameId();
        auto it = std::find_if(names.begin(), names.end(), [folded](const TName &n) { return n.Folded == folded; });
        if (it == names.end())
            names.push_back({child.Name().toString(), folded, 1});
        else
            ++it->Count;
    }
    // Filled again only when there is more than one name, so an empty list means there is nothing
    // to choose between.
    FTables.clear();
    if (names.empty())
        return;
    const TName *chosen = nullptr;
    for (const TName &name : names) {
        // A table selected earlier wins over the count as long as the document has it.
        if (name.Name.compare(FSelectedTable, Qt::CaseInsensitive) == 0) {
            chosen = &name;
            break;
        }
    }
    if (!chosen) {
        chosen = &names.front();
        // Strictly greater, so a tie goes to the name that appeared first: info once, item five
        // times and note five times gives item.
        for (const TName &name : names) {
            if (name.Count > chosen->Count)
                chosen = &name;
        }
    }
    if (names.size() > 1) {
        for (const TName &name : names)
            FTables.append(name.Name);
        // Records the spelling used in the document, also when the choice was made by count. The
        // pointer stays good because names no longer changes.
        FSelectedTable = chosen->Name;
    }
    for (TXmlElement child = root.FirstChild(); child.IsValid(); child = child.NextSibling()) {
        if (child.FoldedNameId() == chosen->Folded)
            FRows.push_back(child);
    }
}

void TXmlImporter::InferColumns()
{
    // Runs parallel to FColumns: both get an entry at the same time, and the loop at the end pairs
    // them by index.
    std::vector<TQeltValueKind> kinds;
    if (FLayout == TLayout::Cache) {
        for (const QString &name : std::as_const(FCacheNames)) {
            FColumns.push_back({name, TFieldType::ftUnknown, QString(), 0, false});
            kinds.push_back(TQeltValueKind::vkNone);
        }
        for (const TXmlElement &record : FRows) {
            size_t position = 0;
            // Cells beyond the header's columns are ignored, and a short row leaves the kinds of
            // the remaining columns as they were.
            for (TXmlElement child = record.FirstChild(); child.IsValid() && position < kinds.size();
                 child = child.NextSibling(), ++position)
                kinds[position] = MergeValueKind(kinds[position], DetectValueKind(child.Text().toString()));
        }
    } else {
        QHash<QString, size_t> columnOf; // by the folded name
        // Merges one value into its column and creates the column at first sight, so columns stand
        // in order of first appearance. An attribute Id and a child element ID share one column,
        // spelled as the first of them.
        const auto add = [&](QStringView name, TQeltValueKind kind) {
            const QString folded = name.toString().toCaseFolded();
            auto it = columnOf.constFind(folded);
            if (it == columnOf.constEnd()) {
                it = columnOf.insert(folded, FColumns.size());
                FColumns.push_back({name.toString(), TFieldType::ftUnknown, QString(), 0, false});
                kinds.push_back(TQeltValueKind::vkNone);
            }
            kinds[it.value()] = MergeValueKind(kinds[it.value()], kind);
        };
        for (const TXmlElement &record : FRows) {
            for (int i = 0; i < record.AttributeCount(); ++i)
                add(record.AttributeName(i), DetectValueKind(record.AttributeValue(i).toString()));
            for (TXmlElement child = record.FirstChild(); child.IsValid(); child = child.NextSibling()) {
                // An element with children of its own counts as text in addition to what its
                // content looks like: a size holding w 1 and h 2 has the text "12", which alone
                // could pass for a number.
                if (child.HasChildren())
                    add(child.Name(), TQeltValueKind::vkText);
                add(child.Name(), DetectValueKind(child.Text().toString()));
            }
        }
    }
    for (size_t i = 0; i < FColumns.size(); ++i) {
        FColumns[i].TypeName = ValueKindTypeName(kinds[i]);
        FColumns[i].DataType = ValueKindFieldType(kinds[i]);
    }
}

// The value of one field in a row. No value at all gives nullopt, which differs from an empty one.
// The view points into the document and must not outlive it.
std::optional<QStringView> TXmlImporter::GetRowValue(const TXmlElement &record, const QString &fieldName) const
{
    if (FLayout == TLayout::Cache) {
        const qsizetype position = IndexOfName(FCacheNames, fieldName);
        if (position < 0)
            return std::nullopt;
        TXmlElement child = record.FirstChild();
        // The name's position in the header is the position of the cell in the row. A row that
        // ends sooner has no value for it.
        for (qsizetype i = 0; i < position && child.IsValid(); ++i)
            child = child.NextSibling();
        if (!child.IsValid())
            return std::nullopt;
        return child.Text();
    }
    // The attribute must match exactly while the child element may differ in case, and the
    // attribute wins when both exist. Presence is what is tested, so an empty attribute is
    // returned as well and the child is not consulted.
    if (const std::optional<QStringView> attribute = record.Attribute(fieldName))
        return attribute;
    const TXmlElement child = record.ChildIgnoringCase(fieldName);
    if (child.IsValid())
        return child.Text();
    return std::nullopt;
}

void TXmlImporter::Import(TDataSet &dataSet)
{
    // Left from an earlier import of the same load, either of these would carry over into this
    // one.
    FCanceled = false;
    FErrors.clear();
    if (FLayout == TLayout::DataPacket) {
        if (FFileName.isEmpty())
            throw ECustomException(QStringLiteral("A DATAPACKET can only be imported from a file"));
        // The rows the load kept stand for the file while it is as it was then; else the rows
        // are read once more from the file.
        const QFileInfo stamp(FFileName);
        const bool unchanged = FHeldRows && stamp.exists() && stamp.size() == FHeldRows->FileSize &&
                               stamp.lastModified() == FHeldRows->FileModified;
        // The field descriptions come from the load in both cases; only the source of the rows
        // changes.
        ImportDataPacket(dataSet, FFileName, FieldElements(FPacketFields), unchanged ? FHeldRows.get() : nullptr);
        return;
    }
    // Collected once, since the same fields are filled for every record.
    std::vector<TField *> targets;
    for (const auto &field : dataSet.Fields()) {
        if (IsImportedField(*field))
            targets.push_back(field.get());
    }
    ImportRecords(*this, dataSet, Count(), FErrors, [&](qint32 index) {
        // The index counts rows of FRows, which matches the Count passed in. Each field asks for
        // its value by its own name, so columns without a field are not read.
        const TXmlElement &record = FRows[size_t(index)];
        for (TField *field : targets)
            SetFieldFromCell(*field, GetRowValue(record, field->FieldName()));
    });
}

void TXmlImporter::LoadDataPacketFile(TDataSet &dataSet, const QString &fileName)
{
    // A missing file and one that is not a data packet are passed over silently here, whereas
    // LoadFromFile throws for both. A file that exists but cannot be opened still throws.
    if (!QFileInfo::exists(fileName))
        return;
    const TControlsDisabled controlsDisabled(dataSet);
    QFile file(fileName);
    OpenForReading(file);
    const std::optional<TPacketSummary> summary = ReadPacketSummary(file, true);
    if (!summary)
        return;
    // The rows are used as soon as they are read, so no file stamp is compared; beyond the holding
    // limit the pointer is null and the file is read again.
    ImportDataPacket(dataSet, fileName, FieldElements(summary->Fields), summary->Rows.get());
}

qint64 TXmlImporter::PacketHoldingLimit()
{
    return HoldingLimit;
}

void TXmlImporter::SetPacketHoldingLimit(qint64 bytes)
{
    // One limit for all importers in the process. It is consulted while rows are read, so rows
    // already held stay. With 0 the first row, at 8 bytes or more, already exceeds it and rows
    // always come from the file.
    HoldingLimit = bytes;
}

void TXmlImporter::ImportDataPacket(TDataSet &dataSet, const QString &fileName, const std::vector<TPacketField> &fields,
                                    const THeldPacketRows *heldRows)
{
    // Asked even when the rows are in memory: without the file nothing is imported and the dataset
    // is left untouched.
    if (!QFileInfo::exists(fileName))
        return;
    const TControlsDisabled controlsDisabled(dataSet);
    // Only an empty field list is filled from the packet. Existing fields are kept and matched in
    // PacketTargets, which runs after this and after Open because it hands out pointers to the
    // dataset's fields.
    if (dataSet.FieldCount() == 0)
        CreatePacketFields(dataSet, fields);
    CallCreateTable(dataSet);
    dataSet.Open();
    if (heldRows)
        PostHeldPacketRows(dataSet, *heldRows, fields, PacketTargets(dataSet, fields));
    else
        ReadPacketRows(dataSet, fileName, fields, PacketTargets(dataSet, fields));
    // Appending leaves the dataset on the last new record, so it is moved back to the start.
    dataSet.First();
}

} // namespace Tallowin
