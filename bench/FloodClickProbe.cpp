// What a click on a page of many meta tags, or of one long one, costs the window, paired in
// one run with its yardstick, the same page's fetch alone by the window's GET:
//   - the click, from its start to "Idle....", and the fetch alone, as medians over the rounds,
//     and the click's time beyond the fetch;
//   - the first tag lines shown, beyond the fetch, and the listing, from then to the click's
//     end, beside two yardsticks in documents of their own, which nothing lays out or shows:
//     the same lines put in by setPlainText, and the same lines inserted with the view's blue
//     ranges coloured over them, the least that a listing of those character formats costs;
//   - the longest stretch in which the window processed no events (the largest gap between
//     the ticks of a 10 ms timer), over all rounds, and the process's peak memory.
// The fixture server runs in a process of its own, so that its copy of the page is not counted:
//   build/test/bin/sorvane-fixture-server --port 47011 &
//   QT_QPA_PLATFORM=offscreen build/test/bin/flood_click_probe
//       'http://127.0.0.1:47011/flood?bytes=1048576'
//       'http://127.0.0.1:47011/longtag?bytes=1048576'
//       'http://127.0.0.1:47011/longtag?bytes=52428800'
// (the probe on one line, in the same shell: the server ends when the shell that started it
// ends). --keywords K sets the keywords, by default "meta flood", which colour two places of
// every tag of /flood; --rounds N the rounds of each page, by default 5.
#include "Unit1.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double PeakMemoryMB()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return double(Usage.ru_maxrss) / 1024.0;
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

double Ms(const QElapsedTimer &Clock)
{
    return double(Clock.nsecsElapsed()) / 1e6;
}

struct TClick
{
    double ClickMs = 0;
    double ShownMs = 0; // from the click to the first of the tag lines in the view
    double ListingMs = 0;
    double LongestGapMs = 0;
};

// One click on the form's only row, inside the event loop as a user's click runs.
TClick Click(TForm1 &Form)
{
    TClick Result;
    QElapsedTimer SinceTick;
    QTimer Tick;
    Tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Tick, &QTimer::timeout, &Form, [&] {
        Result.LongestGapMs = std::max(Result.LongestGapMs, Ms(SinceTick));
        SinceTick.restart();
    });
    QElapsedTimer Clock;
    QElapsedTimer Listing;
    const QMetaObject::Connection Shown =
        QObject::connect(Form.RichEdit1->document(), &QTextDocument::contentsChanged, &Form, [&] {
            // At 15 the tags are scanned and step 7 lists them.
            if (!Listing.isValid() && Form.vxCoolGauge1->Progress() == 15 &&
                !Form.RichEdit1->document()->isEmpty()) {
                Listing.start();
                Result.ShownMs = Ms(Clock);
            }
        });
    QTimer::singleShot(0, &Form, [&] {
        Clock.start();
        SinceTick.start();
        Tick.start(10);
        Form.ListView1Click();
        Result.ClickMs = Ms(Clock);
        Result.ListingMs = Listing.isValid() ? Ms(Listing) : 0;
        Tick.stop();
        Result.LongestGapMs = std::max(Result.LongestGapMs, Ms(SinceTick));
        QApplication::exit();
    });
    QApplication::exec();
    QObject::disconnect(Shown);
    return Result;
}

struct TRange
{
    int Start;
    int Length;
};

// The view's runs of coloured text.
std::vector<TRange> ColouredRanges(const QTextDocument &View)
{
    std::vector<TRange> Ranges;
    for (QTextBlock Block = View.begin(); Block.isValid(); Block = Block.next())
        for (auto Run = Block.begin(); !Run.atEnd(); ++Run)
            if (Run.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush))
                Ranges.push_back({Run.fragment().position(), Run.fragment().length()});
    return Ranges;
}

// Lines put in by setPlainText: the document's own cost of holding them.
double PlainFillMs(const QString &Lines)
{
    QTextDocument Plain;
    QElapsedTimer Filling;
    Filling.start();
    Plain.setPlainText(Lines);
    return Ms(Filling);
}

// Lines inserted in one edit and Ranges coloured blue over them: the document's own cost of
// holding them with their colours.
double ColouredFillMs(const QString &Lines, const std::vector<TRange> &Ranges)
{
    QTextDocument Coloured;
    Coloured.setUndoRedoEnabled(false);
    QTextCharFormat Blue;
    Blue.setForeground(QColor(0, 0, 255));
    QElapsedTimer Filling;
    Filling.start();
    QTextCursor Cursor(&Coloured);
    Cursor.beginEditBlock();
    Cursor.insertText(Lines);
    for (const TRange &Range : Ranges) {
        Cursor.setPosition(Range.Start);
        Cursor.setPosition(Range.Start + Range.Length, QTextCursor::KeepAnchor);
        Cursor.setCharFormat(Blue);
    }
    Cursor.endEditBlock();
    return Ms(Filling);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QString Keywords = QStringLiteral("meta flood");
    int Rounds = 5;
    std::vector<std::string> URLs;
    for (int I = 1; I < argc; ++I) {
        const std::string Argument = argv[I];
        if (Argument == "--keywords" && I + 1 < argc)
            Keywords = QString::fromLocal8Bit(argv[++I]);
        else if (Argument == "--rounds" && I + 1 < argc)
            Rounds = std::max(1, std::atoi(argv[++I]));
        else
            URLs.push_back(Argument);
    }
    if (URLs.empty()) {
        std::fprintf(stderr, "usage: flood_click_probe [--keywords K] [--rounds N] URL...\n");
        return 2;
    }
    TForm1 Form;
    Form.Edit2->setText(Keywords);
    Form.show();
    auto *Row = new QTreeWidgetItem(Form.ListView1, {QStringLiteral("1"), QString()});
    Form.ListView1->setCurrentItem(Row);
    THTTPClient Client;

    for (const std::string &URL : URLs) {
        Row->setText(1, QString::fromStdString(URL));
        std::vector<double> ClickMs, FetchMs, BeyondMs, ShownBeyondMs, ListingMs, PlainMs,
            ColouredMs;
        std::size_t RangeCount = 0;
        double LongestGapMs = 0;
        // The click and the fetch alone take turns, so that both meet the same load.
        for (int Round = 0; Round < Rounds; ++Round) {
            const TClick Done = Click(Form);
            QElapsedTimer Fetch;
            Fetch.start();
            Client.Get(URL);
            FetchMs.push_back(Ms(Fetch));
            ClickMs.push_back(Done.ClickMs);
            BeyondMs.push_back(Done.ClickMs - FetchMs.back());
            ShownBeyondMs.push_back(Done.ShownMs - FetchMs.back());
            ListingMs.push_back(Done.ListingMs);
            const QString Lines = Form.RichEdit1->toPlainText();
            const std::vector<TRange> Ranges = ColouredRanges(*Form.RichEdit1->document());
            RangeCount = Ranges.size();
            PlainMs.push_back(PlainFillMs(Lines));
            ColouredMs.push_back(ColouredFillMs(Lines, Ranges));
            LongestGapMs = std::max(LongestGapMs, Done.LongestGapMs);
        }
        std::printf("%s\n  medians of %d: click to \"%s\" %.0f ms, fetch alone %.0f ms, beyond "
                    "the fetch %.0f ms; first tag lines shown %.0f ms beyond the fetch, listing "
                    "%.0f ms, %.1f times setPlainText of its lines alone (%.0f ms) and %.1f times "
                    "its lines with their %zu blue ranges in a document alone (%.0f ms); longest "
                    "gap between 10 ms ticks %.0f ms; peak memory %.0f MB; the view: %d lines\n",
                    URL.c_str(), Rounds, qPrintable(Form.Label3->text()), Median(ClickMs),
                    Median(FetchMs), Median(BeyondMs), Median(ShownBeyondMs), Median(ListingMs),
                    Median(ListingMs) / Median(PlainMs), Median(PlainMs),
                    Median(ListingMs) / Median(ColouredMs), RangeCount, Median(ColouredMs),
                    LongestGapMs, PeakMemoryMB(), Form.RichEdit1->document()->blockCount());
        if (!Form.RichEdit1->toolTip().isEmpty())
            std::printf("  view's tooltip: %s\n", qPrintable(Form.RichEdit1->toolTip()));
    }
    return 0;
}
