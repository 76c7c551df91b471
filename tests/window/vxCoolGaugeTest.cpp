/*
 * Checks the TvxCoolGauge widget's properties, pictures and repaints. Most cases build a gauge,
 * set it up through its setters, render it with grab() and compare single pixels with colours
 * worked out in closed form, so a change to the drawing fails at the exact pixel that differs.
 * Plain strips the border and text so only fill and back colour remain. BandColor gives the
 * expected colour of each of the 256 dithered bands. TPaintCounter counts the paint events a
 * setter causes while no events are processed.
 */
#include "vxCoolGauge.h"

#include <QImage>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A gauge whose picture shows only the fill and the back colour.
void Plain(TvxCoolGauge &Gauge)
{
    // Without border and text, a sampled pixel can only be fill or back colour, so band and width
    // checks never land on a frame line or a glyph.
    Gauge.SetBorderStyle(TvxCoolGauge::bsNone);
    Gauge.SetText(QString());
}

// The band colour in closed form: each channel i + 1 units on from the first colour, never past
// the second.
QColor BandColor(const QColor &From, const QColor &To, int Band)
{
    // Each channel moves Band + 1 toward its target and stops there. From blue (0,0,255) to red
    // (255,0,0), band 0 gives (1,0,254) and band 254 already reaches (255,0,0). A channel that
    // starts equal to its target stays put, since max(A - Band - 1, B) returns B.
    const auto Step = [Band](int A, int B) {
        return A < B ? std::min(A + Band + 1, B) : std::max(A - Band - 1, B);
    };
    return QColor(Step(From.red(), To.red()), Step(From.green(), To.green()),
                  Step(From.blue(), To.blue()));
}

// Event filter that counts the paint events reaching the object it is installed on.
class TPaintCounter : public QObject
{
public:
    int Count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++Count;
        // Returning false lets the paint go on to the gauge, so counting never changes what is
        // drawn.
        return false;
    }
};

} // namespace

// QtTest fills rows with each slot ending in _data and runs them through the slot of the same
// name.
class TvxCoolGaugeTest : public QObject
{
    Q_OBJECT

private slots:
    void PropertiesHaveTheirDefaultsAndAreWritableByName_data();
    void PropertiesHaveTheirDefaultsAndAreWritableByName();
    void NewGaugeIsAFramedOpaqueHundredByTwenty();
    void DitheredGradientHasItsBandColoursAtTheBandEdges_data();
    void DitheredGradientHasItsBandColoursAtTheBandEdges();
    void FilledWidthRoundsHalfToEven_data();
    void FilledWidthRoundsHalfToEven();
    void PartialFillShowsTheLeftOfTheFullGradient();
    void BorderIsDrawnInTheFontColour();
    void TextIsThePercentageRoundedHalfToEven_data();
    void TextIsThePercentageRoundedHalfToEven();
    void TextIsDrawnCentredAndNotWhenEmpty();
    void FormatReplacesOnlyNumberAndPercent_data();
    void FormatReplacesOnlyNumberAndPercent();
    void ParentDrawsSunkenFrameThatFollowsTheGauge();
    void RangeSettersKeepMinBelowMaxAndProgressInside_data();
    void RangeSettersKeepMinBelowMaxAndProgressInside();
    void SettersRepaintAtOnceByTheirRules();
};

// Each row's tag is the property's name, read back by the test with currentDataTag. Default is
// what a new gauge reports; Other is a different valid value.
void TvxCoolGaugeTest::PropertiesHaveTheirDefaultsAndAreWritableByName_data()
{
    QTest::addColumn<QVariant>("Default");
    QTest::addColumn<QVariant>("Other");
    const auto Row = [](const char *Name, QVariant Default, QVariant Other) {
        QTest::newRow(Name) << Default << Other;
    };
    // Enumeration values go in through QVariant::fromValue, so the variant carries the enumeration
    // type and compares equal to what property() returns.
    Row("BorderStyle", QVariant::fromValue(TvxCoolGauge::bsSingle),
        QVariant::fromValue(TvxCoolGauge::bsNone));
    Row("MinValue", 0, 7);
    Row("MaxValue", 100, 21);
    Row("Progress", 0, 9);
    Row("BackColor", QColor(255, 255, 255), QColor(1, 2, 3));
    Row("ForeColor1", QColor(0, 0, 255), QColor(4, 5, 6));
    Row("ForeColor2", QColor(255, 0, 0), QColor(7, 8, 9));
    Row("Style", QVariant::fromValue(TvxCoolGauge::sDithered),
        QVariant::fromValue(TvxCoolGauge::sSolid));
    // The default text is a format: %d becomes the percentage and %% a percent sign, as
    // FormatText's rows show.
    Row("Text", QString("%d%%"), QString("done"));
    Row("Frame", true, false);
}

// Reading and writing by name pass only through the meta-object, so a property missing from the
// Q_PROPERTY declarations fails here. setProperty returns false for a name that is not a declared
// property.
void TvxCoolGaugeTest::PropertiesHaveTheirDefaultsAndAreWritableByName()
{
    QFETCH(QVariant, Default);
    QFETCH(QVariant, Other);
    TvxCoolGauge Gauge;
    const char *Name = QTest::currentDataTag();
    QCOMPARE(Gauge.property(Name), Default);
    QVERIFY(Gauge.setProperty(Name, Other));
    QCOMPARE(Gauge.property(Name), Other);
}

// A gauge with a parent starts at 100 by 20 and framed. It declares that it paints every pixel
// itself, which lets Qt skip erasing its background.
void TvxCoolGaugeTest::NewGaugeIsAFramedOpaqueHundredByTwenty()
{
    QWidget Parent;
    TvxCoolGauge Gauge(&Parent);
    QCOMPARE(Gauge.size(), QSize(100, 20));
    QVERIFY(Gauge.testAttribute(Qt::WA_OpaquePaintEvent));
    QVERIFY(Gauge.Frame());
    // The enumerations are readable by name, as a design file writes them.
    QVERIFY(Gauge.setProperty("Style", "sSolid"));
    QCOMPARE(Gauge.Style(), TvxCoolGauge::sSolid);
    QVERIFY(Gauge.setProperty("BorderStyle", "bsNone"));
    QCOMPARE(Gauge.BorderStyle(), TvxCoolGauge::bsNone);
}

void TvxCoolGaugeTest::DitheredGradientHasItsBandColoursAtTheBandEdges_data()
{
    QTest::addColumn<int>("Width");
    QTest::addColumn<QColor>("From");
    QTest::addColumn<QColor>("To");
    // At 300 wide, band 0 is pixel 0 alone and band 255 spans pixels 298 and 299.
    QTest::newRow("blue to red, 300 wide") << 300 << QColor(0, 0, 255) << QColor(255, 0, 0);
    // At 121 wide there are fewer pixels than bands. Band 0 (Left 0, Right 121 / 256 = 0) and many
    // others have no pixel and are skipped.
    QTest::newRow("blue to red, 121 wide") << 121 << QColor(0, 0, 255) << QColor(255, 0, 0);
    // Red reaches 255 after band 4 and green reaches 0 after band 9. The remaining bands must keep
    // the second colour rather than overshoot.
    QTest::newRow("near colours stop early, 512 wide")
        << 512 << QColor(250, 10, 100) << QColor(255, 0, 100);
    QTest::newRow("red to green, 37 wide") << 37 << QColor(200, 30, 0) << QColor(0, 250, 90);
}

void TvxCoolGaugeTest::DitheredGradientHasItsBandColoursAtTheBandEdges()
{
    QFETCH(int, Width);
    QFETCH(QColor, From);
    QFETCH(QColor, To);
    TvxCoolGauge Gauge;
    Plain(Gauge);
    Gauge.resize(Width, 6);
    Gauge.SetForeColor1(From);
    Gauge.SetForeColor2(To);
    // Progress 100 of the default maximum 100 fills the whole width, so every band is visible.
    Gauge.SetProgress(100);
    const QImage Image = Gauge.grab().toImage();
    for (int Band = 0; Band < 256; ++Band) {
        // Band b covers pixels from b * Width / 256 up to but not including (b + 1) * Width / 256,
        // by integer division.
        const int Left = Band * Width / 256;
        const int Right = (Band + 1) * Width / 256;
        // Only the first and last pixel of each band are checked, which pins both edges, where a
        // boundary could be off by one.
        for (const int X : {Left, Right - 1}) {
            // For an empty band, Right - 1 would be a pixel of the band before, so the band is
            // skipped.
            if (Left == Right)
                continue;
            const QColor Actual = Image.pixelColor(X, 3);
            const QColor Expected = BandColor(From, To, Band);
            QVERIFY2(Actual == Expected, qPrintable(QString("band %1 at x %2: expected %3, got %4")
                                                        .arg(Band)
                                                        .arg(X)
                                                        .arg(Expected.name(), Actual.name())));
        }
    }
}

// Filled is Width * Progress / MaxValue, with the minimum at 0, rounded half to even. 10 * 1 / 4 =
// 2.5 gives 2, 10 * 3 / 4 = 7.5 gives 8, and 121 * 10 / 21 = 57.62 gives 58.
void TvxCoolGaugeTest::FilledWidthRoundsHalfToEven_data()
{
    QTest::addColumn<int>("Width");
    QTest::addColumn<int>("MaxValue");
    QTest::addColumn<int>("Progress");
    QTest::addColumn<int>("Filled");
    QTest::newRow("2.5 -> 2") << 10 << 4 << 1 << 2;
    QTest::newRow("7.5 -> 8") << 10 << 4 << 3 << 8;
    QTest::newRow("exact 5") << 10 << 4 << 2 << 5;
    QTest::newRow("0.5 -> 0") << 1 << 2 << 1 << 0;
    QTest::newRow("1.5 -> 2") << 3 << 2 << 1 << 2;
    QTest::newRow("window, 0 of 21") << 121 << 21 << 0 << 0;
    QTest::newRow("window, 1 of 21 is 5.76") << 121 << 21 << 1 << 6;
    QTest::newRow("window, 10 of 21 is 57.6") << 121 << 21 << 10 << 58;
    QTest::newRow("window, 21 of 21 is full") << 121 << 21 << 21 << 121;
}

void TvxCoolGaugeTest::FilledWidthRoundsHalfToEven()
{
    QFETCH(int, Width);
    QFETCH(int, MaxValue);
    QFETCH(int, Progress);
    QFETCH(int, Filled);
    TvxCoolGauge Gauge;
    Plain(Gauge);
    // Solid style with a green back makes the filled part the default first fore colour, blue, and
    // the rest green, so each pixel tells which side of the edge it is on.
    Gauge.SetStyle(TvxCoolGauge::sSolid);
    Gauge.SetBackColor(QColor(0, 255, 0));
    Gauge.resize(Width, 4);
    Gauge.SetMaxValue(MaxValue);
    Gauge.SetProgress(Progress);
    const QImage Image = Gauge.grab().toImage();
    for (int X = 0; X < Width; ++X) {
        const QColor Expected = X < Filled ? QColor(0, 0, 255) : QColor(0, 255, 0);
        const QColor Actual = Image.pixelColor(X, 2);
        QVERIFY2(Actual == Expected, qPrintable(QString("x %1 (filled %2): expected %3, got %4")
                                                    .arg(X)
                                                    .arg(Filled)
                                                    .arg(Expected.name(), Actual.name())));
    }
}

void TvxCoolGaugeTest::PartialFillShowsTheLeftOfTheFullGradient()
{
    TvxCoolGauge Gauge;
    Plain(Gauge);
    Gauge.resize(512, 4);
    Gauge.SetMinValue(-50); // the minimum plays no part in the width
    Gauge.SetProgress(25);  // 128 pixels: bands 0 to 63
    const QImage Image = Gauge.grab().toImage();
    // At 512 wide each band is two pixels, so pixel 127 is band 63. A partial fill shows the left
    // part of the full-width gradient rather than all 256 bands squeezed into the filled part.
    QCOMPARE(Image.pixelColor(0, 1), BandColor(Qt::blue, Qt::red, 0));
    QCOMPARE(Image.pixelColor(127, 1), BandColor(Qt::blue, Qt::red, 63));
    QCOMPARE(Image.pixelColor(128, 1), QColor(Qt::white));
    QCOMPARE(Image.pixelColor(511, 1), QColor(Qt::white));
}

void TvxCoolGaugeTest::BorderIsDrawnInTheFontColour()
{
    // This ink differs from the fill, the back and every band colour, so any pixel in it must come
    // from the border.
    const QColor Ink(10, 80, 30);
    TvxCoolGauge Gauge;
    Gauge.SetText(QString());
    QPalette Palette = Gauge.palette();
    Palette.setColor(QPalette::WindowText, Ink);
    Gauge.setPalette(Palette);
    Gauge.resize(40, 8);
    // Half filled, so the border runs over both fill and back colour.
    Gauge.SetProgress(50);
    for (const auto Border : {TvxCoolGauge::bsSingle, TvxCoolGauge::bsNone}) {
        Gauge.SetBorderStyle(Border);
        const QImage Image = Gauge.grab().toImage();
        const bool Single = Border == TvxCoolGauge::bsSingle;
        for (int X = 0; X < 40; ++X) {
            for (int Y = 0; Y < 8; ++Y) {
                const bool Edge = X == 0 || Y == 0 || X == 39 || Y == 7;
                // Ink must appear exactly on the one-pixel outer edge with bsSingle and nowhere
                // with bsNone.
                QVERIFY2((Image.pixelColor(X, Y) == Ink) == (Single && Edge),
                         qPrintable(QString("border %1, pixel %2,%3 is %4")
                                        .arg(Border)
                                        .arg(X)
                                        .arg(Y)
                                        .arg(Image.pixelColor(X, Y).name())));
            }
        }
    }
}

// The shown number is 100 * Progress / MaxValue rounded half to even. 1 of 8 is 12.5 and shows 12,
// 3 of 8 is 37.5 and shows 38, and 1 of 200 is 0.5 and shows 0.
void TvxCoolGaugeTest::TextIsThePercentageRoundedHalfToEven_data()
{
    QTest::addColumn<int>("Progress");
    QTest::addColumn<int>("MaxValue");
    QTest::addColumn<QString>("Shown");
    QTest::newRow("12.5 -> 12") << 1 << 8 << "12%";
    QTest::newRow("37.5 -> 38") << 3 << 8 << "38%";
    QTest::newRow("4.76 -> 5") << 1 << 21 << "5%";
    QTest::newRow("0.5 -> 0") << 1 << 200 << "0%";
    QTest::newRow("1.5 -> 2") << 3 << 200 << "2%";
    QTest::newRow("full") << 21 << 21 << "100%";
}

void TvxCoolGaugeTest::TextIsThePercentageRoundedHalfToEven()
{
    QFETCH(int, Progress);
    QFETCH(int, MaxValue);
    QFETCH(QString, Shown);
    // The gauge with the formatted text must look exactly like one showing the expected text.
    const auto Render = [&](const QString &Text) {
        TvxCoolGauge Gauge;
        Gauge.resize(120, 24);
        Gauge.SetMaxValue(MaxValue);
        Gauge.SetProgress(Progress);
        Gauge.SetText(Text);
        return Gauge.grab().toImage();
    };
    // Comparing pictures, not strings, checks what the user sees through the real formatting path.
    const QImage Formatted = Render("%d%%");
    QVERIFY(Formatted == Render(Shown));
    // A different text must give a different picture; otherwise the equality above would pass for
    // any text.
    QVERIFY(Formatted != Render(Shown + "."));
}

void TvxCoolGaugeTest::TextIsDrawnCentredAndNotWhenEmpty()
{
    const QColor Ink(0, 0, 0);
    TvxCoolGauge Gauge;
    QPalette Palette = Gauge.palette();
    Palette.setColor(QPalette::WindowText, Ink);
    Gauge.setPalette(Palette);
    QFont Font = Gauge.font();
    Font.setPixelSize(16);
    Gauge.setFont(Font);
    Gauge.SetBorderStyle(TvxCoolGauge::bsNone);
    Gauge.resize(200, 40);
    // Progress 0 leaves no fill, so the only dark pixels come from the text on the back colour.
    Gauge.SetProgress(0);
    // Glyph edges are antialiased: the text's extent is where pixels are clearly dark, and the
    // solid parts of the glyphs are exactly the font colour.
    struct TInk
    {
        QRect Extent;
        int Exact = 0;
    };
    const auto FindInk = [&] {
        const QImage Image = Gauge.grab().toImage();
        TInk Found;
        for (int Y = 0; Y < Image.height(); ++Y) {
            for (int X = 0; X < Image.width(); ++X) {
                const QRgb Pixel = Image.pixel(X, Y);
                // The threshold admits only clearly dark pixels into the extent, so faint
                // antialiased fringes do not shift the centre.
                if (qGray(Pixel) < 128)
                    Found.Extent |= QRect(X, Y, 1, 1);
                // Exact matches prove the text uses the palette's WindowText colour and not merely
                // something dark.
                Found.Exact += QColor(Pixel) == Ink;
            }
        }
        return Found;
    };

    Gauge.SetText("%d%%");
    const TInk Text = FindInk();
    QVERIFY2(Text.Exact > 0, "no pixel in the font colour");
    const QPoint Centre = Text.Extent.center();
    // The extent must be centred on the gauge's centre, 100,20, within 2 pixels across and 3 down,
    // allowing for the glyphs' uneven ascent and descent.
    QVERIFY2(std::abs(Centre.x() - 100) <= 2 && std::abs(Centre.y() - 20) <= 3,
             qPrintable(QString("text centred at %1,%2, the gauge's centre is 100,20")
                            .arg(Centre.x())
                            .arg(Centre.y())));

    Gauge.SetText(QString());
    // With empty text, no dark pixel is drawn at all.
    QVERIFY(FindInk().Extent.isEmpty());
}

void TvxCoolGaugeTest::FormatReplacesOnlyNumberAndPercent_data()
{
    QTest::addColumn<QString>("Format");
    QTest::addColumn<QString>("Result");
    // FormatText turns %d and %D into the number and %% into one percent sign, reading left to
    // right. So "%%d" yields "%d", not a percent sign before the number. Other conversions and a
    // trailing lone percent stay as they are.
    QTest::newRow("the default") << "%d%%"
                                 << "42%";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("words around") << "Done: %d of 100"
                                  << "Done: 42 of 100";
    QTest::newRow("capital D") << "%D"
                               << "42";
    QTest::newRow("escaped d") << "%%d"
                               << "%d";
    QTest::newRow("twice") << "%d/%d"
                           << "42/42";
    QTest::newRow("other conversions stay") << "%s %x %5d"
                                            << "%s %x %5d";
    QTest::newRow("lone percent at the end") << "100%"
                                             << "100%";
}

void TvxCoolGaugeTest::FormatReplacesOnlyNumberAndPercent()
{
    QFETCH(QString, Format);
    QFETCH(QString, Result);
    QCOMPARE(TvxCoolGauge::FormatText(Format, 42), Result);
}

// The parent must draw a one-pixel sunken frame just outside the gauge's rectangle: Dark along the
// top and left, Light along the bottom and right.
void TvxCoolGaugeTest::ParentDrawsSunkenFrameThatFollowsTheGauge()
{
    const QColor Back(200, 200, 200);
    const QColor Shadow(90, 90, 90);
    const QColor Highlight(250, 250, 250);
    QWidget Parent;
    Parent.resize(200, 100);
    Parent.setAutoFillBackground(true);
    QPalette Palette = Parent.palette();
    Palette.setColor(QPalette::Window, Back);
    Palette.setColor(QPalette::Dark, Shadow);
    Palette.setColor(QPalette::Light, Highlight);
    Parent.setPalette(Palette);
    QWidget Sibling(&Parent); // created before the gauge, so under it, like a bevel
    // Covering the whole parent in the parent's back colour, the sibling makes the frame checks
    // hold with another child filling the same area.
    Sibling.setGeometry(0, 0, 200, 100);
    Sibling.setAutoFillBackground(true);
    auto Gauge = std::make_unique<TvxCoolGauge>(&Parent);

    // The colour the parent shows at P: the edge colours around the gauge's rectangle, the
    // parent's background elsewhere outside it.
    const auto Expected = [&](QPoint P) {
        const QRect R = Gauge->geometry();
        if (!Gauge->Frame() || Gauge->isHidden())
            return Back;
        // At 50,40 121 x 10, R spans x 50 to 170 and y 40 to 49. The shadow runs along y 39 from x
        // 49 to 170 and down x 49 from y 39 to 49. The highlight runs along y 50 from x 50 to 171
        // and down x 171 from y 40 to 50.
        const bool Top = P.y() == R.top() - 1 && P.x() >= R.left() - 1 && P.x() <= R.right();
        const bool Left = P.x() == R.left() - 1 && P.y() >= R.top() - 1 && P.y() <= R.bottom();
        const bool Bottom = P.y() == R.bottom() + 1 && P.x() >= R.left() && P.x() <= R.right() + 1;
        const bool Right = P.x() == R.right() + 1 && P.y() >= R.top() && P.y() <= R.bottom() + 1;
        // The top-right and bottom-left corner pixels, such as 171,39, belong to neither edge and
        // stay the back colour.
        return Top || Left ? Shadow : Bottom || Right ? Highlight : Back;
    };
    // Steps run in order on the same gauge, each from the state the one before left, so a frame
    // left behind after a move or hide shows at its old place.
    const struct
    {
        const char *Step;
        std::function<void()> Change;
    } Steps[] = {
        {"new, at 50,40 121 x 10", [&] { Gauge->setGeometry(50, 40, 121, 10); }},
        {"moved and resized", [&] { Gauge->setGeometry(20, 60, 60, 15); }},
        {"hidden", [&] { Gauge->hide(); }},
        {"moved while hidden", [&] { Gauge->move(100, 10); }},
        {"shown again", [&] { Gauge->show(); }},
        {"sibling raised",
         [&] {
             Sibling.raise();
             // The sibling is raised first and the gauge after it, so the gauge is on top again
             // and its frame must still follow.
             Gauge->raise();
         }},
        {"frame off", [&] { Gauge->SetFrame(false); }},
        {"frame on", [&] { Gauge->SetFrame(true); }},
        {"gauge gone", [&] { Gauge.reset(); }},
    };
    Parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Parent));
    for (const auto &Step : Steps) {
        Step.Change();
        const QImage Image = Parent.grab().toImage();
        for (int Y = 0; Y < Image.height(); ++Y) {
            for (int X = 0; X < Image.width(); ++X) {
                // Pixels under a visible gauge belong to the gauge's own drawing and are not
                // checked.
                if (Gauge && Gauge->isVisible() && Gauge->geometry().contains(X, Y))
                    continue;
                // Once the gauge is destroyed, no frame may remain anywhere in the parent.
                const QColor Want = Gauge ? Expected(QPoint(X, Y)) : Back;
                const QColor Got = Image.pixelColor(X, Y);
                QVERIFY2(Got == Want, qPrintable(QString("%1: pixel %2,%3 expected %4, got %5")
                                                     .arg(Step.Step)
                                                     .arg(X)
                                                     .arg(Y)
                                                     .arg(Want.name(), Got.name())));
            }
        }
    }
}

// Each row sets one value and gives the three values expected afterwards. A minimum or maximum
// that would meet or cross the other is refused. One that passes the progress drags the progress
// with it. A progress outside the range is ignored.
void TvxCoolGaugeTest::RangeSettersKeepMinBelowMaxAndProgressInside_data()
{
    QTest::addColumn<QString>("Setter");
    QTest::addColumn<int>("Value");
    QTest::addColumn<int>("Min");
    QTest::addColumn<int>("Max");
    QTest::addColumn<int>("Progress");
    // Every row starts from the window's gauge: 0 to 21 at 5.
    const auto Row = [](const char *Name, const char *Setter, int Value, int Min, int Max,
                        int Progress) {
        QTest::newRow(Name) << QString(Setter) << Value << Min << Max << Progress;
    };
    Row("min raised past progress", "MinValue", 8, 8, 21, 8);
    Row("min raised below progress", "MinValue", 3, 3, 21, 5);
    Row("min lowered", "MinValue", -4, -4, 21, 5);
    Row("min equal to max is refused", "MinValue", 21, 0, 21, 5);
    Row("min above max is refused", "MinValue", 30, 0, 21, 5);
    Row("max lowered past progress", "MaxValue", 3, 0, 3, 3);
    Row("max raised", "MaxValue", 50, 0, 50, 5);
    Row("max equal to min is refused", "MaxValue", 0, 0, 21, 5);
    Row("max below min is refused", "MaxValue", -1, 0, 21, 5);
    Row("progress -1 is ignored", "Progress", -1, 0, 21, 5);
    Row("progress 22 is ignored", "Progress", 22, 0, 21, 5);
    Row("progress 0 is taken", "Progress", 0, 0, 21, 0);
    Row("progress 21 is full", "Progress", 21, 0, 21, 21);
}

void TvxCoolGaugeTest::RangeSettersKeepMinBelowMaxAndProgressInside()
{
    QFETCH(QString, Setter);
    QFETCH(int, Value);
    QFETCH(int, Min);
    QFETCH(int, Max);
    QFETCH(int, Progress);
    TvxCoolGauge Gauge;
    // Builds the gauge every row starts from: 0 to 21, holding 5.
    Gauge.SetMaxValue(21);
    Gauge.SetProgress(5);
    if (Setter == "MinValue")
        Gauge.SetMinValue(Value);
    else if (Setter == "MaxValue")
        Gauge.SetMaxValue(Value);
    else
        Gauge.SetProgress(Value);
    QCOMPARE(Gauge.MinValue(), Min);
    QCOMPARE(Gauge.MaxValue(), Max);
    QCOMPARE(Gauge.Progress(), Progress);
}

// Each case changes one thing on a shown gauge and expects the stated number of paint events with
// no event processing. Any repaint must therefore happen synchronously inside the setter; a queued
// one would count 0.
void TvxCoolGaugeTest::SettersRepaintAtOnceByTheirRules()
{
    struct TCase
    {
        const char *Name;
        int Width;
        int MaxValue;
        int Start;
        std::function<void(TvxCoolGauge &)> Change;
        int Paints;
    };
    const auto Progress = [](int Value) {
        return [Value](TvxCoolGauge &Gauge) { Gauge.SetProgress(Value); };
    };
    // Range and text setters repaint only on a real change, while fore colours and style repaint
    // even when set to the same value. An out-of-range progress is ignored, yet repaints when the
    // held value fills a fractional width (5.76 px) and not a whole one (0, 5 or 121 px).
    const TCase Cases[] = {
        {"progress 5 -> 6", 121, 21, 5, Progress(6), 1},
        {"progress unchanged", 121, 21, 5, Progress(5), 0},
        {"22 ignored, held 1 (5.76 px)", 121, 21, 1, Progress(22), 1},
        {"-1 ignored, held 1 (5.76 px)", 121, 21, 1, Progress(-1), 1},
        {"22 ignored, held 0 (0 px)", 121, 21, 0, Progress(22), 0},
        {"-1 ignored, held 21 (121 px)", 121, 21, 21, Progress(-1), 0},
        {"7.5 px after 5 px", 10, 4, 2, Progress(3), 1},
        {"5 px after 7.5 px", 10, 4, 3, Progress(2), 1},
        {"9 ignored, held 5 px", 10, 4, 2, Progress(9), 0},
        {"min changed", 121, 21, 5, [](TvxCoolGauge &G) { G.SetMinValue(2); }, 1},
        {"min unchanged", 121, 21, 5, [](TvxCoolGauge &G) { G.SetMinValue(0); }, 0},
        {"max changed", 121, 21, 5, [](TvxCoolGauge &G) { G.SetMaxValue(40); }, 1},
        {"max unchanged", 121, 21, 5, [](TvxCoolGauge &G) { G.SetMaxValue(21); }, 0},
        {"back colour changed", 121, 21, 5, [](TvxCoolGauge &G) { G.SetBackColor(Qt::gray); }, 1},
        {"back colour unchanged", 121, 21, 5, [](TvxCoolGauge &G) { G.SetBackColor(Qt::white); },
         0},
        {"text changed", 121, 21, 5, [](TvxCoolGauge &G) { G.SetText(""); }, 1},
        {"text unchanged", 121, 21, 5, [](TvxCoolGauge &G) { G.SetText("%d%%"); }, 0},
        {"border changed", 121, 21, 5,
         [](TvxCoolGauge &G) { G.SetBorderStyle(TvxCoolGauge::bsNone); }, 1},
        {"frame unchanged", 121, 21, 5, [](TvxCoolGauge &G) { G.SetFrame(true); }, 0},
        {"frame changed", 121, 21, 5, [](TvxCoolGauge &G) { G.SetFrame(false); }, 1},
        {"fore colour set to the same", 121, 21, 5,
         [](TvxCoolGauge &G) { G.SetForeColor1(G.ForeColor1()); }, 1},
        {"second fore colour set to the same", 121, 21, 5,
         [](TvxCoolGauge &G) { G.SetForeColor2(G.ForeColor2()); }, 1},
        {"style set to the same", 121, 21, 5,
         [](TvxCoolGauge &G) { G.SetStyle(TvxCoolGauge::sDithered); }, 1},
    };
    for (const TCase &Case : Cases) {
        // A new window and gauge per case keep one case's pending paints and counter out of the
        // next.
        QWidget Window;
        Window.resize(200, 50);
        TvxCoolGauge Gauge(&Window);
        Gauge.setGeometry(10, 10, Case.Width, 10);
        Gauge.SetMaxValue(Case.MaxValue);
        Gauge.SetProgress(Case.Start);
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        // Paints queued by showing and setup are delivered before the counter is installed, so
        // only the change's own paints are counted.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        TPaintCounter Counter;
        Gauge.installEventFilter(&Counter);
        Case.Change(Gauge); // no event processing from here on: a repaint must be synchronous
        QVERIFY2(Counter.Count == Case.Paints, qPrintable(QString("%1: expected %2 paints, got %3")
                                                              .arg(Case.Name)
                                                              .arg(Case.Paints)
                                                              .arg(Counter.Count)));
    }
}

// QTEST_MAIN supplies main and the application object the widgets need. The moc include is
// required because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TvxCoolGaugeTest)
#include "vxCoolGaugeTest.moc"
