#pragma once

#include "Feedback.h"

#include <QDialog>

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
