#include "Highlighting.h"

#include "MetaTagView.h"
#include "MetaTags.h"
#include "Waiting.h"
#include "WorkerPool.h"

#include <QColor>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <memory>

namespace {

// QChar is one UTF-16 code unit, stored as char16_t.
std::span<char16_t> CodeUnits(QString &Text)
{
    return {reinterpret_cast<char16_t *>(Text.data()), static_cast<std::size_t>(Text.size())};
}

std::u16string_view CodeUnits(const QString &Text)
{
    return {QStringView(Text).utf16(), static_cast<std::size_t>(Text.size())};
}

QTextCharFormat BlueText()
{
    QTextCharFormat Blue;
    Blue.setForeground(QColor(0, 0, 255));
    return Blue;
}

// Ends the edit block also when an edit throws, so the document never stays in it.
class TEditBlock
{
public:
    explicit TEditBlock(QTextCursor &Cursor) : FCursor(Cursor) { FCursor.beginEditBlock(); }
    ~TEditBlock() { FCursor.endEditBlock(); }
    TEditBlock(const TEditBlock &) = delete;
    TEditBlock &operator=(const TEditBlock &) = delete;

private:
    QTextCursor &FCursor;
};

void Select(QTextCursor &Cursor, const TOccurrence &Occurrence)
{
    Cursor.setPosition(Occurrence.Start);
    Cursor.setPosition(Occurrence.Start + Occurrence.Length, QTextCursor::KeepAnchor);
}

void SelectAndShow(QTextEdit &View, const TOccurrence &Occurrence)
{
    QTextCursor Cursor(View.document());
    Select(Cursor, Occurrence);
    View.setTextCursor(Cursor);
    View.ensureCursorVisible();
}

// The blue ranges of the occurrences, in text order and joined where they overlap (a keyword
// that holds '#' can be found over an earlier keyword's overwriting).
std::vector<TOccurrence> BlueRanges(std::vector<TOccurrence> Found)
{
    std::sort(Found.begin(), Found.end(),
              [](const TOccurrence &A, const TOccurrence &B) { return A.Start < B.Start; });
    std::vector<TOccurrence> Ranges;
    for (const TOccurrence &Next : Found) {
        if (!Ranges.empty() && Next.Start <= Ranges.back().Start + Ranges.back().Length) {
            const int End =
                std::max(Ranges.back().Start + Ranges.back().Length, Next.Start + Next.Length);
            Ranges.back().Length = End - Ranges.back().Start;
        } else {
            Ranges.push_back(Next);
        }
    }
    return Ranges;
}

// The first edit holds the lines of the first screen, which are shown before the rest goes in.
constexpr qsizetype FirstEditLines = 50;
// The characters of one edit of the view, about 4 ms of work on a busy machine: the view lays
// out only what it shows, so an edit costs what the document takes to hold its text and
// colours.
constexpr qsizetype ViewEdit = 16 * 1024;
// The characters of one edit of the scratch copy, which is never laid out: only copied.
constexpr qsizetype ScratchEdit = 256 * 1024;

// Where the edit that starts at From ends in Text: after the first lines, or Characters
// later, whichever comes first, never between the two halves of a surrogate pair.
qsizetype EditEnd(const QString &Text, qsizetype From, qsizetype Characters)
{
    qsizetype To = std::min(Text.size(), From + Characters);
    if (From == 0) {
        const QStringView Edit = QStringView(Text).first(To);
        qsizetype LinesEnd = 0;
        for (qsizetype Line = 0; Line < FirstEditLines && LinesEnd < To; ++Line) {
            const qsizetype Break = Edit.indexOf(u'\n', LinesEnd);
            LinesEnd = Break < 0 ? To : Break + 1;
        }
        To = LinesEnd;
    }
    if (To < Text.size() && Text[To - 1].isHighSurrogate())
        ++To;
    return To;
}

// Appends Text at the end of View, the ranges Blue (offsets in Text, in text order) in blue:
// each edit inserts its text plain and then colours the ranges in it, which costs less than
// inserting the text in runs of two formats. When more is to come, the events pending after
// the first edit are processed, so that its lines show at once.
bool AppendInEdits(QTextEdit &View, const QString &Text, const std::vector<TOccurrence> &Blue,
                   qsizetype EditCharacters, TSlices &Slices)
{
    const QTextCharFormat BlueFormat = BlueText();
    QTextCursor End(View.document());
    End.movePosition(QTextCursor::End);
    const int Base = End.position();
    QTextCursor Colouring(View.document());
    auto Range = Blue.begin();
    for (qsizetype From = 0; From < Text.size();) {
        const bool First = From == 0;
        const qsizetype To = EditEnd(Text, From, EditCharacters);
        {
            const TEditBlock Block(End);
            End.insertText(Text.sliced(From, To - From), QTextCharFormat());
            // A range that runs on past this edit is coloured up to its end, and the rest of it
            // with the next edit.
            for (; Range != Blue.end() && Range->Start < To; ++Range) {
                const int Start = std::max<int>(Range->Start, int(From));
                const int RangeEnd = Range->Start + Range->Length;
                Select(Colouring, {Base + Start, std::min<int>(RangeEnd, int(To)) - Start});
                Colouring.setCharFormat(BlueFormat);
                if (RangeEnd > To)
                    break;
            }
        }
        From = To;
        if (((First && From < Text.size()) || Slices.Due()) && !Slices.Pause())
            return false;
    }
    return true;
}

// Whether Text's first line has at most Limit characters.
bool FirstLineWithin(const QString &Text, qsizetype Limit)
{
    return Text.size() <= Limit || QStringView(Text).first(Limit + 1).contains(u'\n');
}

// The ranges of Whole, offsets in the listing, as they stand in the view's text: a range that
// reaches into the hidden part of a cut line is coloured up to the cut.
std::vector<TOccurrence> ShownRanges(const TMetaTagView &View,
                                     const std::vector<TOccurrence> &Whole)
{
    std::vector<TOccurrence> Shown;
    Shown.reserve(Whole.size());
    for (const TOccurrence &Range : Whole)
        if (const auto [Start, Length] = View.ShownRange(Range.Start, Range.Length); Length > 0)
            Shown.push_back({Start, Length});
    return Shown;
}

} // namespace

TKeywordSearch FindKeywords(QString Text, const TStringList &Keywords,
                            const std::function<void(int)> &SetGauge)
{
    TKeywordSearch Search;
    for (const std::string &Keyword : Keywords) {
        SetGauge(50);
        const QString Key = QString::fromUtf8(Keyword.data(), qsizetype(Keyword.size()));
        const std::vector<std::size_t> Offsets =
            OverwriteOccurrences(CodeUnits(Text), CodeUnits(Key));
        Search.PerKeyword.push_back(Offsets.size());
        for (const std::size_t Offset : Offsets) {
            SetGauge(75);
            // the search has overwritten this occurrence in Text already
            SetGauge(70);
            Search.Found.push_back({static_cast<int>(Offset), static_cast<int>(Key.size())});
            SetGauge(65);
        }
    }
    Search.Scratch = std::move(Text);
    return Search;
}

void HighlightKeywords(QTextEdit &View, QTextEdit &Scratch, const TStringList &Keywords,
                       const std::function<void(int)> &SetGauge)
{
    const TKeywordSearch Search = FindKeywords(Scratch.toPlainText(), Keywords, SetGauge);
    if (Search.Found.empty())
        return;
    const QTextCharFormat Blue = BlueText();
    QTextCursor Cursor(View.document());
    {
        // One edit block: the view lays out its text once, not once per occurrence.
        const TEditBlock Block(Cursor);
        for (const TOccurrence &Range : BlueRanges(Search.Found)) {
            Select(Cursor, Range);
            Cursor.mergeCharFormat(Blue);
        }
    }
    Scratch.setPlainText(Search.Scratch);
    SelectAndShow(View, Search.Found.back());
}

bool AppendHighlighted(TMetaTagView &View, QTextEdit &Scratch, const QString &Lines,
                       const TKeywordSearch &Search, TSlices &Slices, TWorkerPool &Workers)
{
    // The scratch copy's document is made on a worker while the view fills. A document given
    // to a control has the line at its cursor, the first, laid out at once, which for a line
    // of megabytes takes seconds on the window's thread: such a copy goes in in edits.
    const bool CopyOnWorker = FirstLineWithin(Search.Scratch, TMetaTagView::ShownLineLimit);
    std::unique_ptr<QTextDocument> Copy;
    TWorkerPool::TPending Copying;
    if (CopyOnWorker)
        Copying = Workers.Begin([&Search, &Copy](const std::atomic<bool> &) {
            Copy = ScratchDocument(Search.Scratch);
        });
    const QString Shown = View.CutListing(Lines);
    if (!AppendInEdits(View, Shown, ShownRanges(View, BlueRanges(Search.Found)), ViewEdit, Slices))
        return false;
    if (CopyOnWorker) {
        if (!Copying.Wait(Slices.GoneTest()))
            return false;
        SetScratchDocument(Scratch, std::move(Copy));
    } else {
        Scratch.clear();
        if (!AppendInEdits(Scratch, Search.Scratch, {}, ScratchEdit, Slices))
            return false;
    }
    if (!Search.Found.empty()) {
        const auto [Start, Length] =
            View.ShownRange(Search.Found.back().Start, Search.Found.back().Length);
        SelectAndShow(View, {Start, Length});
    }
    return true;
}
