#pragma once

#include <QIcon>
#include <QString>

namespace vorel::ui {

// Resource of the program's logo: its name in large slanted blue letters on white.
QString LogoResource();
// Resource of the schematic of one interface channel (R, C, D, NPN transistor T).
QString SchematicResource();
// The program's icon for its windows, drawn from the same picture as the
// installed desktop icon, sharp at every size the desktop asks for.
QIcon VorelIcon();

}  // namespace vorel::ui
