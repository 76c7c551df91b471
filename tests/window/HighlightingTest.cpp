/*
 * Checks HighlightKeywords against a view and its scratch copy. Each expected text marks the
 * coloured runs in square brackets, and the view is filled with the same text without them. After
 * highlighting, the test compares the view's colouring with that text, and compares the scratch
 * copy with the text after each coloured character is turned into '#'. Further slots check the
 * sequence of gauge values, the final selection and scroll position, the single undo step, and
 * that a search which colours nothing leaves the selection where it was.
 */
#include "Highlighting.h"

#include "MarkedText.h"
#include "MetaTags.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

namespace {

// The scratch copy after the search: every coloured character overwritten with '#'.
QString Overwritten(const QString &Marked)
{
    QString Result;
    bool Inside = false;
    // Example: "[aa]a" gives "##a"; the brackets themselves are dropped, never copied.
    for (const QChar C : Marked) {
        if (C == u'[' || C == u']')
            Inside = C == u'[';
        else
            Result += Inside ? QChar(u'#') : C;
    }
    return Result;
}

TStringList Keywords(const QString &KeywordBox)
{
    TStringList List;
    SplitDelimited(' ', KeywordBox.toStdString(), List);
    return List;
}

// The view and its scratch copy as the click leaves them before highlighting.
struct TViews
{
    explicit TViews(const QString &Text)
    {
        View.setPlainText(Text);
        // Scratch takes the view's plain text, so both start with the same characters at the same
        // positions.
        Scratch.setPlainText(View.toPlainText());
    }
    void Highlight(const QString &KeywordBox, const std::function<void(int)> &SetGauge = {})
    {
        // An empty SetGauge is replaced by a no-op, so HighlightKeywords always receives something
        // callable.
        HighlightKeywords(
            View, Scratch, Keywords(KeywordBox), SetGauge ? SetGauge : [](int) {});
    }
    QTextEdit View;
    QTextEdit Scratch;
};

} // namespace

class THighlightingTest : public QObject
{
    Q_OBJECT

private slots:
    void ColoursExactlyTheOccurrences_data();
    void ColoursExactlyTheOccurrences();
    void SetsTheGaugeForEachKeywordAndOccurrence();
    void SelectsTheLastColouredOccurrenceAndShowsIt();
    void LeavesTheCursorAloneWhenNothingIsColoured();
};

void THighlightingTest::ColoursExactlyTheOccurrences_data()
{
    QTest::addColumn<QString>("Expected");
    QTest::addColumn<QString>("KeywordBox");

    QTest::newRow("capitals are not found") << "<meta name=\"keyword\">"
                                            << "Keyword";
    QTest::newRow("lower case is") << "<meta name=\"[keyword]\">"
                                   << "keyword";
    QTest::newRow("inside a longer word") << "<a href=\"[meta]l.htm\">"
                                          << "meta";
    // In "aaa" the keyword "aa" takes the first two characters, and the last "a" alone does not
    // match.
    QTest::newRow("occurrences do not overlap") << "[aa]a"
                                                << "aa";
    // Once "key" is overwritten with '#' in the scratch copy, "keyword" can no longer be found
    // there, so only its "key" is coloured.
    QTest::newRow("an earlier keyword hides a later one") << "<[key] [key]word [key]words>"
                                                          << "key keyword";
    QTest::newRow("empty keyword box") << "<meta name=\"x\">"
                                       << "";
    QTest::newRow("quoted phrase and a word") << "<[meta name]=\"[keywords]\" content=\"meta\">"
                                              << "\"meta name\" keywords";
    QTest::newRow("empty quoted phrase colours nothing") << "<[meta]>"
                                                         << "\"\" meta";
    QTest::newRow("every line of the view") << "<[meta] a>\n<b [meta]>\n\n<[meta]\nc>"
                                            << "meta";
    QTest::newRow("failure message")
        << "Could not retrieve meta tags, either url is invalid, your [internet] isn't working "
           "or there site contains none"
        << "internet";
    // The emoji is two UTF-16 units and the accented letter one, while keywords pass through
    // toStdString as UTF-8; the coloured ranges must not shift by the extra bytes.
    QTest::newRow("non-ASCII before the occurrence")
        << QString::fromUtf8("<meta content=\"\xc3\xa9\xf0\x9f\x98\x80 [x]\" [name]>") << "x name";
    QTest::newRow("non-ASCII keywords")
        << QString::fromUtf8("<[caf\xc3\xa9] [\xf0\x9f\x98\x80]x[\xf0\x9f\x98\x80]>")
        << QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80");
    // The text holds "##" but it is not coloured, while "#b" is.
    QTest::newRow("keyword of '#' only is skipped") << "<a## [#b]>"
                                                    << "## #b";
    // Traced on "<aa#>": "a#" is found at positions 2 and 3 and overwritten, so the scratch reads
    // "<a##>". "a#" is then found at 1 and 2, so the coloured run covers 1 to 3.
    QTest::newRow("keyword with '#' meets its own overwriting") << "<[aa#]>"
                                                                << "a#";
}

void THighlightingTest::ColoursExactlyTheOccurrences()
{
    QFETCH(QString, Expected);
    QFETCH(QString, KeywordBox);
    TViews Views(Unmarked(Expected));
    Views.Highlight(KeywordBox);
    QCOMPARE(Marked(Views.View), Expected);
    QCOMPARE(Views.Scratch.toPlainText(), Overwritten(Expected));
}

void THighlightingTest::SetsTheGaugeForEachKeywordAndOccurrence()
{
    TViews Views("aaa b aa");
    QList<int> Values;
    Views.Highlight("aa b zz \"\"", [&Values](int Value) { Values.append(Value); });
    // For each keyword the gauge goes to 50, then each coloured occurrence sets 75, 70, 65: twice
    // for "aa", once for "b", while "zz" and the empty phrase give only their 50.
    const QList<int> Expected = {50, 75, 70, 65, 75, 70, 65, 50, 75, 70, 65, 50, 50};
    QCOMPARE(Values, Expected);
}

void THighlightingTest::SelectsTheLastColouredOccurrenceAndShowsIt()
{
    QString Text;
    // 200 lines put the last occurrence far below the 120-pixel-high view, so showing it needs a
    // scroll.
    for (int Line = 0; Line < 200; ++Line)
        Text += QStringLiteral("<meta name=\"line %1\">\n").arg(Line);
    Text += "<meta name=\"b\" content=\"a\">";
    TViews Views(Text);
    Views.View.resize(400, 120);
    Views.View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Views.View));

    Views.Highlight("a b");

    // In the keywords' order "b" comes last, although the last "a" stands after it.
    const QTextCursor Cursor = Views.View.textCursor();
    // Document positions match indices in Text because the text is ASCII and each newline counts
    // as one position.
    const auto LastB = static_cast<int>(Text.lastIndexOf(u'b'));
    QCOMPARE(Cursor.selectionStart(), LastB);
    QCOMPARE(Cursor.selectionEnd(), LastB + 1);
    QVERIFY(Views.View.verticalScrollBar()->value() > 0);
    QVERIFY(Views.View.viewport()->rect().contains(Views.View.cursorRect()));

    // All colouring is one edit block: one undo takes it all back.
    Views.View.document()->undo();
    QCOMPARE(Marked(Views.View), Text);
    // setPlainText leaves no undo history, so nothing left to undo proves the colouring was one
    // step.
    QVERIFY(!Views.View.document()->isUndoAvailable());
}

void THighlightingTest::LeavesTheCursorAloneWhenNothingIsColoured()
{
    TViews Views("<meta name=\"x\">");
    QTextCursor Cursor(Views.View.document());
    Cursor.setPosition(3);
    Cursor.setPosition(5, QTextCursor::KeepAnchor);
    Views.View.setTextCursor(Cursor);

    // None of these keywords colours anything: one is absent, one is an empty phrase, one is only
    // '#'.
    Views.Highlight("absent \"\" ##");

    QCOMPARE(Views.View.textCursor().anchor(), 3);
    QCOMPARE(Views.View.textCursor().position(), 5);
    QCOMPARE(Views.Scratch.toPlainText(), "<meta name=\"x\">");
}

QTEST_MAIN(THighlightingTest)
#include "HighlightingTest.moc"
