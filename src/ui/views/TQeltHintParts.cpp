/*
 * Keeps a control's hint name and description in a named child object and composes the shown hint
 * from them. SetHintParts stores the parts and calls UpdateControlHint, which can also be called
 * alone to compose the hint again from what is stored. The hint is read and written through the
 * meta-object, with a widget's tooltip as fallback, so controls need no common base class. The
 * functions that take a control first ask IsComponentAlive before touching it.
 */
#include "ui/views/TQeltHintParts.h"

#include "foundation/TValidObject.h"
#include "ui/TQeltAction.h"

#include <QMetaProperty>
#include <QWidget>

namespace Tallowin {

namespace {

const QString HintPartsName = QStringLiteral("QeltHintParts");

TQeltHintParts *FindHintParts(QObject *control)
{
    // Only direct children are searched, so a container never picks up the parts of a control
    // nested inside it.
    return control->findChild<TQeltHintParts *>(HintPartsName, Qt::FindDirectChildrenOnly);
}

QMetaProperty PublishedProperty(const QObject *object, const char *name)
{
    // indexOfProperty gives -1 for an unknown name; the default QMetaProperty returned then is
    // invalid, which callers test with isValid.
    const int index = object->metaObject()->indexOfProperty(name);
    return index >= 0 ? object->metaObject()->property(index) : QMetaProperty();
}

} // namespace

bool IsComponentAlive(const QObject *component)
{
    // The registry answers for the system's own objects without reading their memory.
    return component && IsValidObject(component, QString(), QString());
}

void SetHintParts(QObject *control, const QString &hintName, const QString &description)
{
    if (!IsComponentAlive(control))
        return;
    TQeltHintParts *parts = FindHintParts(control);
    if (!parts) {
        parts = new TQeltHintParts(control);
        parts->setObjectName(HintPartsName);
    }
    parts->HintName = hintName;
    parts->Description = description;
    UpdateControlHint(control);
}

bool UpdateControlHint(QObject *control)
{
    if (!IsComponentAlive(control))
        return false;
    const TQeltHintParts *parts = FindHintParts(control);
    if (!parts)
        return false;
    const QString hint = ComposeToolTip(parts->HintName, parts->Description);
    if (hint != GetControlHint(control))
        SetControlHint(control, hint);
    return true;
}

QString GetControlHint(const QObject *control)
{
    if (!IsComponentAlive(control))
        return {};
    const QMetaProperty hint = PublishedProperty(control, "Hint");
    if (hint.isValid())
        return hint.read(control).toString();
    if (const auto *widget = qobject_cast<const QWidget *>(control))
        return widget->toolTip();
    return {};
}

void SetControlHint(QObject *control, const QString &text)
{
    if (!IsComponentAlive(control))
        return;
    const QMetaProperty hint = PublishedProperty(control, "Hint");
    if (hint.isValid() && hint.isWritable())
        hint.write(control, text);
    else if (auto *widget = qobject_cast<QWidget *>(control))
        widget->setToolTip(text);
}

QString GetCaptionText(const QObject *object)
{
    if (!IsComponentAlive(object))
        return {};
    const QMetaProperty caption = PublishedProperty(object, "Caption");
    if (!caption.isValid() || caption.metaType() != QMetaType::fromType<QString>())
        return {};
    // As menus strip hot keys: a single "&" goes, "&&" stays as one "&".
    const QString text = caption.read(object).toString();
    QString stripped;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // On "&" the index steps to the next character, which is copied as it is: "&File" gives
        // "File", "A&&B" gives "A&B", and a lone "&" at the end is dropped.
        if (text[i] == QLatin1Char('&') && ++i >= text.size())
            break;
        stripped += text[i];
    }
    return stripped;
}

} // namespace Tallowin
