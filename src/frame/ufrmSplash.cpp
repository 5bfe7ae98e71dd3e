/*
 * Frameless black dialog that shows the program's description and version in large bold text. Both
 * labels are refilled from AppVerInfo each time the dialog is shown. tmrClose is set to fire once
 * after 10 seconds and close it, and a mouse press closes it at once.
 */
#include "frame/ufrmSplash.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TfrmSplash *frmSplash = nullptr;

TfrmSplash::TfrmSplash(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("frmSplash"));
    setStyleSheet(QStringLiteral("background: black; color: white;"));
    auto *layout = new QVBoxLayout(this);
    lblDescricao = new QLabel(this);
    lblDescricao->setObjectName(QStringLiteral("lblDescricao"));
    lblDescricao->setAlignment(Qt::AlignCenter);
    lblDescricao->setTextFormat(Qt::PlainText);
    // Liberation Sans is the fallback where Arial is not installed.
    lblDescricao->setStyleSheet(QStringLiteral("font-family: Arial, 'Liberation Sans'; font-weight: bold; font-size: 28pt;"));
    txtVersao = new QLabel(this);
    txtVersao->setObjectName(QStringLiteral("txtVersao"));
    txtVersao->setAlignment(Qt::AlignCenter);
    txtVersao->setTextFormat(Qt::PlainText);
    txtVersao->setStyleSheet(QStringLiteral("font-family: Arial, 'Liberation Sans'; font-weight: bold; font-size: 10pt;"));
    layout->addStretch();
    layout->addWidget(lblDescricao);
    layout->addWidget(txtVersao);
    layout->addStretch();
    resize(480, 280);
    tmrClose = new QTimer(this);
    // 10000 ms gives the 10 seconds; the timer fires once because it is single-shot.
    tmrClose->setInterval(10000);
    tmrClose->setSingleShot(true);
    connect(tmrClose, &QTimer::timeout, this, &QDialog::close);
}

void TfrmSplash::showEvent(QShowEvent *event)
{
    lblDescricao->setText(AppVerInfo.fileDescription());
    // The file version is placed after "Versão ", for example "Versão 1.2".
    txtVersao->setText(QStringLiteral("Versão %1").arg(AppVerInfo.fileVersion()));
    QDialog::showEvent(event);
}

void TfrmSplash::mousePressEvent(QMouseEvent *event)
{
    // Any mouse button closes it, and the press is still passed on to QDialog afterwards.
    close();
    QDialog::mousePressEvent(event);
}
