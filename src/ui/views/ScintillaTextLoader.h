// Putting a text of any size into a Scintilla editor without holding the main thread: a large
// text is fed to the editor's document loader on a task of the pool, and the finished document
// takes the editor's place on the main thread.
#pragma once

#include "ui/views/QsciScintilla_p.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace Tallowin {

/// Texts of at least this many UTF-8 bytes go through the loader; smaller ones are set at once.
inline constexpr int ScintillaLoaderThreshold = 1 << 20;

/// Called on the main thread once the editor shows the text, with the text's UTF-8 bytes as the
/// editor holds them (the reference a later comparison needs; no second copy is made).
using TScintillaTextLoaded = std::function<void(const QByteArray &utf8)>;

/// Replaces the editor's text by text, its line breaks as they are. A small text is set at once
/// and loaded is called before returning; a large one is converted and fed in 1 MiB pieces on a
/// task, then the document is swapped in on the main thread and loaded is called there. The
/// editor keeps its code page, end-of-line mode, read-only state and lexer across the swap. When
/// the editor is gone before the task ends, the document is dropped. Main thread.
void LoadScintillaText(QsciScintilla *editor, const QString &text, TScintillaTextLoaded loaded = {});

/// Whether the editor's bytes equal utf8: the lengths first, the bytes (read in place, no copy)
/// only when the lengths are equal.
bool ScintillaTextEquals(QsciScintilla *editor, const QByteArray &utf8);

} // namespace Tallowin
