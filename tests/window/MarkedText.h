// Texts with their blue characters marked, for the tests of the keyword colouring.
#pragma once

#include <QColor>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

inline const QColor Blue(0, 0, 255);

// Texts in the tables mark blue characters with brackets: "<[meta]l>" is the view text
// "<metal>" with "meta" coloured.
inline QString Unmarked(QString Marked)
{
    return Marked.remove(u'[').remove(u']');
}

// The view's text with its coloured characters in brackets, read character by character
// through QTextCursor: blue ones in "[...]", any other colour in "{...}".
inline QString Marked(QTextEdit &View)
{
    enum TColour
    {
        cNone,
        cBlue,
        cOther
    };
    const QString Text = View.toPlainText();
    QString Result;
    TColour Previous = cNone;
    const auto Switch = [&Result, &Previous](TColour Next) {
        if (Next == Previous)
            return;
        if (Previous != cNone)
            Result += Previous == cBlue ? u']' : u'}';
        if (Next != cNone)
            Result += Next == cBlue ? u'[' : u'{';
        Previous = Next;
    };
    for (int I = 0; I < Text.size(); ++I) {
        TColour Colour = cNone;
        if (Text[I] != u'\n') { // a block separator has no character format of its own
            QTextCursor Cursor(View.document());
            Cursor.setPosition(I);
            Cursor.setPosition(I + 1, QTextCursor::KeepAnchor);
            const QTextCharFormat Format = Cursor.charFormat();
            if (Format.hasProperty(QTextFormat::ForegroundBrush))
                Colour = Format.foreground().color() == Blue ? cBlue : cOther;
        }
        Switch(Colour);
        Result += Text[I];
    }
    Switch(cNone);
    return Result;
}
