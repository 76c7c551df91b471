#include "MetaTagView.h"

#include "MetaTags.h"
#include "ResultCopies.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLocale>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>
#include <optional>

namespace {

// The colour in which all of the cursor's selection is drawn, when it is one.
std::optional<QBrush> OneColourOf(const QTextCursor &Selection)
{
    std::optional<QBrush> Colour;
    const int Start = Selection.selectionStart();
    const int End = Selection.selectionEnd();
    for (QTextBlock Block = Selection.document()->findBlock(Start);
         Block.isValid() && Block.position() < End; Block = Block.next())
        for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment) {
            const QTextFragment Piece = Fragment.fragment();
            if (Piece.position() >= End || Piece.position() + Piece.length() <= Start)
                continue;
            const QBrush Brush = Piece.charFormat().foreground();
            if (Colour && *Colour != Brush)
                return std::nullopt;
            Colour = Brush;
        }
    return Colour;
}

// Without the focus the selection shows nothing: it keeps the view's background, and its text
// its colour. The palette has one colour for all selected text, so a selection of several
// colours shows in the view's text colour.
class TSelectionWithoutFocus : public QObject
{
public:
    explicit TSelectionWithoutFocus(QTextEdit &View) : QObject(&View), FView(View)
    {
        View.installEventFilter(this);
        connect(&View, &QTextEdit::selectionChanged, this, [this] {
            if (!FView.hasFocus())
                Update();
        });
        Update();
    }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::FocusOut)
            Update();
        return false;
    }

private:
    void Update()
    {
        QPalette Palette = FView.palette();
        const std::optional<QBrush> Colour = OneColourOf(FView.textCursor());
        const QBrush Text = Colour && Colour->style() != Qt::NoBrush
                                ? *Colour
                                : Palette.brush(QPalette::Active, QPalette::Text);
        Palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                         Palette.brush(QPalette::Active, QPalette::Base));
        Palette.setBrush(QPalette::Inactive, QPalette::HighlightedText, Text);
        if (Palette != FView.palette())
            FView.setPalette(Palette);
    }

    QTextEdit &FView;
};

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
    new TSelectionWithoutFocus(View);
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
