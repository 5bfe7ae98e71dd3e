#include "frame/umstMaster.h"

#include "data/udtmSistema.h"
#include "dataset/MemTable.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/ScriptedDialogs.h"
#include "ui/CheckList.h"
#include "ui/DbComboBox.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupCombo.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

using testsupport::ScriptedDialogs;

namespace {

// A dialog of the program: a box, the control under test, another box and a button.
class TfrmTeste : public TmstMaster {
public:
    explicit TfrmTeste(QWidget *control = nullptr)
    {
        setObjectName(QStringLiteral("frmTeste"));
        setWindowTitle(QStringLiteral("Teste"));
        auto *layout = new QVBoxLayout(client());
        edtPrimeiro = new QLineEdit(client());
        layout->addWidget(edtPrimeiro);
        if (control) {
            control->setParent(client());
            layout->addWidget(control);
        }
        edtUltimo = new QLineEdit(client());
        layout->addWidget(edtUltimo);
        btnBotao = new QPushButton(QStringLiteral("&Botão"), client());
        layout->addWidget(btnBotao);
        connect(btnBotao, &QPushButton::clicked, this, [this] { ++cliques; });
    }

    void FormCreate() override
    {
        if (herda)
            TmstMaster::FormCreate();
        criadoComo = dtmSistema->FormularioAtual;
    }
    bool FormCloseQuery() override { return podeFechar; }
    void FormClose(TCloseAction &action) override
    {
        TmstMaster::FormClose(action);
        ++fechamentos;
        if (falhaAoFechar)
            throw std::runtime_error("Não foi possível fechar");
    }

    static inline bool herda = true;
    QLineEdit *edtPrimeiro = nullptr;
    QLineEdit *edtUltimo = nullptr;
    QPushButton *btnBotao = nullptr;
    QString criadoComo;
    int cliques = 0;
    int fechamentos = 0;
    bool podeFechar = true;
    bool falhaAoFechar = false;
};

QWidget *makeControl(const QString &kind)
{
    QWidget *control = nullptr;
    const QString type = kind.section(u' ', 0, 0);
    if (type == QLatin1String("QLineEdit"))
        control = new QLineEdit;
    else if (type == QLatin1String("QPlainTextEdit"))
        control = new QPlainTextEdit;
    else if (type == QLatin1String("QTextEdit"))
        control = new QTextEdit;
    else if (type == QLatin1String("QTableWidget"))
        control = new QTableWidget(2, 2);
    else if (type == QLatin1String("DbEdit"))
        control = new ui::DbEdit;
    else if (type == QLatin1String("DbMemo"))
        control = new ui::DbMemo;
    else if (type == QLatin1String("DbComboBox"))
        control = new ui::DbComboBox;
    else if (type == QLatin1String("DbLookupCombo"))
        control = new ui::DbLookupCombo;
    else if (type == QLatin1String("DbDateEdit"))
        control = new ui::DbDateEdit;
    if (kind.endsWith(QLatin1String("tag 1")))
        control->setProperty("tag", 1);
    return control;
}

bool within(const QWidget *widget, const QWidget *control)
{
    for (; widget; widget = widget->parentWidget())
        if (widget == control)
            return true;
    return false;
}

} // namespace

class TestMaster : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_installation = std::make_unique<testsupport::Installation>();
        m_sistema = std::make_unique<TdtmSistema>(m_installation->environment());
    }

    void cleanupTestCase() { m_sistema.reset(); }

    void cleanup()
    {
        TfrmTeste::herda = true;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void currentForm()
    {
        dtmSistema->FormularioAtual = QStringLiteral("frmAnterior");
        std::unique_ptr<TfrmTeste> form(TmstMaster::Criar<TfrmTeste>());
        QCOMPARE(dtmSistema->FormularioAtual, QStringLiteral("frmTeste"));
        // The descendant's own steps come after the inherited ones.
        QCOMPARE(form->criadoComo, QStringLiteral("frmTeste"));

        // A descendant that does not call the inherited handler leaves it as it was.
        dtmSistema->FormularioAtual = QStringLiteral("frmAnterior");
        TfrmTeste::herda = false;
        std::unique_ptr<TfrmTeste> other(TmstMaster::Criar<TfrmTeste>());
        QCOMPARE(dtmSistema->FormularioAtual, QStringLiteral("frmAnterior"));
    }

    void keys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome");  // next, stays, closes, clicks
        const int enter = Qt::Key_Return, escape = Qt::Key_Escape;
        QTest::newRow("edit, Enter") << "QLineEdit" << enter << "next";
        QTest::newRow("edit, keypad Enter") << "QLineEdit" << int(Qt::Key_Enter) << "next";
        QTest::newRow("edit, Escape") << "QLineEdit" << escape << "closes";
        QTest::newRow("edit with tag 1 is no data-aware box") << "QLineEdit tag 1" << enter << "next";
        QTest::newRow("memo, Enter") << "QPlainTextEdit" << enter << "stays";
        QTest::newRow("memo, Escape") << "QPlainTextEdit" << escape << "stays";
        QTest::newRow("rich edit, Enter") << "QTextEdit" << enter << "stays";
        QTest::newRow("grid, Enter") << "QTableWidget" << enter << "stays";
        QTest::newRow("grid, Escape") << "QTableWidget" << escape << "stays";
        QTest::newRow("data-aware memo, Enter") << "DbMemo" << enter << "stays";
        QTest::newRow("data-aware memo, Escape") << "DbMemo" << escape << "stays";
        QTest::newRow("data-aware edit, Enter") << "DbEdit" << enter << "next";
        QTest::newRow("data-aware edit, Escape") << "DbEdit" << escape << "closes";
        QTest::newRow("data-aware edit tag 1, Enter") << "DbEdit tag 1" << enter << "stays";
        QTest::newRow("data-aware edit tag 1, Escape") << "DbEdit tag 1" << escape << "stays";
        QTest::newRow("combo, Enter") << "DbComboBox" << enter << "next";
        QTest::newRow("combo tag 1, Enter") << "DbComboBox tag 1" << enter << "stays";
        QTest::newRow("lookup, Enter") << "DbLookupCombo" << enter << "next";
        QTest::newRow("lookup tag 1, Enter") << "DbLookupCombo tag 1" << enter << "stays";
        QTest::newRow("lookup tag 1, Escape") << "DbLookupCombo tag 1" << escape << "stays";
        QTest::newRow("date, Enter") << "DbDateEdit" << enter << "next";
        QTest::newRow("date tag 1, Enter") << "DbDateEdit tag 1" << enter << "stays";
        QTest::newRow("button, Enter") << "" << enter << "clicks";
        QTest::newRow("button, Escape") << "" << escape << "closes";
    }

    // Enter moves on and Escape closes, except in the controls that use those keys
    // themselves; no key presses the dialog's default button.
    void keys()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        QWidget *widget = control.isEmpty() ? nullptr : makeControl(control);
        QPointer<TfrmTeste> form = TmstMaster::Criar<TfrmTeste>(widget);
        const auto release = qScopeGuard([&] { delete form; });
        form->show();
        QWidget *start = widget ? widget : form->btnBotao;
        start->setFocus();
        QCOMPARE(form->focusWidget() == start, true);
        QTest::keyClick(form->focusWidget(), Qt::Key(key));

        QCOMPARE(form->isVisible(), outcome != QLatin1String("closes"));
        QCOMPARE(form->cliques, outcome == QLatin1String("clicks") ? 1 : 0);
        if (outcome == QLatin1String("next"))
            QCOMPARE(form->focusWidget(), form->edtUltimo);
        else if (outcome == QLatin1String("stays"))
            QVERIFY(within(form->focusWidget(), start));
        else if (outcome == QLatin1String("closes"))
            QCOMPARE(form->result(), int(QDialog::Rejected));
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("podeFechar");
        QTest::addColumn<bool>("falha");
        QTest::addColumn<bool>("closes");
        QTest::newRow("accept") << "accept" << true << false << true;
        QTest::newRow("reject") << "reject" << true << false << true;
        QTest::newRow("close box") << "close" << true << false << true;
        QTest::newRow("refused, accept") << "accept" << false << false << false;
        QTest::newRow("refused, close box") << "close" << false << false << false;
        QTest::newRow("close handler fails") << "close" << true << true << false;
    }

    // A form frees itself once closed, but not before whoever showed it has read it; a
    // refusal or a failure keeps it open.
    void closing()
    {
        QFETCH(QString, how);
        QFETCH(bool, podeFechar);
        QFETCH(bool, falha);
        QFETCH(bool, closes);
        ScriptedDialogs dialogs;
        QPointer<TfrmTeste> form = TmstMaster::Criar<TfrmTeste>();
        const auto release = qScopeGuard([&] { delete form; });
        form->podeFechar = podeFechar;
        form->falhaAoFechar = falha;
        form->show();
        form->edtPrimeiro->setText(QStringLiteral("lido depois"));
        if (how == QLatin1String("accept"))
            form->accept();
        else if (how == QLatin1String("reject"))
            form->reject();
        else
            form->close();
        QCOMPARE(form->isVisible(), !closes);
        QCOMPARE(form->fechamentos, podeFechar ? 1 : 0);
        QCOMPARE(dialogs.texts(), falha ? QStringList{QStringLiteral("Não foi possível fechar")} : QStringList{});
        QCOMPARE(form->edtPrimeiro->text(), QStringLiteral("lido depois"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(form.isNull(), closes);
    }

    // The main window shows the hourglass while it creates a form; the form puts the
    // arrow back when it is activated and when it closes.
    void screenCursor()
    {
        QPointer<TfrmTeste> form = TmstMaster::Criar<TfrmTeste>();
        const auto release = qScopeGuard([&] { delete form; });
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QVERIFY(!QGuiApplication::overrideCursor());
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        form->close();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void looks()
    {
        std::unique_ptr<TfrmTeste> form(TmstMaster::Criar<TfrmTeste>());
        QCOMPARE(form->stbStatus->objectName(), QStringLiteral("stbStatus"));
        QVERIFY(!form->stbStatus->isSizeGripEnabled());
        QVERIFY(!(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        form->show();
        QCOMPARE(form->minimumSize(), form->maximumSize());  // a single border: not resizable
    }

    void marcadosParaTexto_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QString>("text");
        const QVariantList ids{3, 5, 8};
        QTest::newRow("nothing checked") << ids << QList<int>{} << "";
        QTest::newRow("IDs") << ids << QList<int>{0, 2} << "3,8";
        QTest::newRow("all") << ids << QList<int>{0, 1, 2} << "3,5,8";
        QTest::newRow("empty dataset") << QVariantList{} << QList<int>{} << "";
        QTest::newRow("blank") << QVariantList{"A B", "C"} << QList<int>{0, 1} << "\"A B\",C";
        QTest::newRow("quote") << QVariantList{"a\"b"} << QList<int>{0} << "\"a\"\"b\"";
        QTest::newRow("comma") << QVariantList{"1,5"} << QList<int>{0} << "\"1,5\"";
        QTest::newRow("control character") << QVariantList{"a\tb"} << QList<int>{0} << "\"a\tb\"";
        QTest::newRow("accents are plain") << QVariantList{"SÃO"} << QList<int>{0} << "SÃO";
        QTest::newRow("only value empty") << QVariantList{"", "x"} << QList<int>{0} << "\"\"";
        QTest::newRow("empty among others") << QVariantList{"", "x"} << QList<int>{0, 1} << ",x";
    }

    void marcadosParaTexto()
    {
        QFETCH(QVariantList, values);
        QFETCH(QList<int>, checked);
        QFETCH(QString, text);
        ds::MemTable table;
        const bool ids = !values.isEmpty() && values.first().typeId() == QMetaType::Int;
        table.addField(QStringLiteral("VALOR"), ids ? ds::FieldType::Integer : ds::FieldType::String, 20);
        table.open();
        for (const QVariant &value : values)
            table.appendRecord({value});
        ui::CheckList lista;
        lista.fill(table, QStringLiteral("VALOR"));
        for (int index : checked)
            lista.setChecked(index, true);
        table.first();
        std::unique_ptr<TfrmTeste> form(TmstMaster::Criar<TfrmTeste>());
        QCOMPARE(form->MarcadosParaTexto(&lista, table, QStringLiteral("VALOR")), text);
        QVERIFY(table.eof());
    }

private:
    std::unique_ptr<testsupport::Installation> m_installation;
    std::unique_ptr<TdtmSistema> m_sistema;
};

int main(int argc, char **argv)
{
    return testsupport::runFormTest<TestMaster>(argc, argv);
}

#include "tst_master.moc"
