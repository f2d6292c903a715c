#pragma once
// The catalogue's chief header: fields, records, entities, tables, the query facade and the
// session. Files of the catalogue include only the headers they need; the layers above include
// this one.
#include "entities/Entry.h"
#include "entities/ExplorerLink.h"
#include "entities/NodeId.h"
#include "fields/Fields.h"
#include "records/ColumnTable.h"
#include "records/Query.h"
#include "records/Records.h"
#include "records/Session.h"
#include "records/TableRegistry.h"
#include "records/Tables.h"
