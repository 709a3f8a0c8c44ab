#pragma once
// Screen readers name a field by a label only when the label sits beside it under one parent; a
// field inside a box of its own (a date box, an edit with a button after it) stays unnamed. This
// gives every labelled field, and the inputs inside a labelled box, the label's text as its name.
class QWidget;
class QString;

namespace dbui {

// The label text as a screen reader should say it: no access-key '&', no trailing colon.
QString spokenLabel(const QString& caption);

// Names every field under `root` that a label names as its buddy and that has no name yet.
void nameFieldsFromLabels(QWidget* root);

} // namespace dbui
