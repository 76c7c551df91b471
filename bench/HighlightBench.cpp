// Cost of the keyword highlighting on a 1 MB meta-tag view holding 10,000 and 40,000
// occurrences of three keywords, with real QTextEdit widgets on the offscreen platform: the
// view shown at its size in the window, the scratch copy hidden. Each run starts from the
// state a click leaves (both views holding the uncoloured text, outside the timing); the
// timing covers the search, the colouring in one edit block and the final selection.
#include "Highlighting.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextEdit>

#include <cstddef>
#include <string>

namespace {

const char *const KeywordTexts[] = {"kiwi", "mango", "papaya"};

// About 1 MB of tag lines whose content words never spell a keyword, with Occurrences
// keywords spread evenly over it, taking the three in turn.
QString ViewText(std::size_t Occurrences)
{
    constexpr std::size_t Size = 1 << 20;
    const char *const Words[] = {"lorem",      "ipsum", "dolor", "sit", "amet",    "consectetur",
                                 "adipiscing", "elit",  "sed",   "do",  "eiusmod", "tempor"};
    const std::size_t Spacing = Size / Occurrences;
    std::string Text;
    std::size_t Placed = 0;
    for (std::size_t Line = 0; Text.size() < Size; ++Line) {
        Text += "<meta name=\"line" + std::to_string(Line) + "\" content=\"";
        for (std::size_t Word = 0; Word < 8; ++Word) {
            if (Placed < Occurrences && Text.size() >= Placed * Spacing)
                Text += KeywordTexts[Placed++ % 3];
            else
                Text += Words[(Line + Word) % std::size(Words)];
            Text += ' ';
        }
        Text += "\">\n";
    }
    return QString::fromStdString(Text);
}

void BM_HighlightKeywords(benchmark::State &State)
{
    const auto Occurrences = static_cast<std::size_t>(State.range(0));
    const QString Text = ViewText(Occurrences);
    const TStringList Keywords = {KeywordTexts[0], KeywordTexts[1], KeywordTexts[2]};
    QTextEdit View;
    QTextEdit Scratch;
    View.resize(641, 109);
    View.show();
    for (auto _ : State) {
        State.PauseTiming();
        View.setPlainText(Text);
        Scratch.setPlainText(View.toPlainText());
        State.ResumeTiming();
        HighlightKeywords(View, Scratch, Keywords, [](int) {});
    }
    qsizetype Found = 0;
    for (const char *Keyword : KeywordTexts)
        Found += Text.count(QLatin1String(Keyword));
    State.counters["occurrences"] = static_cast<double>(Found);
    State.counters["view_chars"] = static_cast<double>(Text.size());
}

BENCHMARK(BM_HighlightKeywords)->Arg(10'000)->Arg(40'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
