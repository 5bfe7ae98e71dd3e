#pragma once
// A window of data-aware controls over the items of a throwaway database.
#include "dataset/DatasetFixture.h"

#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "support/ScriptedDialogs.h"
#include "ui/DataControl.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <type_traits>

namespace uitest {

struct Fixture {
    dstest::Database db;
    ds::Query items{&db.connection};
    ds::Query groups{&db.connection};
    ds::DataSource itemsSource{&items};
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);

    Fixture()
    {
        db.createItems();
        items.setSql(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        groups.setSql(QStringLiteral("SELECT * FROM GRUPOS ORDER BY ID_GRUPO"));
        groups.open();
        items.open();
    }

    template <typename Control>
    Control *add(const QString &field = {})
    {
        auto *control = new Control(&window);
        layout->addWidget(control);
        if constexpr (std::is_base_of_v<ui::DataControl, Control>) {
            if (!field.isEmpty()) {
                control->setDataSource(&itemsSource);
                control->setDataField(field);
            }
        }
        return control;
    }

    // Shows the window as the active one, so that focus changes happen as for a user.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// Runs what waits for the focus change to finish (enter and exit handlers, messages).
inline void settle() { QCoreApplication::processEvents(); }

// Gives the focus to a widget the way a click does, and lets the change finish.
inline void focusOn(QWidget *widget)
{
    widget->setFocus(Qt::MouseFocusReason);
    settle();
}

} // namespace uitest
