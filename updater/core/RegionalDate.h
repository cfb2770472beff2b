#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The regional settings dates are read with (app::regionalLocale).
QLocale regionalDateLocale();

// Reads a date written in the short date form of the regional settings (their order of day, month and year
// and their separator; a year of one or two digits lands within 50 years of today, as the programs' runtime
// did); settings that name the month are read as Qt reads them. Anything else gives the null date-time, the
// "zero" date.
QDateTime regionalShortDate(const QString& text);

// The same with an explicit short date format such as "dd.MM.yyyy" or "M/d/yy".
QDateTime shortDateWithFormat(const QString& text, const QString& format);
