/*
 * Makes data sets, their field lists and their fields usable from Pascal scripts. The compile step
 * declares the script types and classes and binds their members to handlers, which find the native
 * object behind Self and raise a script error when it is gone. Three tables map native pointers to
 * script handles, so a data set or field asked for twice in a run gives the same handle while its
 * script object lives. Calls that may change the field list are followed by a sweep that releases
 * handles of lost fields. The tables are emptied when a run starts, before that run hands out
 * handles.
 */
#include "platform/pascalscript/TPSImport_DB.h"

#include "platform/dataaccess/TDataSet.h"
#include "platform/pascalscript/TPSRuntimeText.h"
#include "values/TFieldType.h"

#include <algorithm>

namespace Tallowin {

namespace {

// Marked noreturn so that callers can dereference straight after their null check, with no else
// branch. This relies on Raise leaving by an exception.
[[noreturn]] void Freed(TPSExec &exec)
{
    exec.Raise(QString::fromLatin1(PSRunText::ObjectFreed));
}

// Resolves Self afresh in each handler; a data set that is gone raises the script error here,
// before the handler touches it.
TDataSet &DataSetOf(TPSCallContext &ctx)
{
    return ctx.SelfAs<TPSDataSetObject>().Get(ctx.Exec);
}

TField &FieldOf(TPSCallContext &ctx)
{
    return ctx.SelfAs<TPSFieldObject>().Get(ctx.Exec);
}

/// A variant of the script from a stored value.
void ToScript(const QVariant &v, TPSValue &out)
{
    // Clears what the target held before, so no old payload stays beside the new type tag.
    out = TPSValue();
    // An invalid variant and a typed null both become Null; Empty is not produced here.
    if (!v.isValid() || v.isNull()) {
        out.VarType = TPSVarType::Null;
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        out.VarType = TPSVarType::Boolean, out.I = v.toBool() ? 1 : 0;
        break;
    // The integer widths share the 64-bit payload I, so the script sees one Integer kind.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        out.VarType = TPSVarType::Integer, out.I = v.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        out.VarType = TPSVarType::Real, out.R = v.toDouble();
        break;
    // Latin-1 maps each byte to the character with the same code, so byte E9 becomes U+00E9 and
    // the length in bytes equals the length in characters.
    case QMetaType::QByteArray:
        out.VarType = TPSVarType::String, out.S = QString::fromLatin1(v.toByteArray());
        break;
    // Types with no case above go through QVariant::toString, so a QDateTime reaches the script as
    // text. A type without a text conversion gives an empty string.
    default:
        out.VarType = TPSVarType::String, out.S = v.toString();
        break;
    }
}

// The way back from ToScript, but not an exact inverse: Empty and Null both turn into an invalid
// QVariant, and Currency and Date arrive as plain doubles without their script type.
QVariant FromScript(const TPSValue &v)
{
    switch (v.VarType) {
    case TPSVarType::Empty:
    case TPSVarType::Null:
        return QVariant();
    case TPSVarType::Integer:
        return QVariant(v.I);
    case TPSVarType::Boolean:
        return QVariant(v.I != 0);
    // Currency is held as a whole number of ten-thousandths, so I = 123400 becomes 12.34.
    case TPSVarType::Currency:
        return QVariant(static_cast<double>(v.I) / 10000.0);
    case TPSVarType::Real:
    case TPSVarType::Date:
        return QVariant(v.R);
    case TPSVarType::String:
        return QVariant(v.S);
    }
    return QVariant();
}

// Builds the declaration text of an enumeration: the names A and B give "(A, B)". A name's
// position is its ordinal in the script, so the list must follow the numeric order of the C++
// enumerators.
QString EnumText(const QStringList &names)
{
    return QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

TPSDataSetObject::TPSDataSetObject() = default;
// Defaulted here, where TDataSet is a complete type, because destroying Owned deletes the data set
// it may hold.
TPSDataSetObject::~TPSDataSetObject() = default;

TDataSet &TPSDataSetObject::Get(TPSExec &exec) const
{
    if (!DataSet)
        Freed(exec);
    return *DataSet;
}

// Looks for the stored address among the data set's present fields. Field itself is not
// dereferenced, since it may point to a field that has been destroyed. A data set without fields
// makes every field object invalid.
bool TPSFieldObject::IsValid() const
{
    if (!DataSet || !Field)
        return false;
    const auto &fields = DataSet->Fields();
    return std::any_of(fields.begin(), fields.end(), [this](const auto &f) { return f.get() == Field; });
}

// The field list is searched on each access, so a field variable kept by the script across a close
// raises an error if its field is gone, rather than reading freed memory.
TField &TPSFieldObject::Get(TPSExec &exec) const
{
    if (!IsValid())
        Freed(exec);
    return *Field;
}

// Empties all three tables together, so the first request for an object in the new run makes a new
// script object instead of testing an old number.
void TPSImport_DB::ExecuteImport(TPSExec &)
{
    // A run starts with an empty object table: the last run's handles are gone with it.
    FDataSets.clear();
    FFieldLists.clear();
    FFields.clear();
}

// Gives a script handle for a data set that the host keeps. Owned stays empty, so freeing the
// script object leaves the data set alone. The class name matters just for a new object; an
// existing handle is returned as it is.
qint64 TPSImport_DB::DataSetHandle(TPSExec &exec, TDataSet *dataSet, const QString &className)
{
    if (!dataSet)
        return 0;
    // A table entry can outlive its script object, so the handle must be live, be of the right
    // type and still point to this data set before it is reused.
    if (auto it = FDataSets.find(dataSet); it != FDataSets.end() && exec.IsLive(it.value()))
        if (auto *d = dynamic_cast<TPSDataSetObject *>(exec.Object(it.value())); d && d->DataSet == dataSet)
            return it.value();
    auto object = std::make_unique<TPSDataSetObject>();
    object->DataSet = dataSet;
    object->Name = dataSet->objectName();
    // An unknown class name falls back to TDataSet, so the script still gets the common members.
    const TPSClass *cls = exec.Program().FindClass(className);
    if (!cls)
        cls = exec.Program().FindClass(QStringLiteral("TDataSet"));
    const qint64 h = exec.AddObject(std::move(object), cls, TPSExec::TOwner::Host);
    // Replaces a stale entry for the same address, if the lookup above rejected one.
    FDataSets.insert(dataSet, h);
    return h;
}

// Hands a new data set over to the script: the script object owns it through Owned, and deletes it
// when it is destroyed. Entering it in the table makes a later DataSetHandle call return this
// handle instead of wrapping the data set a second time.
qint64 TPSImport_DB::AddDataSet(TPSExec &exec, std::unique_ptr<TDataSet> dataSet, const TPSClass *cls)
{
    auto object = std::make_unique<TPSDataSetObject>();
    // Taken before the move, which leaves dataSet empty; the pointer is needed for the link and
    // again as the table key.
    TDataSet *raw = dataSet.get();
    object->DataSet = raw;
    object->Owned = std::move(dataSet);
    const qint64 h = exec.AddObject(std::move(object), cls, TPSExec::TOwner::Script);
    FDataSets.insert(raw, h);
    return h;
}

qint64 TPSImport_DB::FieldHandle(TPSExec &exec, TField *field)
{
    // Handle 0 is the script's nil, so a lookup that yields no field gives nil.
    if (!field)
        return 0;
    // Besides the checks made for data sets, the field must still be in its data set's list, so a
    // handle whose field was dropped is not given out again.
    if (auto it = FFields.find(field); it != FFields.end() && exec.IsLive(it.value()))
        if (auto *f = dynamic_cast<TPSFieldObject *>(exec.Object(it.value())); f && f->Field == field && f->IsValid())
            return it.value();
    auto object = std::make_unique<TPSFieldObject>();
    // Kept beside the field because IsValid searches this data set's list, and must not ask a
    // possibly destroyed field for it.
    object->DataSet = field->DataSet();
    object->Field = field;
    object->Name = field->FieldName();
    const qint64 h =
        exec.AddObject(std::move(object), exec.Program().FindClass(QStringLiteral("TField")), TPSExec::TOwner::Host);
    FFields.insert(field, h);
    return h;
}

// The list object holds just the data set and reads the fields at each access, so it stays usable
// when the fields are rebuilt and needs no sweep in ForgetLostFields.
qint64 TPSImport_DB::FieldsHandle(TPSExec &exec, TDataSet *dataSet)
{
    if (auto it = FFieldLists.find(dataSet); it != FFieldLists.end() && exec.IsLive(it.value()))
        if (auto *f = dynamic_cast<TPSFieldsObject *>(exec.Object(it.value())); f && f->DataSet == dataSet)
            return it.value();
    auto object = std::make_unique<TPSFieldsObject>();
    object->DataSet = dataSet;
    const qint64 h =
        exec.AddObject(std::move(object), exec.Program().FindClass(QStringLiteral("TFields")), TPSExec::TOwner::Host);
    FFieldLists.insert(dataSet, h);
    return h;
}

// Run after a call that may have rebuilt the field list. If field A survived and B was replaced, A
// keeps its handle while B's object is released and its entry erased. Entries whose script object
// is already dead go too, whichever data set they belonged to.
void TPSImport_DB::ForgetLostFields(TPSExec &exec, const TDataSet *dataSet)
{
    for (auto it = FFields.begin(); it != FFields.end();) {
        // Liveness is tested first, so a dead handle is not looked up; f is then null and the
        // entry falls through to the erase.
        auto *f = exec.IsLive(it.value()) ? dynamic_cast<TPSFieldObject *>(exec.Object(it.value())) : nullptr;
        if (f && f->DataSet != dataSet) {
            ++it;
            continue;
        }
        if (f && f->IsValid()) {
            ++it;
            continue;
        }
        // With f null there is no field object of ours behind the handle, so just the table entry
        // is dropped.
        if (f)
            exec.ReleaseObject(it.value());
        // erase returns the next entry, which is why the loop header has no increment; the
        // branches that keep an entry advance by themselves.
        it = FFields.erase(it);
    }
}

// Declares everything the script compiler must know. Types and all three classes come before the
// members, because signatures refer to them crosswise: FieldByName returns a TField, and a TField
// has a TDataSet property. Many handlers capture this, so the plugin must outlive the programs
// that use them.
void TPSImport_DB::CompileImport(TPSCompiler &c)
{
    QStringList types;
    // Names are added in ordinal order, because the DataType property returns the bare number of
    // the C++ enumerator.
    for (int i = 0; i < FieldTypeCount; ++i)
        types << FieldTypeName(static_cast<TFieldType>(i));
    c.AddType(QStringLiteral("TFieldType"), EnumText(types));
    QStringList states;
    // The bound is inclusive. A state numbered after dsOpening would have no name in scripts until
    // this bound is moved, although State would return its number.
    for (int i = 0; i <= static_cast<int>(TDataSetState::dsOpening); ++i)
        states << DataSetStateName(static_cast<TDataSetState>(i));
    c.AddType(QStringLiteral("TDataSetState"), EnumText(states));
    // Declared for scripts and also raised by name below, when a field index is out of range.
    c.AddClass(QStringLiteral("EDatabaseError"), QStringLiteral("Exception"));

    TPSClass *field = c.AddClass(QStringLiteral("TField"), QStringLiteral("TComponent"));
    TPSClass *fields = c.AddClass(QStringLiteral("TFields"), QStringLiteral("TObject"));
    TPSClass *dataSet = c.AddClass(QStringLiteral("TDataSet"), QStringLiteral("TComponent"));

    // --- TDataSet ---
    const auto plain = [&](const char *name, void (TDataSet::*op)(), bool fieldsMayGo) {
        // The handler runs long after this helper has returned, so it copies op and fieldsMayGo
        // instead of referring to them.
        c.AddMethod(dataSet, QStringLiteral("procedure %1").arg(QLatin1String(name)),
                    [this, op, fieldsMayGo](TPSCallContext &ctx) {
                        TDataSet &d = DataSetOf(ctx);
                        (d.*op)();
                        // The sweep has to follow the call, when the list shows which fields are
                        // left. If the call throws, the sweep is skipped; stale handles are still
                        // refused by the check in TPSFieldObject::Get.
                        if (fieldsMayGo)
                            ForgetLostFields(ctx.Exec, &d);
                    });
    };
    // The last argument is true for calls that may rebuild the fields, here Open, Close and
    // Refresh. A new entry that can do so must pass true as well, or handles of lost fields stay
    // in the table.
    plain("Open", &TDataSet::Open, true);
    plain("Close", &TDataSet::Close, true);
    plain("First", &TDataSet::First, false);
    plain("Last", &TDataSet::Last, false);
    plain("Next", &TDataSet::Next, false);
    plain("Prior", &TDataSet::Prior, false);
    plain("Edit", &TDataSet::Edit, false);
    plain("Insert", &TDataSet::Insert, false);
    plain("Append", &TDataSet::Append, false);
    plain("Post", &TDataSet::Post, false);
    plain("Cancel", &TDataSet::Cancel, false);
    plain("Delete", &TDataSet::Delete, false);
    plain("Refresh", &TDataSet::Refresh, true);
    plain("DisableControls", &TDataSet::DisableControls, false);
    plain("EnableControls", &TDataSet::EnableControls, false);
    c.AddMethod(dataSet, QStringLiteral("function MoveBy(Distance: Integer): Integer"),
                [](TPSCallContext &ctx) { ctx.Result->I = DataSetOf(ctx).MoveBy(static_cast<int>(ctx.Int(0))); });
    c.AddMethod(dataSet, QStringLiteral("function IsEmpty: Boolean"),
                [](TPSCallContext &ctx) { ctx.Result->I = DataSetOf(ctx).IsEmpty() ? 1 : 0; });
    // Objects travel to the script as handles in I, so the field pointer goes through FieldHandle.
    // Two lookups of the same field therefore compare equal in the script.
    c.AddMethod(
        dataSet, QStringLiteral("function FieldByName(const FieldName: string): TField"),
        [this](TPSCallContext &ctx) { ctx.Result->I = FieldHandle(ctx.Exec, DataSetOf(ctx).FieldByName(ctx.Str(0))); });
    c.AddMethod(
        dataSet, QStringLiteral("function FindField(const FieldName: string): TField"),
        [this](TPSCallContext &ctx) { ctx.Result->I = FieldHandle(ctx.Exec, DataSetOf(ctx).FindField(ctx.Str(0))); });
    TPSProperty *active = c.AddProperty(dataSet, QStringLiteral("Active"), QStringLiteral("Boolean"), true, true);
    active->Read = [](TPSCallContext &ctx) { ctx.Result->I = DataSetOf(ctx).Active() ? 1 : 0; };
    // Assigning Active can open or close the data set, so it needs the same sweep as Open and
    // Close.
    active->Write = [this](TPSCallContext &ctx) {
        TDataSet &d = DataSetOf(ctx);
        d.SetActive(ctx.Bool(0));
        ForgetLostFields(ctx.Exec, &d);
    };
    // Registers a property that can be read but not written; Booleans are returned as 0 or 1 in I.
    const auto flag = [&](const char *name, bool (TDataSet::*get)() const) {
        TPSProperty *p = c.AddProperty(dataSet, QString::fromLatin1(name), QStringLiteral("Boolean"), true, false);
        p->Read = [get](TPSCallContext &ctx) { ctx.Result->I = (DataSetOf(ctx).*get)() ? 1 : 0; };
    };
    flag("Eof", &TDataSet::Eof);
    flag("Bof", &TDataSet::Bof);
    TPSProperty *recordCount =
        c.AddProperty(dataSet, QStringLiteral("RecordCount"), QStringLiteral("Integer"), true, false);
    recordCount->Read = [](TPSCallContext &ctx) { ctx.Result->I = DataSetOf(ctx).RecordCount(); };
    TPSProperty *recNo = c.AddProperty(dataSet, QStringLiteral("RecNo"), QStringLiteral("Integer"), true, true);
    recNo->Read = [](TPSCallContext &ctx) { ctx.Result->I = DataSetOf(ctx).RecNo(); };
    recNo->Write = [](TPSCallContext &ctx) { DataSetOf(ctx).SetRecNo(static_cast<int>(ctx.Int(0))); };
    TPSProperty *fieldCount =
        c.AddProperty(dataSet, QStringLiteral("FieldCount"), QStringLiteral("Integer"), true, false);
    fieldCount->Read = [](TPSCallContext &ctx) { ctx.Result->I = DataSetOf(ctx).FieldCount(); };
    TPSProperty *fieldList = c.AddProperty(dataSet, QStringLiteral("Fields"), QStringLiteral("TFields"), true, false);
    fieldList->Read = [this](TPSCallContext &ctx) { ctx.Result->I = FieldsHandle(ctx.Exec, &DataSetOf(ctx)); };
    TPSProperty *state = c.AddProperty(dataSet, QStringLiteral("State"), QStringLiteral("TDataSetState"), true, false);
    state->Read = [](TPSCallContext &ctx) { ctx.Result->I = static_cast<qint64>(DataSetOf(ctx).State()); };

    // --- TFields ---
    const auto listOf = [](TPSCallContext &ctx) -> TDataSet & {
        // Self is a field list here, not a data set, so DataSetOf would not fit; the same check
        // for a lost data set is made on the list's own pointer.
        auto &list = ctx.SelfAs<TPSFieldsObject>();
        if (!list.DataSet)
            Freed(ctx.Exec);
        return *list.DataSet;
    };
    TPSProperty *count = c.AddProperty(fields, QStringLiteral("Count"), QStringLiteral("Integer"), true, false);
    count->Read = [listOf](TPSCallContext &ctx) { ctx.Result->I = listOf(ctx).FieldCount(); };
    TPSProperty *item = c.AddProperty(fields, QStringLiteral("Fields"), QStringLiteral("TField"), true, false,
                                      QStringLiteral("Index: Integer"), true);
    item->Read = [this, listOf](TPSCallContext &ctx) {
        TDataSet &d = listOf(ctx);
        // Tested on the 64-bit value before it is narrowed to int: 4294967296 would otherwise
        // become 0 and pass. With three fields, 0 to 2 are accepted and 3 raises; with no fields
        // every index raises.
        if (ctx.Int(0) < 0 || ctx.Int(0) >= d.FieldCount())
            ctx.Exec.Raise(QString::fromLatin1(PSDBText::FieldIndex).arg(ctx.Int(0)), QStringLiteral("EDatabaseError"));
        ctx.Result->I = FieldHandle(ctx.Exec, d.Field(static_cast<int>(ctx.Int(0))));
    };

    // --- TField ---
    const auto text = [&](const char *name, QString (TField::*get)() const, void (TField::*set)(const QString &)) {
        // A null setter makes the property read-only, both in its declaration and by leaving Write
        // unset below.
        TPSProperty *p =
            c.AddProperty(field, QString::fromLatin1(name), QStringLiteral("string"), true, set != nullptr);
        p->Read = [get](TPSCallContext &ctx) { ctx.Result->S = (FieldOf(ctx).*get)(); };
        if (set)
            p->Write = [set](TPSCallContext &ctx) { (FieldOf(ctx).*set)(ctx.Str(0)); };
    };
    TPSProperty *fieldName = c.AddProperty(field, QStringLiteral("FieldName"), QStringLiteral("string"), true, false);
    fieldName->Read = [](TPSCallContext &ctx) { ctx.Result->S = FieldOf(ctx).FieldName(); };
    text("DisplayName", &TField::DisplayName, nullptr);
    TPSProperty *label = c.AddProperty(field, QStringLiteral("DisplayLabel"), QStringLiteral("string"), true, true);
    label->Read = [](TPSCallContext &ctx) { ctx.Result->S = FieldOf(ctx).DisplayLabel(); };
    label->Write = [](TPSCallContext &ctx) { FieldOf(ctx).SetDisplayLabel(ctx.Str(0)); };
    text("AsString", &TField::AsString, &TField::SetAsString);
    text("Text", &TField::Text, &TField::SetText);
    TPSProperty *dataType = c.AddProperty(field, QStringLiteral("DataType"), QStringLiteral("TFieldType"), true, false);
    // The number matches the names declared for TFieldType at the top, since both follow the C++
    // enumerators.
    dataType->Read = [](TPSCallContext &ctx) { ctx.Result->I = static_cast<qint64>(FieldOf(ctx).DataType()); };
    TPSProperty *size = c.AddProperty(field, QStringLiteral("Size"), QStringLiteral("Integer"), true, false);
    size->Read = [](TPSCallContext &ctx) { ctx.Result->I = FieldOf(ctx).Size(); };
    TPSProperty *index = c.AddProperty(field, QStringLiteral("Index"), QStringLiteral("Integer"), true, false);
    index->Read = [](TPSCallContext &ctx) { ctx.Result->I = FieldOf(ctx).Index(); };
    TPSProperty *isNull = c.AddProperty(field, QStringLiteral("IsNull"), QStringLiteral("Boolean"), true, false);
    isNull->Read = [](TPSCallContext &ctx) { ctx.Result->I = FieldOf(ctx).IsNull() ? 1 : 0; };
    c.AddMethod(field, QStringLiteral("procedure Clear"), [](TPSCallContext &ctx) { FieldOf(ctx).Clear(); });
    const auto boolean = [&](const char *name, bool (TField::*get)() const, void (TField::*set)(bool)) {
        TPSProperty *p = c.AddProperty(field, QString::fromLatin1(name), QStringLiteral("Boolean"), true, true);
        p->Read = [get](TPSCallContext &ctx) { ctx.Result->I = (FieldOf(ctx).*get)() ? 1 : 0; };
        p->Write = [set](TPSCallContext &ctx) { (FieldOf(ctx).*set)(ctx.Bool(0)); };
    };
    boolean("Visible", &TField::Visible, &TField::SetVisible);
    boolean("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly);
    boolean("Required", &TField::Required, &TField::SetRequired);
    TPSProperty *asInteger = c.AddProperty(field, QStringLiteral("AsInteger"), QStringLiteral("Integer"), true, true);
    asInteger->Read = [](TPSCallContext &ctx) { ctx.Result->I = FieldOf(ctx).AsInteger(); };
    // AsInteger passes 32 bits to the field; AsLargeInt below passes the whole 64-bit value.
    asInteger->Write = [](TPSCallContext &ctx) { FieldOf(ctx).SetAsInteger(static_cast<qint32>(ctx.Int(0))); };
    TPSProperty *asLarge = c.AddProperty(field, QStringLiteral("AsLargeInt"), QStringLiteral("Int64"), true, true);
    asLarge->Read = [](TPSCallContext &ctx) { ctx.Result->I = FieldOf(ctx).AsLargeInt(); };
    asLarge->Write = [](TPSCallContext &ctx) { FieldOf(ctx).SetAsLargeInt(ctx.Int(0)); };
    TPSProperty *asFloat = c.AddProperty(field, QStringLiteral("AsFloat"), QStringLiteral("Double"), true, true);
    asFloat->Read = [](TPSCallContext &ctx) { ctx.Result->R = FieldOf(ctx).AsFloat(); };
    asFloat->Write = [](TPSCallContext &ctx) { FieldOf(ctx).SetAsFloat(ctx.Real(0)); };
    TPSProperty *asCurrency =
        c.AddProperty(field, QStringLiteral("AsCurrency"), QStringLiteral("Currency"), true, true);
    // Scales to ten-thousandths, so 12.34 is returned as 123400. Rounding is needed because the
    // product of two doubles can land just beside the whole number, and a plain cast would then
    // lose a unit.
    asCurrency->Read = [](TPSCallContext &ctx) { ctx.Result->I = PSRoundHalfEven(FieldOf(ctx).AsFloat() * 10000.0); };
    // The reverse scaling: 123400 is stored as 12.34, by way of a double.
    asCurrency->Write = [](TPSCallContext &ctx) { FieldOf(ctx).SetAsFloat(static_cast<double>(ctx.Int(0)) / 10000.0); };
    TPSProperty *asBoolean = c.AddProperty(field, QStringLiteral("AsBoolean"), QStringLiteral("Boolean"), true, true);
    asBoolean->Read = [](TPSCallContext &ctx) { ctx.Result->I = FieldOf(ctx).AsBoolean() ? 1 : 0; };
    asBoolean->Write = [](TPSCallContext &ctx) { FieldOf(ctx).SetAsBoolean(ctx.Bool(0)); };
    TPSProperty *asDateTime =
        c.AddProperty(field, QStringLiteral("AsDateTime"), QStringLiteral("TDateTime"), true, true);
    // A TDateTime travels as a real number in R, unlike Currency, which uses the integer payload.
    asDateTime->Read = [](TPSCallContext &ctx) { ctx.Result->R = FieldOf(ctx).AsDateTime(); };
    asDateTime->Write = [](TPSCallContext &ctx) { FieldOf(ctx).SetAsDateTime(ctx.Real(0)); };
    // Both names get the same pair of handlers, so they behave alike.
    for (const char *name : {"AsVariant", "Value"}) {
        TPSProperty *p = c.AddProperty(field, QString::fromLatin1(name), QStringLiteral("Variant"), true, true);
        p->Read = [](TPSCallContext &ctx) { ToScript(FieldOf(ctx).AsVariant(), *ctx.Result); };
        // Takes the raw argument, because FromScript needs the variant's type tag as well as its
        // payload. Assigning Null passes an invalid QVariant to the field.
        p->Write = [](TPSCallContext &ctx) { FieldOf(ctx).SetAsVariant(FromScript(*ctx.Args[0])); };
    }
    TPSProperty *owner = c.AddProperty(field, QStringLiteral("DataSet"), QStringLiteral("TDataSet"), true, false);
    // Uses the shared table, so a data set the script already knows, including one it created
    // itself, comes back under the same handle.
    owner->Read = [this](TPSCallContext &ctx) { ctx.Result->I = DataSetHandle(ctx.Exec, FieldOf(ctx).DataSet()); };
}

} // namespace Tallowin
