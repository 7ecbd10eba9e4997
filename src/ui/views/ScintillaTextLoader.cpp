#include "ui/views/ScintillaTextLoader.h"

#include "foundation/TQeltTaskPool.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Tallowin {

// Scintilla's document loader (SCI_CREATELOADER), which QScintilla does not declare. The lengths
// are passed as ptrdiff_t: an engine built with int positions reads the low half of the same
// register. Release and the document are Scintilla's own, never deleted here. Declared outside
// the unnamed namespace: a class local to this file with no overrider here would let the
// compiler bind the calls to the pure functions.
class IScintillaLoader
{
public:
    virtual int Release() = 0;
    virtual int AddData(const char *data, std::ptrdiff_t length) = 0;
    virtual void *ConvertToDocument() = 0;

protected:
    ~IScintillaLoader() = default;
};

namespace {

constexpr int StatusOk = 0;

// The loader is Scintilla's object, whose interface the class above only mirrors: the undefined
// behaviour sanitizer cannot match its dynamic type to the mirror, so calls through it skip that check.
__attribute__((no_sanitize("vptr"))) int AddLoaderData(IScintillaLoader *loader, const char *data,
                                                       std::ptrdiff_t length)
{
    return loader->AddData(data, length);
}

__attribute__((no_sanitize("vptr"))) void ReleaseLoader(IScintillaLoader *loader)
{
    loader->Release();
}

__attribute__((no_sanitize("vptr"))) void *LoaderDocument(IScintillaLoader *loader)
{
    return loader->ConvertToDocument();
}

constexpr const char *GenerationProperty = "tallowinTextLoad";

int NextGeneration(QsciScintilla *editor)
{
    const int generation = editor->property(GenerationProperty).toInt() + 1;
    editor->setProperty(GenerationProperty, generation);
    return generation;
}

// Settings Scintilla keeps with the document rather than the view, carried over to a new one.
struct TDocumentSettings
{
    long CodePage = 0;
    long EolMode = 0;
    bool ReadOnly = false;
    QsciLexer *Lexer = nullptr;

    static TDocumentSettings Of(QsciScintilla *editor)
    {
        return {editor->SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE),
                editor->SendScintilla(QsciScintillaBase::SCI_GETEOLMODE), editor->isReadOnly(), editor->lexer()};
    }

    void ApplyTo(QsciScintilla *editor) const
    {
        editor->SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, static_cast<unsigned long>(CodePage));
        editor->SendScintilla(QsciScintillaBase::SCI_SETEOLMODE, static_cast<unsigned long>(EolMode));
        if (Lexer)
            editor->setLexer(Lexer);
        editor->setReadOnly(ReadOnly);
    }
};

void SwapInDocument(QsciScintilla *editor, IScintillaLoader *loader)
{
    const TDocumentSettings settings = TDocumentSettings::Of(editor);
    const bool wasReadOnly = editor->isReadOnly();
    editor->setReadOnly(false);
    void *document = LoaderDocument(loader);
    editor->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0ul, document);
    // The editor holds its own reference now; the loader's one goes.
    editor->SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0ul, document);
    settings.ApplyTo(editor);
    editor->setReadOnly(wasReadOnly);
    editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor->SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
}

} // namespace

void LoadScintillaText(QsciScintilla *editor, const QString &text, TScintillaTextLoaded loaded)
{
    if (!editor)
        return;
    const int generation = NextGeneration(editor);
    // Below the threshold the conversion and the setting take a few milliseconds at most.
    if (text.size() < ScintillaLoaderThreshold / 3) {
        const QByteArray utf8 = text.toUtf8();
        const bool wasReadOnly = editor->isReadOnly();
        editor->setReadOnly(false);
        editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, utf8.constData());
        editor->setReadOnly(wasReadOnly);
        editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        editor->SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
        if (loaded)
            loaded(utf8);
        return;
    }

    // The loader's buffers start at one piece: allocating (and clearing) the whole expected size
    // here would hold the main thread; the feeding task grows them instead.
    auto *loader = reinterpret_cast<IScintillaLoader *>(editor->SendScintilla(
        QsciScintillaBase::SCI_CREATELOADER, static_cast<unsigned long>(ScintillaLoaderThreshold), 0l));
    if (!loader) {
        editor->setText(text);
        if (loaded)
            loaded(text.toUtf8());
        return;
    }
    QPointer<QsciScintilla> target(editor);
    TQeltTaskPool::Run([loader, source = QString(text), target, generation, loaded = std::move(loaded)]() mutable {
        // On the pool thread: the conversion and the pieces; nothing here touches the editor.
        const QByteArray utf8 = source.toUtf8();
        source = QString();
        bool fed = true;
        for (qsizetype offset = 0; offset < utf8.size() && fed; offset += ScintillaLoaderThreshold) {
            const qsizetype piece = std::min<qsizetype>(ScintillaLoaderThreshold, utf8.size() - offset);
            fed = AddLoaderData(loader, utf8.constData() + offset, piece) == StatusOk;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [loader, utf8, target, generation, fed, loaded = std::move(loaded)] {
                // Back on the main thread: a newer load or a gone editor drops this document.
                if (!target || !fed || target->property(GenerationProperty).toInt() != generation) {
                    ReleaseLoader(loader);
                    if (target && !fed && target->property(GenerationProperty).toInt() == generation) {
                        target->setText(QString::fromUtf8(utf8));
                        if (loaded)
                            loaded(utf8);
                    }
                    return;
                }
                SwapInDocument(target, loader);
                if (loaded)
                    loaded(utf8);
            },
            Qt::QueuedConnection);
    });
}

bool ScintillaTextEquals(QsciScintilla *editor, const QByteArray &utf8)
{
    const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (length != utf8.size())
        return false;
    if (length == 0)
        return true;
    const auto *bytes =
        reinterpret_cast<const char *>(editor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return bytes && std::memcmp(bytes, utf8.constData(), static_cast<std::size_t>(length)) == 0;
}

} // namespace Tallowin
