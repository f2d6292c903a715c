#pragma once
// Export definitions as the export dialog uses them: the options read from and written into a
// definition's columns, its entries read in list order, and the save of both in one
// transaction.
#include "export/ExportOptions.h"

#include <memory>
#include <vector>

class ZDataBase;
class ZExportDef;
class ZExportDefEntry;

// The definition's options; the older size-limit flags read as "Maximalwerte" where no resize
// mode was stored. Folders that no longer exist are left empty.
ZExportOptions LoadExportOptions(const ZExportDef &definition);
// Every option into its column; the older size-limit flags are cleared.
void StoreExportOptions(const ZExportOptions &options, ZExportDef &definition);

// The definition's entries by position.
std::vector<std::unique_ptr<ZExportDefEntry>> LoadExportEntries(ZDataBase &database, const QString &definitionKey);

// Updates the definition with the options, deletes its entries and inserts the list's (keys,
// types and positions as given), all in one transaction: a failure leaves the stored
// definition as it was and rethrows.
void SaveExportDefinition(ZExportDef &definition, const ZExportOptions &options,
                          const std::vector<ZExportDefEntry *> &entries);

// The stored colour (the design's BGR integer) and back.
QColor ColorFromStored(int value);
int ColorToStored(const QColor &color);
