#pragma once

namespace inventory {

// Tells the main window which inventory form each of its commands opens.
void RegistrarComandos();

} // namespace inventory
