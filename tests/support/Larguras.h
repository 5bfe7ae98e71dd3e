#pragma once
#include "core/Format.h"
#include "dataset/DataSource.h"
#include "dataset/Dataset.h"
#include "dataset/Field.h"
#include "ui/DataControl.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/DatasetModel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>

namespace testsupport {

// The text of the longest value a box must show whole: money up to millions with its cents,
// other numbers with seven whole digits in their field's format, short texts (codes, units)
// in full. Long texts scroll inside their box and ask for nothing.
inline QString valorMaisLongo(const ds::Field &field)
{
    const QString formato = field.displayFormat();
    switch (field.dataType()) {
    case ds::FieldType::Money:
        return QStringLiteral("9.999.999,99");
    case ds::FieldType::Float:
        return formato.isEmpty() ? QStringLiteral("9999999,999") : core::formatFloat(formato, 9999999.999);
    case ds::FieldType::SmallInt:
    case ds::FieldType::Integer:
    case ds::FieldType::LargeInt:
        return formato.isEmpty() ? QStringLiteral("9999999") : core::formatFloat(formato, 9999999);
    case ds::FieldType::String:
        return field.size() > 0 && field.size() <= 14 ? QString(field.size(), u'0') : QString();
    default:
        return {};
    }
}

// The room a line box gives its text, as it paints it: inside its frame, its text margins and
// the two pixels it keeps on each side.
inline int espacoDoTexto(QLineEdit *box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect area = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box).marginsRemoved(box->textMargins());
    return area.width() - 4;
}

// The room a drop-down gives the text it shows: its line's room when typed into, else its edit
// field less the pixel the label keeps on each side.
inline int espacoDoTexto(QComboBox *box)
{
    if (box->lineEdit())
        return espacoDoTexto(box->lineEdit());
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.frame = box->hasFrame();
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width() - 2;
}

// The field a data control is bound to, open or not.
inline const ds::Field *campoDe(QWidget *box)
{
    auto *controle = dynamic_cast<ui::DataControl *>(box);
    return controle && controle->dataSource() && controle->dataSource()->dataSet()
               ? controle->dataSource()->dataSet()->findField(controle->dataField())
               : nullptr;
}

// The texts a drop-down must show whole: a list over another dataset, the longest value of the
// field it shows; a fixed list, each of its items (and a box that takes typing, the longest
// value of its field). A box sized to a number of characters lists rows of data, whose long
// texts are cut.
inline QStringList textosDaLista(QComboBox *box)
{
    QStringList textos;
    if (auto *lista = qobject_cast<ui::DbLookupCombo *>(box)) {
        const ds::Dataset *dados = lista->lookupDataSet();
        const auto *modelo = qobject_cast<const ui::DatasetModel *>(lista->model());
        if (dados && modelo && modelo->columnCount() > 0)
            if (const ds::Field *mostrado = dados->findField(modelo->column(0).fieldName))
                textos << valorMaisLongo(*mostrado);
    } else if (box->sizeAdjustPolicy() != QComboBox::AdjustToMinimumContentsLengthWithIcon) {
        for (int i = 0; i < box->count(); ++i)
            textos << box->itemText(i);
        if (const ds::Field *campo = campoDe(box); campo && box->isEditable())
            textos << valorMaisLongo(*campo);
    }
    textos.removeAll(QString());
    return textos;
}

inline void caberNaCaixa(QWidget *box, int espaco, const QString &texto)
{
    const int precisa = box->fontMetrics().horizontalAdvance(texto);
    QVERIFY2(espaco >= precisa, qPrintable(QStringLiteral("%1: %2 px for \"%3\", %4 px needed")
                                               .arg(box->objectName())
                                               .arg(espaco)
                                               .arg(texto)
                                               .arg(precisa)));
}

// Whether each box below raiz that shows now has room for the longest value of its field.
inline void caixasVisiveisMostramValores(QWidget *janela, QWidget *raiz)
{
    for (QComboBox *box : raiz->findChildren<QComboBox *>()) {
        if (!box->isVisibleTo(janela))
            continue;
        for (const QString &texto : textosDaLista(box)) {
            caberNaCaixa(box, espacoDoTexto(box), texto);
            if (QTest::currentTestFailed())
                return;
        }
    }
    for (QLineEdit *box : raiz->findChildren<QLineEdit *>()) {
        if (!box->isVisibleTo(janela))
            continue;
        const ds::Field *campo = campoDe(box);
        QString texto;
        if (box->inherits("ui::DbDateEdit"))
            texto = QStringLiteral("00/00/0000");
        else if (campo)
            texto = valorMaisLongo(*campo);
        if (texto.isEmpty())
            continue;
        caberNaCaixa(box, espacoDoTexto(box), texto);
        if (QTest::currentTestFailed())
            return;
    }
}

// Every data box and drop-down of the form, on every page of its page controls, shows the
// longest value of its field (or its items) whole in the font it is drawn with; date boxes show
// a whole date. The form is laid out as it opens, and fits a screen 1280 pixels wide.
inline void caixasMostramValores(QWidget *form)
{
    form->show();
    QApplication::processEvents();
    caixasVisiveisMostramValores(form, form);
    // Each page laid out in turn, as the user opens it.
    for (QTabWidget *paginas : form->findChildren<QTabWidget *>()) {
        const int atual = paginas->currentIndex();
        for (int i = 0; i < paginas->count(); ++i) {
            paginas->setCurrentIndex(i);
            QApplication::processEvents();
            caixasVisiveisMostramValores(form, paginas->widget(i));
            if (QTest::currentTestFailed())
                return;
        }
        paginas->setCurrentIndex(atual);
    }
    // Wide boxes still leave the window within a screen 1280 pixels wide.
    QVERIFY2(form->minimumSizeHint().width() <= 1280, qPrintable(QString::number(form->minimumSizeHint().width())));
}

// A list shows all its columns without scrolling sideways, in a window that fits a screen
// 1280 pixels wide.
inline void colunasCabem(QWidget *form, ui::DbGrid *grade)
{
    form->show();
    QApplication::processEvents();
    QVERIFY2(form->frameGeometry().width() <= 1280, qPrintable(QString::number(form->frameGeometry().width())));
    int colunas = 0;
    for (int c = 0; c < grade->model()->columnCount(); ++c)
        if (!grade->isColumnHidden(c))
            colunas += grade->columnWidth(c);
    QVERIFY2(colunas <= grade->viewport()->width(),
             qPrintable(QStringLiteral("%1 px of columns in %2 px").arg(colunas).arg(grade->viewport()->width())));
    QCOMPARE(grade->horizontalScrollBar()->maximum(), 0);
}

} // namespace testsupport
