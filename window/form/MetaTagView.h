// The meta-tag view (RichEdit1) as a user meets it: read-only, with selection, Copy and
// Select All; its selection shows only while it has the keyboard focus; its menu adds "Copy
// meta tags as table". Its whole text is emptied or replaced through the functions here,
// which clear every colour of an earlier click, the one its cursor would give the next text
// included, and its notices.
//
// Notices are lines of the view's tooltip that say what the view does not show by itself.
#pragma once

#include <QString>

#include <cstddef>

class QTextEdit;

void SetUpMetaTagView(QTextEdit &View);

// Empties the view, its colours and its notices.
void EmptyView(QTextEdit &View);
// Replaces the view's whole text with Text, uncoloured, without notices.
void ShowPlainText(QTextEdit &View, const QString &Text);

// Adds Notice to the view's tooltip, on a line of its own.
void AddNotice(QTextEdit &View, const QString &Notice);

// What the view says when a page held more tags than it lists (MetaTagListLimit), with
// TagCount, the number of the page's tags.
QString CutOffNotice(std::size_t TagCount);
// What the view says when a keyword with capitals coloured nothing.
QString LowerCaseNotice();

// The text of "Copy meta tags as table" for the view as it stands.
QString MetaTagsTable(const QTextEdit &View);
