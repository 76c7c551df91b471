/*
 * Implements the gauge's setters, painting, frame and accessibility. Each setter stores its value
 * and repaints at once. paintEvent composes, in an off-screen image, the left part of a cached
 * full-width fill, the formatted percentage and the optional border, then copies that image to the
 * widget in one draw. The cache is rebuilt when the size changes or when a colour or style setter
 * marks it stale. A separate frame widget on the parent draws the sunken edge, and event keeps its
 * geometry, stacking and visibility in step with the gauge.
 */
#include "vxCoolGauge.h"

#include "Accessibility.h"

#include <QAccessibleValueChangeEvent>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Half to the even neighbour, independent of the floating-point rounding mode in force.
double RoundHalfEven(double X)
{
    // Worked cases: 2.5 gives Floor 2 and Fraction 0.5, and 2 is even, so 2; 3.5 gives 4; -0.5
    // gives Floor -1, which fmod reports as odd, so 0.
    const double Floor = std::floor(X);
    const double Fraction = X - Floor;
    if (Fraction > 0.5)
        return Floor + 1;
    if (Fraction < 0.5)
        return Floor;
    return std::fmod(Floor, 2.0) == 0 ? Floor : Floor + 1;
}

// The sunken edge a framed gauge gets from its parent: a one-pixel ring just outside the gauge,
// drawn by a widget of the parent stacked directly under the gauge, so that it follows the
// parent's painting, clipping and palette like any other part of the parent's surface.
class TvxCoolGaugeFrame : public QWidget
{
public:
    explicit TvxCoolGaugeFrame(QWidget *Parent) : QWidget(Parent)
    {
        // The ring is only decoration: clicks pass through it to whatever lies beneath, and focus
        // never lands on it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        LeaveOutOfTree(*this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter Canvas(this);
        const int W = width();
        const int H = height();
        const QColor Shadow = palette().color(QPalette::Dark);
        const QColor Highlight = palette().color(QPalette::Light);
        // Shadow on the top and left edges and highlight on the bottom and right give the sunken
        // look; for a 100 by 20 gauge the ring is 102 by 22, so the shadow runs along row 0 for
        // 101 pixels and the highlight along row 21 from column 1.
        Canvas.fillRect(0, 0, W - 1, 1, Shadow);
        Canvas.fillRect(0, 0, 1, H - 1, Shadow);
        Canvas.fillRect(W - 1, 1, 1, H - 1, Highlight);
        Canvas.fillRect(1, H - 1, W - 1, 1, Highlight);
    }
};

// The gauge as a progress bar: its value and range come from the gauge; only the program sets
// the value, so a value offered by assistive technology is not taken.
class TvxCoolGaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit TvxCoolGaugeAccessible(TvxCoolGauge *Gauge)
        : QAccessibleWidget(Gauge, QAccessible::ProgressBar)
    {}

    void *interface_cast(QAccessible::InterfaceType Type) override
    {
        // Answering the value interface with this object lets assistive technology read the
        // current, minimum and maximum values through the overrides below.
        if (Type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QString text(QAccessible::Text Kind) const override
    {
        // With Progress 1 and MaxValue 8 this reads "12%", because 12.5 rounds to the even 12.
        if (Kind == QAccessible::Value)
            return QString::number(Gauge()->Percent()) + u'%';
        return QAccessibleWidget::text(Kind);
    }

    QVariant currentValue() const override { return Gauge()->Progress(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return Gauge()->MaxValue(); }
    QVariant minimumValue() const override { return Gauge()->MinValue(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    TvxCoolGauge *Gauge() const { return static_cast<TvxCoolGauge *>(widget()); }
};

// Qt asks the installed factory about every object that needs an accessible interface; returning
// null for other class names leaves those objects to other factories or to Qt's defaults.
QAccessibleInterface *CreateGaugeAccessible(const QString &ClassName, QObject *Object)
{
    if (ClassName == QLatin1String("TvxCoolGauge"))
        return new TvxCoolGaugeAccessible(static_cast<TvxCoolGauge *>(Object));
    return nullptr;
}

} // namespace

// FCache starts as a 1 by 1 image and FRebuildCache starts true, so the first paint always builds
// a cache of the real size.
TvxCoolGauge::TvxCoolGauge(QWidget *parent) : QWidget(parent), FCache(1, 1, QImage::Format_RGB32)
{
    // A static local is initialised once per process, so only the first gauge constructed installs
    // the factory, however many gauges follow.
    static const bool FactoryInstalled = (QAccessible::installFactory(CreateGaugeAccessible), true);
    Q_UNUSED(FactoryInstalled);
    // Every pixel is drawn by paintEvent from a full image, so Qt can skip erasing the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 20);
    SyncFrame();
}

TvxCoolGauge::~TvxCoolGauge()
{
    // The ring belongs to the parent, not the gauge, so it would stay on the parent's surface
    // without this; if the parent has already destroyed it, the QPointer is null and the delete
    // does nothing.
    delete FFrameWidget;
}

void TvxCoolGauge::SetBorderStyle(TBorderStyle Value)
{
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    repaint();
}

void TvxCoolGauge::SetMinValue(int Value)
{
    if (Value == FMinValue)
        return;
    // A minimum at or above the maximum is refused, yet the gauge still repaints; an accepted one
    // raises Progress to it, so Min 20 with Progress 10 gives Progress 20 and an announcement.
    if (Value < FMaxValue) {
        FMinValue = Value;
        const int Previous = FProgress;
        FProgress = std::max(FProgress, Value);
        AnnounceProgress(Previous);
    }
    repaint();
}

void TvxCoolGauge::SetMaxValue(int Value)
{
    if (Value == FMaxValue)
        return;
    // A maximum at or below the minimum is refused; an accepted one lowers Progress to it, so Max
    // 50 with Progress 80 gives Progress 50.
    if (Value > FMinValue) {
        FMaxValue = Value;
        const int Previous = FProgress;
        FProgress = std::min(FProgress, Value);
        AnnounceProgress(Previous);
    }
    repaint();
}

void TvxCoolGauge::SetProgress(int Value)
{
    if (Value == FProgress)
        return;
    const int Previous = FProgress;
    // A value outside the range leaves Progress as it was, so the announcement below finds no
    // change and stays silent.
    if (Value >= FMinValue && Value <= FMaxValue)
        FProgress = Value;
    AnnounceProgress(Previous);
    // Deliberately rounded against exact: a rejected value still repaints whenever the previous
    // width was not a whole number of pixels.
    if (RoundHalfEven(ExactFillWidth(Previous)) != ExactFillWidth(FProgress))
        repaint();
}

void TvxCoolGauge::SetBackColor(const QColor &Value)
{
    if (Value == FBackColor)
        return;
    FBackColor = Value;
    repaint();
}

void TvxCoolGauge::SetForeColor1(const QColor &Value)
{
    // The colour and style setters do not compare with the old value: each call marks the cache
    // stale and repaints.
    FForeColor1 = Value;
    FRebuildCache = true;
    repaint();
}

void TvxCoolGauge::SetForeColor2(const QColor &Value)
{
    FForeColor2 = Value;
    FRebuildCache = true;
    repaint();
}

void TvxCoolGauge::SetStyle(TvxCoolGaugeStyle Value)
{
    FStyle = Value;
    FRebuildCache = true;
    repaint();
}

void TvxCoolGauge::SetText(const QString &Value)
{
    if (Value == FText)
        return;
    FText = Value;
    repaint();
}

void TvxCoolGauge::SetFrame(bool Value)
{
    if (Value == FFrame)
        return;
    FFrame = Value;
    SyncFrame();
    repaint();
}

// Worked case: "%d%%" with 42 gives "42%", and "%x" stays "%x"; a "%" as the last character finds
// a null Next and is copied unchanged.
QString TvxCoolGauge::FormatText(const QString &Format, int Value)
{
    const QString Number = QString::number(Value);
    QString Result;
    Result.reserve(Format.size() + Number.size());
    for (qsizetype I = 0; I < Format.size(); ++I) {
        // Reading a null QChar past the end keeps the index inside Format when the last character
        // is "%".
        const QChar Next = I + 1 < Format.size() ? Format[I + 1] : QChar();
        if (Format[I] == u'%' && (Next == u'd' || Next == u'D')) {
            Result += Number;
            ++I;
        } else if (Format[I] == u'%' && Next == u'%') {
            Result += u'%';
            ++I;
        } else {
            Result += Format[I];
        }
    }
    return Result;
}

// The ring is a sibling on the parent, so every change of the gauge's place, size, visibility,
// parent or stacking must be copied to it, or the ring would drift, stay shown, or stay behind on
// the old parent.
bool TvxCoolGauge::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        SyncFrame();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void TvxCoolGauge::paintEvent(QPaintEvent *)
{
    // A gauge of zero width or height has nothing to show, and this returns before a cache or
    // image of that size is built.
    if (width() <= 0 || height() <= 0)
        return;
    // The cache spans the full width, so a resize rebuilds it and the gradient stretches to the
    // new width.
    if (FCache.size() != size() || FRebuildCache)
        RebuildCache();

    // Composing in an image that is then copied whole fills every pixel, which the opaque-paint
    // attribute set in the constructor relies on.
    QImage Picture(size(), QImage::Format_RGB32);
    Picture.fill(FBackColor);
    QPainter Canvas(&Picture);
    // With width 150, Progress 1 and MaxValue 8, the exact width is 18.75 and the fill is 19
    // pixels; the clamp keeps a negative result at 0 and a result past the edge at the full width.
    const double Filled =
        std::clamp(RoundHalfEven(ExactFillWidth(FProgress)), 0.0, static_cast<double>(width()));
    // An empty source rectangle would make drawImage copy the whole cache.
    if (Filled > 0)
        Canvas.drawImage(QPoint(0, 0), FCache, QRect(0, 0, static_cast<int>(Filled), height()));

    const QColor FontColor = palette().color(QPalette::WindowText);
    if (!FText.isEmpty()) {
        const QString Caption = FormatText(FText, Percent());
        Canvas.setFont(font());
        Canvas.setPen(FontColor);
        const QFontMetrics Metrics = Canvas.fontMetrics();
        // The caption is centred both ways; drawText takes the baseline, so the ascent is added,
        // and with height 20 and a font height of 14 the text's top lands at 3.
        const int Left = (width() - Metrics.horizontalAdvance(Caption)) / 2;
        const int Top = (height() - Metrics.height()) / 2;
        Canvas.drawText(Left, Top + Metrics.ascent(), Caption);
    }
    if (FBorderStyle == bsSingle) {
        // The border is drawn last, so it lies over the fill and the caption, in the same colour
        // as the text.
        Canvas.fillRect(0, 0, width(), 1, FontColor);
        Canvas.fillRect(0, height() - 1, width(), 1, FontColor);
        Canvas.fillRect(0, 0, 1, height(), FontColor);
        Canvas.fillRect(width() - 1, 0, 1, height(), FontColor);
    }
    Canvas.end();

    QPainter(this).drawImage(0, 0, Picture);
}

double TvxCoolGauge::ExactFillWidth(int Value) const
{
    // MaxValue > MinValue still allows a MaxValue of 0 (with a negative MinValue).
    if (FMaxValue == 0)
        return 0;
    // The value is scaled against MaxValue alone, not against the span from MinValue: with Min 20,
    // Max 100 and Progress 50 on a width of 200, the fill is 100 pixels.
    return static_cast<double>(Value) * width() / FMaxValue;
}

int TvxCoolGauge::Percent() const
{
    if (FMaxValue == 0)
        return 0;
    // Multiplying before dividing keeps an exact half (1 of 8 is 12.5 %) exact for the rounding.
    const double Exact = static_cast<double>(FProgress) * 100 / FMaxValue;
    // Exact can leave the int range, for example Progress -2e9 with MaxValue -1 gives 2e11, so it
    // is clamped before the conversion.
    return static_cast<int>(std::clamp(RoundHalfEven(Exact), double(INT_MIN), double(INT_MAX)));
}

void TvxCoolGauge::AnnounceProgress(int Previous)
{
    // Every setter calls this, even when nothing changed; only a real change of Progress raises
    // the value-change event.
    if (FProgress == Previous)
        return;
    QAccessibleValueChangeEvent Event(this, FProgress);
    QAccessible::updateAccessibility(&Event);
}

void TvxCoolGauge::RebuildCache()
{
    FCache = QImage(size(), QImage::Format_RGB32);
    FRebuildCache = false;
    // A solid fill uses ForeColor1 alone; ForeColor2 matters only for the gradient.
    if (FStyle == sSolid) {
        FCache.fill(FForeColor1);
        return;
    }
    QPainter Canvas(&FCache);
    // Each of the 256 bands moves every channel one step toward ForeColor2 and stops it once it
    // arrives: from blue to red, band 0 is already (1,0,254), and band 254 onward is (255,0,0).
    int Channel[3] = {FForeColor1.red(), FForeColor1.green(), FForeColor1.blue()};
    const int Target[3] = {FForeColor2.red(), FForeColor2.green(), FForeColor2.blue()};
    const int W = width();
    for (int Band = 0; Band < 256; ++Band) {
        for (int C = 0; C < 3; ++C) {
            if (Channel[C] < Target[C])
                ++Channel[C];
            else if (Channel[C] > Target[C])
                --Channel[C];
        }
        // Integer band edges cover exactly 0 to W; on a gauge narrower than 256 pixels many bands
        // are empty, so at width 100 bands 0 and 1 both span no pixels.
        const int Left = Band * W / 256;
        const int Right = (Band + 1) * W / 256;
        Canvas.fillRect(Left, 0, Right - Left, height(),
                        QColor(Channel[0], Channel[1], Channel[2]));
    }
}

void TvxCoolGauge::SyncFrame()
{
    // A gauge that is its own window has no parent surface to draw a ring on.
    QWidget *Parent = isWindow() ? nullptr : parentWidget();
    if (!FFrame || !Parent) {
        delete FFrameWidget;
        return;
    }
    // After the gauge moves to another parent, the ring is rebuilt there, because it must live on
    // the gauge's current parent.
    if (!FFrameWidget || FFrameWidget->parentWidget() != Parent) {
        delete FFrameWidget;
        FFrameWidget = new TvxCoolGaugeFrame(Parent);
    }
    // One pixel larger on each side puts the ring just outside the gauge.
    FFrameWidget->setGeometry(geometry().adjusted(-1, -1, 1, 1));
    // Stacking the ring directly under the gauge means any sibling that covers the gauge covers
    // the ring too.
    FFrameWidget->stackUnder(this);
    // isHidden follows the gauge's own hidden flag, so the ring is set shown along with the gauge
    // even before the parent itself is visible.
    FFrameWidget->setVisible(!isHidden());
}
