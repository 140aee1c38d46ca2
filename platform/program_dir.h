#pragma once

#include <QString>

// The program directory (ending in "/"): the directory of the program file when it can be
// written and holds the creation scripts ("create"); otherwise the user's data directory
// ($XDG_DATA_HOME/zarn/), created at the first start. There the files the program ships
// ("create", "help" and "zarn.rtf", from beside the program or from ../share/zarn) are put
// at every start where they are missing or differ from the installed ones; everything else
// in it (the settings, the users' folders) is left alone.
QString ResolveProgramDir(const QString& programFile);
