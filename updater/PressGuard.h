#pragma once

class QAbstractButton;

// A button that has just taken another's place ignores presses, by mouse or key, for the double-click
// interval: they were aimed at the button that stood there (a double click's second press), not at this one.
// A later deliberate press works. Called again, the moment starts anew.
void ignorePressesForAMoment(QAbstractButton& button);
