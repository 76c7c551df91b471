#include "Highlighting.h"

#include "MetaTags.h"

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// QChar is one UTF-16 code unit, stored as char16_t.
std::span<char16_t> CodeUnits(QString &Text)
{
    return {reinterpret_cast<char16_t *>(Text.data()), static_cast<std::size_t>(Text.size())};
}

std::u16string_view CodeUnits(const QString &Text)
{
    return {QStringView(Text).utf16(), static_cast<std::size_t>(Text.size())};
}

// Ends the edit block also when a gauge callback throws, so the document never stays in it.
class TEditBlock
{
public:
    explicit TEditBlock(QTextCursor &Cursor) : FCursor(Cursor) { FCursor.beginEditBlock(); }
    ~TEditBlock() { FCursor.endEditBlock(); }
    TEditBlock(const TEditBlock &) = delete;
    TEditBlock &operator=(const TEditBlock &) = delete;

private:
    QTextCursor &FCursor;
};

} // namespace

void HighlightKeywords(QTextEdit &View, QTextEdit &Scratch, const TStringList &Keywords,
                       const std::function<void(int)> &SetGauge)
{
    QString ScratchText = Scratch.toPlainText();
    QTextCharFormat Blue;
    Blue.setForeground(QColor(0, 0, 255));
    QTextCursor Cursor(View.document());
    bool Coloured = false;
    {
        // One edit block: the view lays out its text once, not once per occurrence.
        const TEditBlock Block(Cursor);
        for (const std::string &Keyword : Keywords) {
            SetGauge(50);
            const QString Key = QString::fromUtf8(Keyword.data(), qsizetype(Keyword.size()));
            for (const std::size_t Offset :
                 OverwriteOccurrences(CodeUnits(ScratchText), CodeUnits(Key))) {
                SetGauge(75);
                // the search has overwritten this occurrence in ScratchText already
                SetGauge(70);
                const auto Start = static_cast<int>(Offset);
                Cursor.setPosition(Start);
                Cursor.setPosition(Start + static_cast<int>(Key.size()), QTextCursor::KeepAnchor);
                Cursor.mergeCharFormat(Blue);
                Coloured = true;
                SetGauge(65);
            }
        }
    }
    if (!Coloured)
        return;
    Scratch.setPlainText(ScratchText);
    View.setTextCursor(Cursor);
    View.ensureCursorVisible();
}
