// The id table: from the X id of a window, pixmap or font to the record
// registered under it, so that an incoming event finds its window.
//
// The table is made on first use and lives as long as the process.  Each
// registered record keeps the id it is registered under; the table is
// keyed by that id's value.
#include <unordered_map>

#include "noxlib/noxinternal.h"

namespace {

using XidTable = std::unordered_map<ilvouint32, ilvopointer>;

// Reached through a pointer and never destroyed, so that lookups from exit
// handlers still find a table.
XidTable *xid_table = nullptr;

}  // namespace

void nox_xid_table_insert(ilvouint32 *xid, ilvopointer data) {
  ilvo_return_if_fail(xid != NULL);
  if (!xid_table) xid_table = new XidTable;
  (*xid_table)[*xid] = data;
}

void nox_xid_table_remove(ilvouint32 xid) {
  if (xid_table) xid_table->erase(xid);
}

ilvopointer nox_xid_table_lookup(ilvouint32 xid) {
  if (!xid_table) return nullptr;
  auto found = xid_table->find(xid);
  return found == xid_table->end() ? nullptr : found->second;
}
