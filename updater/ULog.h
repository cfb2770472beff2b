#pragma once

#include "Feedback.h"

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QPushButton;

// The log window: failures of single modules, one line each, for this run only. Closing only hides it.
class TFormLog : public QDialog
{
    Q_OBJECT

public:
    explicit TFormLog(QWidget* parent = nullptr);
    ~TFormLog() override;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;

    QStringList lines() const;

private slots:
    void Button1Click();
};

// The first log window made receives the workflows' feedback: it shows itself (not modal) and appends each
// line, and the hourglass shows while an outside program runs.
extern TFormLog* FormLog;

// Makes the log window when a line is written and none exists yet: most runs write none, and the window's
// text area is a good part of the program's start-up. Lines written with neither a window nor a maker are
// dropped; an empty function removes the maker.
void setLogFormMaker(std::function<void()> make);
