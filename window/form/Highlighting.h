// Keyword highlighting of the meta-tag view: colours every occurrence of every keyword blue,
// finding each once by overwriting it with '#' in the scratch copy of the view's text.
//
// View and Scratch hold the same plain text when this starts; offsets are positions in that
// plain text (UTF-16 code units), which are the cursor positions of both documents.
#pragma once

#include "StringList.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

class QTextEdit;
class TMetaTagView;
class TSlices;
class TWorkerPool;

// For each keyword (UTF-8) in order: SetGauge(50), then for each occurrence SetGauge(75),
// overwrite it in the scratch copy, SetGauge(70), colour it blue in View, SetGauge(65).
// All colouring is one edit block of View's document; Scratch ends holding the overwritten
// text. The last coloured occurrence ends selected and scrolled into view; when nothing was
// coloured, View's cursor stays as it was. Empty keywords and keywords of '#' only colour
// nothing.
void HighlightKeywords(QTextEdit &View, QTextEdit &Scratch, const TStringList &Keywords,
                       const std::function<void(int)> &SetGauge);

struct TOccurrence
{
    int Start;
    int Length;
};

// What the colouring finds in a text, with the gauge values of HighlightKeywords in their
// order; the colouring itself is then done apart, which gives the same colours, since blue is
// the same blue whichever keyword gave it.
struct TKeywordSearch
{
    std::vector<TOccurrence> Found;      // in the order found
    std::vector<std::size_t> PerKeyword; // how many occurrences each keyword found
    QString Scratch;                     // the text with every occurrence overwritten
};
TKeywordSearch FindKeywords(QString Text, const TStringList &Keywords,
                            const std::function<void(int)> &SetGauge);

// Appends Lines, the text that Search was made from, to the empty View with the found
// occurrences already blue (each overlong line cut as TMetaTagView shows it), makes Scratch
// hold the search's scratch text, and selects and shows the last occurrence found, as
// HighlightKeywords leaves them. The view is filled in one pass, in edits of a bounded size:
// the first holds the first screen of lines, which are shown at once; later ones pause when
// Slices says it is due. The scratch copy is made on one of Workers meanwhile. False when the
// window went away in a pause.
bool AppendHighlighted(TMetaTagView &View, QTextEdit &Scratch, const QString &Lines,
                       const TKeywordSearch &Search, TSlices &Slices, TWorkerPool &Workers);
