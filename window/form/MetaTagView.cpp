#include "MetaTagView.h"

#include "MetaTags.h"
#include "ResultCopies.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QMenu>
#include <QTextEdit>

#include <memory>

namespace {

// Without the focus the selection shows nothing: it keeps the view's background, and, with no
// colour of its own for selected text, every character keeps its own colour, the keywords'
// blue too.
void HideSelectionWithoutFocus(QTextEdit &View)
{
    QPalette Palette = View.palette();
    Palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     Palette.brush(QPalette::Active, QPalette::Base));
    Palette.setBrush(QPalette::Inactive, QPalette::HighlightedText, QBrush());
    View.setPalette(Palette);
}

void ShowMenu(QTextEdit &View, const QPoint &At)
{
    const std::unique_ptr<QMenu> Menu(View.createStandardContextMenu());
    Menu->addSeparator();
    Menu->addAction(QStringLiteral("Copy meta tags as table"), &View,
                    [&View] { QApplication::clipboard()->setText(MetaTagsTable(View)); });
    Menu->exec(View.viewport()->mapToGlobal(At));
}

} // namespace

void SetUpMetaTagView(QTextEdit &View)
{
    View.setReadOnly(true);
    View.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Nothing in the view can be undone; its many edits of a large page keep no history.
    View.setUndoRedoEnabled(false);
    HideSelectionWithoutFocus(View);
    View.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&View, &QWidget::customContextMenuRequested, &View,
                     [&View](const QPoint &At) { ShowMenu(View, At); });
}

void EmptyView(QTextEdit &View)
{
    ShowPlainText(View, QString());
}

void ShowPlainText(QTextEdit &View, const QString &Text)
{
    // The view gives new text the format of its cursor, which may be a keyword's blue.
    View.setCurrentCharFormat(QTextCharFormat());
    View.setPlainText(Text);
    View.setToolTip(QString());
}

void AddNotice(QTextEdit &View, const QString &Notice)
{
    const QString Shown = View.toolTip();
    View.setToolTip(Shown.isEmpty() ? Notice : Shown + u'\n' + Notice);
}

QString CutOffNotice(std::size_t TagCount)
{
    const QLocale English(QLocale::English);
    return QStringLiteral("The page has %1 tags that hold \"meta\"; only the first %2 are listed.")
        .arg(English.toString(qulonglong(TagCount)),
             English.toString(qulonglong(MetaTagListLimit)));
}

QString LowerCaseNotice()
{
    return QStringLiteral("The page is shown in lower case: keywords colour only as typed in "
                          "lower case.");
}

QString MetaTagsTable(const QTextEdit &View)
{
    const std::vector<TMetaTag> Tags = ListedMetaElements(View.toPlainText().toStdString());
    return QString::fromStdString(MetaTagsAsTabSeparated(Tags));
}
