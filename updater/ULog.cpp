#include "ULog.h"

#include "app/gui/Cursor.h"
#include "core/Texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

TFormLog* FormLog = nullptr;

namespace {

class FormFeedback : public Feedback
{
public:
    void writeLog(const QString& line) override
    {
        if (!FormLog && line != texts::clearAll() && maker)
            maker();
        if (!FormLog)
            return;
        if (line == texts::clearAll()) {
            FormLog->Memo1->clear();
            FormLog->hide();
            return;
        }
        FormLog->show();
        FormLog->raise();
        FormLog->Memo1->appendPlainText(line);
    }

    void busy(bool on) override
    {
        if (on)
            m_hourglasses.push_back(std::make_unique<app::HourglassCursor>());
        else if (!m_hourglasses.empty())
            m_hourglasses.pop_back();
    }

    std::function<void()> maker;

private:
    std::vector<std::unique_ptr<app::HourglassCursor>> m_hourglasses;
};

// Lives as long as the program: the workflows may report until its very end.
FormFeedback formFeedback;

} // namespace

void setLogFormMaker(std::function<void()> make)
{
    formFeedback.maker = std::move(make);
    if (formFeedback.maker)
        installFeedback(&formFeedback);
}

TFormLog::TFormLog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormLog"));
    setWindowTitle(texts::logCaption());
    setModal(false);
    setGeometry(310, 0, 534, 239);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    Memo1 = new QPlainTextEdit(panel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // One log line stays one line; long ones are reached with the horizontal scroll bar.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    panelLayout->addWidget(Memo1);
    layout->addWidget(panel, 1);

    auto* strip = new QWidget(this);
    strip->setFixedHeight(41);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->addStretch(1);
    Button1 = new QPushButton(texts::logClose(), strip);
    Button1->setObjectName(QStringLiteral("Button1"));
    stripLayout->addWidget(Button1);
    layout->addWidget(strip);

    connect(Button1, &QPushButton::clicked, this, &TFormLog::Button1Click);
    if (!FormLog) {
        FormLog = this;
        installFeedback(&formFeedback);
    }
}

TFormLog::~TFormLog()
{
    if (FormLog == this)
        FormLog = nullptr;
}

QStringList TFormLog::lines() const
{
    const QString text = Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TFormLog::Button1Click()
{
    hide();
}
