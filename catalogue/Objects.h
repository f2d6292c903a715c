#pragma once
// The catalogue's chief header: fields, records, entities, tables, the query facade and the
// session. Files of the catalogue include only the headers they need; the layers above include
// this one.
#include "ColumnTable.h"
#include "Entry.h"
#include "ExplorerLink.h"
#include "Fields.h"
#include "NodeId.h"
#include "Query.h"
#include "Records.h"
#include "Session.h"
#include "TableRegistry.h"
#include "Tables.h"
