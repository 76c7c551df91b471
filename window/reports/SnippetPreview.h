// How a result of the engine shows a page: its site and breadcrumb URL, the title in the
// result blue cut with "..." where it passes TitlePixelLimit, the description cut at
// DescriptionPixelLimit; and the widths in pixels that decide those cuts, measured in the
// engine's result fonts (Arial, which Liberation Sans matches metric for metric).
#pragma once

#include <QString>
#include <QWidget>

// The widths past which a result cuts a title (Arial 20 px) or a description (Arial 14 px),
// as SEO tools measure them.
inline constexpr int TitlePixelLimit = 580;
inline constexpr int DescriptionPixelLimit = 990;

int TitlePixels(const QString &Title);
int DescriptionPixels(const QString &Description);

class TSnippetPreview : public QWidget
{
    Q_OBJECT

public:
    explicit TSnippetPreview(QWidget *parent = nullptr);

    // Everything shown is plain text.
    void ShowPage(const QString &URL, const QString &Title, const QString &Description);

    QString URL() const { return FURL; }
    // The site's name and the breadcrumb URL under it, as the result shows them.
    QString Site() const;
    QString ShownBreadcrumb() const;
    // The title and the description as the result shows them, cut where it cuts them.
    QString ShownTitle() const;
    QString ShownDescription() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QString FURL, FTitle, FDescription;
};
