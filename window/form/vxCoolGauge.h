#pragma once
// TvxCoolGauge: a progress gauge that paints its own surface. The filled part reveals the left
// end of a full-width gradient (or a solid colour) kept in a cache; the rest shows BackColor.
// An optional text shows the percentage, an optional border is drawn in the font's colour, and
// with Frame on a one-pixel sunken edge is drawn around the gauge on its parent's surface.
//
// Every setter repaints at once (QWidget::repaint), so progress shows even while the caller does
// not return to the event loop. Progress outside MinValue..MaxValue is ignored; MaxValue always
// stays above MinValue.
//
// To assistive technology the gauge is a progress bar that reports its value and range (the
// value interface) and announces each change of Progress.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class TvxCoolGauge : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(int Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(QColor ForeColor1 READ ForeColor1 WRITE SetForeColor1)
    Q_PROPERTY(QColor ForeColor2 READ ForeColor2 WRITE SetForeColor2)
    Q_PROPERTY(TvxCoolGaugeStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool Frame READ Frame WRITE SetFrame)

public:
    enum TvxCoolGaugeStyle
    {
        sSolid,
        sDithered
    };
    Q_ENUM(TvxCoolGaugeStyle)
    enum TBorderStyle
    {
        bsNone,
        bsSingle
    };
    Q_ENUM(TBorderStyle)

    explicit TvxCoolGauge(QWidget *parent = nullptr);
    ~TvxCoolGauge() override;

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    int MinValue() const { return FMinValue; }
    void SetMinValue(int Value);
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int Value);
    int Progress() const { return FProgress; }
    void SetProgress(int Value);
    QColor BackColor() const { return FBackColor; }
    void SetBackColor(const QColor &Value);
    QColor ForeColor1() const { return FForeColor1; }
    void SetForeColor1(const QColor &Value);
    QColor ForeColor2() const { return FForeColor2; }
    void SetForeColor2(const QColor &Value);
    TvxCoolGaugeStyle Style() const { return FStyle; }
    void SetStyle(TvxCoolGaugeStyle Value);
    QString Text() const { return FText; }
    void SetText(const QString &Value);
    bool Frame() const { return FFrame; }
    void SetFrame(bool Value);

    // Text with every "%d" replaced by Value and every "%%" by "%"; any other "%" stays as it is.
    static QString FormatText(const QString &Format, int Value);

    // Progress as a whole percentage of MaxValue, rounded half to even: the number that Text shows.
    int Percent() const;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    double ExactFillWidth(int Value) const;
    void AnnounceProgress(int Previous);
    void RebuildCache();
    void SyncFrame();

    TBorderStyle FBorderStyle = bsSingle;
    int FMinValue = 0;
    int FMaxValue = 100;
    int FProgress = 0;
    QColor FBackColor = Qt::white;
    QColor FForeColor1 = QColor(0, 0, 255);
    QColor FForeColor2 = QColor(255, 0, 0);
    TvxCoolGaugeStyle FStyle = sDithered;
    QString FText = QStringLiteral("%d%%");
    bool FFrame = true;

    QImage FCache;
    bool FRebuildCache = true;
    // Lives on the parent, stacked directly under the gauge; owned by the parent, removed by us.
    QPointer<QWidget> FFrameWidget;
};
