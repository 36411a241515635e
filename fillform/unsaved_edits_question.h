#pragma once

class QWidget;

enum class UnsavedEditsAnswer { Save, Discard, Cancel };

// Asks, before the designer closes, whether the edits of its template are to
// be saved. Escape is cancel: the designer stays open.
UnsavedEditsAnswer AskToSaveEdits(QWidget* parent);
