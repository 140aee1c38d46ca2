#pragma once

#include <QString>
#include <QStringList>

// The order of one card's items (KARTTET) wherever they are read: by date, by type as the
// collation sorts the codes (so a write-off comes before a suspension of its day), then by the
// position the balance recalculation stored. That position tells items of one date and type
// apart the same way on every read, so whoever reads the running balances takes the items in
// the order that computed them. table qualifies the columns (a table name or alias) unless
// empty; descending gives the last item first.
inline QString CardItemOrder(const QString& table = {}, bool descending = false) {
  const QString prefix = table.isEmpty() ? QString() : table + u'.';
  const QString direction = descending ? QStringLiteral(" DESC") : QString();
  QStringList columns;
  for (const char* column : {"DATUM", "TIPUS", "SORSZAM"})
    columns << prefix + QLatin1String(column) + direction;
  return columns.join(QStringLiteral(", "));
}
