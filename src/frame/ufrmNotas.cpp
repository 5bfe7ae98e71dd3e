/*
 * Shows the release notes of the running version and keeps the user's choice to hide them.
 * FormCreate builds the text from dtmSistema's version info and NotasVersao. Enter is sent to
 * Fechar, and FormClose writes the checkbox's state. LerOcultarNotas and GravarOcultarNotas
 * activate dtmSistema's shared registry setting around each read or write, and leave it inactive.
 */
#include "frame/ufrmNotas.h"

#include "data/udtmSistema.h"
#include "frame/Application.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool LerOcultarNotas()
{
    os::TRegistrySetting &reg = dtmSistema->regOcultarNotas;
    reg.setActive(true);
    // Only a stored 1 hides the notes; any other value shows them.
    const bool ocultar = reg.asInteger() == 1;
    reg.setActive(false);
    return ocultar;
}

void GravarOcultarNotas(bool ocultar)
{
    os::TRegistrySetting &reg = dtmSistema->regOcultarNotas;
    reg.setActive(true);
    // The choice is written as 1 when the notes are hidden and 0 otherwise, the same values
    // LerOcultarNotas tests.
    reg.setAsInteger(ocultar ? 1 : 0);
    reg.setActive(false);
}

TfrmNotas::TfrmNotas(QWidget *parent) : TmstMaster(parent)
{
    setObjectName(QStringLiteral("frmNotas"));
    setWindowTitle(QStringLiteral("Notas da Versão"));

    memNotas = new QPlainTextEdit(client());
    memNotas->setObjectName(QStringLiteral("memNotas"));
    memNotas->setReadOnly(true);
    memNotas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memNotas->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The notes' font of the other systems is not found here: a Unicode sans font is.
    QFont fonte(QStringLiteral("Lucida Sans Unicode"));
    // The families are tried in order, so DejaVu Sans is used where Lucida Sans Unicode is
    // missing.
    fonte.setFamilies({QStringLiteral("Lucida Sans Unicode"), QStringLiteral("DejaVu Sans")});
    memNotas->setFont(fonte);
    memNotas->setMinimumSize(520, 320);

    chkOcultarNotas = new QCheckBox(QStringLiteral("Não mostrar novamente"), client());
    chkOcultarNotas->setObjectName(QStringLiteral("chkOcultarNotas"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), client());
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setDefault(true);
    connect(btnFechar, &QPushButton::clicked, this, [this] { accept(); });

    auto *rodape = new QHBoxLayout;
    rodape->addWidget(chkOcultarNotas);
    rodape->addStretch();
    rodape->addWidget(btnFechar);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(memNotas);
    layout->addLayout(rodape);
}

void TfrmNotas::FormCreate()
{
    const os::TAppVerInfo &versao = dtmSistema->AppVerInfo;
    // The heading takes four lines: company and file name, a blank line, "Versão" with the file
    // version, and another blank line. The notes follow.
    QStringList linhas{QStringLiteral("%1 %2").arg(versao.companyName(), versao.originalFilename()), QString(),
                       QStringLiteral("Versão %1").arg(versao.fileVersion()), QString()};
    // Empty notes, for example when the update check brought none, give a one-line placeholder
    // instead of nothing under the heading.
    if (dtmSistema->NotasVersao.isEmpty())
        linhas << QStringLiteral("* Notas não informada para esta versão");
    else
        linhas << dtmSistema->NotasVersao;
    memNotas->setPlainText(linhas.join(QLatin1Char('\n')));
}

// "Fechar" is the default button: Enter closes the notes wherever the focus is, as Escape
// does.
void TfrmNotas::FormKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        btnFechar->click();
        return;
    }
    // Every other key, Escape among them, is left to the base form.
    TmstMaster::FormKeyDown(event);
}

void TfrmNotas::FormClose(TCloseAction &action)
{
    // The choice is written after the base form's close handling, whatever way the form was
    // closed.
    TmstMaster::FormClose(action);
    GravarOcultarNotas(chkOcultarNotas->isChecked());
}
