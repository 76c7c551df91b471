/*
 * Draws a page the way an engine result shows it, and measures titles and descriptions in the same
 * fonts. ShowPage stores the address, title and description and asks for a repaint. paintEvent
 * then stacks four lines from top to bottom: site, breadcrumb, cut title, and cut and wrapped
 * description, each placed just below the one before. TitlePixels and DescriptionPixels measure
 * the whole text in the fonts that ShownTitle and ShownDescription cut with, so a width above the
 * limit means the preview shows a cut.
 */
#include "SnippetPreview.h"

#include <QFontMetrics>
#include <QPainter>
#include <QUrl>

namespace {

constexpr int TitleSize = 20;
constexpr int DescriptionSize = 14;
constexpr int SiteSize = 14;
constexpr int BreadcrumbSize = 12;
// A result is about this wide, so a description takes two lines before its cut.
constexpr int ResultWidth = 600;

const QColor TitleBlue(0x1a, 0x0d, 0xab);
const QColor SiteColour(0x20, 0x21, 0x24);
const QColor TextGrey(0x4d, 0x51, 0x56);

// Pixel size, not point size, so measured widths do not change with the screen's resolution.
QFont ResultFont(int PixelSize)
{
    QFont Font(QStringLiteral("Arial"));
    Font.setPixelSize(PixelSize);
    return Font;
}

// "https://host.example › shop › shoes", as a result writes the address under the site.
QString Breadcrumb(const QUrl &URL)
{
    QString Text = URL.scheme() + QStringLiteral("://") + URL.host();
    for (const QString &Part : URL.path().split(u'/', Qt::SkipEmptyParts))
        Text += QStringLiteral(" \u203a ") + Part;
    return Text;
}

} // namespace

int TitlePixels(const QString &Title)
{
    return QFontMetrics(ResultFont(TitleSize)).horizontalAdvance(Title);
}

int DescriptionPixels(const QString &Description)
{
    return QFontMetrics(ResultFont(DescriptionSize)).horizontalAdvance(Description);
}

TSnippetPreview::TSnippetPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SnippetPreview"));
    setAutoFillBackground(true);
    QPalette White = palette();
    White.setColor(QPalette::Window, Qt::white);
    setPalette(White);
}

void TSnippetPreview::ShowPage(const QString &URL, const QString &Title, const QString &Description)
{
    FURL = URL;
    FTitle = Title;
    FDescription = Description;
    update();
}

QString TSnippetPreview::Site() const
{
    return QUrl(FURL).host();
}

QString TSnippetPreview::ShownBreadcrumb() const
{
    return Breadcrumb(QUrl(FURL));
}

QString TSnippetPreview::ShownTitle() const
{
    return QFontMetrics(ResultFont(TitleSize)).elidedText(FTitle, Qt::ElideRight, TitlePixelLimit);
}

QString TSnippetPreview::ShownDescription() const
{
    return QFontMetrics(ResultFont(DescriptionSize))
        .elidedText(FDescription, Qt::ElideRight, DescriptionPixelLimit);
}

QSize TSnippetPreview::sizeHint() const
{
    return {ResultWidth + 24, 130};
}

void TSnippetPreview::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    int Top = 8;
    // The measuring box is 1000 pixels tall so that wrapped text is not clipped by the
    // measurement. Top then moves to 4 pixels below each drawn box.
    const auto Line = [&](int PixelSize, const QColor &Colour, const QString &Text, int Flags) {
        const QFont Font = ResultFont(PixelSize);
        const QRect Box =
            QFontMetrics(Font).boundingRect(QRect(12, Top, ResultWidth, 1000), Flags, Text);
        Painter.setFont(Font);
        Painter.setPen(Colour);
        Painter.drawText(Box, Flags, Text);
        Top = Box.bottom() + 4;
    };
    Line(SiteSize, SiteColour, Site(), Qt::AlignLeft);
    Line(BreadcrumbSize, TextGrey, ShownBreadcrumb(), Qt::AlignLeft);
    Line(TitleSize, TitleBlue, ShownTitle(), Qt::AlignLeft);
    // Only the description wraps. Its limit of 990 pixels is wider than the 600-pixel column, so
    // the cut text fills up to two lines.
    Line(DescriptionSize, TextGrey, ShownDescription(), Qt::AlignLeft | Qt::TextWordWrap);
}
