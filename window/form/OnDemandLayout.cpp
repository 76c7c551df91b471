/*
 * Keeps one height per block (FHeights), whether that height is the true one (FLaidOut) and, built
 * lazily from the heights, the top of every block plus the total (FTops). documentChanged splices
 * these vectors with estimates for the blocks a change made. draw, hitTest and blockBoundingRect
 * lay out only the blocks they touch, through LaidOut, which swaps an estimate for the true height
 * and marks the tops stale. Each of these paths ends in TellSizeChanged, which tells the view only
 * when the total height moved, and waits for the event loop when a paint found it.
 */
#include "OnDemandLayout.h"

#include <QFontMetricsF>
#include <QMetaObject>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

// The selections of Context that fall in Block, as ranges of the block's text.
QList<QTextLayout::FormatRange>
SelectionsIn(const QTextBlock &Block, const QAbstractTextDocumentLayout::PaintContext &Context)
{
    QList<QTextLayout::FormatRange> Ranges;
    const int Start = Block.position();
    const int End = Start + Block.length();
    for (const QAbstractTextDocumentLayout::Selection &Selection : Context.selections) {
        const int From = std::max(Selection.cursor.selectionStart(), Start);
        const int To = std::min(Selection.cursor.selectionEnd(), End);
        // Selections that miss the block are dropped; a block at position 10 of length 5 and a
        // selection over 12 to 20 give the range start 2, length 3.
        if (From < To)
            Ranges.append({From - Start, To - From, Selection.format});
    }
    return Ranges;
}

} // namespace

TOnDemandLayout::TOnDemandLayout(QTextDocument *Document) : QAbstractTextDocumentLayout(Document) {}

qreal TOnDemandLayout::Margin() const
{
    return document()->documentMargin();
}

qreal TOnDemandLayout::TextWidth() const
{
    // Clamped to one so that the estimate below never divides by zero or a negative width when the
    // page is narrower than its margins.
    return std::max<qreal>(1, document()->pageSize().width() - 2 * Margin());
}

qreal TOnDemandLayout::EstimatedHeight(const QTextBlock &Block) const
{
    // Block.length() counts the line's separator, so it is at least 1; with 200 characters of
    // average width 7 on a width of 700, ceil(1400 / 700) gives 2 lines.
    const qreal Lines = std::ceil(Block.length() * FCharacterWidth / TextWidth());
    return std::max<qreal>(1, Lines) * FLineHeight;
}

QTextLayout *TOnDemandLayout::LaidOut(const QTextBlock &Block) const
{
    QTextLayout *Layout = Block.layout();
    const int Number = Block.blockNumber();
    // The flag alone is not trusted: a block marked as laid out whose layout holds no lines is
    // laid out again.
    if (FLaidOut[Number] && Layout->lineCount() > 0)
        return Layout;
    QTextOption Option = document()->defaultTextOption();
    Option.setTextDirection(Block.textDirection());
    Layout->setTextOption(Option);
    const qreal Width = TextWidth();
    qreal Height = 0;
    Layout->beginLayout();
    for (QTextLine Line = Layout->createLine(); Line.isValid(); Line = Layout->createLine()) {
        Line.setLineWidth(Width);
        Line.setPosition({0, Height});
        Height += Line.height();
    }
    Layout->endLayout();
    // Only a height that changed makes the tops stale, so laying out a block whose estimate was
    // exact costs no rebuild.
    if (Height != FHeights[Number]) {
        FHeights[Number] = Height;
        FTopsValid = false;
    }
    FLaidOut[Number] = true;
    return Layout;
}

qreal TOnDemandLayout::Top(int Number) const
{
    // FTops holds one entry more than there are blocks; the last entry is the whole height.
    if (!FTopsValid) {
        FTops.resize(FHeights.size() + 1);
        qreal Sum = 0;
        for (std::size_t I = 0; I < FHeights.size(); ++I) {
            FTops[I] = Sum;
            Sum += FHeights[I];
        }
        FTops.back() = Sum;
        FTopsValid = true;
    }
    // Clamped, so a negative number gives the first top and any number past the last block gives
    // the total.
    return FTops[std::size_t(std::clamp<int>(Number, 0, int(FHeights.size())))];
}

int TOnDemandLayout::BlockAt(qreal Y) const
{
    // Called only so that FTops is rebuilt before the search.
    Top(0);
    // The search leaves out the total; with tops 0, 20, 50 and total 70, Y = 25 finds the top 50
    // at index 2, so block 1, while a negative Y gives block 0 and a Y past the end gives the last
    // block.
    const auto After = std::upper_bound(FTops.begin(), FTops.end() - 1, Y);
    return std::max(0, int(After - FTops.begin()) - 1);
}

void TOnDemandLayout::TellSizeChanged(bool Later) const
{
    const qreal Height = documentSize().height();
    // FToldHeight starts at -1, so the first call always tells.
    if (Height == FToldHeight)
        return;
    FToldHeight = Height;
    // The signal is emitted from const members, which are the ones that find the height changed.
    auto *Self = const_cast<TOnDemandLayout *>(this);
    if (!Later) {
        emit Self->documentSizeChanged(documentSize());
        return;
    }
    // A paint found it out: the view's answer (its scroll bars, a repaint) must not run inside
    // the paint.
    QMetaObject::invokeMethod(
        Self,
        [Self] {
            emit Self->documentSizeChanged(Self->documentSize());
            emit Self->update();
        },
        Qt::QueuedConnection);
}

int TOnDemandLayout::CursorWidth() const
{
    // The view sets the width only when told to; Qt's layout draws one pixel until then.
    const QVariant Width = property("cursorWidth");
    return Width.isValid() ? Width.toInt() : 1;
}

void TOnDemandLayout::draw(QPainter *Painter, const PaintContext &Context)
{
    const qreal Margin = this->Margin();
    // An invalid clip stands for the whole document.
    const QRectF Clip = Context.clip.isValid() ? Context.clip : QRectF({0, 0}, documentSize());
    Painter->setPen(Context.palette.color(QPalette::Text));
    // The margin is taken off because Top counts from the first block, not from the document's
    // edge.
    QTextBlock Block = document()->findBlockByNumber(BlockAt(Clip.top() - Margin));
    // Heights found while drawing move the blocks below, so each top follows from the last.
    for (qreal Top = Margin + this->Top(Block.blockNumber());
         Block.isValid() && Top < Clip.bottom(); Block = Block.next()) {
        QTextLayout *Layout = LaidOut(Block);
        Layout->setPosition({Margin, Top});
        Layout->draw(Painter, {}, SelectionsIn(Block, Context), Clip);
        const int Cursor = Context.cursorPosition - Block.position();
        // The length counts the separator, so a cursor at the end of the line is drawn too.
        if (Cursor >= 0 && Cursor < Block.length())
            Layout->drawCursor(Painter, {}, Cursor, CursorWidth());
        // Read after LaidOut, so this is the block's true height.
        Top += FHeights[std::size_t(Block.blockNumber())];
    }
    TellSizeChanged(true);
}

int TOnDemandLayout::hitTest(const QPointF &Point, Qt::HitTestAccuracy Accuracy) const
{
    const qreal Margin = this->Margin();
    const QTextBlock Block = document()->findBlockByNumber(BlockAt(Point.y() - Margin));
    const QTextLayout *Layout = LaidOut(Block);
    // At is taken relative to the block's own layout.
    const QPointF At = Point - QPointF(Margin, Margin + Top(Block.blockNumber()));
    // LaidOut above may have changed the block's height.
    TellSizeChanged(false);
    for (int I = 0; I < Layout->lineCount(); ++I) {
        const QTextLine Line = Layout->lineAt(I);
        const bool LastLine = I + 1 == Layout->lineCount();
        // Lines above the point are skipped; the last line takes any point below the text.
        if (At.y() >= Line.y() + Line.height() && !LastLine)
            continue;
        if (Accuracy == Qt::ExactHit && !Line.naturalTextRect().contains(At))
            return -1;
        return Block.position() + Line.xToCursor(At.x());
    }
    // Reached only for a block whose layout holds no lines.
    return Accuracy == Qt::ExactHit ? -1 : Block.position();
}

int TOnDemandLayout::pageCount() const
{
    return 1;
}

QSizeF TOnDemandLayout::documentSize() const
{
    return {document()->pageSize().width(), Top(int(FHeights.size())) + 2 * Margin()};
}

QRectF TOnDemandLayout::frameBoundingRect(QTextFrame *) const
{
    return {{0, 0}, documentSize()};
}

QRectF TOnDemandLayout::blockBoundingRect(const QTextBlock &Block) const
{
    if (!Block.isValid())
        return {};
    const int Number = Block.blockNumber();
    qreal Covered = 0;
    // Blocks are laid out upwards until they fill one view height, so the block's top below rests
    // on true heights.
    for (QTextBlock Above = Block.previous(); Above.isValid() && Covered < FViewHeight;
         Above = Above.previous()) {
        LaidOut(Above);
        Covered += FHeights[std::size_t(Above.blockNumber())];
    }
    LaidOut(Block);
    TellSizeChanged(false);
    const qreal Margin = this->Margin();
    return {Margin, Margin + Top(Number), TextWidth(), FHeights[std::size_t(Number)]};
}

void TOnDemandLayout::documentChanged(int From, int, int CharsAdded)
{
    const QTextDocument &Document = *document();
    // The sample is measured again only when nothing was measured yet or the default font changed.
    if (FLineHeight == 0 || Document.defaultFont() != FMeasuredFont) {
        // A line's height as laid out, which is rounded, unlike the font's.
        FMeasuredFont = Document.defaultFont();
        QTextLayout Sample(QStringLiteral("x"), FMeasuredFont);
        Sample.beginLayout();
        QTextLine Line = Sample.createLine();
        Line.setLineWidth(TextWidth());
        Sample.endLayout();
        FLineHeight = std::max<qreal>(1, Line.height());
        FCharacterWidth = QFontMetricsF(FMeasuredFont).averageCharWidth();
    }
    // The blocks from the one that holds From to the one after the change are new, and they
    // stand where as many old ones stood, less those the change added.
    const int Blocks = Document.blockCount();
    const int Old = int(FHeights.size());
    int First = Document.findBlock(From).blockNumber();
    int Added = Document.findBlock(std::min(From + CharsAdded, Document.characterCount() - 1))
                    .blockNumber() -
                First + 1;
    // For example, three old blocks and one newline inserted into block 1: First is 1, Added is 2,
    // the document now has 4 blocks, so Replaced is 2 - (4 - 3) = 1.
    int Replaced = Added - (Blocks - Old);
    // Any count that does not fit the old vectors drops them all and estimates every block afresh.
    if (First < 0 || Added <= 0 || Replaced < 0 || First + Replaced > Old) {
        First = 0;
        Added = Blocks;
        Replaced = Old;
    }
    FHeights.erase(FHeights.begin() + First, FHeights.begin() + First + Replaced);
    FLaidOut.erase(FLaidOut.begin() + First, FLaidOut.begin() + First + Replaced);
    std::vector<qreal> Heights;
    Heights.reserve(std::size_t(Added));
    QTextBlock Block = Document.findBlockByNumber(First);
    for (int I = 0; I < Added; ++I, Block = Block.next()) {
        // The old lines of a reused block are dropped so that they are never drawn at the new
        // estimate.
        Block.clearLayout();
        Heights.push_back(EstimatedHeight(Block));
    }
    FHeights.insert(FHeights.begin() + First, Heights.begin(), Heights.end());
    FLaidOut.insert(FLaidOut.begin() + First, std::size_t(Added), false);
    FTopsValid = false;
    TellSizeChanged(false);
    // Only what lies from the first changed block down is drawn anew: lines appended below the
    // view leave it as it is.
    emit update(QRectF(0, Margin() + Top(First), document()->pageSize().width(), 1e9));
}
