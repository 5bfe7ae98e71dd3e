/*
 * Shows the message of an exception that ended a handler in an error box.
 */
#include "ui/Guard.h"

#include "ui/Dialogs.h"

namespace ui {

void showHandlerError(const std::exception &error)
{
    dialogs().message(QString::fromUtf8(error.what()), Dialogs::Error);
}

} // namespace ui
