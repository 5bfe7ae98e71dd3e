/*
 * Tests the program's main window, TfrmPlimo, against a test installation and database that
 * initTestCase builds once for the whole run. Each slot builds its own form and drives it through
 * menu actions, timers and scripted answers to dialogs, then checks what the window shows and what
 * it started. Every slot reaches the data through the global dtmSistema, so the data module must
 * exist before any slot runs. initTestCase also puts a temporary folder first on PATH, and small
 * shell scripts placed there write their arguments to files, so the tests can check which programs
 * the window started. The helpers build image bytes, store them as the company logo and read the
 * connection's page-fetch count from the database monitoring tables.
 */
#include "frame/CenteredImage.h"
#include "frame/ufrmLogin.h"
#include "frame/ufrmPlimo.h"
#include "frame/ufrmSplash.h"

#include "data/udtmSistema.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "os/Process.h"
#include "os/Shell.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/Login.h"
#include "support/Modal.h"
#include "support/ScriptedDialogs.h"
#include "Version.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>

using testsupport::ScriptedDialogs;

namespace {

// Encodes a solid dark-blue picture of the given size into memory in the named format. For
// example, QSize(60, 30) with "BMP" gives bytes that decode back to a 60×30 image.
QByteArray imageData(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray data;
    QBuffer buffer(&data);
    // The buffer writes into the empty array, so after save() the array holds exactly the encoded
    // file.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

// Writes the logo column of the company record and closes the table again, so a form built
// afterwards reads the value anew.
void storeLogo(const QByteArray &data)
{
    ds::Query &empresa = *dtmSistema->tblEmpresa;
    empresa.open();
    empresa.edit();
    // An empty array is stored as null rather than as zero-length bytes, which is what the "none"
    // logo case relies on.
    empresa[QStringLiteral("BL_LOGOMARCA")].setValue(data.isEmpty() ? QVariant() : QVariant(data));
    empresa.post();
    empresa.close();
}

// The pages of the database the program's connection has fetched so far (read afresh: the
// monitoring tables hold still within a transaction).
qint64 paginasBuscadas()
{
    // Each call gets a new snapshot-isolation transaction. Committing it at the end lets the next
    // call see counts that have grown since.
    db::Transaction olhar(*dtmSistema->IBODatabase, db::Transaction::Isolation::Concurrency, true);
    olhar.start();
    const qint64 paginas =
        db::Statement::scalar(*dtmSistema->IBODatabase,
                              QStringLiteral("SELECT I.MON$PAGE_FETCHES FROM MON$IO_STATS I JOIN MON$ATTACHMENTS A "
                                             "ON A.MON$STAT_ID = I.MON$STAT_ID WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
                              {}, &olhar)
            .toLongLong();
    olhar.commit();
    return paginas;
}

} // namespace

// Registers the dialog button type with Qt's meta-type system, so backupAtClose_data can use it as
// a column and QFETCH can read it.
Q_DECLARE_METATYPE(ui::Dialogs::Button)

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Held for the whole run and released only after the data module in cleanupTestCase.
        m_trap = std::make_unique<os::ProcessEndTrap>();
        m_installation = std::make_unique<testsupport::Installation>();
        // Every slot below uses dtmSistema, so this must exist before any of them runs.
        m_sistema = std::make_unique<TdtmSistema>(m_installation->environment());

        // The suite's backup tool, as a stand-in that notes its arguments.
        m_backupLog = m_tools.filePath(QStringLiteral("backup.log"));
        QFile backup(m_tools.filePath(QStringLiteral("backup")));
        QVERIFY(backup.open(QIODevice::WriteOnly));
        // The script appends all of its arguments, joined by spaces, as one line of the log. A
        // call with "manual" therefore logs the line "manual", which is what backupAtClose
        // compares.
        backup.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + QFile::encodeName(m_backupLog) + "'\n");
        backup.close();
        // Without the execute bit, the shell would not run the script when it is found on PATH.
        backup.setPermissions(backup.permissions() | QFile::ExeOwner);
        // Putting the folder first makes these scripts win over any system program of the same
        // name. manualIsOpenedNeverRun later places its opener script in the same folder.
        qputenv("PATH", QFile::encodeName(m_tools.path()) + ':' + qgetenv("PATH"));
    }

    void cleanupTestCase()
    {
        // The data module goes first, so the process-end trap outlives it.
        m_sistema.reset();
        m_trap.reset();
    }

    void showingTheWindow()
    {
        ScriptedDialogs dialogs;
        // Cleared so that the check below proves the form's constructor sets the module name
        // itself.
        dtmSistema->Modulo.clear();
        TfrmPlimo form;
        QCOMPARE(dtmSistema->Modulo, QStringLiteral("PLIMO"));
        // The login timer does not run before the window is shown.
        QVERIFY(!form.tmrLogin->isActive());

        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Plimo - NOME DA EMPRESA"));
        // Panel 1 shows the database path of the test installation, followed by empty parentheses.
        QCOMPARE(form.StatusBarPanels[1]->text(), QStringLiteral("Dados: %1 ()").arg(m_installation->database.path()));

        // The start-up sequence runs once per enabling: after the first showing, and
        // again after each logoff; each run asks for the login.
        QSignalSpy fired(form.tmrLogin, &QTimer::timeout);
        testsupport::ModalScript modals;
        // The answer is queued before the timer fires, so the login dialog finds it when it opens
        // modally.
        testsupport::logInWhenAsked(modals, QStringLiteral("bredux"), QStringLiteral("bredux"));
        QVERIFY(fired.wait());
        QVERIFY(!form.tmrLogin->isActive());
        QCOMPARE(form.StatusBarPanels[0]->text(), QStringLiteral("Usuário: BREDUX"));
        // Cleared so that the second check proves the run after logoff writes the user panel
        // again.
        form.StatusBarPanels[0]->clear();
        // A second answer is needed because the logoff run asks for the login again.
        testsupport::logInWhenAsked(modals, QStringLiteral("bredux"), QStringLiteral("bredux"));
        form.mnuEfetuarLogoff->trigger();
        QVERIFY(fired.wait());
        // Exactly two firings: one after the first showing and one after the logoff.
        QCOMPARE(fired.count(), 2);
        QVERIFY(!form.tmrLogin->isActive());
        QCOMPARE(form.StatusBarPanels[0]->text(), QStringLiteral("Usuário: BREDUX"));
        // No message box was raised during either login.
        QVERIFY(dialogs.calls().isEmpty());
        QVERIFY(!os::programEnding());
    }

    void menuAndToolbar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");

        // The row name serves both as the row tag and as the objectName searched for. Captions are
        // read as UTF-8 because of the accents. Visible defaults to true, and only
        // mnuCadConfiguracao passes false.
        const auto row = [](const char *name, const char *container, const char *caption, bool enabled, bool visible = true) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(container) << QString::fromUtf8(caption)
                                << enabled << visible;
        };
        // An empty container means the action sits directly on the menu bar.
        row("mnuCadastro", "", "&Cadastro", true);
        row("mnuCadFabricantes", "mnuCadastro", "Fabr&icantes", false);
        row("mnuCadEstoques", "mnuCadastro", "&Estoques", false);
        row("mnuCadClasses", "mnuCadastro", "Classes e &Grupos", false);
        row("mnuCadProdutos", "mnuCadastro", "&Produtos", false);
        row("mnuCadHistorico", "mnuCadastro", "Histórico", false);
        row("mnuCadConfiguracao", "mnuCadastro", "Co&nfiguração", false, false);
        row("mnuEfetuarLogoff", "mnuCadastro", "Efetuar &Logoff", true);
        row("mnuSair", "mnuCadastro", "&Sair", true);
        row("mnuMovimento", "", "&Movimento", true);
        row("mnuMovInventarios", "mnuMovimento", "Inventários", false);
        row("mnuMovTransferencias", "mnuMovimento", "&Transferências", false);
        row("mnuMovEntradas", "mnuMovimento", "Entradas", false);
        row("mnuMovSaidas", "mnuMovimento", "Saídas", false);
        row("mnuConsulta", "", "Consulta", true);
        row("mnuConMovimentoEstoque", "mnuConsulta", "Movimento de Estoque", false);
        row("mnuRelatorios", "", "&Relatórios", true);
        row("mnuRelProdutos", "mnuRelatorios", "&Produtos", false);
        row("mnuRelEstoque", "mnuRelatorios", "&Estoque", false);
        row("EntradasdeProdutos1", "mnuRelatorios", "Entradas", false);
        row("SadasdeProdutos1", "mnuRelatorios", "Saídas", false);
        row("ransferncias1", "mnuRelatorios", "Transferências", false);
        row("MovimentaodeProdutos1", "mnuRelatorios", "Movimentação de Produtos", false);
        row("mnuImpressao", "", "&Impressão", true);
        row("mnuImpEtiquetasProdutos", "mnuImpressao", "Etiquetas de Produtos", false);
        row("mnuManutencao", "", "Manutenção", true);
        row("ManutenodeProdutossemEstoque1", "mnuManutencao", "Produtos sem Estoque", false);
        row("mnuAjuda", "", "&Ajuda", true);
        row("NotasdasVerses1", "mnuAjuda", "Manual do Usuário", true);
        row("reinamentoOnline1", "mnuAjuda", "Treinamento Online", true);
        row("mnuSobre", "mnuAjuda", "&Sobre", true);
        // The toolbar rows name the toolbar itself as their container, not a menu.
        row("ToolbarButton971", "Toolbar97", "Estoque", false);
        row("ToolbarButton972", "Toolbar97", "&Saídas", false);
        row("btnCadProdutos", "Toolbar97", "&Produtos", false);
        row("ToolbarButton974", "Toolbar97", "&Entradas", false);
        row("btnMovInventarios", "Toolbar97", "&Inventários", false);
        row("ToolbarButton976", "Toolbar97", "&Transferências", false);
    }

    // Every command that opens an inventory form stays disabled until that form exists.
    void menuAndToolbar()
    {
        QFETCH(QString, name);
        QFETCH(QString, container);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(bool, visible);
        TfrmPlimo form;
        auto *action = form.findChild<QAction *>(name);
        QVERIFY(action);
        // The container picks the list of actions: the menu bar when empty, the toolbar when it is
        // "Toolbar97", and otherwise the QMenu of that name. The action must therefore be a direct
        // entry of that container.
        QList<QAction *> siblings = container.isEmpty() ? form.menuBar()->actions()
                                    : container == QLatin1String("Toolbar97")
                                        ? form.Toolbar97->actions()
                                        : form.findChild<QMenu *>(container)->actions();
        QVERIFY(siblings.contains(action));
        // The compared text keeps the '&' that marks the mnemonic.
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->isEnabled(), enabled);
        QCOMPARE(action->isVisible(), visible);
    }

    void toolbarOrderAndLook()
    {
        TfrmPlimo form;
        QStringList names;
        for (const QAction *action : form.Toolbar97->actions())
            names << action->objectName();
        // Order matters here, not just membership.
        QCOMPARE(names, (QStringList{"ToolbarButton971", "ToolbarButton972", "btnCadProdutos", "ToolbarButton974",
                                     "btnMovInventarios", "ToolbarButton976"}));
        QCOMPARE(form.Toolbar97->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!form.Toolbar97->isMovable());
        QCOMPARE(form.btnCadProdutos->toolTip(), QStringLiteral("Cadastro de Produtos"));
        QCOMPARE(form.mnuSair->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    }

    void logo_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QSize>("shown");
        // Bytes that no image reader decodes into a picture.
        static const char damaged[] = "BM\x10\x00garbage that is no picture at all";
        QTest::newRow("none") << QByteArray() << QSize(0, 0);
        // sizeof counts the terminating NUL, so subtracting 1 keeps only the written characters.
        QTest::newRow("damaged") << QByteArray(damaged, sizeof damaged - 1) << QSize(0, 0);
        QTest::newRow("bitmap") << imageData(QSize(60, 30), "BMP") << QSize(60, 30);
        QTest::newRow("PNG") << imageData(QSize(40, 20), "PNG") << QSize(40, 20);
    }

    // Whatever the logo holds, the window shows and the start-up sequence runs.
    void logo()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QSize, shown);
        // Stored before the form is built, because the form loads the logo while it is created and
        // shown.
        storeLogo(stored);
        ScriptedDialogs dialogs;
        TfrmPlimo form;
        form.show();
        QCOMPARE(form.imgFundo->picture().size(), shown);
        // An empty expected size means no picture at all; a non-empty one means a picture of
        // exactly that size.
        QCOMPARE(form.imgFundo->picture().isNull(), shown.isEmpty());
        QSignalSpy fired(form.tmrLogin, &QTimer::timeout);
        testsupport::ModalScript modals;
        testsupport::logInWhenAsked(modals, QStringLiteral("bredux"), QStringLiteral("bredux"));
        QVERIFY(fired.wait());
        QVERIFY(dialogs.calls().isEmpty());
    }

    // A logo value far larger than any picture is not read at all, even one that would show
    // (a small picture with a long tail): the window shows none and hardly a page of it is
    // fetched. A normal logo shows (logo above).
    void logoGrandeNaoELido()
    {
        // A 40×20 PNG followed by 40 << 20 = 41,943,040 zero bytes. The next line shows it still
        // decodes, so only the value's size can keep it from showing.
        const QByteArray grande = imageData(QSize(40, 20), "PNG") + QByteArray(40 << 20, '\0');
        QVERIFY(!QImage::fromData(grande).isNull());
        storeLogo(grande);
        // The number of pages the value spans: its byte count divided by the page size. For
        // example, with 8192-byte pages that is about 5120 pages.
        const qint64 paginasDoValor =
            grande.size() / db::Statement::scalar(*dtmSistema->IBODatabase, QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).toLongLong();
        ScriptedDialogs dialogs;
        const qint64 antes = paginasBuscadas();
        {
            // Inside a block so that the form is destroyed before the second count, which then
            // includes every page it fetched.
            TfrmPlimo form;
            form.show();
            QVERIFY(form.imgFundo->picture().isNull());
        }
        const qint64 buscadas = paginasBuscadas() - antes;
        // Under a twentieth of the value's pages. For example, fewer than 256 of 5120.
        QVERIFY2(buscadas < paginasDoValor / 20,
                 qPrintable(QStringLiteral("%1 pages fetched; the value takes %2").arg(buscadas).arg(paginasDoValor)));
        // Clears the logo so that later slots do not carry the 40 MiB value.
        storeLogo({});
    }

    void backupAtClose_data()
    {
        QTest::addColumn<QString>("avisoBackup");
        QTest::addColumn<ui::Dialogs::Button>("answer");
        QTest::addColumn<QStringList>("started");
        // "S" makes the window ask at close; a "Yes" answer starts the backup script with the
        // argument "manual".
        QTest::newRow("asked, yes") << "S" << ui::Dialogs::Yes << QStringList{"manual"};
        QTest::newRow("asked, no") << "S" << ui::Dialogs::No << QStringList{};
        // With "N" or an empty setting there is no question, so no answer is queued and nothing is
        // started.
        QTest::newRow("not asked") << "N" << ui::Dialogs::NoButton << QStringList{};
        QTest::newRow("not asked, empty") << "" << ui::Dialogs::NoButton << QStringList{};
    }

    void backupAtClose()
    {
        QFETCH(QString, avisoBackup);
        QFETCH(ui::Dialogs::Button, answer);
        QFETCH(QStringList, started);
        QFile::remove(m_backupLog);
        dtmSistema->AvisoBackup = avisoBackup;
        // The guard clears the setting on every exit from the slot, including an early return from
        // a failed QVERIFY.
        const auto reset = qScopeGuard([] { dtmSistema->AvisoBackup.clear(); });
        ScriptedDialogs dialogs;
        // An answer is queued only in the rows where a question is expected.
        if (answer != ui::Dialogs::NoButton)
            dialogs.answer(answer);
        {
            // A trap local to this block surrounds the close, because mnuSair ends the program and
            // programEnding() is checked while the trap is still in place.
            os::ProcessEndTrap trap;
            TfrmPlimo form;
            form.show();
            form.mnuSair->trigger();
            QVERIFY(!form.isVisible());
            QVERIFY(os::programEnding());
        }
        // The question text appears only in the rows that asked.
        QCOMPARE(dialogs.texts(), answer == ui::Dialogs::NoButton ? QStringList{}
                                                                  : QStringList{QStringLiteral("Deseja realizar o BACKUP agora?")});
        // One more tool started now gives a tool started by the close time to write too; two
        // processes write in no set order, so the lines are compared as a set.
        QVERIFY(os::startProgram(QStringLiteral("backup"), {QStringLiteral("after")}));
        started << QStringLiteral("after");
        started.sort();
        // A log that is missing or unreadable counts as no lines. Sorting makes the comparison
        // independent of the order in which the processes wrote.
        const auto logged = [this] {
            QFile log(m_backupLog);
            QStringList lines = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                                              : QStringList{};
            lines.sort();
            return lines;
        };
        QTRY_COMPARE_WITH_TIMEOUT(logged(), started, 60000);  // programs started: load may slow them, never stop them
    }

    void aboutBox()
    {
        TfrmPlimo form;
        form.show();
        // The timer is stopped so that the login dialog cannot open while the about box is up.
        form.tmrLogin->stop();  // no login in the middle of the about box
        QString description, versionText;
        bool closesItself = false, ownedByWindow = false;
        // trigger() below opens the about box modally and blocks. This zero-delay timer runs
        // inside that modal loop, finds the visible splash window, records what it shows and
        // closes it, which lets trigger() return.
        QTimer::singleShot(0, &form, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *about = qobject_cast<TfrmSplash *>(window);
                if (!about || !about->isVisible())
                    continue;
                description = about->lblDescricao->text();
                versionText = about->txtVersao->text();
                closesItself = about->tmrClose->isActive();
                // The about box must be parented to the main window and be modal.
                ownedByWindow = about->parentWidget() == &form && about->isModal();
                about->close();
            }
        });
        form.mnuSobre->trigger();
        QCOMPARE(description, QStringLiteral("Gestão de Estoques"));
        // The version line is built from version::FileVersion, so it follows the build.
        QCOMPARE(versionText, QStringLiteral("Versão %1").arg(QString::fromUtf8(version::FileVersion)));
        QVERIFY(closesItself);
        QVERIFY(ownedByWindow);
    }

    // The manual is a document: the desktop's opener gets it, whatever its permissions, and
    // it never runs as a program.
    void manualIsOpenedNeverRun()
    {
        const QString opened = m_tools.filePath(QStringLiteral("aberto"));
        const QString ran = m_tools.filePath(QStringLiteral("executado"));
        QFile opener(m_tools.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // The opener writes each argument on its own line, replacing the file each time. A single
        // argument therefore leaves exactly that path followed by a newline.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(opened) + "'\n");
        opener.close();
        opener.setPermissions(opener.permissions() | QFile::ExeOwner);
        const QString manual = dtmSistema->PastaSistema + QStringLiteral("plimo.chm");
        QFile planted(manual);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        // The manual is made into a script that would create the "executado" file if it were ever
        // run. Execute permission for everyone ensures that only the way the window opens it keeps
        // it from running.
        planted.write("#!/bin/sh\ntouch '" + QFile::encodeName(ran) + "'\n");
        planted.close();
        planted.setPermissions(planted.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        // Removing both files means later slots find neither the manual nor this opener.
        const auto clean = qScopeGuard([&] {
            QFile::remove(manual);
            QFile::remove(opener.fileName());
        });

        ScriptedDialogs dialogs;
        TfrmPlimo form;
        form.NotasdasVerses1->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(opened).size() > 0, 60000);  // a program started: load may slow it, never stop it
        QFile args(opened);
        QVERIFY(args.open(QIODevice::ReadOnly));
        // The opener received one argument, the manual's full path.
        QCOMPARE(QString::fromUtf8(args.readAll()), manual + u'\n');
        // The manual itself never ran.
        QVERIFY(!QFile::exists(ran));
        QVERIFY(dialogs.calls().isEmpty());
    }

    // A help command whose file or program is missing says so.
    void missingHelpIsTold()
    {
        // Without the manual file, the first command has nothing to open.
        QFile::remove(dtmSistema->PastaSistema + QStringLiteral("plimo.chm"));
        ScriptedDialogs dialogs;
        TfrmPlimo form;
        form.NotasdasVerses1->trigger();
        form.reinamentoOnline1->trigger();
        // The two messages come in the order the commands were triggered: the manual first, then
        // the training.
        QCOMPARE(dialogs.texts().size(), 2);
        QVERIFY(dialogs.texts().at(0).startsWith(QStringLiteral("O Manual do Usuário não foi encontrado")));
        QVERIFY(dialogs.texts().at(1).startsWith(QStringLiteral("Não foi possível iniciar o Treinamento Online")));
    }

    // Texts of the database, of the settings and of the version information are shown as
    // the characters they are, never read as markup.
    void labelsShowPlainText()
    {
        TfrmPlimo form;
        TfrmSplash splash;
        TfrmLogin login;
        for (QWidget *window : std::initializer_list<QWidget *>{&form, &splash, &login}) {
            const QList<QLabel *> labels = window->findChildren<QLabel *>();
            // The window must have labels; otherwise the loop below would check nothing.
            QVERIFY(!labels.isEmpty());
            for (const QLabel *label : labels)
                QVERIFY2(label->textFormat() == Qt::PlainText,
                         qPrintable(window->objectName() + u'.' + label->objectName() + u' ' + label->text()));
        }
    }

private:
    // Holds the PATH scripts and their output files; the folder goes away with the test object.
    QTemporaryDir m_tools;
    QString m_backupLog;
    // Destroyed after m_sistema (see cleanupTestCase).
    std::unique_ptr<os::ProcessEndTrap> m_trap;
    std::unique_ptr<testsupport::Installation> m_installation;
    std::unique_ptr<TdtmSistema> m_sistema;
};

int main(int argc, char **argv)
{
    // Runs the TestMainWindow slots through the suite's form-test runner.
    return testsupport::runFormTest<TestMainWindow>(argc, argv);
}

#include "tst_mainwindow.moc"
