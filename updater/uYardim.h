#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The help form: the three update modes and the version label. It frees itself when closed.
class TfYardim : public QDialog
{
    Q_OBJECT

public:
    explicit TfYardim(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* bbtnKapat = nullptr;

    static QStringList helpLines();

private slots:
    void bbtnKapatClick();
};
