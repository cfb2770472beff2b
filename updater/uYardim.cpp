#include "uYardim.h"

#include "app/gui/FormControls.h"
#include "app/gui/Forms.h"
#include "core/Texts.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

QStringList TfYardim::helpLines()
{
    return texts::helpLines();
}

TfYardim::TfYardim(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"fYardim"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(texts::helpCaption());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(404, 275);

    auto* panel = new QFrame(this);
    panel->setObjectName(u"Panel1"_s);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(4, 4, 396, 228);
    Memo1 = new QPlainTextEdit(panel);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setGeometry(4, 4, 388, 220);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText(helpLines().join(u'\n'));

    Label3 = boldLabel(this, u"Label3"_s, texts::versionLabel(), u"navy"_s);
    Label3->setGeometry(8, 244, 150, 20);

    bbtnKapat = glyphButton(this, u"bbtnKapat"_s, texts::close(), QStyle::SP_DialogCloseButton);
    bbtnKapat->setGeometry(310, 240, 86, 28);

    connect(bbtnKapat, &QPushButton::clicked, this, &TfYardim::bbtnKapatClick);
    app::centreOnDesktop(*this);
}

void TfYardim::bbtnKapatClick()
{
    close();
}
