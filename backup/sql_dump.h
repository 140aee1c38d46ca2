#pragma once

#include <QString>
#include <functional>

class TUniSQLDatabase;

using TStatusProc = std::function<void(const QString&)>;

// Dump and reload of a database through the command-line tools ("mariadb-dump", "mariadb",
// looked up in the program directory, then in the search path). The connection settings go to
// the tool in an owner-only option file held in memory (never on a disk or a command line),
// which is the only option file the tool reads; with a port they go over TCP. The dump reads
// the tables in one consistent snapshot and takes no table locks; the client runs in its
// sandbox mode, without LOAD DATA LOCAL. While a tool runs the server is asked over a
// connection of its own whether it still answers: one that does not within the connection's
// read time-out, or a tool's session waiting that long on a lock, has the tool stopped. A
// failed run is told in a box "FIGYELEM" with the tool's own last error lines. The tool ends
// with the program. Neither raises: the outcome is told through status (and a box where it
// matters) and returned.
bool SqlDump(TUniSQLDatabase& database, const QString& fileName, const TStatusProc& status);
// serverSilent, when given, tells whether the reload was stopped because the server gave no
// answer.
bool SqlRestore(TUniSQLDatabase& database, const QString& fileName, const TStatusProc& status,
                bool* serverSilent = nullptr);

// Removes the option files ("zarn-db-*.cnf" in the temporary folder) that earlier versions wrote
// for the tools and left behind when they were killed.
void RemoveStaleOptionFiles();

// True when the last line of a dump file is the tool's completion line: a dump cut short by a
// failure or a full disk lacks it.
bool DumpCompleted(const QString& fileName);
