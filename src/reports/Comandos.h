#pragma once

namespace reports {

// Tells the main window which report form each of its report commands opens.
void RegistrarComandos();

} // namespace reports
