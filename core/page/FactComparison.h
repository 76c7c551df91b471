// The page as served beside the page as the browser rendered it: which of the facts that
// search engines read (ReadPageFacts) the page's scripts changed, added or removed.
//
// One row a fact: title, description, robots, canonical, the H1 count, the H1 texts and the
// JSON-LD types always; one row a language alternate (by hreflang), an Open Graph property and
// a meta tag (by what names it: name, property, http-equiv, charset or itemprop). Where a key
// is given more than once its values are one row, joined by line breaks in page order. Rows
// come in that order, served keys before keys that only the render has. A value that is empty
// on one side counts as absent there. Nothing here throws except std::bad_alloc.
#pragma once

#include "PageFacts.h"
#include "PageLoaderProtocol.h"

#include <cstddef>
#include <string>
#include <vector>

enum class TFactChange
{
    Same,
    Changed,
    Added,   // absent as served
    Removed, // absent as rendered
};

struct TFactRow
{
    std::string Fact;
    std::string Served;
    std::string Rendered;
    TFactChange Change = TFactChange::Same;
    bool operator==(const TFactRow &) const = default;
};

struct TFactComparison
{
    std::vector<TFactRow> Rows;
    std::size_t Changed = 0;
    std::size_t Added = 0;
    std::size_t Removed = 0;

    std::size_t Differing() const { return Changed + Added + Removed; }
};

TFactComparison CompareFacts(const TPageFacts &Served, const TPageFacts &Rendered);

// "Scripts changed 3 of 12 facts: 1 changed, 2 added, 0 removed", or "Scripts changed none
// of the 12 facts".
std::string ComparisonSummary(const TFactComparison &Comparison);

// "changed", "added", "removed", or empty for a fact that is the same.
const char *ChangeName(TFactChange Change);

// Why a render gave no document, for the report: its kind in words, then Reason.
std::string RenderFailureSentence(TRenderFailure Failure, const std::string &Reason);
