#include "LabelToolTip.h"

#include <QEvent>
#include <QLabel>

namespace {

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
            const QString Text = FLabel.text();
            const bool CutOff =
                FLabel.fontMetrics().horizontalAdvance(Text) > FLabel.contentsRect().width();
            // A tooltip that looks like markup would be shown as rich text; escaped, it shows
            // the status text (a URL, the keywords) as it is.
            FLabel.setToolTip(CutOff ? QStringLiteral("<p style=\"white-space:pre-wrap\">") +
                                           Text.toHtmlEscaped() + QStringLiteral("</p>")
                                     : QString());
        }
        return false;
    }

private:
    QLabel &FLabel;
};

} // namespace

void ShowCutOffTextInToolTip(QLabel &Label)
{
    new TCutOffText(Label);
}
