#pragma once

// Qt (6.4) names a drop-down list on Linux by the entry it shows, so a screen
// reader says "D/M/YY" where it should say "การจัดรูปแบบวันที่". From this call
// on, every drop-down list is named as other controls are: by its accessible
// name, else by its label (QLabel::setBuddy); only a list that has neither is
// named by its entry. The entry stays the list's value. Safe to call more
// than once.
void NameListsByTheirLabels();
