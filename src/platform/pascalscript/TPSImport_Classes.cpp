/*
 * Gives scripts the classes TPersistent, TComponent, TStrings and TStringList and the native
 * behaviour behind them. CompileImport registers them with the compiler; the lambdas it hands over
 * run when the script makes the call, fetch the native object through the call context, raise a
 * script exception on bad input and leave their answer in ctx.Result. Components refer to each
 * other by handle, and SetOwner and Freeing keep the owner's list and the component's Owner in
 * step. Setting a list's text as a whole ends in Settle, which applies sorting and the Duplicates
 * rule. Find searches by halving, so a sorted list must stay in Compare order.
 */
#include "platform/pascalscript/TPSImport_Classes.h"

#include "platform/pascalscript/TPSRuntimeText.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace Tallowin {

namespace {

// Passed to Raise by name; Raise falls back to Exception where no class of this name is
// registered.
const QString ListError = QStringLiteral("EStringListError");

// SelfAs raises a run-time error for nil, a freed handle or an object of another native class, so
// callers can use the reference without a test of their own.
TPSStringsObject &List(TPSCallContext &ctx)
{
    return ctx.SelfAs<TPSStringsObject>();
}

TPSComponentObject &Component(TPSCallContext &ctx)
{
    return ctx.SelfAs<TPSComponentObject>();
}

// Accepts 0 to count - 1 and raises for the rest. The test is made on the 64-bit value before it
// is narrowed: 4294967296 cast first would become 0 and pass as the first item. Raise does not
// return, so a caller never goes on with a bad index.
int CheckedIndex(TPSCallContext &ctx, qint64 index, qsizetype count)
{
    if (index < 0 || index >= count)
        ctx.Exec.Raise(QString::fromLatin1(PSClassText::ListIndex).arg(index), ListError);
    return static_cast<int>(index);
}

/// After a list read a text: the duplicates error when the text held a duplicate a sorted list refuses.
void Read(TPSCallContext &ctx, bool accepted)
{
    // The list has already been replaced when this raises: reading b, a, b into a sorted list with
    // the Error rule leaves a, b and then reports the duplicate.
    if (!accepted)
        ctx.Exec.Raise(QString::fromLatin1(PSClassText::Duplicates), ListError);
}

/// Adds s where it belongs: at the end, or in a sorted list at its place by the Duplicates rule.
int AddString(TPSCallContext &ctx, TPSStringsObject &list, const QString &s)
{
    if (!list.Sorted) {
        list.Items.append(s);
        return static_cast<int>(list.Items.size() - 1);
    }
    int index = 0;
    // Find sets index in both cases: to the first equal item, or to the place where s belongs.
    // With a, c, c, e, adding c gives 1: Ignore returns that 1 and adds nothing, Error raises, and
    // Accept inserts the new c ahead of its equals.
    if (list.Find(s, index)) {
        if (list.Duplicates == TPSDuplicates::Ignore)
            return index;
        if (list.Duplicates == TPSDuplicates::Error)
            ctx.Exec.Raise(QString::fromLatin1(PSClassText::Duplicates), ListError);
    }
    list.Items.insert(index, s);
    return index;
}

// Only the first equals sign divides, so a=b=c has the name a. An item without one has an empty
// name.
QString NameOf(const QString &item)
{
    const qsizetype eq = item.indexOf(u'=');
    return eq < 0 ? QString() : item.left(eq);
}

// A byte order mark at the start picks UTF-8 or either UTF-16 order and is cut off, so that it
// does not end up in the first item. Bytes without a mark are read as UTF-8, which is what
// SaveToFile writes.
QString DecodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.mid(2));
    }
    return QString::fromUtf8(bytes);
}

void RegisterComponent(TPSCompiler &c, TPSClass *component)
{
    c.AddConstructor(component, QStringLiteral("constructor Create(AOwner: TComponent)"), [](TPSCallContext &ctx) {
        auto object = std::make_unique<TPSComponentObject>();
        // AddObject takes the ownership away, yet SetOwner can run only after it, because it needs
        // the handle AddObject returns. The raw pointer bridges the two steps.
        TPSComponentObject *raw = object.get();
        const qint64 owner = ctx.Int(0);
        if (owner != 0)
            ctx.Exec.Object(owner); // a freed owner is an error before anything is made
        ctx.Result->I = ctx.Exec.AddObject(std::move(object), ctx.Class);
        raw->SetOwner(ctx.Exec, ctx.Result->I, owner);
    });
    TPSProperty *name = c.AddProperty(component, QStringLiteral("Name"), QStringLiteral("string"), true, true);
    name->Read = [](TPSCallContext &ctx) { ctx.Result->S = Component(ctx).Name; };
    name->Write = [](TPSCallContext &ctx) { Component(ctx).Name = ctx.Str(0); };
    TPSProperty *tag = c.AddProperty(component, QStringLiteral("Tag"), QStringLiteral("Integer"), true, true);
    tag->Read = [](TPSCallContext &ctx) { ctx.Result->I = Component(ctx).Tag; };
    tag->Write = [](TPSCallContext &ctx) { Component(ctx).Tag = ctx.Int(0); };
    TPSProperty *owner = c.AddProperty(component, QStringLiteral("Owner"), QStringLiteral("TComponent"), true, false);
    owner->Read = [](TPSCallContext &ctx) {
        const qint64 h = Component(ctx).Owner;
        // A handle that is no longer live reads as nil, so the script can test the result instead
        // of meeting an error when it uses it.
        ctx.Result->I = ctx.Exec.IsLive(h) ? h : 0;
    };
    TPSProperty *count =
        c.AddProperty(component, QStringLiteral("ComponentCount"), QStringLiteral("Integer"), true, false);
    count->Read = [](TPSCallContext &ctx) { ctx.Result->I = static_cast<qint64>(Component(ctx).Components.size()); };
    TPSProperty *components = c.AddProperty(component, QStringLiteral("Components"), QStringLiteral("TComponent"), true,
                                            false, QStringLiteral("Index: Integer"));
    components->Read = [](TPSCallContext &ctx) {
        const auto &list = Component(ctx).Components;
        ctx.Result->I = list[CheckedIndex(ctx, ctx.Int(0), static_cast<qsizetype>(list.size()))];
    };
    c.AddMethod(component, QStringLiteral("function FindComponent(const AName: string): TComponent"),
                [](TPSCallContext &ctx) {
                    ctx.Result->I = 0;
                    // Unnamed components have an empty name, so a search for an empty name would
                    // return the first of them; it gives nil instead.
                    if (ctx.Str(0).isEmpty())
                        return;
                    // Looks at the direct components only, not at theirs, and returns the first
                    // match in the order they were added. Freeing takes a component off this list,
                    // which matters here because Object raises for a freed handle.
                    for (qint64 h : Component(ctx).Components) {
                        auto *child = dynamic_cast<TPSComponentObject *>(ctx.Exec.Object(h));
                        if (child && child->Name.compare(ctx.Str(0), Qt::CaseInsensitive) == 0) {
                            ctx.Result->I = h;
                            return;
                        }
                    }
                });
}

void RegisterStrings(TPSCompiler &c, TPSClass *strings)
{
    c.AddConstructor(strings, QStringLiteral("constructor Create"), [](TPSCallContext &ctx) {
        // ctx.Class is the class named in the call, so TStringList.Create makes an object of class
        // TStringList although the native type is the same for both classes.
        ctx.Result->I = ctx.Exec.AddObject(std::make_unique<TPSStringsObject>(), ctx.Class);
    });
    c.AddMethod(strings, QStringLiteral("function Add(const S: string): Integer"),
                [](TPSCallContext &ctx) { ctx.Result->I = AddString(ctx, List(ctx), ctx.Str(0)); });
    c.AddMethod(strings, QStringLiteral("procedure Append(const S: string)"),
                [](TPSCallContext &ctx) { AddString(ctx, List(ctx), ctx.Str(0)); });
    c.AddMethod(strings, QStringLiteral("procedure Insert(Index: Integer; const S: string)"), [](TPSCallContext &ctx) {
        TPSStringsObject &list = List(ctx);
        // A place chosen by the caller could break the order that Find relies on, so a sorted list
        // takes new items through Add or Append only.
        if (list.Sorted)
            ctx.Exec.Raise(QString::fromLatin1(PSClassText::SortedList), ListError);
        // The count is one higher than the size so that an index equal to the size is allowed and
        // adds at the end: with 3 items, 0 to 3 are valid.
        list.Items.insert(CheckedIndex(ctx, ctx.Int(0), list.Items.size() + 1), ctx.Str(1));
    });
    c.AddMethod(strings, QStringLiteral("procedure Delete(Index: Integer)"), [](TPSCallContext &ctx) {
        TPSStringsObject &list = List(ctx);
        list.Items.removeAt(CheckedIndex(ctx, ctx.Int(0), list.Items.size()));
    });
    c.AddMethod(strings, QStringLiteral("procedure Clear"), [](TPSCallContext &ctx) { List(ctx).Items.clear(); });
    c.AddMethod(strings, QStringLiteral("procedure Exchange(Index1, Index2: Integer)"), [](TPSCallContext &ctx) {
        TPSStringsObject &list = List(ctx);
        list.Items.swapItemsAt(CheckedIndex(ctx, ctx.Int(0), list.Items.size()),
                               CheckedIndex(ctx, ctx.Int(1), list.Items.size()));
    });
    c.AddMethod(strings, QStringLiteral("function IndexOf(const S: string): Integer"),
                [](TPSCallContext &ctx) { ctx.Result->I = List(ctx).IndexOf(ctx.Str(0)); });
    c.AddMethod(strings, QStringLiteral("function IndexOfName(const Name: string): Integer"),
                [](TPSCallContext &ctx) { ctx.Result->I = List(ctx).IndexOfName(ctx.Str(0)); });
    c.AddMethod(strings, QStringLiteral("procedure BeginUpdate"), [](TPSCallContext &ctx) { ++List(ctx).UpdateCount; });
    c.AddMethod(strings, QStringLiteral("procedure EndUpdate"), [](TPSCallContext &ctx) {
        TPSStringsObject &list = List(ctx);
        // Stops at 0, so that an EndUpdate without its BeginUpdate does not leave -1 behind and
        // cancel out the next BeginUpdate.
        list.UpdateCount = std::max(0, list.UpdateCount - 1);
    });
    c.AddMethod(strings, QStringLiteral("procedure LoadFromFile(const FileName: string)"), [](TPSCallContext &ctx) {
        QFile f(ctx.Str(0));
        if (!f.open(QIODevice::ReadOnly))
            ctx.Exec.Raise(QString::fromLatin1(PSClassText::CannotOpen).arg(ctx.Str(0), f.errorString()),
                           QStringLiteral("EFOpenError"));
        // The file is open before the list is touched, so a file that cannot be opened leaves the
        // items as they were.
        Read(ctx, List(ctx).SetText(DecodeText(f.readAll())));
    });
    c.AddMethod(strings, QStringLiteral("procedure SaveToFile(const FileName: string)"), [](TPSCallContext &ctx) {
        QSaveFile f(ctx.Str(0));
        // The text is built before the file is opened, so a nil or freed list raises before
        // anything is written.
        const QByteArray bytes = List(ctx).Text().toUtf8();
        // QSaveFile writes to a temporary file and puts it in place of the target only in commit.
        // When opening, writing or committing fails, an existing file keeps its old content.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            ctx.Exec.Raise(QString::fromLatin1(PSClassText::CannotCreate).arg(ctx.Str(0), f.errorString()),
                           QStringLiteral("EFCreateError"));
    });

    TPSProperty *count = c.AddProperty(strings, QStringLiteral("Count"), QStringLiteral("Integer"), true, false);
    count->Read = [](TPSCallContext &ctx) { ctx.Result->I = List(ctx).Items.size(); };
    TPSProperty *item = c.AddProperty(strings, QStringLiteral("Strings"), QStringLiteral("string"), true, true,
                                      QStringLiteral("Index: Integer"), true);
    item->Read = [](TPSCallContext &ctx) {
        TPSStringsObject &list = List(ctx);
        ctx.Result->S = list.Items.at(CheckedIndex(ctx, ctx.Int(0), list.Items.size()));
    };
    item->Write = [](TPSCallContext &ctx) {
        TPSStringsObject &list = List(ctx);
        // As with Insert, a sorted list refuses the write, since the new text might belong at
        // another place. This is tested before the index.
        if (list.Sorted)
            ctx.Exec.Raise(QString::fromLatin1(PSClassText::SortedList), ListError);
        list.Items[CheckedIndex(ctx, ctx.Int(0), list.Items.size())] = ctx.Str(1);
    };
    TPSProperty *names = c.AddProperty(strings, QStringLiteral("Names"), QStringLiteral("string"), true, false,
                                       QStringLiteral("Index: Integer"));
    names->Read = [](TPSCallContext &ctx) {
        TPSStringsObject &list = List(ctx);
        ctx.Result->S = NameOf(list.Items.at(CheckedIndex(ctx, ctx.Int(0), list.Items.size())));
    };
    TPSProperty *values = c.AddProperty(strings, QStringLiteral("Values"), QStringLiteral("string"), true, true,
                                        QStringLiteral("const Name: string"));
    values->Read = [](TPSCallContext &ctx) {
        TPSStringsObject &list = List(ctx);
        const int i = list.IndexOfName(ctx.Str(0));
        // Skips the name and the equals sign by length, which also works when the case differs:
        // for Host=abc, asking for host cuts 5 characters and gives abc. An unknown name gives an
        // empty string, not an error.
        ctx.Result->S = i < 0 ? QString() : list.Items.at(i).mid(ctx.Str(0).size() + 1);
    };
    values->Write = [](TPSCallContext &ctx) {
        // An empty value removes the entry.
        TPSStringsObject &list = List(ctx);
        const int i = list.IndexOfName(ctx.Str(0));
        const QString entry = ctx.Str(0) + QLatin1Char('=') + ctx.Str(1);
        if (ctx.Str(1).isEmpty()) {
            if (i >= 0)
                list.Items.removeAt(i);
        } else if (i >= 0 && !list.Sorted) {
            // An unsorted list keeps the entry at its place, so changing a value does not reorder
            // the list.
            list.Items[i] = entry;
        } else {
            // In a sorted list the new text may sort elsewhere, so the old entry is taken out and
            // AddString finds the place. It has to go first, or it could count as a duplicate of
            // the new one. A name not yet present is simply added.
            if (i >= 0)
                list.Items.removeAt(i);
            AddString(ctx, list, entry);
        }
    };
    TPSProperty *text = c.AddProperty(strings, QStringLiteral("Text"), QStringLiteral("string"), true, true);
    text->Read = [](TPSCallContext &ctx) { ctx.Result->S = List(ctx).Text(); };
    text->Write = [](TPSCallContext &ctx) { Read(ctx, List(ctx).SetText(ctx.Str(0))); };
    // DelimitedText and SetDelimitedText take their two characters from the list itself, so the
    // comma and the double quote are set there before either is called. This gives CommaText its
    // fixed format whatever Delimiter and QuoteChar the script chose.
    const auto commaText = [](TPSCallContext &ctx, bool write) {
        TPSStringsObject &list = List(ctx);
        const QChar delimiter = list.Delimiter;
        const QChar quote = list.QuoteChar;
        list.Delimiter = u',';
        list.QuoteChar = u'"';
        if (write)
            Read(ctx, list.SetDelimitedText(ctx.Str(0)));
        else
            ctx.Result->S = list.DelimitedText();
        list.Delimiter = delimiter;
        list.QuoteChar = quote;
    };
    TPSProperty *comma = c.AddProperty(strings, QStringLiteral("CommaText"), QStringLiteral("string"), true, true);
    comma->Read = [commaText](TPSCallContext &ctx) { commaText(ctx, false); };
    comma->Write = [commaText](TPSCallContext &ctx) { commaText(ctx, true); };
    TPSProperty *delimited =
        c.AddProperty(strings, QStringLiteral("DelimitedText"), QStringLiteral("string"), true, true);
    delimited->Read = [](TPSCallContext &ctx) { ctx.Result->S = List(ctx).DelimitedText(); };
    delimited->Write = [](TPSCallContext &ctx) { Read(ctx, List(ctx).SetDelimitedText(ctx.Str(0))); };
    TPSProperty *delimiter = c.AddProperty(strings, QStringLiteral("Delimiter"), QStringLiteral("Char"), true, true);
    // A Char is carried as its UTF-16 code in the integer field I, not as text in S.
    delimiter->Read = [](TPSCallContext &ctx) { ctx.Result->I = List(ctx).Delimiter.unicode(); };
    delimiter->Write = [](TPSCallContext &ctx) { List(ctx).Delimiter = QChar(static_cast<char16_t>(ctx.Int(0))); };
    TPSProperty *quote = c.AddProperty(strings, QStringLiteral("QuoteChar"), QStringLiteral("Char"), true, true);
    quote->Read = [](TPSCallContext &ctx) { ctx.Result->I = List(ctx).QuoteChar.unicode(); };
    quote->Write = [](TPSCallContext &ctx) { List(ctx).QuoteChar = QChar(static_cast<char16_t>(ctx.Int(0))); };
}

void RegisterStringList(TPSCompiler &c, TPSClass *list)
{
    TPSProperty *sorted = c.AddProperty(list, QStringLiteral("Sorted"), QStringLiteral("Boolean"), true, true);
    sorted->Read = [](TPSCallContext &ctx) { ctx.Result->I = List(ctx).Sorted ? 1 : 0; };
    sorted->Write = [](TPSCallContext &ctx) {
        TPSStringsObject &l = List(ctx);
        l.Sorted = ctx.Bool(0);
        // Switching Sorted on orders the present items but leaves duplicates among them; switching
        // it off keeps the current order.
        if (l.Sorted)
            l.Sort();
    };
    TPSProperty *duplicates =
        c.AddProperty(list, QStringLiteral("Duplicates"), QStringLiteral("TDuplicates"), true, true);
    duplicates->Read = [](TPSCallContext &ctx) { ctx.Result->I = static_cast<qint64>(List(ctx).Duplicates); };
    duplicates->Write = [](TPSCallContext &ctx) {
        // The script's ordinals 0 to 2 are cast straight to the native enumeration, so
        // TPSDuplicates has to list its values in the order of the TDuplicates declaration. The
        // clamp keeps other numbers from becoming a value with no meaning.
        List(ctx).Duplicates = static_cast<TPSDuplicates>(std::clamp<qint64>(ctx.Int(0), 0, 2));
    };
    TPSProperty *caseSensitive =
        c.AddProperty(list, QStringLiteral("CaseSensitive"), QStringLiteral("Boolean"), true, true);
    caseSensitive->Read = [](TPSCallContext &ctx) { ctx.Result->I = List(ctx).CaseSensitive ? 1 : 0; };
    caseSensitive->Write = [](TPSCallContext &ctx) {
        TPSStringsObject &l = List(ctx);
        l.CaseSensitive = ctx.Bool(0);
        // The flag changes what Compare answers, so the old order may no longer hold: a, B is in
        // order when case is ignored, but B comes before a when it counts.
        if (l.Sorted)
            l.Sort();
    };
    c.AddMethod(list, QStringLiteral("procedure Sort"), [](TPSCallContext &ctx) { List(ctx).Sort(); });
    c.AddMethod(list, QStringLiteral("function Find(const S: string; var Index: Integer): Boolean"),
                [](TPSCallContext &ctx) {
                    int index = 0;
                    ctx.Result->I = List(ctx).Find(ctx.Str(0), index) ? 1 : 0;
                    // The argument points at the caller's variable. It is set on failure too, and
                    // then holds the place where S would be inserted.
                    ctx.Args[1]->I = index;
                });
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

void TPSComponentObject::SetOwner(TPSExec &exec, qint64 self, qint64 owner)
{
    // Leaves the old owner's list first, so that a component is never in two lists. IsLive comes
    // before Object because Object raises for a freed handle.
    if (exec.IsLive(Owner))
        if (auto *old = dynamic_cast<TPSComponentObject *>(exec.Object(Owner)))
            std::erase(old->Components, self);
    Owner = 0;
    if (owner == 0)
        return;
    // Object raises for a freed owner and the cast catches a live object that is no component.
    // Either way the component is left without an owner, as Owner is already 0.
    auto *now = dynamic_cast<TPSComponentObject *>(exec.Object(owner));
    if (!now)
        exec.Raise(QString::fromLatin1(PSRunText::InvalidTypeCast));
    // Both directions of the link are set together, after the last step that can raise a script
    // error.
    now->Components.push_back(self);
    Owner = owner;
}

void TPSComponentObject::Freeing(TPSExec &exec, qint64 self)
{
    // An owner frees its components; a component leaves its owner's list.
    const std::vector<qint64> owned = std::move(Components);
    // A vector that was moved from may hold anything, so it is emptied explicitly. The loop below
    // runs over the local list, which the components being freed cannot change.
    Components.clear();
    // Freeing one component may run code that frees another in this list, so each handle is tested
    // just before it is used.
    for (qint64 h : owned)
        if (exec.IsLive(h)) {
            // Cuts the link before the release, so that the child's own Freeing does not come back
            // to this half-dismantled owner.
            if (auto *child = dynamic_cast<TPSComponentObject *>(exec.Object(h)))
                child->Owner = 0;
            exec.ReleaseObject(h);
        }
    // Matters when a component is freed on its own: its owner must not keep a dead handle, which
    // Components or FindComponent would run into. When the owner is doing the freeing, Owner is
    // already 0.
    if (exec.IsLive(Owner))
        if (auto *owner = dynamic_cast<TPSComponentObject *>(exec.Object(Owner)))
            std::erase(owner->Components, self);
    Owner = 0;
}

// The one rule for order and equality of items. Searching, sorting and the removal of duplicates
// all go through it; a comparison made another way could disagree with the order Find expects.
int TPSStringsObject::Compare(const QString &a, const QString &b) const
{
    return a.compare(b, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Binary search for the first item not less than s; the items must be in Compare order. In a, c,
// c, e a search for c hits index 1, goes on to the left, finds a smaller and ends with index 1,
// found. A search for d ends with index 3, not found, which is where d belongs. An empty list
// gives 0.
bool TPSStringsObject::Find(const QString &s, int &index) const
{
    int low = 0;
    int high = static_cast<int>(Items.size()) - 1;
    bool found = false;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = Compare(Items.at(mid), s);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0)
                found = true; // keep looking left for the first match
        }
    }
    index = low;
    return found;
}

int TPSStringsObject::IndexOf(const QString &s) const
{
    // Both ways return the first match: Find by halving in a sorted list, the scan below item by
    // item in an unsorted one.
    if (Sorted) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (qsizetype i = 0; i < Items.size(); ++i)
        if (Compare(Items.at(i), s) == 0)
            return static_cast<int>(i);
    return -1;
}

// Scans from the start even in a sorted list, because the items are ordered by their whole text
// and not by the name alone. Items without an equals sign are passed over, while =x matches an
// empty name.
int TPSStringsObject::IndexOfName(const QString &name) const
{
    for (qsizetype i = 0; i < Items.size(); ++i) {
        const qsizetype eq = Items.at(i).indexOf(u'=');
        if (eq >= 0 && Compare(Items.at(i).left(eq), name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void TPSStringsObject::Sort()
{
    // A stable sort keeps equal items in their former order, so when case is ignored, b before B
    // stays that way. Settle counts on this to keep the earliest of several equal items.
    std::stable_sort(Items.begin(), Items.end(),
                     [this](const QString &a, const QString &b) { return Compare(a, b) < 0; });
}

QString TPSStringsObject::DelimitedText() const
{
    QString out;
    for (qsizetype i = 0; i < Items.size(); ++i) {
        if (i > 0)
            out += Delimiter;
        const QString &item = Items.at(i);
        // Items with blanks, control characters, the delimiter or the quote character must be
        // quoted, or SetDelimitedText would split or misread them. With a comma and double quotes,
        // the items a b and c become "a b",c. An empty item needs no quotes and adds nothing
        // between its delimiters.
        const bool quote = std::any_of(item.begin(), item.end(), [this](QChar c) {
            return c.unicode() <= ' ' || c == Delimiter || c == QuoteChar;
        });
        if (!quote) {
            out += item;
            continue;
        }
        QString doubled = item;
        doubled.replace(QuoteChar, QString(2, QuoteChar));
        out += QuoteChar + doubled + QuoteChar;
    }
    return out;
}

// Replaces the items by those in text. Blanks separate items just as the delimiter does, so a b
// gives two items, while a leading delimiter gives an empty first item. With a comma and double
// quotes, the text a, "b ""c""", gives a, then b "c", then an empty item.
bool TPSStringsObject::SetDelimitedText(const QString &text)
{
    Items.clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        // Stops at the delimiter even when that is a blank itself, such as a tab; otherwise it
        // would be skipped here and empty items between two of them would be lost.
        while (i < n && text.at(i).unicode() <= ' ' && text.at(i) != Delimiter)
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text.at(i) == QuoteChar) {
            ++i;
            while (i < n) {
                if (text.at(i) == QuoteChar) {
                    // Two quote characters in a row stand for one in the item; a single one closes
                    // it. Without a closing quote the item runs to the end of the text.
                    if (i + 1 < n && text.at(i + 1) == QuoteChar) {
                        item += QuoteChar;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            while (i < n && text.at(i) != Delimiter && text.at(i).unicode() > ' ')
                item += text.at(i++);
        }
        Items.append(item);
        skipBlanks();
        if (i < n && text.at(i) == Delimiter) {
            ++i;
            skipBlanks();
            if (i >= n)
                Items.append(QString()); // a delimiter at the end ends with an empty item
        }
    }
    return Settle();
}

QString TPSStringsObject::Text() const
{
    QString out;
    // The last item gets a line end too. That keeps an empty list, which gives an empty text,
    // apart from a list with one empty item, which gives a single line end; SetText reads both
    // back as they were.
    for (const QString &item : Items)
        out += item + QStringLiteral("\r\n");
    return out;
}

bool TPSStringsObject::SetText(const QString &text)
{
    Items.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        Items.append(text.mid(start, i - start));
        // A carriage return with a line feed after it is one line end, not two. Either character
        // alone ends a line as well.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Adds a last line that has no line end. When the text finishes with one, start equals the
    // size and no empty item is added: a, line end, b gives a and b whether or not b is ended.
    if (start < text.size())
        Items.append(text.mid(start));
    return Settle();
}

// Last step after the items were replaced as a whole. An unsorted list keeps its order and its
// duplicates, whatever the Duplicates rule. The result is false only when a sorted list with the
// Error rule held duplicates, which Read turns into the exception.
bool TPSStringsObject::Settle()
{
    if (!Sorted)
        return true;
    Sort();
    if (Duplicates == TPSDuplicates::Accept)
        return true;
    // std::unique compares neighbours only, so the sort above has to come first. With case
    // ignored, b, a, B is sorted to a, b, B and reduced to a, b.
    const auto last = std::unique(Items.begin(), Items.end(),
                                  [this](const QString &a, const QString &b) { return Compare(a, b) == 0; });
    // Must be worked out before the erase, which changes the end of the list and makes last
    // invalid.
    const bool none = last == Items.end();
    Items.erase(last, Items.end());
    return none || Duplicates == TPSDuplicates::Ignore;
}

void TPSImport_Classes::CompileImport(TPSCompiler &c)
{
    TPSClass *persistent = c.AddClass(QStringLiteral("TPersistent"), QStringLiteral("TObject"));
    c.AddMethod(persistent, QStringLiteral("procedure Assign(Source: TPersistent)"), [](TPSCallContext &ctx) {
        TPSObject *target = ctx.SelfObject();
        auto *to = dynamic_cast<TPSStringsObject *>(target);
        // Nil is tested first because Object raises for handle 0; a nil source should end in the
        // CannotAssign message below, with nil as the source's name.
        auto *from = ctx.Int(0) ? dynamic_cast<TPSStringsObject *>(ctx.Exec.Object(ctx.Int(0))) : nullptr;
        if (!to || !from) {
            const TPSClass *source = ctx.Int(0) ? ctx.Exec.ClassOf(ctx.Int(0)) : nullptr;
            ctx.Exec.Raise(QString::fromLatin1(PSClassText::CannotAssign)
                               .arg(source ? source->Name : QStringLiteral("nil"), ctx.Exec.ClassOf(ctx.Self)->Name),
                           QStringLiteral("EConvertError"));
        }
        // Only the items and the two format characters are taken over. The target keeps its own
        // Sorted, Duplicates and CaseSensitive settings, so a sorted target has to put the copied
        // items into its own order.
        to->Items = from->Items;
        to->Delimiter = from->Delimiter;
        to->QuoteChar = from->QuoteChar;
        if (to->Sorted)
            to->Sort();
    });
    RegisterComponent(c, c.AddClass(QStringLiteral("TComponent"), QStringLiteral("TPersistent")));
    // Declared before RegisterStringList, whose Duplicates property uses this type by name.
    c.AddType(QStringLiteral("TDuplicates"), QStringLiteral("(dupIgnore, dupAccept, dupError)"));
    RegisterStrings(c, c.AddClass(QStringLiteral("TStrings"), QStringLiteral("TPersistent")));
    RegisterStringList(c, c.AddClass(QStringLiteral("TStringList"), QStringLiteral("TStrings")));
    c.AddClass(QStringLiteral("EConvertError"), QStringLiteral("Exception"));
    c.AddClass(QStringLiteral("EAbort"), QStringLiteral("Exception"));
}

} // namespace Tallowin
