#pragma once

// The suite's sibling programs, started by bare file name: looked for beside this
// program first, then along PATH.
namespace programs {
inline constexpr const char *Atualizador = "atualizador";  // argument: this program's file name
inline constexpr const char *Backup = "backup";            // argument "manual"
inline constexpr const char *Treinamento = "treinamento";  // argument: the module, "plimo"
} // namespace programs
