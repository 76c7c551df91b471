// Where each row of the result list stands among the engine's own results, told beside the
// described row: a row that is one of the organic results of its page says which ("Google's
// result 3 on page 1"); any other row is drawn grey and says what it is instead (an ad, a link
// of the knowledge panel or another block, or a link not found among the results). The rows'
// texts and ranks stay as they are.
#pragma once

#include "ResultPageReport.h"

#include <vector>

class QTreeWidget;

// Marks the rows of List, which a run listed from the pages of Reports in their order, and
// tells how many of them are organic results. A page on which no organic result could be told
// apart leaves its rows unmarked, and so does a row whose rank is not the one its page gave it
// (a row of another run).
int MarkRowStandings(QTreeWidget &List, const std::vector<TPageReport> &Reports);
