/*
 * Builds the small object-editor forms for a text query and for picking an alias, without running
 * them modally. Each function fills a source object and a context, and EditorForm turns the two
 * into a form bound to that source. The caller gets the form and owns it, and the source is its
 * child.
 */
#include "Gallery.h"
#include "foundation/TRtti.h"
#include "objecteditor/TInputQuery.h"
#include "objecteditor/TObjectEditorHelper.h"
#include "objecteditor/TPickAlias.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "ui/views/TQeltForm.h"

#include <QWidget>

namespace Tallowin::Gallery {

namespace {

/// The form EditObject would show modally for source, built and sourced but not shown.
QWidget *EditorForm(QObject *source, const std::shared_ptr<IObjectEditorContext> &context)
{
    // Comes first because the container and the view below are both made through
    // ObjectEditorClass.
    RegisterVclObjectEditor();
    std::unique_ptr<QObject> container =
        ObjectEditorClass().CreateFormContainer(ClassNameOf(*source) + QStringLiteral("_Editor"));
    // Ownership leaves the unique_ptr here and ends up with the caller. The cast is unchecked and
    // relies on the container being a TQeltForm.
    auto *form = static_cast<TQeltForm *>(container.release());
    TObjectEditorHelper *helper = ObjectEditorClass().MakeObjectView(*source->metaObject(), form, context);
    // The source is made after the build, which empties the form first.
    source->setParent(form);
    helper->SetSource(source);
    return form;
}

} // namespace

QWidget *CreateInputQueryWindow(bool multiline)
{
    auto *query = new TInputQuery();
    auto context = std::make_shared<TInputQueryContext>();
    if (multiline) {
        const QString script = QStringLiteral("UPDATE orders\n   SET status = 'shipped'\n WHERE id IN (\n"
                                              "   SELECT order_id FROM shipments -- sent today\n"
                                              "    WHERE shipped_at >= date('now'));");
        query->SetValue(script);
        context->SetCaption(QStringLiteral("Edit statement"));
        context->SetPrompt(QStringLiteral("Statement"));
        // The default equals the value set on the query, so the form opens with an unchanged text.
        context->SetDefaultValue(script);
        context->SetShowGutter(true);
        context->SetMultiline(true);
    } else {
        query->SetValue(QStringLiteral("customers"));
        context->SetCaption(QStringLiteral("Rename table"));
        context->SetPrompt(QStringLiteral("New name"));
        context->SetDefaultValue(QStringLiteral("customers"));
    }
    QWidget *form = EditorForm(query, context);
    // Only the multiline form gets a fixed size; the single-line one keeps the size its build gave
    // it.
    if (multiline)
        form->resize(560, 360);
    return form;
}

QWidget *CreatePickAliasWindow()
{
    auto *pick = new TPickAlias();
    pick->SetAlias(QStringLiteral("sales"));
    auto context = std::make_shared<TPickAliasContext>();
    context->SetAliases({QStringLiteral("main"), QStringLiteral("archive"), QStringLiteral("sales")});
    context->SetDefaultAlias(QStringLiteral("sales"));
    context->SetAcceptSameValue(true);
    QWidget *form = EditorForm(pick, context);
    // The user has typed an alias that another database uses.
    auto *helper = form->findChild<TObjectEditorHelper *>();
    // The change goes to the helper's buffer, not to pick, so the source still holds sales while
    // the form shows the edit. Archive differs from the listed archive only in case.
    qobject_cast<TPickAlias *>(helper->Buffer())->SetAlias(QStringLiteral("Archive"));
    return form;
}

} // namespace Tallowin::Gallery
