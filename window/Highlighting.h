// Keyword highlighting of the meta-tag view: colours every occurrence of every keyword blue,
// finding each once by overwriting it with '#' in the scratch copy of the view's text.
//
// View and Scratch hold the same plain text when this starts; offsets are positions in that
// plain text (UTF-16 code units), which are the cursor positions of both documents.
#pragma once

#include "StringList.h"

#include <functional>

class QTextEdit;

// For each keyword (UTF-8) in order: SetGauge(50), then for each occurrence SetGauge(75),
// overwrite it in the scratch copy, SetGauge(70), colour it blue in View, SetGauge(65).
// All colouring is one edit block of View's document; Scratch ends holding the overwritten
// text. The last coloured occurrence ends selected and scrolled into view; when nothing was
// coloured, View's cursor stays as it was. Empty keywords and keywords of '#' only colour
// nothing.
void HighlightKeywords(QTextEdit &View, QTextEdit &Scratch, const TStringList &Keywords,
                       const std::function<void(int)> &SetGauge);
