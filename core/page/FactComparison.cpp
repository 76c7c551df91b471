/*
 * Builds the table that sets the facts of the page as served beside the facts of the page as
 * rendered. CompareFacts first adds the seven single-value rows. Then, for hreflang, Open Graph
 * and meta tags, it merges each side's key/value pairs into one row per key before it classifies
 * them. AddRow is the only place that decides a row's change, and it keeps the three counters in
 * step with Rows, so ComparisonSummary can read Differing() without counting again.
 */
#include "FactComparison.h"

#include <algorithm>
#include <utility>

namespace {

using TKeyed = std::vector<std::pair<std::string, std::string>>;

// The separator goes in only once Text holds something, so leading empty values leave no trace:
// {"", "a"} with ", " gives "a", not ", a".
std::string Joined(const std::vector<std::string> &Values, const char *Between)
{
    std::string Text;
    for (const std::string &Value : Values) {
        if (!Text.empty())
            Text += Between;
        Text += Value;
    }
    return Text;
}

// Headings keeps at most HeadingLimit headings of levels 1 to 3, so this row can list fewer texts
// than the H1 count row counts.
std::string H1Texts(const TPageFacts &Facts)
{
    std::vector<std::string> Texts;
    for (const THeading &Heading : Facts.Headings)
        if (Heading.Level == 1)
            Texts.push_back(Heading.Text);
    return Joined(Texts, "\n");
}

// What names a meta tag, in the order that ReadPageFacts looks at them, and its value.
std::pair<std::string, std::string> MetaRow(const TMetaTag &Tag)
{
    // The first non-empty naming attribute wins: a tag with both name="x" and property="og:y" is
    // keyed meta name="x". A tag with none of them, and no charset, is keyed plain "meta", so all
    // such tags merge into one row.
    const std::pair<const char *, const std::string *> Names[] = {
        {"name", &Tag.Name}, {"property", &Tag.Property}, {"http-equiv", &Tag.HTTPEquiv},
        {"itemprop", &Tag.ItemProp}};
    for (const auto &[Attribute, Value] : Names)
        if (!Value->empty())
            return {std::string("meta ") + Attribute + "=\"" + *Value + '"', Tag.Content};
    if (!Tag.Charset.empty())
        return {"meta charset", Tag.Charset};
    return {"meta", Tag.Content};
}

TKeyed MetaTags(const TPageFacts &Facts)
{
    TKeyed Tags;
    for (const TMetaTag &Tag : Facts.MetaTags)
        Tags.push_back(MetaRow(Tag));
    return Tags;
}

// Gives each alternate a row label such as "hreflang de".
TKeyed Prefixed(const char *Prefix, const TKeyed &Pairs)
{
    TKeyed Out;
    for (const auto &[Key, Value] : Pairs)
        Out.emplace_back(Prefix + Key, Value);
    return Out;
}

// The keys in first appearance, served ones first, each with its values on both sides.
struct TMergedRow
{
    std::string Key;
    std::string Served;
    std::string Rendered;
};

// The member pointer picks the column to fill, so one loop serves both passes, and the served pass
// runs first so its keys come first. Keys match exactly, with case. Each entry searches Rows
// linearly.
void MergeInto(std::vector<TMergedRow> &Rows, const TKeyed &Side, std::string TMergedRow::*Value)
{
    for (const std::pair<std::string, std::string> &Entry : Side) {
        const std::string &Key = Entry.first;
        auto Row =
            std::find_if(Rows.begin(), Rows.end(), [&Key](const auto &R) { return R.Key == Key; });
        if (Row == Rows.end())
            Row = Rows.insert(Rows.end(), TMergedRow{Key, {}, {}});
        std::string &Into = (*Row).*Value;
        // The newline goes in only after a value is already there, so served values "", "x" for
        // one key join to "x".
        if (!Into.empty())
            Into += '\n';
        Into += Entry.second;
    }
}

// Equal strings are Same, even when both are empty. Otherwise an empty served side is Added, an
// empty rendered side is Removed, and anything else is Changed: served "" and rendered "Home" give
// Added.
void AddRow(TFactComparison &Into, std::string Fact, std::string Served, std::string Rendered)
{
    TFactChange Change = TFactChange::Same;
    if (Served != Rendered)
        Change = Served.empty()     ? TFactChange::Added
                 : Rendered.empty() ? TFactChange::Removed
                                    : TFactChange::Changed;
    // Each comparison converts to 0 or 1, so exactly the counter matching Change goes up by one.
    Into.Changed += Change == TFactChange::Changed;
    Into.Added += Change == TFactChange::Added;
    Into.Removed += Change == TFactChange::Removed;
    Into.Rows.push_back({std::move(Fact), std::move(Served), std::move(Rendered), Change});
}

} // namespace

TFactComparison CompareFacts(const TPageFacts &Served, const TPageFacts &Rendered)
{
    TFactComparison Comparison;
    AddRow(Comparison, "title", Served.Title, Rendered.Title);
    AddRow(Comparison, "description", Served.Description, Rendered.Description);
    AddRow(Comparison, "robots", Served.Robots, Rendered.Robots);
    AddRow(Comparison, "canonical", Served.Canonical, Rendered.Canonical);
    // Counts compare as decimal text, which is never empty, so this row is only ever Same or
    // Changed.
    AddRow(Comparison, "H1 count", std::to_string(Served.H1Count),
           std::to_string(Rendered.H1Count));
    AddRow(Comparison, "H1 text", H1Texts(Served), H1Texts(Rendered));
    AddRow(Comparison, "JSON-LD types", Joined(Served.StructuredDataTypes, ", "),
           Joined(Rendered.StructuredDataTypes, ", "));
    // Each group is merged on its own, so keys meet only within their group. An og property given
    // as a meta tag shows twice: as "og:title" in the Open Graph group and as meta
    // property="og:title" in the meta group.
    const std::pair<TKeyed, TKeyed> Keyed[] = {
        {Prefixed("hreflang ", Served.HrefLang), Prefixed("hreflang ", Rendered.HrefLang)},
        {Served.OpenGraph, Rendered.OpenGraph},
        {MetaTags(Served), MetaTags(Rendered)}};
    for (const auto &[ServedSide, RenderedSide] : Keyed)
    {
        std::vector<TMergedRow> Rows;
        MergeInto(Rows, ServedSide, &TMergedRow::Served);
        MergeInto(Rows, RenderedSide, &TMergedRow::Rendered);
        for (TMergedRow &Row : Rows)
            AddRow(Comparison, std::move(Row.Key), std::move(Row.Served), std::move(Row.Rendered));
    }
    return Comparison;
}

std::string ComparisonSummary(const TFactComparison &Comparison)
{
    // Rows counts every row, the unchanged ones too.
    const std::string Facts = std::to_string(Comparison.Rows.size()) + " facts";
    if (Comparison.Differing() == 0)
        return "Scripts changed none of the " + Facts;
    return "Scripts changed " + std::to_string(Comparison.Differing()) + " of " + Facts + ": " +
           std::to_string(Comparison.Changed) + " changed, " + std::to_string(Comparison.Added) +
           " added, " + std::to_string(Comparison.Removed) + " removed";
}

// Same, and any value outside the enumerators, falls through to the empty name.
const char *ChangeName(TFactChange Change)
{
    switch (Change) {
    case TFactChange::Changed:
        return "changed";
    case TFactChange::Added:
        return "added";
    case TFactChange::Removed:
        return "removed";
    case TFactChange::Same:
        break;
    }
    return "";
}

// None and Count keep the generic wording. Reason is appended even when empty: TimedOut with "no
// answer" gives "The render timed out: no answer".
std::string RenderFailureSentence(TRenderFailure Failure, const std::string &Reason)
{
    const char *Kind = "The render failed";
    switch (Failure) {
    case TRenderFailure::TimedOut:
        Kind = "The render timed out";
        break;
    case TRenderFailure::RendererCrashed:
        Kind = "The page crashed the browser's renderer";
        break;
    case TRenderFailure::RefusedScheme:
        Kind = "The render was refused";
        break;
    case TRenderFailure::LoadFailed:
        Kind = "The browser could not load the page";
        break;
    case TRenderFailure::TooLarge:
        Kind = "The rendered page is too large to compare";
        break;
    case TRenderFailure::HelperNotRunning:
        Kind = "The page loader is not running";
        break;
    case TRenderFailure::None:
    case TRenderFailure::Count:
        break;
    }
    return std::string(Kind) + ": " + Reason;
}
