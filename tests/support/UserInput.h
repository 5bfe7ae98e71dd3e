#pragma once
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QTest>

namespace testsupport {

// Entering a control as the focus moving onto it does.
inline void entrar(QWidget *w)
{
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
}

// Choosing an item of a drop-down as the user does: entering the box, then picking (a
// data-aware box writes what is chosen, not what is set).
inline void escolher(QComboBox *caixa, const QString &texto)
{
    entrar(caixa);
    const int i = caixa->findText(texto);
    QVERIFY2(i >= 0, qPrintable(texto));
    caixa->setCurrentIndex(i);
    emit caixa->activated(i);
}

} // namespace testsupport
