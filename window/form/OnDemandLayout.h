// The meta-tag view's layout: lays out a line of the document (a block) only when it is drawn,
// hit or asked for, and stands in for the height of every other block with an estimate made
// from its length. Qt's own document layout lays out the whole document before it can say where
// its last line is, which for a listing of 10,000 tag lines took longer than the fetch and the
// scan of the page together, on the window's thread.
//
// Positions are document coordinates: the document margin is around the text, as with Qt's
// layout. A block's estimate gives way to its true height once it is laid out; so that what a
// user looks at does not move when blocks in view are laid out, asking for a block's rectangle
// lays out the blocks within a band above it first, as high as the view the block may be
// scrolled into (SetViewHeight). Plain text wrapped at the page's width only: block formats,
// frames, tables and floating objects are not laid out.
#pragma once

#include <QAbstractTextDocumentLayout>
#include <QFont>

#include <vector>

class QTextBlock;
class QTextLayout;

class TOnDemandLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT

public:
    explicit TOnDemandLayout(QTextDocument *Document);

    // The height of the view that shows the document.
    void SetViewHeight(qreal Height) { FViewHeight = Height; }

    void draw(QPainter *Painter, const PaintContext &Context) override;
    int hitTest(const QPointF &Point, Qt::HitTestAccuracy Accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *Frame) const override;
    QRectF blockBoundingRect(const QTextBlock &Block) const override;

protected:
    void documentChanged(int From, int CharsRemoved, int CharsAdded) override;

private:
    qreal TextWidth() const;
    qreal Margin() const;
    qreal EstimatedHeight(const QTextBlock &Block) const;
    // Lays out Block unless it is laid out at the width of the page, and returns its layout.
    QTextLayout *LaidOut(const QTextBlock &Block) const;
    // The top of block Number, counted from the top of the first block.
    qreal Top(int Number) const;
    // The number of the block that holds height Y, counted as Top counts.
    int BlockAt(qreal Y) const;
    // Tells the view the document's height when it changed; Later when found out in a paint.
    void TellSizeChanged(bool Later) const;
    int CursorWidth() const;

    // A block's height, and whether it is the block's true height, by block number.
    mutable std::vector<qreal> FHeights;
    mutable std::vector<bool> FLaidOut;
    // The tops of the blocks, and the total height after them, while no height has changed.
    mutable std::vector<qreal> FTops;
    mutable bool FTopsValid = false;
    mutable qreal FToldHeight = -1;
    qreal FViewHeight = 0;
    QFont FMeasuredFont; // the font that FLineHeight and FCharacterWidth were measured in
    qreal FLineHeight = 0;
    qreal FCharacterWidth = 0;
};
