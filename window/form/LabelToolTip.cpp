#include "LabelToolTip.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace {

QRect TextRoom(const QLabel &Label)
{
    const int Margin = Label.margin();
    return Label.contentsRect().adjusted(Margin, Margin, -Margin, -Margin);
}

bool IsCutOff(const QLabel &Label)
{
    return Label.fontMetrics().horizontalAdvance(Label.text()) > TextRoom(Label).width();
}

class TCutOffText : public QObject
{
public:
    explicit TCutOffText(QLabel &Label) : QObject(&Label), FLabel(Label)
    {
        Label.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::ToolTip) {
            // A tooltip that looks like markup would be shown as rich text; escaped, it shows
            // the status text (a URL, the keywords) as it is.
            FLabel.setToolTip(IsCutOff(FLabel)
                                  ? QStringLiteral("<p style=\"white-space:pre-wrap\">") +
                                        FLabel.text().toHtmlEscaped() + QStringLiteral("</p>")
                                  : QString());
        } else if (Event->type() == QEvent::Paint && IsCutOff(FLabel)) {
            // The label would draw the text clipped mid-word; the whole of a text that fits
            // it draws as the label does.
            QPainter Painter(&FLabel);
            FLabel.style()->drawItemText(
                &Painter, TextRoom(FLabel),
                int(QStyle::visualAlignment(FLabel.layoutDirection(), FLabel.alignment())),
                FLabel.palette(), FLabel.isEnabled(), ShownText(FLabel), FLabel.foregroundRole());
            return true;
        }
        return false;
    }

private:
    QLabel &FLabel;
};

} // namespace

void ElideCutOffText(QLabel &Label)
{
    new TCutOffText(Label);
}

QString ShownText(const QLabel &Label)
{
    return Label.fontMetrics().elidedText(Label.text(), Qt::ElideMiddle, TextRoom(Label).width());
}
