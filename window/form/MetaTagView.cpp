#include "MetaTagView.h"

#include "MetaTags.h"
#include "ResultCopies.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFont>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <memory>

namespace {

QString CutMarker(qsizetype Hidden)
{
    return QStringLiteral(" \u2026 %1 more characters")
        .arg(QLocale(QLocale::English).toString(qlonglong(Hidden)));
}

// The scratch copy's layout: it lays out nothing, since nobody sees the copy, and a document of
// one long line would otherwise be laid out on the window's thread as the view's would be.
class TUnlaidLayout : public QAbstractTextDocumentLayout
{
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;

    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame *) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock &) const override { return {}; }

protected:
    void documentChanged(int, int, int) override {}
};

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

TMetaTagView::TMetaTagView(QWidget *Parent)
    : QTextEdit(Parent), FLayout(new TOnDemandLayout(document()))
{
    document()->setDocumentLayout(FLayout);
}

void TMetaTagView::resizeEvent(QResizeEvent *Event)
{
    QTextEdit::resizeEvent(Event);
    FLayout->SetViewHeight(viewport()->height());
}

QString TMetaTagView::CutListing(const QString &Listing)
{
    ForgetCuts();
    QString Shown;
    qsizetype Copied = 0; // the listing before this is in Shown
    for (qsizetype Line = 0; Line < Listing.size();) {
        const qsizetype Break = Listing.indexOf(u'\n', Line);
        const qsizetype End = Break < 0 ? Listing.size() : Break;
        if (qsizetype Cut = Line + ShownLineLimit; Cut < End) {
            if (Listing[Cut - 1].isHighSurrogate())
                --Cut;
            Shown += QStringView(Listing).sliced(Copied, Cut - Copied);
            const QString Marker = CutMarker(End - Cut);
            const int Shift = FCuts.empty() ? 0 : FCuts.back().ShiftAfter;
            FCuts.push_back({int(Cut), int(End - Cut), int(Shown.size()), int(Marker.size()),
                             Shift + int(End - Cut - Marker.size())});
            Shown += Marker;
            Copied = End;
        }
        Line = End + 1;
    }
    if (FCuts.empty())
        return Listing;
    Shown += QStringView(Listing).sliced(Copied);
    FListing = Listing;
    return Shown;
}

std::pair<int, int> TMetaTagView::ShownRange(int Offset, int Length) const
{
    const auto Next = std::upper_bound(FCuts.begin(), FCuts.end(), Offset,
                                       [](int At, const TCut &Cut) { return At < Cut.Hidden; });
    int Shift = 0;
    if (Next != FCuts.begin()) {
        const TCut &Cut = *(Next - 1);
        if (Offset < Cut.Hidden + Cut.HiddenLength)
            return {Cut.Marker, 0};
        Shift = Cut.ShiftAfter;
    }
    const int End = Next != FCuts.end() ? std::min(Offset + Length, Next->Hidden) : Offset + Length;
    return {Offset - Shift, End - Offset};
}

int TMetaTagView::WholeOffset(int Offset, bool End) const
{
    const auto After = std::lower_bound(FCuts.begin(), FCuts.end(), Offset,
                                        [](const TCut &Cut, int At) { return Cut.Marker < At; });
    if (After == FCuts.begin())
        return Offset;
    const TCut &Cut = *(After - 1);
    if (Offset < Cut.Marker + Cut.MarkerLength)
        return End ? Cut.Hidden + Cut.HiddenLength : Cut.Hidden;
    return Offset + Cut.ShiftAfter;
}

QString TMetaTagView::WholeText() const
{
    return FCuts.empty() ? toPlainText() : FListing;
}

void TMetaTagView::ForgetCuts()
{
    FCuts.clear();
    FListing.clear();
}

QMimeData *TMetaTagView::createMimeDataFromSelection() const
{
    const QTextCursor Selection = textCursor();
    if (FCuts.empty() || !Selection.hasSelection())
        return QTextEdit::createMimeDataFromSelection();
    const int Start = WholeOffset(Selection.selectionStart(), false);
    auto *Data = new QMimeData;
    Data->setText(FListing.sliced(Start, WholeOffset(Selection.selectionEnd(), true) - Start));
    return Data;
}

void SetUpMetaTagView(QTextEdit &View)
{
    View.setReadOnly(true);
    View.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Nothing in the view can be undone; its many edits of a large page keep no history.
    View.setUndoRedoEnabled(false);
    // Text that needs no shaping to be read (Latin, the tags' own script) is laid out without the
    // font's optional shaping (kerning, ligatures): that halves the layout of a long listing, the
    // most of its time; scripts that need shaping keep it.
    QFont Unshaped;
    Unshaped.setStyleStrategy(QFont::PreferNoShaping);
    View.setFont(Unshaped);
    HideSelectionWithoutFocus(View);
    View.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&View, &QWidget::customContextMenuRequested, &View,
                     [&View](const QPoint &At) { ShowMenu(View, At); });
}

void SetUpScratchCopy(QTextEdit &Scratch)
{
    // Refilled with every listing, never undone.
    Scratch.setUndoRedoEnabled(false);
    Scratch.document()->setDocumentLayout(new TUnlaidLayout(Scratch.document()));
}

std::unique_ptr<QTextDocument> ScratchDocument(const QString &Text)
{
    auto Document = std::make_unique<QTextDocument>();
    Document->setUndoRedoEnabled(false);
    Document->setDocumentLayout(new TUnlaidLayout(Document.get()));
    Document->setPlainText(Text);
    Document->moveToThread(QCoreApplication::instance()->thread());
    return Document;
}

void SetScratchDocument(QTextEdit &Scratch, std::unique_ptr<QTextDocument> Document)
{
    QTextDocument *const Old = Scratch.document();
    // The copy's first document belongs to the control inside the view, which deletes it.
    const bool Ours = Old->parent() == &Scratch;
    Document->setParent(&Scratch);
    Scratch.setDocument(Document.release());
    if (Ours)
        delete Old;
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
    if (auto *Listing = qobject_cast<TMetaTagView *>(&View))
        Listing->ForgetCuts();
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
    const auto *Listing = qobject_cast<const TMetaTagView *>(&View);
    const QString Text = Listing ? Listing->WholeText() : View.toPlainText();
    const std::vector<TMetaTag> Tags = ListedMetaElements(Text.toStdString());
    return QString::fromStdString(MetaTagsAsTabSeparated(Tags));
}
