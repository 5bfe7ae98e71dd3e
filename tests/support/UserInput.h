#pragma once
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QTabWidget>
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

// Going to the pages that hold a control, as the user does to reach it: a grid or box on a
// page not shown has no rows.
inline void mostrarPaginas(QWidget *w)
{
    for (QWidget *pagina = w; pagina && pagina->parentWidget(); pagina = pagina->parentWidget())
        if (auto *paginas = qobject_cast<QTabWidget *>(pagina->parentWidget()->parentWidget());
            paginas && paginas->indexOf(pagina) >= 0)
            paginas->setCurrentWidget(pagina);
    QCoreApplication::processEvents();
}

} // namespace testsupport
