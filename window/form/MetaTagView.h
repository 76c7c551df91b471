// The meta-tag view (RichEdit1) as a user meets it: read-only, with selection, Copy and
// Select All; its selection shows only while it has the keyboard focus; its menu adds "Copy
// meta tags as table". Its whole text is emptied or replaced through the functions here,
// which clear every colour of an earlier click, the one its cursor would give the next text
// included, and its notices.
//
// Notices are lines of the view's tooltip that say what the view does not show by itself.
//
// A tag line longer than ShownLineLimit is shown cut there, followed by a marker that says how
// many characters follow: Qt lays out an unbroken run of text in a time that grows with the
// square of its length, on the window's thread. Every copy keeps the whole line: a selection
// copied, the table of meta tags, the scratch copy of the keyword colouring.
#pragma once

#include "OnDemandLayout.h"

#include <QString>
#include <QTextEdit>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class TMetaTagView : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr qsizetype ShownLineLimit = 4096;

    explicit TMetaTagView(QWidget *Parent = nullptr);

    // Listing with each overlong line cut and marked, as the view is to show it; the view
    // keeps Listing for its copies until its text is next replaced (ShowPlainText).
    QString CutListing(const QString &Listing);
    // The start and length in the text shown of the Length characters at Offset of the
    // listing: the part before a cut, or none at the cut's marker when the range starts in the
    // hidden part.
    std::pair<int, int> ShownRange(int Offset, int Length) const;
    // The view's text with every line whole.
    QString WholeText() const;
    // Forgets the cuts of the last listing.
    void ForgetCuts();

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    struct TCut
    {
        int Hidden;       // where the hidden part begins in the listing
        int HiddenLength; // how many characters it has
        int Marker;       // where the marker begins in the text shown
        int MarkerLength;
        int ShiftAfter; // how much shorter the text shown is after this cut's marker
    };
    // Where the character at Offset of the text shown stands in the listing; a character of a
    // marker stands at the start of the hidden part, or at its end when End.
    int WholeOffset(int Offset, bool End) const;

    QString FListing;
    std::vector<TCut> FCuts;  // in the order of the text
    TOnDemandLayout *FLayout; // the document's
};

void SetUpMetaTagView(QTextEdit &View);
// The hidden scratch copy of the view, which is never seen and so never laid out.
void SetUpScratchCopy(QTextEdit &Scratch);
// A document for the scratch copy that holds Text, made on any thread for the window's thread:
// a long listing's copy is made beside the view's filling.
std::unique_ptr<QTextDocument> ScratchDocument(const QString &Text);
// Gives Scratch Document in place of the document it holds.
void SetScratchDocument(QTextEdit &Scratch, std::unique_ptr<QTextDocument> Document);

// Empties the view, its colours and its notices.
void EmptyView(QTextEdit &View);
// Replaces the view's whole text with Text, uncoloured, without notices.
void ShowPlainText(QTextEdit &View, const QString &Text);

// Adds Notice to the view's tooltip, on a line of its own.
void AddNotice(QTextEdit &View, const QString &Notice);

// What the view says when a page held more tags than it lists (MetaTagListLimit), with
// TagCount, the number of the page's tags.
QString CutOffNotice(std::size_t TagCount);
// What the view says when a keyword with capitals coloured nothing.
QString LowerCaseNotice();

// The text of "Copy meta tags as table" for the view as it stands.
QString MetaTagsTable(const QTextEdit &View);
